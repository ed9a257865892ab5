/*
 * Turns strings into SDL textures and reuses them from frame to frame. A request writes its key
 * into the shared buffer key_, looks in cache_, then in the start cache's pack, and only then
 * renders with a font opened on demand. Strings that are changing size go through getSizing, which
 * may hand back a texture made at another size with a scale to draw it by; keepReady prepares
 * textures ahead for it to find. endFrame closes each frame: it advances the counter that string
 * ages are measured by and drops idle textures, so a returned Rendered pointer should not be held
 * across it.
 */
#include "platform/sdl/SdlText.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Log.h"
#include "platform/ReadAll.h"
#include "platform/Resources.h"
#include "platform/sdl/SdlLibraries.h"
#include "platform/sdl/SoftBlend.h"
#include "platform/sdl/StartCache.h"

namespace platform::sdl {
namespace {
// Strings not drawn in the last frame are kept up to kKeepBytes, the least recently drawn
// dropped first (a counter that changes every frame does not grow the cache). Most strings
// are a few KiB, carved from the heap: each is counted with its texture, surface and key,
// so that the cache is full (and memory flat) within the first levels, not after a hundred.
constexpr size_t kPerString = 1024;
size_t bytesOf(const std::string& key, const SdlText::Rendered& r) {
    // Four bytes a pixel: a 200 by 30 string with a 60 byte key counts as 24000 + 60 + 1024 =
    // 25084. The casts come before the product so that it is not computed in int.
    return static_cast<size_t>(r.w) * static_cast<size_t>(r.h) * 4 + key.size() + kPerString;
}
// Fonts kept open at sizes of their own (a few strings' sizes on a screen, and a popup's).
constexpr size_t kFaces = 16;
}  // namespace

SdlText::SdlText(SDL_Renderer* renderer, Resources& resources)
    : renderer_(renderer), resources_(resources) {}

// The textures belong to renderer_, and destroying an SDL renderer frees its textures, so this
// object has to go first. The font files' bytes are a member and are freed after this body, once
// the fonts reading from them are closed.
SdlText::~SdlText() {
    for (auto& [k, item] : cache_) SDL_DestroyTexture(item.r.texture);
    if (!ttf_) return;  // no font was ever opened
    for (auto& face : faces_) ttf_->CloseFont(face.font);
    for (auto& [path, f] : fonts_)
        if (f) ttf_->CloseFont(f);
}

const FontLibrary* SdlText::ttf() {
    // A failed load is remembered in ttfMissing_, so it is not tried again for every string.
    if (!ttf_ && !ttfMissing_) {
        std::string problem;
        ttf_ = Fonts(problem);
        ttfMissing_ = ttf_ == nullptr;
    }
    return ttf_;
}

TTF_Font* SdlText::openFont(const std::filesystem::path& file, int pixelSize,
                            const std::string** bytesOut) {
    // Read whole: FreeType reading through a file seeks before every small read.
    std::ifstream in(file, std::ios::binary);
    if (!in) return ttf_->OpenFont(file.string().c_str(), pixelSize);  // names the problem
    auto bytes = std::make_unique<std::string>();
    if (!readAll(in, *bytes)) return ttf_->OpenFont(file.string().c_str(), pixelSize);
    // SDL_RWFromConstMem does not copy: the font goes on reading from these bytes while it is
    // open. They are therefore moved into fontBytes_, and the string is held by unique_ptr so that
    // its address survives the vector growing. The 1 lets SDL_ttf close the stream itself.
    TTF_Font* f = ttf_->OpenFontRW(
        SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1, pixelSize);
    if (f) {
        *bytesOut = bytes.get();
        fontBytes_.push_back(std::move(bytes));
    }
    return f;
}

// Returns a font set to pixelSize, from the open faces if possible. Use the result at once: a
// later call may close this face to make room, or give the shared base font another size.
TTF_Font* SdlText::font(const std::string& path, int pixelSize) {
    if (!ttf()) return nullptr;  // every use of the library below comes through here
    for (auto& face : faces_)
        if (face.pixelSize == pixelSize && face.path == path) {
            face.lastUsed = ++faceClock_;
            return face.font;
        }
    TTF_Font* base = baseFont(path, pixelSize);
    if (!base) return nullptr;
    // Bytes are on record only if the file was read whole. Without them no second copy is opened,
    // and the base font is resized on each request instead.
    auto file = fontFile_.find(path);
    TTF_Font* f = file == fontFile_.end()
                      ? nullptr
                      : ttf_->OpenFontRW(SDL_RWFromConstMem(file->second->data(),
                                                            static_cast<int>(file->second->size())),
                                         1, pixelSize);
    if (!f) {
        ttf_->SetFontSize(base, pixelSize);
        return base;
    }
    if (faces_.size() >= kFaces) {
        // faceClock_ rises with each use, so the smallest lastUsed marks the face unused for
        // longest. It is closed before its entry goes, as the entry holds the only pointer to it.
        auto oldest =
            std::min_element(faces_.begin(), faces_.end(),
                             [](const Face& a, const Face& b) { return a.lastUsed < b.lastUsed; });
        ttf_->CloseFont(oldest->font);
        faces_.erase(oldest);
    }
    faces_.push_back({path, pixelSize, f, ++faceClock_});
    return f;
}

// One font per path, open until destruction. pixelSize matters only to the call that opens it;
// font() sets the size again whenever it hands this one out.
TTF_Font* SdlText::baseFont(const std::string& path, int pixelSize) {
    auto it = fonts_.find(path);
    if (it == fonts_.end()) {
        TTF_Font* f = nullptr;
        std::string problem;
        try {
            const std::string* bytes = nullptr;
            f = openFont(resources_.resolveFile(path), pixelSize, &bytes);
            if (bytes) fontFile_[path] = bytes;
            if (!f) problem = SDL_GetError();
        } catch (const std::exception& e) {
            problem = e.what();
        }
        if (!f) {
            Log::write("Font not loaded: " + path + " (" + problem + ")");
            const std::string* bytes = nullptr;
            f = openFont(kSystemFont, pixelSize, &bytes);
            if (bytes) fontFile_[path] = bytes;
            if (!f) Log::write(std::string("Font not loaded: ") + kSystemFont);
        }
        // A null is stored too, so a font that failed is neither retried nor logged again.
        it = fonts_.emplace(path, f).first;
    }
    return it->second;
}

// Leaves the key in key_, overwriting the last one; callers must finish with one key before making
// the next. The colour's alpha is left out because get renders with opaque ink whatever alpha is
// passed, so requests differing only in alpha share a texture.
void SdlText::makeKey(const std::string& fontPath, int pixelSize, const std::string& text,
                      int wrapWidth, Align align, SDL_Color colour) {
    key_.clear();
    key_ += fontPath;
    key_ += '\x1f';
    key_ += std::to_string(pixelSize);
    key_ += '\x1f';
    key_ += std::to_string(wrapWidth);
    key_ += static_cast<char>('0' + static_cast<int>(align));
    key_ += static_cast<char>(colour.r);
    key_ += static_cast<char>(colour.g);
    key_ += static_cast<char>(colour.b);
    key_ += text;
}

const SdlText::Rendered* SdlText::getSizing(const std::string& fontPath, int pixelSize,
                                            const std::string& text, int wrapWidth, Align align,
                                            SDL_Color colour, float& scale) {
    scale = 1;
    if (text.empty() || pixelSize <= 0) return nullptr;
    pixelSize = std::min(pixelSize, 1000);
    // The string whatever its size; wrapped and single-line renderings are kept apart.
    makeKey(fontPath, 0, text, wrapWidth > 0 ? 1 : 0, align, colour);
    // Looked up now because key_ is rewritten further down, by consider and by get.
    auto resting = resting_.find(key_);
    Sizing& z = sizing_[key_];
    if (z.frame != frame_) {
        // Seen in the previous frame: its sizes become the ones to compare with. Otherwise there
        // is nothing to compare with, and the string counts as not moving.
        if (z.frame + 1 == frame_)
            z.last.swap(z.now);
        else
            z.last.clear();
        z.now.clear();
        z.frame = frame_;
    }
    // Sizes are kept as lists so that one text drawn at both 20 and 30 in every frame is not taken
    // for moving: each size is found in last.
    const bool moving =
        !z.last.empty() && std::find(z.last.begin(), z.last.end(), pixelSize) == z.last.end();
    z.now.push_back(pixelSize);
    int makePx = pixelSize, makeWrap = wrapWidth;
    if (moving) {
        // The smallest size rendered that is not much smaller (stretched up, text blurs).
        const Rendered* fit = nullptr;
        int fitPx = 0;
        Item* fitItem = nullptr;
        auto consider = [&](const std::vector<std::pair<int, int>>& made) {
            for (auto [px, wrap] : made) {
                // A size down to four fifths of the wanted one will do, and the smallest such
                // wins. For 100 wanted, 80 passes (400 against 400) and 79 does not (395); with 80
                // and 120 both cached, 80 is drawn at scale 1.25.
                if (px * 5 < pixelSize * 4 || (fit && px >= fitPx)) continue;
                makeKey(fontPath, px, text, wrap, align, colour);
                auto it = cache_.find(key_);
                // The made lists can name textures that endFrame has since dropped.
                if (it == cache_.end()) continue;
                fitItem = &it->second;
                fit = &it->second.r;
                fitPx = px;
            }
        };
        consider(z.made);
        if (resting != resting_.end()) consider(resting->second.made);
        // Counts as drawn under its own size, or endFrame could drop it in mid-animation.
        if (fitItem) fitItem->lastUsed = frame_;
        if (fit) {
            scale = static_cast<float>(pixelSize) / static_cast<float>(fitPx);
            return fit;
        }
        // Growing past every size rendered: a quarter larger, with room to grow on.
        if (!z.made.empty() && pixelSize + pixelSize / 4 <= 1000)
            makePx = pixelSize + pixelSize / 4, makeWrap = wrapWidth + wrapWidth / 4;
    }
    // Either the exact size or the enlarged one. For 100 wanted with wrap width 200, a growing
    // string is made at 125 and 250 and drawn at scale 0.8, then serves the following frames until
    // it would be stretched too far.
    const Rendered* r = get(fontPath, makePx, text, makeWrap, align, colour);
    if (r && makePx != pixelSize) {
        scale = static_cast<float>(pixelSize) / static_cast<float>(makePx);
        pixelSize = makePx, wrapWidth = makeWrap;
    }
    if (r &&
        std::find(z.made.begin(), z.made.end(), std::pair{pixelSize, wrapWidth}) == z.made.end()) {
        // Forgets the earliest size noted; its texture stays in cache_ until endFrame drops it.
        if (z.made.size() >= 8) z.made.erase(z.made.begin());
        z.made.emplace_back(pixelSize, wrapWidth);
    }
    return r;
}

const SdlText::Rendered* SdlText::get(const std::string& fontPath, int pixelSize,
                                      const std::string& text, int wrapWidth, Align align,
                                      SDL_Color colour) {
    if (text.empty() || pixelSize <= 0) return nullptr;
    pixelSize = std::min(pixelSize, 1000);
    // key_ must stay untouched from here to the emplace at the end; startKey and font only read it
    // or leave it alone.
    makeKey(fontPath, pixelSize, text, wrapWidth, align, colour);
    auto it = cache_.find(key_);
    if (it != cache_.end()) {
        it->second.lastUsed = frame_;
        if (startCache_ && startCache_->recording())
            startCache_->drawn(startKey(fontPath), it->second.r.texture, it->second.r.w,
                               it->second.r.h);
        return &it->second.r;
    }
    Item item;
    StartCache::Pixels kept;
    if (startCache_ && startCache_->hasPack() &&
        startCache_->find(startKey(fontPath), -1, -1, kept)) {
        // Drawn at the last start: no font opened, nothing rendered.
        item.r.texture = StartCache::textureOf(renderer_, kept);
        item.r.w = kept.w, item.r.h = kept.h;
    }
    // Also reached when the pack had the string but no texture could be made from it.
    if (!item.r.texture) {
        TTF_Font* f = font(fontPath, pixelSize);
        if (!f) return nullptr;
        const SDL_Color ink{colour.r, colour.g, colour.b, 255};
        SDL_Surface* s = nullptr;
        if (wrapWidth > 0) {
            // Set before each wrapped rendering, since the alignment is a state of the font and
            // one face serves strings of differing alignment.
            ttf_->SetFontWrappedAlign(f, align == Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                         : align == Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                 : TTF_WRAPPED_ALIGN_CENTER);
            s = ttf_->RenderUTF8_Blended_Wrapped(f, text.c_str(), ink,
                                                 static_cast<Uint32>(wrapWidth));
        } else {
            s = ttf_->RenderUTF8_Blended(f, text.c_str(), ink);
        }
        if (!s) return nullptr;
        ++rendered_;
        item.r.texture = softReadableTexture(renderer_, s);
        item.r.w = s->w, item.r.h = s->h;
        SDL_FreeSurface(s);
        if (!item.r.texture) return nullptr;
        SDL_SetTextureBlendMode(item.r.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(item.r.texture, SDL_ScaleModeLinear);
    }
    item.lastUsed = frame_;
    if (startCache_ && startCache_->recording())
        startCache_->drawn(startKey(fontPath), item.r.texture, item.r.w, item.r.h);
    // Elements of an unordered_map stay put when it rehashes, so this pointer holds while other
    // strings are added, until the entry is erased.
    return &cache_.emplace(key_, item).first->second.r;
}

// Reads key_, so makeKey must have run for the string at its real size. The font file's stamp is
// taken once per path and reused for the life of this object.
std::string SdlText::startKey(const std::string& fontPath) {
    auto stamp = fontStamps_.find(fontPath);
    if (stamp == fontStamps_.end()) {
        // The file the font is read from, its size and time: another font file is another key.
        std::string s = "?";
        try {
            std::error_code ec;
            auto file = resources_.resolveFile(fontPath);
            auto size = std::filesystem::file_size(file, ec);
            auto time = std::filesystem::last_write_time(file, ec);
            if (!ec)
                s = file.string() + "|" + std::to_string(size) + "|" +
                    std::to_string(static_cast<long long>(time.time_since_epoch().count()));
        } catch (const std::exception&) {
            // Unresolvable: the system font stands in, under this name.
        }
        stamp = fontStamps_.emplace(fontPath, std::move(s)).first;
    }
    return "string|" + stamp->second + "|" + key_;
}

const SdlText::Rendered* SdlText::keepReady(const std::string& fontPath, int pixelSize,
                                            const std::string& text, int wrapWidth, Align align,
                                            SDL_Color colour, int frames, bool mayRender,
                                            bool& rendered) {
    rendered = false;
    if (text.empty() || pixelSize <= 0) return nullptr;
    pixelSize = std::min(pixelSize, 1000);
    makeKey(fontPath, pixelSize, text, wrapWidth, align, colour);
    auto it = cache_.find(key_);
    if (it == cache_.end()) {
        if (!mayRender || !get(fontPath, pixelSize, text, wrapWidth, align, colour)) return nullptr;
        makeKey(fontPath, pixelSize, text, wrapWidth, align, colour);
        it = cache_.find(key_);
        if (it == cache_.end()) return nullptr;
        rendered = true;
    }
    // This reference stays good while key_ is rewritten for the size-independent entry below.
    Item& item = it->second;
    const uint64_t until = frame_ + static_cast<uint64_t>(frames);
    // Called in frame 10 with frames 5, this gives 15, and endFrame spares the item until the
    // counter passes 15. The larger value wins, so a shorter request does not cut an earlier one
    // short.
    item.keepUntil = std::max(item.keepUntil, until);
    makeKey(fontPath, 0, text, wrapWidth > 0 ? 1 : 0, align, colour);
    Resting& rest = resting_[key_];
    rest.until = std::max(rest.until, until);
    if (std::find(rest.made.begin(), rest.made.end(), std::pair{pixelSize, wrapWidth}) ==
        rest.made.end())
        rest.made.emplace_back(pixelSize, wrapWidth);
    return &item.r;
}

int SdlText::measure(const std::string& fontPath, int pixelSize, const std::string& text) {
    // Uses the same faces as rendering, so measuring can open a font and close the one unused for
    // longest.
    TTF_Font* f = font(fontPath, std::max(1, pixelSize));
    int w = 0, h = 0;
    if (!f || ttf_->SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

size_t SdlText::heldBytes() const {
    size_t n = 0;
    for (const auto& [key, item] : cache_) n += bytesOf(key, item.r);
    return n;
}

void SdlText::endFrame() {
    // Comes first: a string drawn in the frame just ended then has lastUsed + 1 equal to frame_
    // and is not idle. With the counter going from 10 to 11, lastUsed 10 stays and 9 is idle.
    ++frame_;
    // Strings not drawn in the last frame are not changing size.
    for (auto it = sizing_.begin(); it != sizing_.end();)
        it = it->second.frame + 1 < frame_ ? sizing_.erase(it) : std::next(it);
    for (auto it = resting_.begin(); it != resting_.end();)
        it = it->second.until < frame_ ? resting_.erase(it) : std::next(it);
    std::vector<std::pair<uint64_t, decltype(cache_)::iterator>> idle;
    size_t idleBytes = 0;
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
        if (it->second.lastUsed + 1 < frame_ && it->second.keepUntil < frame_) {
            idle.emplace_back(it->second.lastUsed, it);
            idleBytes += bytesOf(it->first, it->second.r);
        }
    // Only idle strings count against the budget; those in use or kept ready may exceed it. The
    // sort is paid for only when something must go.
    if (idleBytes <= kKeepBytes) return;
    std::sort(idle.begin(), idle.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [used, it] : idle) {
        if (idleBytes <= kKeepBytes) break;
        idleBytes -= bytesOf(it->first, it->second.r);
        SDL_DestroyTexture(it->second.r.texture);
        // Erasing from an unordered_map invalidates only the erased element's iterator, so the
        // others gathered in idle remain usable.
        cache_.erase(it);
    }
}

}  // namespace platform::sdl
