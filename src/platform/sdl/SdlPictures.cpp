#include "platform/sdl/SdlPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "platform/Log.h"
#include "platform/ReadAll.h"
#include "platform/Resources.h"
#include "platform/render/DrawPictureSize.h"
#include "platform/render/DrawableTexture.h"
#include "platform/sdl/SdlLibraries.h"
#include "platform/sdl/SoftBlend.h"
#include "platform/sdl/StartCache.h"

namespace platform::sdl {
namespace {

// Rasters not drawn in the last frame are kept up to this many bytes in all, the least
// recently drawn dropped first: a win's pictures are still there at the next win, while a
// level's own pictures, never drawn again, make way.
constexpr size_t kKeepBytes = size_t{12} << 20;  // textures and silhouettes counted
constexpr int kMaxRaster = 4096;
// Between frames, a picture larger than this is not made inside a frame (see rasterFor).
constexpr long kStandInPixels = 48 * 1024;
// Rasters kept ready for hidden screens, at most this many bytes in all (the first screens
// asked for keep theirs; the rest are made when they open, as any new screen).
constexpr size_t kKeepHiddenBytes = size_t{16} << 20;

bool endsWith(const std::string& s, const char* suffix) {
    std::string suf(suffix);
    if (s.size() < suf.size()) return false;
    return std::equal(suf.rbegin(), suf.rend(), s.rbegin(),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

// Beyond this many new sizes a second a picture is animating: it is scaled from the nearest
// size made instead of being rasterized again every frame.
constexpr int kNewSizesPerSecond = 6;

// SDL_image's SVG reader is not safe to run on two threads at once (seen as wrong pixels):
// the picture worker and the frame thread take turns.
std::mutex& svgMutex() {
    static std::mutex m;
    return m;
}

// SDL keeps an error message per thread and frees it only for threads it started itself: the
// picture worker (a std::thread) sets none, or the message would outlive the thread.
thread_local bool setsNoErrors = false;

// SDL_image, or null with SDL's error set to why it cannot be opened.
const ImageLibrary* images() {
    std::string problem;
    const ImageLibrary* img = Images(problem);
    if (!img && !setsNoErrors) SDL_SetError("%s", problem.c_str());
    return img;
}

// IMG_LoadSizedSVG_RW does not close its source.
SDL_Surface* rasterizeSvg(const std::string& bytes, int width, int height) {
    const ImageLibrary* img = images();
    if (!img) return nullptr;
    std::lock_guard lock(svgMutex());
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return nullptr;
    SDL_Surface* s = img->LoadSizedSVG_RW(rw, width, height);
    SDL_RWclose(rw);
    return s;
}

// `source` at exactly width x height (stretched when its shape differs); takes ownership of
// an owned source.
SDL_Surface* exactSize(SDL_Surface* source, bool ownSource, int width, int height) {
    if (!source || (source->w == width && source->h == height)) return source;
    SDL_Surface* exact =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (exact && SDL_SoftStretchLinear(source, nullptr, exact, nullptr) != 0) {
        SDL_FreeSurface(exact);
        exact = nullptr;
    }
    if (ownSource) SDL_FreeSurface(source);
    return exact;
}

// An SVG as RGBA32 pixels at exactly width x height. Safe on any thread.
SDL_Surface* rasterizeExact(const std::string& bytes, int width, int height) {
    // SDL_image keeps the picture's aspect; a box of another shape is stretched.
    SDL_Surface* raw = rasterizeSvg(bytes, width, height);
    if (!raw) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    return exactSize(rgba, true, width, height);
}

SDL_Texture* textureFrom(SDL_Renderer* r, SDL_Surface* s) {
    // In the layout of the frame itself, so the software renderer blends with its fast path.
    SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? s
                            : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Texture* t = argb ? softReadableTexture(r, argb) : SDL_CreateTextureFromSurface(r, s);
    if (argb && argb != s) SDL_FreeSurface(argb);
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    return t;
}

size_t rasterBytes(int w, int h, bool silhouette) {
    return static_cast<size_t>(w) * static_cast<size_t>(h) * (silhouette ? 8 : 4);
}

}  // namespace

void SdlPictures::InstallDecoder() {
    render::DrawableTexture::setDecoder([](const std::filesystem::path& file, int width, int height,
                                           int& outW, int& outH, std::vector<render::Rgba8>& out) {
        const ImageLibrary* img = images();
        if (!img) return false;
        SDL_Surface* raw = nullptr;
        if (endsWith(file.string(), ".svg")) {
            SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
            if (!rw) return false;
            auto size = render::readPictureSize(file);
            if (width <= 0 && size) width = static_cast<int>(std::lround(size->x));
            if (height <= 0 && size && size->x > 0)
                height = static_cast<int>(std::lround(width * size->y / size->x));
            {
                std::lock_guard lock(svgMutex());
                raw = img->LoadSizedSVG_RW(rw, width, height);
            }
            SDL_RWclose(rw);
        } else {
            raw = img->Load(file.string().c_str());
        }
        if (!raw) return false;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        if (!rgba) return false;
        outW = rgba->w, outH = rgba->h;
        out.resize(static_cast<size_t>(outW) * static_cast<size_t>(outH));
        for (int y = 0; y < outH; ++y)
            std::memcpy(out.data() + static_cast<size_t>(y) * static_cast<size_t>(outW),
                        static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch,
                        static_cast<size_t>(outW) * 4);
        SDL_FreeSurface(rgba);
        return true;
    });
}

SdlPictures::SdlPictures(SDL_Renderer* renderer, Resources& resources)
    : renderer_(renderer), resources_(resources) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
    if (s) {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                bool dark = ((x / 4) + (y / 4)) % 2 == 0;
                auto* px = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
                px[0] = 255, px[1] = dark ? 0 : 255, px[2] = 255, px[3] = 255;
            }
        checker_ = SDL_CreateTextureFromSurface(renderer_, s);
        if (checker_) SDL_SetTextureScaleMode(checker_, SDL_ScaleModeNearest);
        SDL_FreeSurface(s);
    }
}

SdlPictures::~SdlPictures() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    for (auto& job : jobs_) {
        if (job->result) SDL_FreeSurface(job->result);
        if (job->partial) SDL_FreeSurface(job->partial);
    }
    for (auto& [path, e] : entries_)
        for (auto& r : e.rasters) release(r);
    if (checker_) SDL_DestroyTexture(checker_);
}

