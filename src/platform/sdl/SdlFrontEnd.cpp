/*
 * Starts SDL and builds either a window with its renderer or, headless, a software renderer over a
 * memory surface. Create picks one of the two, and target_ being set is what later tells
 * windowSize and pixelScale that there is no window to ask. Drawing goes to the renderer, then
 * readFrame or saveScreenshot may copy the frame, and present shows it. The destructor releases
 * whatever Create got as far as making and shuts SDL down.
 */
#include "platform/sdl/SdlFrontEnd.h"

#include <utility>
#include <vector>

#include "platform/sdl/SdlLibraries.h"

namespace platform::sdl {
namespace {
// Headless renderers and the surfaces they draw into (one per live front end).
std::vector<std::pair<SDL_Renderer*, SDL_Surface*>>& softwareTargets() {
    static std::vector<std::pair<SDL_Renderer*, SDL_Surface*>> targets;
    return targets;
}
}  // namespace

SDL_Surface* SdlFrontEnd::softwareTarget(SDL_Renderer* renderer) {
    for (auto& [r, s] : softwareTargets())
        if (r == renderer) return s;
    return nullptr;
}

// The object is held by unique_ptr from the start, so each early return also runs the destructor,
// which copes with a renderer, surface or window that was not made yet.
std::unique_ptr<SdlFrontEnd> SdlFrontEnd::Create(const FrontEndOptions& options,
                                                 std::string& error) {
    std::unique_ptr<SdlFrontEnd> fe(new SdlFrontEnd());
    fe->headless_ = options.headless;
    // The hints have to be set before SDL_Init, which chooses the video driver.
    if (options.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    // Keeps SDL from making finger events out of mouse events, so a click reaches SdlInput as a
    // mouse event only.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The program handles SIGINT and SIGTERM itself, the same way with and without a window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = options.headless
                    ? std::string("cannot start SDL: ") + SDL_GetError()
                    : std::string("no display available (use --headless to run without one): ") +
                          SDL_GetError();
        return nullptr;
    }
    if (!options.headless) {
        // With no display SDL falls back to its offscreen driver on its own: a window nobody
        // sees. That is a missing display unless the driver was asked for by name.
        const char* driver = SDL_GetCurrentVideoDriver();
        // Tells a driver the user named in the environment from one SDL fell back to: with
        // SDL_VIDEODRIVER=offscreen a windowed run goes on, with the variable unset or empty it
        // ends with the error below.
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        bool invisible =
            driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
        if (invisible && !(asked && *asked)) {
            error = "no display available (use --headless to run without one)";
            SDL_Quit();
            return nullptr;
        }
    }
    // A zero or negative size becomes 1.
    const int w = std::max(1, options.width), h = std::max(1, options.height);
    if (options.headless) {
        // ARGB8888: the layout SDL's blending fills and blits have fast paths for (RGBA32
        // falls back to a generic per-pixel path several times slower).
        fe->target_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (fe->target_) fe->renderer_ = SDL_CreateSoftwareRenderer(fe->target_);
        if (!fe->renderer_) {
            error = std::string("cannot create the offscreen renderer: ") + SDL_GetError();
            return nullptr;
        }
        // Registered so that softwareTarget can find the surface from the renderer alone; the
        // destructor takes the entry out again.
        softwareTargets().emplace_back(fe->renderer_, fe->target_);
        return fe;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    fe->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!fe->window_) {
        error = std::string("cannot create the window: ") + SDL_GetError();
        return nullptr;
    }
    // The smallest window has the 9:16 shape of the default 540 x 960.
    SDL_SetWindowMinimumSize(fe->window_, 180, 320);
    // An accelerated renderer with vsync is tried first, then the software one; only when both
    // fail is it an error.
    fe->renderer_ =
        SDL_CreateRenderer(fe->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!fe->renderer_) fe->renderer_ = SDL_CreateRenderer(fe->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!fe->renderer_) {
        error = std::string("cannot create a renderer for the window: ") + SDL_GetError();
        return nullptr;
    }
    // Vsync is asked for but not guaranteed, so the flag is read back from the renderer actually
    // made. If the query fails, vsync_ stays false and the name stays "software".
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(fe->renderer_, &info) == 0) {
        fe->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        fe->rendererName_ = info.name;
    }
    return fe;
}

SdlFrontEnd::~SdlFrontEnd() {
    // The entry goes before the renderer does: a later renderer could be given the same address
    // and would then be matched to a freed surface.
    std::erase_if(softwareTargets(), [this](const auto& t) { return t.first == renderer_; });
    // The renderer is destroyed before the surface or window it draws into.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (target_) SDL_FreeSurface(target_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

Vec2 SdlFrontEnd::windowSize() const {
    if (target_) return {static_cast<float>(target_->w), static_cast<float>(target_->h)};
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// Output pixels per window point, from the widths alone: a 540 point window with a 1080 pixel
// output gives 2. A width of zero gives 1, which avoids a division by zero.
float SdlFrontEnd::pixelScale() const {
    if (target_) return 1;
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    return ww > 0 && ow > 0 ? static_cast<float>(ow) / static_cast<float>(ww) : 1.0f;
}

int SdlFrontEnd::refreshRate() const {
    SDL_DisplayMode mode;
    if (!window_ || SDL_GetWindowDisplayMode(window_, &mode) != 0) return 0;
    return mode.refresh_rate;
}

void SdlFrontEnd::present() {
    SDL_RenderPresent(renderer_);
}

// Sized in output pixels, not window points, so on a HiDPI display the picture is larger than
// windowSize. Returns null if the surface or the read fails, with the reason left in SDL's error.
SDL_Surface* SdlFrontEnd::readFrame() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) !=
        0) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

bool SdlFrontEnd::saveScreenshot(const std::filesystem::path& file, std::string& error) const {
    SDL_Surface* s = readFrame();
    if (!s) {
        error = std::string("cannot read the frame: ") + SDL_GetError();
        return false;
    }
    // The frame is opaque; an alpha channel left over from blending must not show as holes.
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped by pitch, which may be more than w * 4. RGBA32 stores its bytes in the
        // order R, G, B, A, so the alpha is at offset 3.
        auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) row[x * 4 + 3] = 255;
    }
    std::string problem;
    // Two failures end up in one message: if SDL_image did not open, the reason is in problem; if
    // the write failed, it is in SDL's error.
    const ImageLibrary* img = Images(problem);
    bool ok = img && img->SavePNG(s, file.string().c_str()) == 0;
    if (!ok)
        error = std::string("cannot write ") + file.string() + ": " +
                (img ? SDL_GetError() : problem.c_str());
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace platform::sdl
