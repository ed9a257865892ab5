#pragma once
// Pictures as textures: PNG decoded once, SVG rasterized at the size it is drawn at (cached
// per size step, so it stays crisp when the window scale changes), drawable textures uploaded
// again when their pixels change. A picture that cannot be read logs one line naming the file
// and draws as a magenta/white checker instead.
#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Math.h"
#include "platform/sdl/SvgRows.h"

namespace platform {
class Resources;
}

namespace platform::sdl {

class StartCache;

class SdlPictures {
  public:
    SdlPictures(SDL_Renderer* renderer, Resources& resources);
    ~SdlPictures();
    SdlPictures(const SdlPictures&) = delete;
    // Lets drawable textures be filled from picture files (PNG, or SVG at a given size).
    static void InstallDecoder();
    SdlPictures& operator=(const SdlPictures&) = delete;

    struct Picture {
        SDL_Texture* texture = nullptr;
        SDL_Texture* silhouette = nullptr;  // white with the picture's alpha (only when asked)
        Vec2 nativeSize;                    // the picture's own size in canvas pixels
        int w = 0, h = 0;                   // the texture's size
        bool fallback = false;
    };
    // A texture for drawing `path` at `width` x `height` output pixels: made at exactly that
    // size, so drawing it is a plain copy (the software renderer scales slowly). A picture
    // whose size changes every frame (a tween) gets the nearest size made so far instead.
    // False when there is nothing to draw (an empty path, or a drawable texture that is gone).
    bool get(const std::string& path, int width, int height, bool wantSilhouette, Picture& out);
    // The picture's own size in canvas pixels (the fallback's when unreadable).
    Vec2 nativeSize(const std::string& path);

    // Where pictures asked for ahead are made: nowhere, on a worker thread, or on the frame
    // thread in the time a frame leaves (makeAhead), for a program without threads (the
    // browser).
    enum class MakeAhead { Off, Worker, BetweenFrames };
    // Queues rasterizing an SVG picture at width x height, unless that size is made or on its
    // way, so drawing it later costs no rasterizing on the frame.
    void prefetch(const std::string& path, int width, int height);
    // For a hidden screen's picture at the size it rests at: queued as prefetch does (whatever
    // sizes it was drawn at lately), and once made kept for the next `frames` frames, however
    // full the cache, so the screen opens without rasterizing; up to a few megabytes for all
    // hidden screens. Called again while it stays hidden.
    void keepReady(const std::string& path, int width, int height, int frames);
    // The worker by default; off, every picture is made on the frame thread when first drawn.
    void setPrefetching(bool on) { setMakeAhead(on ? MakeAhead::Worker : MakeAhead::Off); }
    void setMakeAhead(MakeAhead mode) { mode_ = mode; }
    // BetweenFrames: makes queued pictures (and their textures), one after the other, until
    // `budgetMs` have gone by; the first is made whatever its cost. Where pictures can be made
    // a band of rows at a time (SvgRows), a large one is spread over several calls instead, a
    // band at least each. How many pictures or bands were made.
    int makeAhead(double budgetMs);

    // Counts the raster of `path` made at width x height as drawn this frame, without drawing
    // it: a picture kept in a layer is still on screen.
    void touch(const std::string& path, int width, int height);
    // Whether drawing `path` at width x height now costs no rasterizing on the frame thread
    // (made at that size already, or not a vector picture).
    bool ready(const std::string& path, int width, int height);
    // Takes in pictures made ahead, `collectBytes` of their pixels at most, and one more that
    // has waited half a second; drops rasters not drawn for a while.
    void endFrame(size_t collectBytes = SIZE_MAX);
    // Rasters drawn at the last start are taken from `cache` rather than made, and those drawn
    // while it records are kept in it. Null: none (the default).
    void setStartCache(StartCache* cache) { startCache_ = cache; }
    size_t rasterCount() const;
    // How many times a stand-in was drawn for a picture still being made (see rasterFor): a
    // drawing kept across frames that used one is drawn again.
    size_t standInsDrawn() const { return standIns_; }
    // How many vector rasters were made (rasterized here or on the worker) so far.
    size_t vectorRastersMade() const { return vectorsMade_; }