void SdlPictures::release(Raster& r) {
    if (r.texture) SDL_DestroyTexture(r.texture);
    if (r.silhouette) SDL_DestroyTexture(r.silhouette);
    if (r.surface) SDL_FreeSurface(r.surface);
    r = {};
}

SdlPictures::Entry& SdlPictures::entry(const std::string& path) {
    auto it = entries_.find(path);
    if (it != entries_.end()) return it->second;
    Entry& e = entries_[path];
    load(path, e);
    return e;
}

void SdlPictures::load(const std::string& path, Entry& e) {
    if (path.rfind(render::DrawableTexture::kPrefix, 0) == 0) {
        e.kind = Entry::Kind::Drawable;
        return;
    }
    std::string problem;
    try {
        auto file = resources_.resolveFile(path);
        std::ifstream in(file, std::ios::binary);
        if (!in) throw std::runtime_error("no such file");
        std::string bytes;
        if (!readAll(in, bytes)) throw std::runtime_error("not readable");
        if (endsWith(path, ".svg")) {
            auto size = render::pictureSizeOf(bytes);
            if (!size) throw std::runtime_error("not an SVG picture");
            // The rest of the file is proven when it is first rasterized (see get).
            e.kind = Entry::Kind::Vector;
            e.native = *size;
            e.bytes = std::make_shared<const std::string>(std::move(bytes));
        } else {
            const ImageLibrary* img = images();
            if (!img) throw std::runtime_error(SDL_GetError());
            SDL_Surface* raw =
                img->Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
            if (!raw) throw std::runtime_error(SDL_GetError());
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
            if (!rgba) throw std::runtime_error(SDL_GetError());
            Raster r;
            r.surface = rgba;
            r.w = rgba->w, r.h = rgba->h;
            r.texture = textureFrom(renderer_, rgba);
            r.original = true;
            e.kind = Entry::Kind::Bitmap;
            e.native = {static_cast<float>(r.w), static_cast<float>(r.h)};
            e.rasters.push_back(r);
        }
    } catch (const std::exception& ex) {
        e.kind = Entry::Kind::Missing;
        Log::write("Picture not loaded: " + path + " (" + ex.what() + ")");
    }
}

