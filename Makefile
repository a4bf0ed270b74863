# Tenfold: `make run` plays, `make test` checks, `make build` builds build/tenfold (and the
# local services, build/tenfold-services).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD_TYPE ?= RelWithDebInfo

.PHONY: deps build run test bench clean web web-debug run-web

deps:
	@bash scripts/deps.sh

build: deps
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTENFOLD_TESTS=OFF >/dev/null
	@cmake --build build -j $(JOBS)

# The local game server runs beside the game on the port of the settings' payCenterUrl and
# stops with it. A PayPal purchase opens the sandbox's pay page, as a player's would;
# `make run SANDBOX=` pays at once instead.
SANDBOX ?= --paypal-page

run: build
	@./build/tenfold-services --log build/services.log $(SANDBOX) & services=$$!; \
	trap 'kill $$services 2>/dev/null' EXIT INT TERM; ./build/tenfold

# Tests build apart from the game, with AddressSanitizer and UndefinedBehaviorSanitizer on,
# and the window tests run under a virtual X display.
test: deps
	@cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DTENFOLD_TESTS=ON -DTENFOLD_SANITIZE=ON >/dev/null
	@cmake --build build/asan -j $(JOBS)
	cd build/asan && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j $(JOBS)

bench: build
	@cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DTENFOLD_TESTS=OFF -DTENFOLD_BENCH=ON >/dev/null
	@cmake --build build/bench -j $(JOBS)
	bash bench/startup.sh

# The browser page (build-web/play/): emscripten and the libraries built once from Debian's
# sources into a cache folder, then the game. `make run-web` serves it with the local services.
web:
	@bash scripts/web.sh build

# The same page with the game's function names in a crash's stack and the runtime's own checks
# (build-web-debug/play/; TENFOLD_WEB_PAGE=build-web-debug/play ctest -R web_ runs the browser
# tests on it).
web-debug:
	@bash scripts/web.sh debug

run-web:
	@bash scripts/web.sh check
	@$(MAKE) --no-print-directory build
	@./build/tenfold-services --log build/services.log $(SANDBOX) --play build-web/play

clean:
	rm -rf build build-web build-web-debug
