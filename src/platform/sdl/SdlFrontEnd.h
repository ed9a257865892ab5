#pragma once
// The window and what it is drawn into. Windowed: a resizable, HiDPI-aware window with an
// accelerated renderer (vsync where available, software when not). Headless: no window and no
// display; SDL's software renderer draws straight into a memory surface (SDL's offscreen
// video driver would spend about 90 ms probing EGL at start-up).
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/Math.h"

namespace platform::sdl {

struct FrontEndOptions {
    bool headless = false;
    int width = 540, height = 960;  // window points
    bool fullscreen = false;
    std::string title = "Quillora";
};

class SdlFrontEnd {
  public:
    // nullptr with one line in `error` when SDL, the window or the renderer cannot start.
    static std::unique_ptr<SdlFrontEnd> Create(const FrontEndOptions& options, std::string& error);
    ~SdlFrontEnd();
    SdlFrontEnd(const SdlFrontEnd&) = delete;
    SdlFrontEnd& operator=(const SdlFrontEnd&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Window* window() const { return window_; }
    bool headless() const { return headless_; }
    bool vsync() const { return vsync_; }
    // SDL's name of the renderer drawing the window ("opengl", "software", ...).
    const std::string& rendererName() const { return rendererName_; }
    // The window's display refresh rate in Hz (0 when unknown or headless).
    int refreshRate() const;
    // Window size in points (what pointer positions are in) and output pixels per point.
    Vec2 windowSize() const;
    float pixelScale() const;

    void present();
    // The frame drawn so far (call before present), as RGBA rows.
    SDL_Surface* readFrame() const;  // caller frees
    bool saveScreenshot(const std::filesystem::path& file, std::string& error) const;
    // The memory surface a headless front end's renderer draws into; nullptr for any other
    // renderer. Lets the renderer blend big areas itself on the software path.
    static SDL_Surface* softwareTarget(SDL_Renderer* renderer);

  private:
    SdlFrontEnd() = default;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* target_ = nullptr;  // headless
    bool headless_ = false;
    bool vsync_ = false;
    std::string rendererName_ = "software";
};

}  // namespace platform::sdl