  private:
    struct Raster {
        SDL_Texture* texture = nullptr;
        SDL_Texture* silhouette = nullptr;
        SDL_Surface* surface = nullptr;  // a bitmap's own RGBA32 pixels, for its new sizes
        int w = 0, h = 0;
        uint64_t lastUsed = 0;
        uint64_t keepUntil = 0;  // kept ready for a hidden screen until this frame
        bool original = false;   // a bitmap's own pixels, never dropped
    };
    struct Entry {
        enum class Kind { Bitmap, Vector, Drawable, Missing } kind = Kind::Missing;
        std::shared_ptr<const std::string> bytes;  // the SVG file, rasterized again at new sizes
        std::shared_ptr<const SvgRows> svg;        // the file parsed, where SvgRows works
        uint64_t bytesHash = 0;                    // of `bytes`, once a start cache asks
        Vec2 native{64, 64};
        std::vector<Raster> rasters;
        uint64_t drawableVersion = 0;
        int madeRecently = 0;  // sizes made in the last second
        // Sizes asked for in the frame askedFrame and the one before it.
        uint64_t askedFrame = 0;
        std::vector<std::pair<int, int>> askedLast, askedNow;
    };
    // Notes the size asked for; true when the picture was drawn in the last frame, at other
    // sizes only.
    bool resizing(Entry& e, int width, int height);
    Entry& entry(const std::string& path);
    void load(const std::string& path, Entry& e);
    Raster* rasterFor(const std::string& path, Entry& e, int width, int height);
    Raster* drawableRaster(const std::string& path, Entry& e);
    SDL_Texture* silhouetteOf(const std::string& path, Entry& e, Raster& r);
    // What names the vector picture's raster (or its silhouette) at w x h in the start cache.
    std::string startKey(const std::string& path, Entry& e, int w, int h, bool silhouette);
    bool inStartCache(const std::string& path, Entry& e, int w, int h);
    // The start cache's pixels for it as a texture, or nullptr.
    SDL_Texture* fromStartCache(const std::string& key, int w, int h);
    void release(Raster& r);
    // Prefetched pixels of that size (waiting when they are being made), or nullptr.
    SDL_Surface* takePrefetched(const std::string& path, int width, int height);
    // True when that size is made ahead and waits to be taken.
    bool madeAhead(const std::string& path, int width, int height);
    void collectPrefetched(size_t maxBytes = SIZE_MAX);
    // Puts width x height of the picture on the worker's list, unless it is there.
    void queue(const std::string& path, const Entry& e, int width, int height,
               uint64_t keepUntil = 0);
    void work();
    // The SVG picture at exactly width x height, on the frame thread.
    SDL_Surface* makeVector(Entry& e, int width, int height);
    const SvgRows* parsed(Entry& e);

    struct Job {
        std::string path;
        std::shared_ptr<const std::string> bytes;
        int w = 0, h = 0;
        uint64_t keepUntil = 0;   // the raster's, once made
        bool background = false;  // for a hidden screen: made after every other job
        bool started = false, done = false;
        uint64_t doneSeen = UINT64_MAX;  // the frame it was first found done in
        SDL_Surface* result = nullptr;
        // Made a band at a time between frames: the rows made so far.
        std::shared_ptr<const SvgRows> svg;
        SDL_Surface* partial = nullptr;
        int rowsDone = 0;
        double msPerRow = 0;
    };
    // Rows of the job until `untilTick` (at least one band), or all of them; true when made.
    bool makeRows(Job& job, Uint64 untilTick);
    // The next job to make: the first asked for, hidden screens' last. Under mutex_.
    std::shared_ptr<Job> nextJob();
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::shared_ptr<Job>> jobs_;
    bool stop_ = false;
    MakeAhead mode_ = MakeAhead::Worker;
    std::thread worker_;
    SvgRows::Rasterizer svgRasterizer_;  // frame thread only

    SDL_Renderer* renderer_;
    Resources& resources_;
    std::unordered_map<std::string, Entry> entries_;
    SDL_Texture* checker_ = nullptr;
    uint64_t frame_ = 1;
    bool standIn_ = false;  // the raster rasterFor last gave stands in for another size
    size_t standIns_ = 0;
    size_t vectorsMade_ = 0;
    size_t keptBytes_ = 0;  // rasters kept for hidden screens, made or on their way
    StartCache* startCache_ = nullptr;
};

}  // namespace platform::sdl