SdlPictures::Raster* SdlPictures::drawableRaster(const std::string& path, Entry& e) {
    auto* tex = render::DrawableTexture::find(path);
    if (!tex || tex->width() == 0 || tex->height() == 0) return nullptr;
    if (e.rasters.empty()) e.rasters.emplace_back();
    Raster& r = e.rasters[0];
    if (r.w != tex->width() || r.h != tex->height()) {
        release(r);
        r.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                      SDL_TEXTUREACCESS_STREAMING, tex->width(), tex->height());
        if (!r.texture) return nullptr;
        SDL_SetTextureBlendMode(r.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(r.texture, SDL_ScaleModeLinear);
        r.w = tex->width(), r.h = tex->height();
        r.original = true;
        e.drawableVersion = 0;
    }
    if (e.drawableVersion != tex->version()) {
        SDL_UpdateTexture(r.texture, nullptr, tex->pixels().data(), tex->width() * 4);
        // What the renderer kept of the old pixels under the texture's tag (its turned copy's
        // blocks) no longer holds.
        SDL_SetTextureUserData(r.texture, nullptr);
        e.drawableVersion = tex->version();
    }
    e.native = {static_cast<float>(r.w), static_cast<float>(r.h)};
    return &r;
}

SdlPictures::Raster* SdlPictures::rasterFor(const std::string& path, Entry& e, int width,
                                            int height) {
    if (e.kind == Entry::Kind::Drawable) return drawableRaster(path, e);
    if (e.kind == Entry::Kind::Missing) return nullptr;
    width = std::clamp(width, 1, kMaxRaster);
    height = std::clamp(height, 1, kMaxRaster);
    const bool moving = resizing(e, width, height);
    for (auto& r : e.rasters)
        if (r.w == width && r.h == height) return &r;
    // A size that was not asked for in the last frame (a panel scaling in) is drawn from the
    // smallest size made that is not much smaller; it is made exactly once it holds for a
    // frame. Growing past every size made, it is made a quarter larger, with room to grow
    // on: stretched up from a small raster it would show as a blur.
    if (moving && !e.rasters.empty()) {
        Raster* fit = nullptr;
        // Of the same shape: a panel's raster for a taller box would squash its corners.
        auto sameShape = [&](const Raster& r) {
            return std::abs(static_cast<long>(r.w) * height - static_cast<long>(r.h) * width) *
                       50 <=
                   static_cast<long>(r.w) * height;
        };
        for (auto& r : e.rasters)
            if (r.w * 5 >= width * 4 && r.h * 5 >= height * 4 && sameShape(r) &&
                (!fit || r.w < fit->w))
                fit = &r;
        if (fit) return fit;
        width = std::min(width + width / 4, kMaxRaster);
        height = std::min(height + height / 4, kMaxRaster);
        for (auto& r : e.rasters)
            if (r.w == width && r.h == height) return &r;
        if (mode_ != MakeAhead::Off && e.kind == Entry::Kind::Vector) {
            // Made on the worker; until it is there the largest size made is drawn. Only one
            // such size is on its way at a time.
            bool coming = false;
            {
                std::lock_guard lock(mutex_);
                for (auto& j : jobs_)
                    coming = coming ||
                             (j->path == path && j->w * 5 >= width * 4 && j->h * 5 >= height * 4);
            }
            if (!coming) queue(path, e, width, height);
            Raster* largest = &e.rasters[0];
            for (auto& r : e.rasters)
                if (r.w > largest->w) largest = &r;
            return largest;
        }
    } else if (e.madeRecently >= kNewSizesPerSecond && !e.rasters.empty()) {
        Raster* nearest = &e.rasters[0];
        for (auto& r : e.rasters)
            if (std::abs(r.w - width) < std::abs(nearest->w - width)) nearest = &r;
        return nearest;
    }

    if (e.kind == Entry::Kind::Vector && startCache_ && startCache_->hasPack()) {
        // Drawn at the last start: no rasterizing (nor SDL_image) for it.
        if (SDL_Texture* t =
                fromStartCache(startKey(path, e, width, height, false), width, height)) {
            Raster r;
            r.w = width, r.h = height;
            r.texture = t;
            ++e.madeRecently;
            e.rasters.push_back(r);
            return &e.rasters.back();
        }
    }
    SDL_Surface* exact = nullptr;
    if (e.kind == Entry::Kind::Vector && mode_ == MakeAhead::BetweenFrames &&
        SvgRows::available() && static_cast<long>(width) * height > kStandInPixels &&
        !madeAhead(path, width, height)) {
        // Too slow to make inside a frame here (a popup's panel, a level's art): it is made
        // between frames, a band at a time, and until then the nearest size made stands in,
        // or a small copy made now.
        queue(path, e, width, height);
        standIn_ = true;
        Raster* nearest = nullptr;
        for (auto& r : e.rasters)
            if (!nearest || std::abs(r.w - width) < std::abs(nearest->w - width)) nearest = &r;
        if (nearest) return nearest;
        const double k = std::sqrt(static_cast<double>(kStandInPixels) /
                                   (static_cast<double>(width) * static_cast<double>(height)));
        width = std::max(1, static_cast<int>(std::lround(width * k)));
        height = std::max(1, static_cast<int>(std::lround(height * k)));
        exact = makeVector(e, width, height);
    } else if (e.kind == Entry::Kind::Vector) {
        exact = takePrefetched(path, width, height);
        if (!exact) exact = makeVector(e, width, height);
    } else {
        for (auto& r : e.rasters)
            if (r.original) exact = exactSize(r.surface, false, width, height);
    }
    if (!exact) return nullptr;
    if (e.kind == Entry::Kind::Vector) ++vectorsMade_;
    Raster r;
    r.w = width, r.h = height;
    r.texture = textureFrom(renderer_, exact);
    // The texture holds the pixels; a silhouette asked for later makes them again.
    SDL_FreeSurface(exact);
    ++e.madeRecently;
    e.rasters.push_back(r);
    return &e.rasters.back();
}

