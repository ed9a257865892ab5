#pragma once
// What the first frame of each screen drew at the last start (the splash, the play screen),
// kept as finished pixels in the data folder. The next start copies them into textures instead
// of rasterizing the pictures and rendering the strings again: those, with opening SDL_image
// and SDL_ttf for them, were over a third of the time to the first play frame. A key names what
// was drawn and everything its pixels come from (the picture file's bytes, the font file, the
// size), so a changed file or size is simply not found and is made as before.
//
// The pack is one file, read whole at start and replaced (written beside it, then renamed) by a
// thread of its own when a screen's first frame drew something it did not hold. It is only a
// cache: a pack that is damaged, or written by another version, is ignored and replaced.
// Pixels are read back from the textures drawn, which only the software renderer allows; with
// an accelerated renderer the pack is read but not written.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace platform::sdl {

class StartCache {
  public:
    // The pack in `folder` (created when first written). `readable`: the renderer's textures
    // can be read back (the software renderer), so what is drawn can be kept. `shipped`: a
    // pack made with the game by a first start of its own, read when the folder holds none
    // that can be used; it is never written.
    StartCache(std::filesystem::path folder, bool readable,
               const std::filesystem::path& shipped = {});
    ~StartCache();  // waits for a pack being written
    StartCache(const StartCache&) = delete;
    StartCache& operator=(const StartCache&) = delete;

    // ARGB8888 rows, w * 4 bytes each.
    struct Pixels {
        const uint8_t* argb = nullptr;
        int w = 0, h = 0;
    };
    // The kept pixels of `key`, if the pack holds them at exactly w x h (at any size when w is
    // negative).
    bool find(const std::string& key, int w, int h, Pixels& out) const;
    // A texture of them, made as the renderer's own pictures and strings are (see
    // softReadableTexture), blended and scaled linearly; nullptr when it cannot be made.
    static SDL_Texture* textureOf(SDL_Renderer* renderer, const Pixels& pixels);

    // Starts a frame. `screen` names the scenes it shows for the first time (empty when none):
    // what such a frame draws is what the next start will want first.
    void beginFrame(const std::string& screen);
    bool recording() const { return !screen_.empty(); }
    // Whether a pack is held to find pixels in (gone once the start is over): the drawing
    // code builds no key otherwise.
    bool hasPack() const { return pack_ != nullptr; }
    // Whether the next frame may still be kept: the scenes it shows are worth naming.
    bool keeping() const { return readable_ && frame_ < kStartFrames; }
    // Frames into a run after which no screen is a start's any more: the pack's pixels are
    // let go, and nothing more is kept.
    static constexpr uint64_t kStartFrames = 500;
    // `key` was drawn this frame from `texture` (w x h): kept for the next start when this is
    // a screen's first frame. The texture must live until endFrame.
    void drawn(const std::string& key, SDL_Texture* texture, int w, int h);
    // Ends the frame: where a screen's first frame drew other things than the pack holds for
    // it, the pack is written again with them (the other screens' parts kept), a second later.
    void endFrame();

    // Writes a pack that waits to be written, and waits until it is.
    void flush();
    const std::filesystem::path& file() const { return file_; }
    size_t size() const { return entries_.size(); }
    // How many packs this run has written.
    int packsWritten() const { return packsWritten_; }

    // What the pack says of one key.
    struct Entry {
        std::string screen;
        int w = 0, h = 0;
        size_t offset = 0;  // of its pixels in the pack
    };
    // Reads a pack's bytes into `entries`, every length checked against what is left. Null when
    // they are a pack of this format; else why not ("not a pack", "damaged", or "" for a pack
    // of another format or library version).
    static const char* parse(const uint8_t* bytes, size_t size,
                             std::unordered_map<std::string, Entry>& entries);
    // The checksum a pack's header holds, of the bytes after the header.
    static uint64_t checksum(const uint8_t* bytes, size_t size);
    // The header: "QSTP", the format, the SDL_image and SDL_ttf versions the game was built
    // against, the entry count (u32 each) and the checksum (u64). The format is raised whenever
    // what is drawn for a key changes (how a picture is rasterized, a string rendered): older
    // packs are then replaced.
    static constexpr size_t kHeaderSize = 28;
    static constexpr uint32_t kFormat = 2;
    static constexpr uint32_t kImages =
        SDL_IMAGE_MAJOR_VERSION << 16 | SDL_IMAGE_MINOR_VERSION << 8 | SDL_IMAGE_PATCHLEVEL;
    static constexpr uint32_t kFonts =
        SDL_TTF_MAJOR_VERSION << 16 | SDL_TTF_MINOR_VERSION << 8 | SDL_TTF_PATCHLEVEL;

  private:
    struct Noted {
        std::string key;
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };
    // What a screen's first frame drew, waiting to go into the next pack.
    struct Part {
        std::string screen, key;
        int w = 0, h = 0;
        std::vector<uint8_t> pixels;
    };
    bool readPack(const std::filesystem::path& file);
    void writePending();
    std::filesystem::path folder_, file_;
    bool readable_;
    // The pack's bytes (the file mapped, or a pack made this run), and what keeps them.
    std::shared_ptr<const void> packHold_;
    const uint8_t* pack_ = nullptr;
    std::unordered_map<std::string, Entry> entries_;
    std::string screen_;
    std::vector<Noted> noted_;
    uint64_t frame_ = 0;
    std::vector<Part> pending_;
    uint64_t writeAt_ = 0;  // the frame a pending pack is written in
    // Joins the writer and takes the pack it put together as the one to find pixels in.
    void adopt();
    std::thread writer_;
    std::atomic<bool> writerDone_{false};
    // The writer's, taken once it is joined.
    std::shared_ptr<std::vector<uint8_t>> written_;
    std::unordered_map<std::string, Entry> writtenEntries_;
    std::string writeProblem_;
    int packsWritten_ = 0;
};

}  // namespace platform::sdl
