#include "platform/sdl/SdlImage.h"

#include <future>
#include <mutex>
#include <system_error>

#include "platform/Log.h"
#include "platform/SharedLibrary.h"

namespace platform::sdl {
namespace {

struct Opened {
    ImageLibrary lib{};
    std::string problem;
};

Opened& opened() {
    static Opened o;
    return o;
}

void open() {
    static std::once_flag once;
    std::call_once(once, [] {
        Opened& o = opened();
#ifdef __EMSCRIPTEN__
        // The browser build links SDL_image statically: there is nothing to load.
        o.lib = ImageLibrary{&IMG_Load, &IMG_Load_RW, &IMG_LoadSizedSVG_RW, &IMG_SavePNG};
#else
        SharedLibrary lib("libSDL2_image-2.0.so.0");
        lib.bind(o.lib.Load, "IMG_Load");
        lib.bind(o.lib.Load_RW, "IMG_Load_RW");
        lib.bind(o.lib.LoadSizedSVG_RW, "IMG_LoadSizedSVG_RW");
        lib.bind(o.lib.SavePNG, "IMG_SavePNG");
        o.problem = lib.problem();
#endif
    });
}

// Waited for at exit, so the program never ends in the middle of the opening.
std::future<void>& ahead() {
    static std::future<void> f;
    return f;
}

}  // namespace

const ImageLibrary* Images(std::string& problem) {
    open();
    problem = opened().problem;
    if (problem.empty()) return &opened().lib;
    // Said once, by the thread that needs it, not by the one that opened it.
    static std::once_flag said;
    std::call_once(said, [&] { Log::write("Pictures cannot be drawn or written: " + problem); });
    return nullptr;
}

void OpenImageLibraryAhead() {
#ifndef __EMSCRIPTEN__
    static std::once_flag started;
    std::call_once(started, [] {
        opened();  // made before the future, so it outlives the thread that fills it
        try {
            ahead() = std::async(std::launch::async, open);
        } catch (const std::system_error&) {
            // No thread to spare: the first picture opens it.
        }
    });
#endif
}

}  // namespace platform::sdl