bool SdlPictures::resizing(Entry& e, int width, int height) {
    if (e.askedFrame != frame_) {
        if (e.askedFrame + 1 == frame_)
            e.askedLast.swap(e.askedNow);
        else
            e.askedLast.clear();
        e.askedNow.clear();
        e.askedFrame = frame_;
    }
    const std::pair size{width, height};
    if (std::find(e.askedNow.begin(), e.askedNow.end(), size) == e.askedNow.end())
        e.askedNow.push_back(size);
    return !e.askedLast.empty() &&
           std::find(e.askedLast.begin(), e.askedLast.end(), size) == e.askedLast.end();
}

void SdlPictures::prefetch(const std::string& path, int width, int height) {
    if (mode_ == MakeAhead::Off || path.empty() || width < 1 || height < 1 || width > kMaxRaster ||
        height > kMaxRaster)
        return;
    if (mode_ == MakeAhead::BetweenFrames && SvgRows::available() && !entries_.count(path)) {
        // Not read yet: the file is read between frames too (makeAhead), not in this frame.
        std::lock_guard lock(mutex_);
        for (auto& j : jobs_)
            if (j->w == width && j->h == height && j->path == path) return;
        auto job = std::make_shared<Job>();
        job->path = path;
        job->w = width, job->h = height;
        jobs_.push_back(std::move(job));
        return;
    }
    Entry& e = entry(path);
    if (e.kind != Entry::Kind::Vector) return;
    for (auto& r : e.rasters)
        if (r.w == width && r.h == height) return;
    if (inStartCache(path, e, width, height)) return;  // taken from it when drawn
    // An animating picture is drawn from the nearest size made (see rasterFor): a picture
    // drawn in the last frame at other sizes is changing size.
    if (e.madeRecently >= kNewSizesPerSecond && !e.rasters.empty()) return;
    if (e.askedFrame + 1 == frame_ && !e.rasters.empty() &&
        std::find(e.askedNow.begin(), e.askedNow.end(), std::pair{width, height}) ==
            e.askedNow.end())
        return;
    queue(path, e, width, height);
}

