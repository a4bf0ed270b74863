// The least a page costs on this browser: the game's page built the same way (the same SDL
// library, threads and worker pool, memory and page shell) with nothing but a window of the
// game's size, an accelerated renderer and a clear and present per animation frame.
// Prints "TENFOLD_FIRST_FRAME N" on the console once: performance.now() (ms since the page's
// navigation began) just after the first present, as the game's page does after its first
// frame.
#include <SDL.h>
#include <emscripten/emscripten.h>

#include <cstdio>

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

SDL_Renderer* renderer = nullptr;
bool reported = false;

void Frame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    // The game's deep blue-violet background, so both pages fill the same pixels.
    SDL_SetRenderDrawColor(renderer, 0x2A, 0x1F, 0x5C, 0xFF);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    if (!reported) {
        reported = true;
        std::printf("TENFOLD_FIRST_FRAME %.1f\n", EM_ASM_DOUBLE({ return performance.now(); }));
        std::fflush(stdout);
    }
}

}  // namespace

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "web_baseline: cannot start SDL video: %s\n", SDL_GetError());
        return 1;
    }
    // As the game's window: made for GL, on every device pixel.
    SDL_Window* window = SDL_CreateWindow(
        "web_baseline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "web_baseline: cannot open the window: %s\n", SDL_GetError());
        return 1;
    }
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::fprintf(stderr, "web_baseline: cannot create a renderer: %s\n", SDL_GetError());
        return 1;
    }
    // The page's own animation frames, as the game's loop.
    emscripten_set_main_loop(&Frame, 0, 0);
    return 0;
}
