#pragma once
// An SVG picture parsed once and rasterized a band of rows at a time, with the rasterizer
// SDL_image itself uses, so a large picture can be made over several frames and a picture made
// at many sizes is parsed only once. Only in builds that carry that rasterizer's source (the
// browser's); elsewhere `available()` is false and pictures go through SDL_image.
#include <SDL.h>

#include <memory>
#include <string>

namespace platform::sdl {

class SvgRows {
  public:
    static bool available();

    // Parses the file; `ok()` is false when it is no SVG picture of a size.
    explicit SvgRows(const std::string& bytes);
    ~SvgRows();
    SvgRows(const SvgRows&) = delete;
    SvgRows& operator=(const SvgRows&) = delete;
    bool ok() const { return image_ != nullptr; }

    // An empty RGBA32 surface of the size SDL_image gives the picture fitted into
    // width x height (its aspect kept), or nullptr.
    SDL_Surface* begin(int width, int height) const;

    // The rasterizer's working memory, shared by all pictures of one thread.
    class Rasterizer {
      public:
        Rasterizer() = default;
        ~Rasterizer();
        Rasterizer(const Rasterizer&) = delete;
        Rasterizer& operator=(const Rasterizer&) = delete;

      private:
        friend class SvgRows;
        void* r_ = nullptr;  // NSVGrasterizer, made on first use
    };
    // Rasterizes rows [y0, y1) of `s`, a surface from begin(width, height).
    void rows(Rasterizer& with, SDL_Surface* s, int width, int height, int y0, int y1) const;

  private:
    float scaleFor(int width, int height) const;
    void* image_ = nullptr;  // NSVGimage
};

}  // namespace platform::sdl