void SdlPictures::keepReady(const std::string& path, int width, int height, int frames) {
    if (mode_ == MakeAhead::Off || path.empty() || width < 1 || height < 1 || width > kMaxRaster ||
        height > kMaxRaster)
        return;
    Entry& e = entry(path);
    if (e.kind != Entry::Kind::Vector) return;
    for (auto& r : e.rasters)
        if (r.w == width && r.h == height) {
            if (r.keepUntil + 1 < frame_ &&
                keptBytes_ + rasterBytes(width, height, false) > kKeepHiddenBytes)
                return;  // no longer kept, and no room to keep it again
            if (r.keepUntil + 1 < frame_) keptBytes_ += rasterBytes(r.w, r.h, false);
            r.keepUntil = std::max(r.keepUntil, frame_ + static_cast<uint64_t>(frames));
            return;
        }
    if (keptBytes_ + rasterBytes(width, height, false) > kKeepHiddenBytes) return;
    if (inStartCache(path, e, width, height)) return;
    keptBytes_ += rasterBytes(width, height, false);  // counted from the time it is asked for
    queue(path, e, width, height, frame_ + static_cast<uint64_t>(frames));
}

std::shared_ptr<SdlPictures::Job> SdlPictures::nextJob() {
    std::shared_ptr<Job> later;
    for (auto& j : jobs_) {
        if (j->started) continue;
        if (!j->background) return j;
        if (!later) later = j;
    }
    return later;
}

void SdlPictures::queue(const std::string& path, const Entry& e, int width, int height,
                        uint64_t keepUntil) {
    std::lock_guard lock(mutex_);
    for (auto& j : jobs_)
        if (j->w == width && j->h == height && j->path == path) {
            j->keepUntil = std::max(j->keepUntil, keepUntil);
            if (keepUntil == 0) j->background = false;  // wanted on screen now
            return;
        }
    auto job = std::make_shared<Job>();
    job->path = path;
    job->bytes = e.bytes;
    job->w = width, job->h = height;
    job->keepUntil = keepUntil;
    job->background = keepUntil > 0;
    jobs_.push_back(job);
    if (mode_ != MakeAhead::Worker) return;
    if (!worker_.joinable()) {
        try {
            worker_ = std::thread([this] { work(); });
        } catch (const std::system_error& err) {
            // A build without threads: what was asked for is made between frames instead.
            Log::write(std::string("Pictures are made between frames: no worker thread (") +
                       err.what() + ")");
            mode_ = MakeAhead::BetweenFrames;
            return;
        }
    }
    wake_.notify_all();
}

int SdlPictures::makeAhead(double budgetMs) {
    if (mode_ != MakeAhead::BetweenFrames || budgetMs <= 0) return 0;
    const double ticksPerMs = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000.0;
    const Uint64 until = SDL_GetPerformanceCounter() + static_cast<Uint64>(budgetMs * ticksPerMs);
    int made = 0;
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::lock_guard lock(mutex_);
            // One picture after the other: a picture begun is finished first.
            auto it =
                std::find_if(jobs_.begin(), jobs_.end(), [](const auto& j) { return !j->done; });
            if (it == jobs_.end()) break;
            job = *it;
            job->started = true;
        }
        bool finished = true;
        if (SvgRows::available()) {
            if (!job->svg) {
                Entry& e = entry(job->path);
                parsed(e);
                job->svg = e.svg;
            }
            finished = makeRows(*job, until);
        } else {
            SDL_Surface* result = rasterizeExact(*job->bytes, job->w, job->h);
            std::lock_guard lock(mutex_);
            job->result = result;
        }
        if (finished) {
            std::lock_guard lock(mutex_);
            job->done = true;
        }
        ++made;
        if (SDL_GetPerformanceCounter() >= until) break;
    }
    // The textures too, so the frame that shows them only copies.
    if (made > 0) collectPrefetched();
    return made;
}

bool SdlPictures::makeRows(Job& job, Uint64 untilTick) {
    // Rows in bands sized to the time left, from the time the last band took a row.
    constexpr int kFirstBandPixels = 32 * 1024, kLeastBand = 8;
    if (!job.partial) {
        job.partial = job.svg ? job.svg->begin(job.w, job.h) : nullptr;
        job.rowsDone = 0;
        if (!job.partial) return true;
    }
    const double ticksPerMs = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000.0;
    const int rows = job.partial->h;
    while (job.rowsDone < rows) {
        const Uint64 now = SDL_GetPerformanceCounter();
        int band = rows - job.rowsDone;
        if (untilTick != 0) {
            if (job.msPerRow > 0) {
                const double left =
                    untilTick > now ? static_cast<double>(untilTick - now) / ticksPerMs : 0;
                band = std::clamp(static_cast<int>(left / job.msPerRow), kLeastBand, band);
            } else {
                band = std::min(band, std::max(kLeastBand, kFirstBandPixels / job.w));
            }
        }
        job.svg->rows(svgRasterizer_, job.partial, job.w, job.h, job.rowsDone, job.rowsDone + band);
        job.rowsDone += band;
        const Uint64 after = SDL_GetPerformanceCounter();
        job.msPerRow = static_cast<double>(after - now) / ticksPerMs / band;
        if (untilTick != 0 && after >= untilTick) break;
    }
    if (job.rowsDone < rows) return false;
    job.result = exactSize(job.partial, true, job.w, job.h);
    job.partial = nullptr;
    return true;
}

