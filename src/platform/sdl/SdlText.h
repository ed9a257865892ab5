#pragma once
// Rendered strings, cached: each distinct (font, pixel size, wrap width, alignment, colour,
// text) is rasterized once, in its colour (a tinted copy is slow in the software renderer).
// Strings not drawn lately are dropped, least recent first, beyond a few megabytes (counted
// with what each string costs besides its pixels).
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {
class Resources;
}

namespace platform::sdl {

struct FontLibrary;
class StartCache;

class SdlText {
  public:
    static constexpr const char* kSystemFont =
        "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf";
    enum class Align { Left, Center, Right };

    SdlText(SDL_Renderer* renderer, Resources& resources);
    ~SdlText();
    SdlText(const SdlText&) = delete;
    SdlText& operator=(const SdlText&) = delete;

    struct Rendered {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };
    // nullptr when the text is empty or no font can be opened. A wrap width > 0 breaks lines.
    const Rendered* get(const std::string& font, int pixelSize, const std::string& text,
                        int wrapWidth, Align align, SDL_Color colour = {255, 255, 255, 255});
    // As get, for a string whose size may be changing: one asked for at a pixel size it did
    // not have in the last frame (a panel scaling in) is drawn from the nearest size rendered
    // so far, `scale` times its size, instead of being rendered again every frame. Once the
    // size holds for a frame it is rendered exactly, as get does.
    const Rendered* getSizing(const std::string& font, int pixelSize, const std::string& text,
                              int wrapWidth, Align align, SDL_Color colour, float& scale);
    // For a hidden screen's string at the size it rests at: rendered now unless cached (only
    // when `mayRender`; `rendered` says whether it was), and kept for the next `frames` frames
    // however full the cache; while it is kept, the string scaling in on that screen is drawn
    // from it (see getSizing). nullptr when it is not cached. Called again while it stays hidden.
    const Rendered* keepReady(const std::string& font, int pixelSize, const std::string& text,
                              int wrapWidth, Align align, SDL_Color colour, int frames,
                              bool mayRender, bool& rendered);
    // Width of one line of text in pixels, without rendering it.
    int measure(const std::string& font, int pixelSize, const std::string& text);

    void endFrame();
    size_t cachedCount() const { return cache_.size(); }
    // What the cached strings hold, as the idle ones are counted against the cache's budget.
    size_t heldBytes() const;
    // Idle strings (not drawn in the last frame, nor kept for a hidden screen) are kept up to
    // this many bytes.
    static constexpr size_t kKeepBytes = size_t{3} << 20;
    // How many strings were rendered with a font so far.
    size_t stringsRendered() const { return rendered_; }
    // Strings drawn at the last start are taken from `cache` rather than rendered (no font is
    // opened for them), and those drawn while it records are kept in it. Null: none.
    void setStartCache(StartCache* cache) { startCache_ = cache; }

  private:
    // SDL_ttf, opened by the first string (see SdlLibraries.h); null when it cannot be.
    const FontLibrary* ttf();
    TTF_Font* font(const std::string& path, int pixelSize);
    TTF_Font* baseFont(const std::string& path, int pixelSize);
    TTF_Font* openFont(const std::filesystem::path& file, int pixelSize, const std::string** bytes);
    struct Item {
        Rendered r;
        uint64_t lastUsed = 0;
        uint64_t keepUntil = 0;
    };
    SDL_Renderer* renderer_;
    Resources& resources_;
    const FontLibrary* ttf_ = nullptr;
    bool ttfMissing_ = false;
    std::map<std::string, TTF_Font*> fonts_;               // nullptr: could not be opened
    std::vector<std::unique_ptr<std::string>> fontBytes_;  // the open fonts' files
    std::map<std::string, const std::string*> fontFile_;   // by font path, when read whole
    // A font opened once more for each pixel size in use, the least recently used closed
    // first: changing one font's size empties its glyph cache and runs the font's hinting
    // setup again, which cost a popup's opening a millisecond for every string on it.
    struct Face {
        std::string path;
        int pixelSize = 0;
        TTF_Font* font = nullptr;
        uint64_t lastUsed = 0;
    };
    std::vector<Face> faces_;
    uint64_t faceClock_ = 0;
    void makeKey(const std::string& font, int pixelSize, const std::string& text, int wrapWidth,
                 Align align, SDL_Color colour);
    // A string drawn in the last frames, whatever its size: the sizes asked for in this frame
    // and the last, and those rendered.
    struct Sizing {
        uint64_t frame = 0;
        std::vector<int> last, now;
        std::vector<std::pair<int, int>> made;  // pixel size, wrap width
    };
    std::unordered_map<std::string, Item> cache_;
    std::unordered_map<std::string, Sizing> sizing_;
    // Sizes kept ready for hidden screens, by the same key as sizing_.
    struct Resting {
        uint64_t until = 0;
        std::vector<std::pair<int, int>> made;  // pixel size, wrap width
    };
    std::unordered_map<std::string, Resting> resting_;
    std::string key_;
    uint64_t frame_ = 1;
    StartCache* startCache_ = nullptr;
    size_t rendered_ = 0;
    // The start cache's name for key_'s string: key_ with the font file's size and time.
    std::string startKey(const std::string& fontPath);
    std::map<std::string, std::string> fontStamps_;  // by font path
};

}  // namespace platform::sdl
