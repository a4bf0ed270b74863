// The least a window program on this machine costs: SDL video, a window of the game's size made
// for GL (so the renderer need not make it again), an accelerated renderer with vsync (as the
// game asks for), and a clear and present per frame.
// Prints "first-frame-ms N" (from the process start to just after the first present), keeps
// presenting for the given number of frames (default 120) and exits.
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/process_time.h"

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kFramesPerSecond = 60;

}  // namespace

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::atol(argv[1]) : 120;
    if (frames < 1) {
        std::fprintf(stderr, "usage: sdl_baseline [FRAMES]  (FRAMES >= 1, default 120)\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "sdl_baseline: cannot start SDL video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = nullptr;
    for (Uint32 gl : {Uint32{SDL_WINDOW_OPENGL}, Uint32{0}}) {
        window = SDL_CreateWindow("sdl_baseline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  kWidth, kHeight, SDL_WINDOW_RESIZABLE | gl);
        if (window) break;
    }
    if (!window) {
        std::fprintf(stderr, "sdl_baseline: cannot open the window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::fprintf(stderr, "sdl_baseline: cannot create a renderer: %s\n", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }

    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    bool open = true;
    for (long frame = 0; frame < frames && open; ++frame) {
        const Uint64 begin = SDL_GetPerformanceCounter();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) open = false;
        // The game's deep blue-violet background, so both programs fill the same pixels.
        SDL_SetRenderDrawColor(renderer, 0x2A, 0x1F, 0x5C, 0xFF);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        if (frame == 0) {
            std::printf("first-frame-ms %ld\n", std::lround(tf::MillisSinceProcessStart()));
            std::fflush(stdout);
        }
        // Pace like the game does when vsync does not (a virtual display has none).
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - begin) / frequency;
        const double budget = 1.0 / kFramesPerSecond;
        if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000));
    }

    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