SDL_Surface* SdlPictures::makeVector(Entry& e, int width, int height) {
    if (!SvgRows::available()) return rasterizeExact(*e.bytes, width, height);
    const SvgRows* svg = parsed(e);
    SDL_Surface* s = svg ? svg->begin(width, height) : nullptr;
    if (!s) return nullptr;
    svg->rows(svgRasterizer_, s, width, height, 0, s->h);
    return exactSize(s, true, width, height);
}

const SvgRows* SdlPictures::parsed(Entry& e) {
    if (!e.svg && e.bytes) {
        auto svg = std::make_shared<const SvgRows>(*e.bytes);
        if (!svg->ok()) {
            SDL_SetError("Couldn't parse SVG image");
            return nullptr;
        }
        e.svg = std::move(svg);
    }
    return e.svg.get();
}

void SdlPictures::work() {
    setsNoErrors = true;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] {
            return stop_ || std::any_of(jobs_.begin(), jobs_.end(),
                                        [](const auto& j) { return !j->started; });
        });
        if (stop_) return;
        std::shared_ptr<Job> job = nextJob();
        job->started = true;
        lock.unlock();
        SDL_Surface* made = rasterizeExact(*job->bytes, job->w, job->h);
        // In the frame's layout already: the frame thread then only copies it into a texture.
        if (made) {
            SDL_Surface* argb = SDL_ConvertSurfaceFormat(made, SDL_PIXELFORMAT_ARGB8888, 0);
            if (argb) {
                SDL_FreeSurface(made);
                made = argb;
            }
        }
        lock.lock();
        job->result = made;
        job->done = true;
        done_.notify_all();
    }
}

bool SdlPictures::madeAhead(const std::string& path, int width, int height) {
    std::lock_guard lock(mutex_);
    return std::any_of(jobs_.begin(), jobs_.end(), [&](const auto& j) {
        return j->done && j->w == width && j->h == height && j->path == path;
    });
}

SDL_Surface* SdlPictures::takePrefetched(const std::string& path, int width, int height) {
    std::unique_lock lock(mutex_);
    auto it = std::find_if(jobs_.begin(), jobs_.end(), [&](const auto& j) {
        return j->w == width && j->h == height && j->path == path;
    });
    if (it == jobs_.end()) return nullptr;
    std::shared_ptr<Job> job = *it;
    if (!job->started) {
        // Not begun: quicker made here than waited for behind other pictures.
        jobs_.erase(it);
        return nullptr;
    }
    if (!job->done && mode_ == MakeAhead::BetweenFrames) {
        // Begun between frames: its last rows are made now.
        lock.unlock();
        makeRows(*job, 0);
        lock.lock();
        job->done = true;
    }
    done_.wait(lock, [&] { return job->done; });
    jobs_.erase(std::find(jobs_.begin(), jobs_.end(), job));
    return job->result;
}

