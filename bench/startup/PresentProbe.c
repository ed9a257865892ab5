/* Preloaded into a program (LD_PRELOAD) to time its start: on the Nth SDL_RenderPresent
   (QUILLORA_PROBE_FRAME, default 1) it prints the wall clock in nanoseconds and ends the
   process at once, so shutdown is not counted. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static void (*real)(SDL_Renderer*) = NULL;
    static int presents = 0;
    if (!real) {
        void* sym = dlsym(RTLD_NEXT, "SDL_RenderPresent");
        memcpy(&real, &sym, sizeof sym); /* POSIX: a function's address fits an object pointer */
    }
    real(renderer);
    const char* want = getenv("QUILLORA_PROBE_FRAME");
    if (++presents < (want ? atoi(want) : 1)) return;
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    fprintf(stderr, "probe-present-ns %lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
    fflush(stderr);
    _exit(0);
}
