// tenfold-services: the local game server (and, later, payment centre) the game talks to on
// this machine. It listens on 127.0.0.1 only and stops on SIGTERM or SIGINT, or by itself
// after --exit-after seconds so that an instance a test started never outlives it.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "service_config.h"
#include "services.h"

namespace {

constexpr int kDefaultPort = 8787;

struct Options {
    int port = -1;  // -1: the port of the settings' payCenterUrl, else the default
    // The macro is joined to the path as adjacent string literals, so the build must define it as
    // a quoted string. The default therefore does not depend on the working directory.
    std::string config = TENFOLD_SOURCE_DIR "/config/settings.json";
    std::string log;
    int exitAfterSeconds = 0;  // 0: run until told to stop
    bool paypalPage = false;
    std::vector<std::string> pageFolders;  // the browser page's, served below /play/
};

void Usage() {
    std::fprintf(stderr,
                 "usage: tenfold-services [--port N] [--config FILE] [--log FILE] "
                 "[--exit-after S] [--paypal-page] [--play DIR]...\n"
                 "  --port N        listen on 127.0.0.1:N (0: any free port; default: the port\n"
                 "                  of payCenterUrl in the settings, else %d)\n"
                 "  --config FILE   the settings file (authKey, messageEncryptKey,\n"
                 "                  isOpenMessageEncrypt, payCenterUrl, payCenterAppKey,\n"
                 "                  payCenterAppSecret)\n"
                 "  --log FILE      append one line per request to FILE (default: stderr)\n"
                 "  --exit-after S  stop by itself after S seconds\n"
                 "  --paypal-page   a PayPal launch of the payment centre opens its pay page\n"
                 "                  (Pay or Cancel there) instead of paying at once\n"
                 "  --play DIR      serve the browser page's files of DIR below /play/ (the\n"
                 "                  first folder that has a file wins; may be given again)\n",
                 kDefaultPort);
}

// Accepts a decimal number only when the whole text is used and it lies from LOW to HIGH, both
// included. OUT may be changed even on failure: "70000" for a port is stored and then refused, so
// callers must give up on false.
bool ParseInt(const char* text, int low, int high, int& out) {
    const char* end = text + std::strlen(text);
    auto [next, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && next == end && out >= low && out <= high;
}

// The last value given for an option wins, except for --play, whose folders add up in order.
bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option that lacks its value matches no branch below and ends in the final else, as an
        // unknown one does. The next argument is taken as the value whatever it looks like.
        bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue) {
            if (!ParseInt(argv[++i], 0, 65535, options.port)) return false;
        } else if (arg == "--config" && hasValue) {
            options.config = argv[++i];
        } else if (arg == "--log" && hasValue) {
            options.log = argv[++i];
        } else if (arg == "--play" && hasValue) {
            options.pageFolders.push_back(argv[++i]);
        } else if (arg == "--paypal-page") {
            options.paypalPage = true;
        } else if (arg == "--exit-after" && hasValue) {
            if (!ParseInt(argv[++i], 1, 24 * 3600, options.exitAfterSeconds)) return false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

// Exit codes: 2 for a bad command line, 1 when start-up or serving failed, 0 after a normal stop.
int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage();
        return 2;
    }
    tf::services::ServiceConfig config;
    std::string error;
    if (!tf::services::LoadServiceConfig(options.config, config, error)) {
        std::fprintf(stderr, "tenfold-services: %s\n", error.c_str());
        return 1;
    }
    // Only a negative port means that none was given. An explicit --port 0 is kept, so that Bind
    // can choose a free one.
    if (options.port < 0) {
        int fromSettings = tf::services::LoopbackPort(config.payCenterUrl);
        options.port = fromSettings > 0 ? fromSettings : kDefaultPort;
    }

    // Stop signals are taken by one watcher thread; every other thread (the server's workers
    // included) inherits this mask and never sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Must come before any thread is started, since a thread copies the mask of its creator. The
    // signals also have to be blocked for sigtimedwait to collect them instead of the default
    // action ending the process.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);  // a client that hung up must not end the services

    // Declared before the services that write to it, so it is destroyed after them.
    tf::services::RequestLog log(options.log);
    if (!log.ok()) {
        std::fprintf(stderr, "tenfold-services: cannot write the log file %s\n",
                     options.log.c_str());
        return 1;
    }
    tf::services::Services services(config, log);
    services.SetPayPalOnPage(options.paypalPage);
    services.SetPageFolders({options.pageFolders.begin(), options.pageFolders.end()});
    std::string why;
    int port = services.Bind(options.port, &why);
    if (port == 0) {
        // One line: a busy port most often means another tenfold-services already serves it.
        std::fprintf(stderr, "tenfold-services: cannot listen on 127.0.0.1:%d: %s\n", options.port,
                     why.c_str());
        return 1;
    }
    // Prints the port that Bind returned, not the one asked for; with --port 0 this is how the
    // caller learns it.
    std::printf("tenfold-services listening on 127.0.0.1:%d\n", port);
    // Output to a pipe or file is held in a buffer, so without the flush a program waiting for
    // this line would not see it yet.
    std::fflush(stdout);
    log.Line("game server at http://127.0.0.1:" + std::to_string(port) + "/api");
    if (options.paypalPage) log.Line("PayPal launches open the pay page (--paypal-page)");
    if (!options.pageFolders.empty()) {
        std::printf("the game's page: http://127.0.0.1:%d/play/\n", port);
        std::fflush(stdout);
    }

    // Set by the main thread and read by the watcher, hence atomic.
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(options.exitAfterSeconds);
        // A wait of 200 ms, after which the watcher looks at the flag and the deadline again;
        // either may be noticed up to that much late.
        timespec slice{0, 200 * 1000 * 1000};
        while (!done) {
            // Returns -1 when the slice ends without a signal, which falls through to the deadline
            // test.
            int signal = sigtimedwait(&stopSignals, nullptr, &slice);
            if (signal == SIGTERM || signal == SIGINT) {
                log.Line(std::string("stopping on ") + (signal == SIGTERM ? "SIGTERM" : "SIGINT"));
                break;
            }
            if (options.exitAfterSeconds > 0 && std::chrono::steady_clock::now() >= deadline) {
                log.Line("stopping: --exit-after " + std::to_string(options.exitAfterSeconds) +
                         " s passed");
                break;
            }
        }
        // Reached on every way out of the loop, and it is what makes Run below return after a
        // signal or the deadline.
        services.Stop();
    });
    bool served = services.Run();
    // Needed when Run returns by itself, for example on a failure: without it the watcher would
    // keep waiting for a signal and the join would hang.
    done = true;
    // The watcher uses log, services and options by reference, so it has to end before main's
    // locals go; destroying a thread that was not joined would also terminate the process.
    watcher.join();
    log.Line("stopped");
    return served ? 0 : 1;
}