void SdlPictures::collectPrefetched(size_t maxBytes) {
    // Turning a finished picture into a texture costs about 1.4 ms a megabyte (its pages): a
    // busy frame leaves it to a later one, for half a second at most, and then takes one such
    // a frame. Drawn before then, it is taken by get() as it is.
    constexpr uint64_t kWaitFrames = 25;
    bool late = false;
    std::vector<std::shared_ptr<Job>> finished;
    {
        std::lock_guard lock(mutex_);
        size_t taken = 0;
        for (auto it = jobs_.begin(); it != jobs_.end();) {
            Job& job = **it;
            if (!job.done) {
                ++it;
                continue;
            }
            if (job.doneSeen == UINT64_MAX) job.doneSeen = frame_;
            const size_t bytes = job.result ? rasterBytes(job.w, job.h, false) : 0;
            const bool fits = taken + bytes <= maxBytes;
            if (!fits && (late || frame_ - job.doneSeen < kWaitFrames)) {
                ++it;
                continue;
            }
            late = late || !fits;
            taken += bytes;
            finished.push_back(*it);
            it = jobs_.erase(it);
        }
    }
    for (auto& job : finished) {
        if (!job->result) continue;
        ++vectorsMade_;
        Entry& e = entry(job->path);
        Raster r;
        r.w = job->w, r.h = job->h;
        r.texture = textureFrom(renderer_, job->result);
        SDL_FreeSurface(job->result);
        r.lastUsed = frame_;
        r.keepUntil = job->keepUntil;
        e.rasters.push_back(r);
    }
}

SDL_Texture* SdlPictures::silhouetteOf(const std::string& path, Entry& e, Raster& r) {
    if (r.silhouette) return r.silhouette;
    if (e.kind == Entry::Kind::Vector && startCache_ && startCache_->hasPack())
        r.silhouette = fromStartCache(startKey(path, e, r.w, r.h, true), r.w, r.h);
    if (r.silhouette) return r.silhouette;
    SDL_Surface* copy = nullptr;
    if (r.surface) {
        copy = SDL_ConvertSurfaceFormat(r.surface, SDL_PIXELFORMAT_RGBA32, 0);
    } else if (e.kind == Entry::Kind::Vector) {
        copy = makeVector(e, r.w, r.h);
    } else if (e.kind == Entry::Kind::Bitmap) {
        for (auto& o : e.rasters)
            if (o.original && o.surface) copy = exactSize(o.surface, false, r.w, r.h);
    }
    if (!copy) return nullptr;
    for (int y = 0; y < copy->h; ++y) {
        auto* row = static_cast<uint8_t*>(copy->pixels) + y * copy->pitch;
        for (int x = 0; x < copy->w; ++x) row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = 255;
    }
    r.silhouette = textureFrom(renderer_, copy);
    SDL_FreeSurface(copy);
    return r.silhouette;
}

bool SdlPictures::get(const std::string& path, int width, int height, bool wantSilhouette,
                      Picture& out) {
    if (path.empty()) return false;
    Entry& e = entry(path);
    out = {};
    if (e.kind == Entry::Kind::Missing) {
        out.texture = checker_;
        out.nativeSize = e.native;
        out.w = out.h = 16;
        out.fallback = true;
        return checker_ != nullptr;
    }
    standIn_ = false;
    Raster* r = rasterFor(path, e, width, height);
    if (standIn_ && r) ++standIns_;
    if (!r && e.kind == Entry::Kind::Vector && e.rasters.empty()) {
        e.kind = Entry::Kind::Missing;
        Log::write("Picture not loaded: " + path + " (" + SDL_GetError() + ")");
        return get(path, width, height, wantSilhouette, out);
    }
    if (!r || !r->texture) return false;
    r->lastUsed = frame_;
    out.texture = r->texture;
    out.nativeSize = e.native;
    out.w = r->w, out.h = r->h;
    // A drawable texture keeps no pixel copy here: its shine falls back to the box.
    if (wantSilhouette && e.kind != Entry::Kind::Drawable)
        out.silhouette = silhouetteOf(path, e, *r);
    if (startCache_ && startCache_->recording() && e.kind == Entry::Kind::Vector) {
        startCache_->drawn(startKey(path, e, r->w, r->h, false), r->texture, r->w, r->h);
        if (out.silhouette)
            startCache_->drawn(startKey(path, e, r->w, r->h, true), out.silhouette, r->w, r->h);
    }
    return true;
}

std::string SdlPictures::startKey(const std::string& path, Entry& e, int w, int h,
                                  bool silhouette) {
    if (e.bytesHash == 0 && e.bytes) {
        // FNV-1a of the file: an edited picture is another key.
        uint64_t hash = 0xcbf29ce484222325ull;
        for (unsigned char c : *e.bytes) hash = (hash ^ c) * 0x100000001b3ull;
        e.bytesHash = hash | 1;
    }
    char tail[64];
    std::snprintf(tail, sizeof tail, "|%016llx|%dx%d", static_cast<unsigned long long>(e.bytesHash),
                  w, h);
    return (silhouette ? "silhouette|" : "picture|") + path + tail;
}

