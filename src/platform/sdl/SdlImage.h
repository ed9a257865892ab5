#pragma once
// SDL_image, opened when first needed. Debian's build links every codec it has (JPEG, TIFF with
// its compressors, WebP), seven libraries the game never calls (it reads SVG and writes PNG):
// loaded and relocated with the program, they were a tenth of a cold start. The front end
// starts opening it on a thread of its own (`OpenImageLibraryAhead`) while SDL and the game
// start up; the first picture waits for it if it is not there yet.
#include <SDL_image.h>

#include <string>

namespace platform::sdl {

struct ImageLibrary {
    decltype(&IMG_Load) Load;
    decltype(&IMG_Load_RW) Load_RW;
    decltype(&IMG_LoadSizedSVG_RW) LoadSizedSVG_RW;
    decltype(&IMG_SavePNG) SavePNG;
};

// The library, opened on the first call (later calls, on any thread, wait for that one); null
// when it cannot be opened, with why in `problem`.
const ImageLibrary* Images(std::string& problem);

// Begins the opening on another thread and returns at once.
void OpenImageLibraryAhead();

}  // namespace platform::sdl
