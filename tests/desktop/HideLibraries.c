/* Preloaded into the game (LD_PRELOAD) to make the libraries it opens when first needed look
   missing: dlopen of a name listed in QUILLORA_HIDE_LIBRARIES (colon-separated) fails. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

static _Thread_local int hid;

static int hidden(const char* file) {
    const char* list = getenv("QUILLORA_HIDE_LIBRARIES");
    if (!file || !list) return 0;
    size_t n = strlen(file);
    for (const char* p = list; *p;) {
        const char* end = strchr(p, ':');
        size_t len = end ? (size_t)(end - p) : strlen(p);
        if (len == n && strncmp(p, file, n) == 0) return 1;
        p += len + (end ? 1 : 0);
    }
    return 0;
}

void* dlopen(const char* file, int mode) {
    static void* (*real)(const char*, int) = NULL;
    if (!real) {
        void* sym = dlsym(RTLD_NEXT, "dlopen");
        memcpy(&real, &sym, sizeof sym);
    }
    hid = hidden(file);
    return hid ? NULL : real(file, mode);
}

char* dlerror(void) {
    static char* (*real)(void) = NULL;
    static char message[] = "hidden from this run";
    if (!real) {
        void* sym = dlsym(RTLD_NEXT, "dlerror");
        memcpy(&real, &sym, sizeof sym);
    }
    if (hid) {
        hid = 0;
        return message;
    }
    return real();
}
