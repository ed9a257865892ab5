/*
 * Parses an SVG picture once with nanosvg, compiled into this unit with its C runtime calls turned
 * into SDL's, and rasterizes it in bands of rows. The constructor keeps the parsed picture, begin
 * makes a surface of the fitted size, and rows fills a part of it. Both take their scale from
 * scaleFor, so the bands join without a seam as long as they get the same width and height.
 * Without QUILLORA_SVG_ROWS the same methods are stubs that hold no picture and draw nothing.
 */
#include "platform/sdl/SvgRows.h"

#if QUILLORA_SVG_ROWS
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>

// The rasterizer as SDL_image builds it (IMG_svg.c), the same C runtime calls included, so a
// picture made here has the pixels SDL_image would give it.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Weverything"
#define free SDL_free
#define malloc SDL_malloc
#undef memcpy
#define memcpy SDL_memcpy
#undef memset
#define memset SDL_memset
#define qsort SDL_qsort
#define realloc SDL_realloc
#define sscanf SDL_sscanf
#undef strchr
#define strchr SDL_strchr
#undef strcmp
#define strcmp SDL_strcmp
#undef strncmp
#define strncmp SDL_strncmp
#undef strncpy
// Unlike strncpy, SDL_strlcpy ends the copy with a zero and does not pad: with a size of 4, "abcd"
// becomes "abc".
#define strncpy SDL_strlcpy
#define strlen SDL_strlen
#define strstr SDL_strstr
#define strtol SDL_strtol
#define strtoll SDL_strtoll
#define acosf SDL_acosf
#define atan2f SDL_atan2f
#define cosf SDL_cosf
#define ceilf SDL_ceilf
#define fabs SDL_fabs
#define fabsf SDL_fabsf
#define floorf SDL_floorf
#define fmodf SDL_fmodf
#define pow SDL_pow
#define sinf SDL_sinf
#define sqrt SDL_sqrt
#define sqrtf SDL_sqrtf
#define tanf SDL_tanf
#define roundf SDL_roundf
// Keeps the library's functions local to this unit, so another copy linked into the program cannot
// clash with them.
#define NSVG_EXPORT static
#define NANOSVG_IMPLEMENTATION
#include "nanosvg.h"
#define NANOSVGRAST_IMPLEMENTATION
#include "nanosvgrast.h"
#undef free
#undef malloc
#undef memcpy
#undef memset
#undef qsort
#undef realloc
#undef sscanf
#undef strchr
#undef strcmp
#undef strncmp
#undef strncpy
#undef strlen
#undef strstr
#undef strtol
#undef strtoll
#undef acosf
#undef atan2f
#undef cosf
#undef ceilf
#undef fabs
#undef fabsf
#undef floorf
#undef fmodf
#undef pow
#undef sinf
#undef sqrt
#undef sqrtf
#undef tanf
#undef roundf
#pragma clang diagnostic pop

namespace platform::sdl {

bool SvgRows::available() {
    return true;
}

SvgRows::SvgRows(const std::string& bytes) {
    std::string text = bytes;  // parsed in place
    NSVGimage* image = nsvgParse(text.data(), "px", 96.0f);
    // A picture without a size is dropped here because scaleFor divides by both sides.
    if (image && (image->width <= 0.0f || image->height <= 0.0f)) {
        nsvgDelete(image);
        image = nullptr;
    }
    image_ = image;
}

SvgRows::~SvgRows() {
    if (image_) nsvgDelete(static_cast<NSVGimage*>(image_));
}

SvgRows::Rasterizer::~Rasterizer() {
    if (r_) nsvgDeleteRasterizer(static_cast<NSVGrasterizer*>(r_));
}

// Needs a parsed picture; begin and rows check that first. The smaller ratio wins: 64 x 21 into 32
// x 32 gives 0.5, not 1.52.
float SvgRows::scaleFor(int width, int height) const {
    const auto* image = static_cast<const NSVGimage*>(image_);
    const float sx = static_cast<float>(width) / image->width;
    const float sy = static_cast<float>(height) / image->height;
    return SDL_min(sx, sy);
}

SDL_Surface* SvgRows::begin(int width, int height) const {
    if (!image_ || width < 1 || height < 1) return nullptr;
    const auto* image = static_cast<const NSVGimage*>(image_);
    const float scale = scaleFor(width, height);
    // Rounded up so a partly covered last row or column is kept: 21 rows at 0.5 are 10.5, so 11.
    return SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(SDL_ceilf(image->width * scale)),
                                          static_cast<int>(SDL_ceilf(image->height * scale)), 32,
                                          SDL_PIXELFORMAT_RGBA32);
}

// The range is cut to the surface: rows 64 to 128 of one 100 high draw 36 rows.
void SvgRows::rows(Rasterizer& with, SDL_Surface* s, int width, int height, int y0, int y1) const {
    if (!image_ || !s) return;
    y0 = SDL_max(y0, 0);
    y1 = SDL_min(y1, s->h);
    if (y1 <= y0) return;
    // If it cannot be made, the rows stay as they were and the next call tries again.
    if (!with.r_) with.r_ = nsvgCreateRasterizer();
    if (!with.r_) return;
    // The band is the whole picture moved up by y0 rows, cut to the band's height.
    nsvgRasterize(static_cast<NSVGrasterizer*>(with.r_), static_cast<NSVGimage*>(image_), 0.0f,
                  static_cast<float>(-y0), scaleFor(width, height),
                  static_cast<unsigned char*>(s->pixels) + static_cast<ptrdiff_t>(y0) * s->pitch,
                  s->w, y1 - y0, s->pitch);
}

}  // namespace platform::sdl

#else

namespace platform::sdl {

bool SvgRows::available() {
    return false;
}
// image_ stays null, so ok() is false.
SvgRows::SvgRows(const std::string&) {}
SvgRows::~SvgRows() = default;
SvgRows::Rasterizer::~Rasterizer() = default;
float SvgRows::scaleFor(int, int) const {
    return 1.0f;
}
SDL_Surface* SvgRows::begin(int, int) const {
    return nullptr;
}
void SvgRows::rows(Rasterizer&, SDL_Surface*, int, int, int, int) const {}

}  // namespace platform::sdl

#endif
