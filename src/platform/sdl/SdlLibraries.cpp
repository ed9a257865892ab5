/*
 * Opens SDL_image and SDL_ttf on first use and hands out tables of their functions. Images and
 * Fonts work alike: a call_once fills the library's static Opened record, with either a usable
 * table or a problem text, and answer turns that record into a pointer or null. Later calls reuse
 * the outcome, so a failed opening is not tried again.
 */
#include "platform/sdl/SdlLibraries.h"

#include <mutex>

#include "platform/Log.h"
#include "platform/SharedLibrary.h"

namespace platform::sdl {
namespace {

// Two flags, because opening and logging happen at different moments: once guards the filling of
// lib and problem, said guards the single log line.
template <class Library>
struct Opened {
    Library lib{};
    std::string problem;
    std::once_flag once, said;
};

// A function's static is built on first use, and safely so when several threads arrive together.
Opened<ImageLibrary>& images() {
    static Opened<ImageLibrary> o;
    return o;
}
Opened<FontLibrary>& fonts() {
    static Opened<FontLibrary> o;
    return o;
}

void openImages() {
    auto& o = images();
    std::call_once(o.once, [&o] {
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

// After call_once returns, whichever thread ran it, the record is complete and is only read from
// then on.
void openFonts() {
    auto& o = fonts();
    std::call_once(o.once, [&o] {
        // Kept out of FontLibrary because it is needed just here, to start the library.
        decltype(&TTF_Init) init = nullptr;
#ifdef __EMSCRIPTEN__
        o.lib = FontLibrary{&TTF_OpenFont,
                            &TTF_OpenFontRW,
                            &TTF_CloseFont,
                            &TTF_SetFontSize,
                            &TTF_SetFontWrappedAlign,
                            &TTF_SizeUTF8,
                            &TTF_RenderUTF8_Blended,
                            &TTF_RenderUTF8_Blended_Wrapped};
        init = &TTF_Init;
#else
        SharedLibrary lib("libSDL2_ttf-2.0.so.0");
        lib.bind(init, "TTF_Init");
        lib.bind(o.lib.OpenFont, "TTF_OpenFont");
        lib.bind(o.lib.OpenFontRW, "TTF_OpenFontRW");
        lib.bind(o.lib.CloseFont, "TTF_CloseFont");
        lib.bind(o.lib.SetFontSize, "TTF_SetFontSize");
        lib.bind(o.lib.SetFontWrappedAlign, "TTF_SetFontWrappedAlign");
        lib.bind(o.lib.SizeUTF8, "TTF_SizeUTF8");
        lib.bind(o.lib.RenderUTF8_Blended, "TTF_RenderUTF8_Blended");
        lib.bind(o.lib.RenderUTF8_Blended_Wrapped, "TTF_RenderUTF8_Blended_Wrapped");
        // Stored before init is called: a problem found while binding skips the start, and a
        // failed start goes into the same string, so Fonts reports both alike.
        o.problem = lib.problem();
#endif
        // Started once for the process and never stopped: a front end made after another one
        // ended still draws text (FreeType's state stays reachable, so it is no leak).
        if (o.problem.empty() && init() != 0)
            o.problem = std::string("cannot start the font renderer: ") + SDL_GetError();
    });
}

// Must run after the record was filled, since it reads the record without a lock. The pointer
// returned refers to the static record, so callers do not free it.
template <class Library>
const Library* answer(Opened<Library>& o, const char* what, std::string& problem) {
    problem = o.problem;
    if (problem.empty()) return &o.lib;
    // Said once, whichever thread asks.
    std::call_once(o.said, [&] { Log::write(std::string(what) + problem); });
    return nullptr;
}

}  // namespace

const ImageLibrary* Images(std::string& problem) {
    openImages();
    return answer(images(), "Pictures cannot be drawn or written: ", problem);
}

const FontLibrary* Fonts(std::string& problem) {
    openFonts();
    return answer(fonts(), "Text cannot be drawn: ", problem);
}

}  // namespace platform::sdl
