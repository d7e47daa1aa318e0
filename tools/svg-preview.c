/* Rasterises SVG files the way the game does (SDL2_image) and writes PNGs, so the art can be
 * checked with the same renderer the players get.
 *
 *   cc -O2 -o svg-preview tools/svg-preview.c $(pkg-config --cflags --libs sdl2 SDL2_image)
 *   svg-preview OUT_DIR FILE.svg...      (PNG at the SVG's own pixel size)
 */
#include <SDL.h>
#include <SDL_image.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s OUT_DIR FILE.svg...\n", argv[0]);
        return 2;
    }
    int failed = 0;
    for (int k = 2; k < argc; ++k) {
        SDL_Surface* s = IMG_Load(argv[k]);
        if (!s) {
            fprintf(stderr, "%s: %s\n", argv[k], IMG_GetError());
            failed = 1;
            continue;
        }
        const char* base = strrchr(argv[k], '/');
        base = base ? base + 1 : argv[k];
        char out[4096];
        snprintf(out, sizeof out, "%s/%.*s.png", argv[1], (int)(strlen(base) - 4), base);
        if (IMG_SavePNG(s, out) != 0) {
            fprintf(stderr, "%s: %s\n", out, IMG_GetError());
            failed = 1;
        }
        printf("%s %dx%d\n", base, s->w, s->h);
        SDL_FreeSurface(s);
    }
    return failed;
}
