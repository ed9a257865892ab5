#pragma once
// A colour blended over a rectangle of an ARGB8888 surface: the same bytes as SDL's blended
// rectangle fill, several times faster (SDL divides per channel; this works on four pixels at
// once).
#include <SDL.h>

namespace platform::sdl {

// False (and nothing drawn) when the surface is not ARGB8888. The rectangle is clipped to
// the surface.
bool blendFillArgb8888(SDL_Surface* surface, const SDL_Rect& rect, SDL_Color colour);

}  // namespace platform::sdl