SDL_Texture* SdlPictures::fromStartCache(const std::string& key, int w, int h) {
    StartCache::Pixels kept;
    if (!startCache_->find(key, w, h, kept)) return nullptr;
    return StartCache::textureOf(renderer_, kept);
}

void SdlPictures::touch(const std::string& path, int width, int height) {
    auto it = entries_.find(path);
    if (it == entries_.end()) return;
    for (Raster& r : it->second.rasters)
        if (r.w == width && r.h == height) r.lastUsed = frame_;
}

bool SdlPictures::ready(const std::string& path, int width, int height) {
    if (path.empty()) return true;
    Entry& e = entry(path);
    if (e.kind != Entry::Kind::Vector) return true;
    width = std::clamp(width, 1, kMaxRaster);
    height = std::clamp(height, 1, kMaxRaster);
    for (const Raster& r : e.rasters)
        if (r.w == width && r.h == height) return true;
    return madeAhead(path, width, height) || inStartCache(path, e, width, height);
}

bool SdlPictures::inStartCache(const std::string& path, Entry& e, int w, int h) {
    StartCache::Pixels kept;
    return startCache_ && startCache_->hasPack() &&
           startCache_->find(startKey(path, e, w, h, false), w, h, kept);
}

Vec2 SdlPictures::nativeSize(const std::string& path) {
    if (path.empty()) return {0, 0};
    Entry& e = entry(path);
    if (e.kind == Entry::Kind::Drawable) {
        if (auto* t = render::DrawableTexture::find(path))
            return {static_cast<float>(t->width()), static_cast<float>(t->height())};
        return {0, 0};
    }
    return e.native;
}

void SdlPictures::endFrame(size_t collectBytes) {
    collectPrefetched(collectBytes);
    ++frame_;
    const bool newSecond = frame_ % 50 == 0;
    // Idle rasters from the least recently drawn, until they fit in the budget.
    struct Idle {
        uint64_t lastUsed;
        Raster* raster;
    };
    std::vector<Idle> idle;
    size_t idleBytes = 0;
    // What is kept for hidden screens, counted again (with what is on its way to them).
    size_t kept = 0;
    {
        std::lock_guard lock(mutex_);
        for (auto& j : jobs_)
            if (j->keepUntil >= frame_) kept += rasterBytes(j->w, j->h, false);
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        // A drawable texture's name is never used again once it has ended (each gets a new
        // number), so its texture goes with it: a level that paints made one every time it
        // was played, and they were all kept.
        if (it->second.kind == Entry::Kind::Drawable && !render::DrawableTexture::find(it->first)) {
            for (auto& r : it->second.rasters) release(r);
            it = entries_.erase(it);
            continue;
        }
        for (auto& r : it->second.rasters)
            if (r.keepUntil >= frame_) kept += rasterBytes(r.w, r.h, false);
        ++it;
    }
    keptBytes_ = kept;
    for (auto& [path, e] : entries_) {
        if (newSecond) e.madeRecently = 0;
        if (e.kind == Entry::Kind::Drawable) continue;
        for (auto& r : e.rasters)
            if (!r.original && r.lastUsed + 1 < frame_ && r.keepUntil < frame_) {
                idle.push_back({r.lastUsed, &r});
                idleBytes += rasterBytes(r.w, r.h, r.silhouette != nullptr);
            }
    }
    if (idleBytes <= kKeepBytes) return;
    std::sort(idle.begin(), idle.end(),
              [](const Idle& a, const Idle& b) { return a.lastUsed < b.lastUsed; });
    for (const Idle& i : idle) {
        if (idleBytes <= kKeepBytes) break;
        idleBytes -= rasterBytes(i.raster->w, i.raster->h, i.raster->silhouette != nullptr);
        release(*i.raster);
    }
    for (auto& [path, e] : entries_)
        e.rasters.erase(std::remove_if(e.rasters.begin(), e.rasters.end(),
                                       [](const Raster& r) { return r.texture == nullptr; }),
                        e.rasters.end());
}

size_t SdlPictures::rasterCount() const {
    size_t n = 0;
    for (const auto& [path, e] : entries_) n += e.rasters.size();
    return n;
}

}  // namespace platform::sdl
