#pragma once
// SDL_image and SDL_ttf, opened with dlopen by the first string or picture rather than linked.
// Debian's SDL_image links every codec it has (JPEG, TIFF with its compressors, WebP), seven
// libraries the game never calls (it reads SVG and writes PNG); SDL_ttf brings FreeType,
// HarfBuzz and GLib. Linked, they were all loaded and relocated before main. Opening them on a
// thread of their own while the game started was tried and was slower, on one core and on
// three: the loader's locks and the shared address space made the two threads wait on each
// other.
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <string>

namespace platform::sdl {

struct ImageLibrary {
    decltype(&IMG_Load) Load;
    decltype(&IMG_Load_RW) Load_RW;
    decltype(&IMG_LoadSizedSVG_RW) LoadSizedSVG_RW;
    decltype(&IMG_SavePNG) SavePNG;
};

// SDL_ttf, started (TTF_Init) for the rest of the process.
struct FontLibrary {
    decltype(&TTF_OpenFont) OpenFont;
    decltype(&TTF_OpenFontRW) OpenFontRW;
    decltype(&TTF_CloseFont) CloseFont;
    decltype(&TTF_SetFontSize) SetFontSize;
    decltype(&TTF_SetFontWrappedAlign) SetFontWrappedAlign;
    decltype(&TTF_SizeUTF8) SizeUTF8;
    decltype(&TTF_RenderUTF8_Blended) RenderUTF8_Blended;
    decltype(&TTF_RenderUTF8_Blended_Wrapped) RenderUTF8_Blended_Wrapped;
};

// Each library, opened on the first call (later calls, on any thread, wait for that one); null
// when it cannot be opened, with why in `problem` (and said once in the log).
const ImageLibrary* Images(std::string& problem);
const FontLibrary* Fonts(std::string& problem);

}  // namespace platform::sdl
