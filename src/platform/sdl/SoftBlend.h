#pragma once
// A colour blended over a rectangle of an ARGB8888 surface: the same bytes as SDL's blended
// rectangle fill, several times faster (SDL divides per channel; this works on four pixels at
// once).
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace platform::sdl {

// False (and nothing drawn) when the surface is not ARGB8888. The rectangle is clipped to
// the surface.
bool blendFillArgb8888(SDL_Surface* surface, const SDL_Rect& rect, SDL_Color colour);

// ARGB8888 pixels to draw from.
struct SoftPixels {
    const uint32_t* pixels = nullptr;
    int w = 0, h = 0;
    int pitch = 0;  // bytes
};

// What a turned copy knows of a picture before it samples it: for each block of kTurnedBlock x
// kTurnedBlock pixels, with the column to its right and the row below (a sample reads its right and
// lower neighbours), whether all are clear (alpha 0; the outside of the picture counts as clear),
// all one colour, or mixed. A sample inside a clear block leaves the frame as it was, one inside a
// block of one colour is that colour. Making it reads every pixel, so a picture drawn turned
// frame after frame keeps it for as long as its pixels stay as they are.
constexpr int kTurnedBlock = 4;
constexpr uint32_t kTurnedMixed = 1;  // a block's code: 0 clear, kTurnedMixed, or the colour
struct TurnedCopyBlocks {
    SoftPixels of;  // the picture described
    int columns = 0;
    std::vector<uint32_t> code;  // row by row
    std::vector<uint8_t> reach;  // how many rings of blocks around share the code
    bool describes(const SoftPixels& p) const;
};
TurnedCopyBlocks turnedCopyBlocks(const SoftPixels& src);

// Draws all of `src` into `dst` (output pixels) turned `angle` degrees clockwise about the
// centre of dst (or `pivot`, in dst's own coordinates), mirrored left to right when `flip`, sampled
// bilinearly, its colour and alpha multiplied by `mod`, blended over the surface inside `clip`. For
// the copies SDL's software renderer makes slowly (turned or scaled: it builds a whole new surface
// for each, twice over for a scaled blended one); the result is the same to a step or two of each
// channel. `blocks`, when given and made of these very pixels, spares sorting them again. False
// (and nothing drawn) when the surface is not ARGB8888.
bool blendTransformedArgb8888(SDL_Surface* surface, const SDL_Rect& clip, const SoftPixels& src,
                              const SDL_FRect& dst, float angle, const SDL_FPoint* pivot, bool flip,
                              SDL_Color mod, const TurnedCopyBlocks* blocks = nullptr);

// `src` scaled (bilinear) into `dst` and blended over the surface with `mod`: the very pixels
// SDL's software renderer draws for a scaled copy of a linear-scaled texture, without the two
// surfaces it makes for each such copy. `scratch` is kept between calls (free it with
// SDL_FreeSurface). False (nothing drawn) unless both are ARGB8888 and dst lies inside the
// surface and `clip`; SDL's renderer then draws it.
bool blendScaledArgb8888(SDL_Surface* surface, const SDL_Rect& clip, const SoftPixels& src,
                         const SDL_Rect& dst, SDL_Color mod, SDL_Surface*& scratch);

// A layer drawn over transparent black holds its colours multiplied by their alpha already: its
// rectangle `from` is laid over the surface with its top-left at (x, y), inside `clip`, as
// d = s + d * (255 - sa) / 255. Over opaque pixels of the layer this is a plain copy, so a
// layer whose content lies on an opaque panel draws the very pixels the content drew. False
// (nothing drawn) unless both are ARGB8888.
bool layOverArgb8888(SDL_Surface* surface, const SDL_Rect& clip, const SDL_Surface* layer,
                     const SDL_Rect& from, int x, int y);

// The smallest rectangle holding every pixel of an ARGB8888 surface inside `within` whose alpha
// is not 0 (empty, w = 0, when there is none).
SDL_Rect coveredBounds(const SDL_Surface* surface, const SDL_Rect& within);

// A texture of an ARGB8888 surface's pixels: on a software renderer a streaming one, whose
// pixels blendTransformedArgb8888 can read (the same pixels and blending as a static one).
SDL_Texture* softReadableTexture(SDL_Renderer* renderer, SDL_Surface* argb);

}  // namespace platform::sdl
