/* The reference for tools/window-cost.sh: a plain SDL2 window that clears and presents about
 * 60 times a second and draws nothing else, the least any game window costs.
 *
 *   cc -O2 -o trivial-window tools/trivial-window.c $(pkg-config --cflags --libs sdl2)
 *   trivial-window WIDTH HEIGHT        (runs until killed)
 *
 * It prints one line, "first present N ms, at T s": the time from its main() to its first
 * present, and the wall clock (seconds since 1970) of that present, for the script to set
 * against the moment it started the program.
 */
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

int main(int argc, char** argv) {
    Uint64 start = SDL_GetPerformanceCounter();
    int w = argc > 2 ? atoi(argv[1]) : 540, h = argc > 2 ? atoi(argv[2]) : 960;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "trivial-window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* win =
        SDL_CreateWindow("trivial", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
    SDL_Renderer* r =
        win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
            : NULL;
    if (!r) {
        fprintf(stderr, "trivial-window: %s\n", SDL_GetError());
        return 1;
    }
    const double freq = (double)SDL_GetPerformanceFrequency();
    int first = 1;
    for (;;) {
        Uint64 t0 = SDL_GetPerformanceCounter();
        SDL_Event ev;
        while (SDL_PollEvent(&ev))
            if (ev.type == SDL_QUIT) return 0;
        SDL_SetRenderDrawColor(r, 250, 240, 220, 255);
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
        if (first) {
            first = 0;
            struct timespec now;
            clock_gettime(CLOCK_REALTIME, &now);
            printf("first present %.1f ms, at %.3f s\n",
                   (double)(SDL_GetPerformanceCounter() - start) / freq * 1000,
                   (double)now.tv_sec + (double)now.tv_nsec / 1e9);
            fflush(stdout);
        }
        /* A vsync that does not wait is waited out here, as the game does. */
        double spent = (double)(SDL_GetPerformanceCounter() - t0) / freq;
        if (spent < 1.0 / 60) SDL_Delay((Uint32)((1.0 / 60 - spent) * 1000));
    }
}
