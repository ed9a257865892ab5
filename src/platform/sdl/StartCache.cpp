#include "platform/sdl/StartCache.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "platform/Log.h"
#include "platform/sdl/SoftBlend.h"

namespace platform::sdl {
namespace {

constexpr char kMagic[4] = {'Q', 'S', 'T', 'P'};
// Magic, format, the two library versions, entry count, checksum of the rest.
constexpr size_t kHeader = StartCache::kHeaderSize;
static_assert(kHeader == 4 + 4 + 4 + 4 + 4 + 8);
// What one start keeps at most: a screen of pictures and strings is a few megabytes.
constexpr size_t kMaxPack = size_t{48} << 20;
constexpr int kMaxSide = 4096;
constexpr size_t kMaxName = 64 * 1024;
// A new pack is put together and written this many frames after the frame that asked for it
// (a second at the game's rate), when the start is over and other screens' first frames, a
// moment later, are in it too.
constexpr uint64_t kWriteAfter = 50;

// Fletcher's sums over 8-byte words, in four lanes: a start checks a few megabytes with it at
// memory speed, and a torn, zeroed or flipped stretch of the file changes it.
uint64_t fletcher(const uint8_t* p, size_t n) {
    uint64_t a[4] = {1, 2, 3, 4}, b[4] = {0, 0, 0, 0};
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
        for (int k = 0; k < 4; ++k) {
            uint64_t w;
            std::memcpy(&w, p + i + 8 * k, 8);
            a[k] += w;
            b[k] += a[k];
        }
    uint64_t h = n;
    for (int k = 0; k < 4; ++k) h = (h ^ a[k]) * 0x100000001b3ull ^ b[k];
    for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    const auto* b = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), b, b + 4);
}
void putBytes(std::vector<uint8_t>& out, const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}
void putName(std::vector<uint8_t>& out, const std::string& s) {
    put32(out, static_cast<uint32_t>(s.size()));
    putBytes(out, s.data(), s.size());
}

// Reads a pack, checking every length against what is left of it.
class Reader {
  public:
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool u32(uint32_t& v) {
        if (n_ - at_ < 4) return false;
        std::memcpy(&v, p_ + at_, 4);
        at_ += 4;
        return true;
    }
    bool name(std::string& s) {
        uint32_t len;
        if (!u32(len) || len > kMaxName || n_ - at_ < len) return false;
        s.assign(reinterpret_cast<const char*>(p_ + at_), len);
        at_ += len;
        return true;
    }
    bool skip(size_t len) {
        if (n_ - at_ < len) return false;
        at_ += len;
        return true;
    }
    size_t at() const { return at_; }
    bool done() const { return at_ == n_; }

  private:
    const uint8_t* p_;
    size_t n_, at_ = 0;
};

}  // namespace

StartCache::StartCache(std::filesystem::path folder, bool readable,
                       const std::filesystem::path& shipped)
    : folder_(std::move(folder)), file_(folder_ / "start.pack"), readable_(readable) {
    // The data folder's own pack first: it is what this player's last start drew. Without one
    // (the very first start) the pack made with the game holds what a new player's first
    // frames draw.
    if (readPack(file_)) return;
    if (!shipped.empty() && readPack(shipped)) {
        // A pack of the folder's that cannot be used would otherwise stay: the shipped one
        // matches what is drawn, so none is written over it.
        std::error_code ec;
        std::filesystem::remove(file_, ec);
        return;
    }
    entries_.clear();
    packHold_.reset();
    pack_ = nullptr;
}

StartCache::~StartCache() {
    flush();
}

void StartCache::flush() {
    writePending();
    adopt();
}

bool StartCache::readPack(const std::filesystem::path& file) {
    entries_.clear();
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return false;  // none yet
    auto ignored = [&](const char* why) {
        Log::write("Start cache ignored: " + file.string() + " (" + why + ")");
        return false;
    };
    if (size < kHeader || size > kMaxPack) return ignored("not a pack");
    std::shared_ptr<const void> hold;
    const uint8_t* p = nullptr;
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
    // Mapped: the page cache's own pages, neither zeroed nor copied first.
    if (int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        ::close(fd);
        if (at != MAP_FAILED) {
            hold = std::shared_ptr<const void>(
                at, [size](const void* m) { ::munmap(const_cast<void*>(m), size); });
            p = static_cast<const uint8_t*>(at);
        }
    }
#endif
    if (!p) {
        std::ifstream in(file, std::ios::binary);
        auto bytes = std::make_shared<std::vector<uint8_t>>(size);
        if (!in.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(size)))
            return ignored("not readable");
        p = bytes->data();
        hold = std::move(bytes);
    }
    if (const char* why = parse(p, size, entries_)) {
        entries_.clear();
        return *why ? ignored(why) : false;  // another version's pack is replaced silently
    }
    packHold_ = std::move(hold);
    pack_ = p;
    return true;
}

uint64_t StartCache::checksum(const uint8_t* bytes, size_t size) {
    return fletcher(bytes, size);
}

const char* StartCache::parse(const uint8_t* p, size_t size,
                              std::unordered_map<std::string, Entry>& entries) {
    entries.clear();
    if (size < kHeader || size > kMaxPack) return "not a pack";
    uint32_t format, images, fonts, count;
    uint64_t sum;
    std::memcpy(&format, p + 4, 4);
    std::memcpy(&images, p + 8, 4);
    std::memcpy(&fonts, p + 12, 4);
    std::memcpy(&count, p + 16, 4);
    std::memcpy(&sum, p + 20, 8);
    if (std::memcmp(p, kMagic, 4) != 0) return "not a pack";
    if (format != kFormat || images != kImages || fonts != kFonts) return "";
    if (fletcher(p + kHeader, size - kHeader) != sum) return "damaged";
    Reader r(p + kHeader, size - kHeader);
    for (uint32_t i = 0; i < count; ++i) {
        Entry e;
        std::string key;
        uint32_t w, h;
        if (!r.name(e.screen) || !r.name(key) || !r.u32(w) || !r.u32(h) || w < 1 || h < 1 ||
            w > kMaxSide || h > kMaxSide)
            return "damaged";
        e.w = static_cast<int>(w), e.h = static_cast<int>(h);
        e.offset = kHeader + r.at();
        if (!r.skip(size_t{w} * h * 4)) return "damaged";
        entries[key] = e;
    }
    if (!r.done()) return "damaged";
    return nullptr;
}

bool StartCache::find(const std::string& key, int w, int h, Pixels& out) const {
    if (!pack_) return false;
    auto it = entries_.find(key);
    if (it == entries_.end() || (w >= 0 && (it->second.w != w || it->second.h != h))) return false;
    out = {pack_ + it->second.offset, it->second.w, it->second.h};
    return true;
}

SDL_Texture* StartCache::textureOf(SDL_Renderer* renderer, const Pixels& pixels) {
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels.argb), pixels.w, pixels.h,
                                           32, pixels.w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    SDL_Texture* t = softReadableTexture(renderer, s);
    SDL_FreeSurface(s);
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    return t;
}

void StartCache::beginFrame(const std::string& screen) {
    noted_.clear();
    ++frame_;
    if (writer_.joinable() && writerDone_) adopt();
    if (!pending_.empty() && frame_ >= writeAt_) writePending();
    screen_ = readable_ && frame_ <= kStartFrames ? screen : std::string();
    if (frame_ == kStartFrames + 1) {
        // Past the start: what the pack held is not asked for again.
        flush();
        packHold_.reset();
        pack_ = nullptr;
        entries_.clear();
    }
}

void StartCache::drawn(const std::string& key, SDL_Texture* texture, int w, int h) {
    if (screen_.empty() || !texture || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return;
    for (const Noted& n : noted_)
        if (n.key == key) return;
    noted_.push_back({key, texture, w, h});
}

void StartCache::endFrame() {
    if (screen_.empty()) return;
    const std::string screen = std::move(screen_);
    screen_.clear();
    // Unchanged when the pack holds all this screen drew, at those sizes (some perhaps kept
    // for another screen that drew them first), and nothing more for it.
    size_t held = 0, drawnHeld = 0;
    for (const auto& [key, e] : entries_)
        if (e.screen == screen) ++held;
    bool same = true;
    for (const Noted& n : noted_) {
        auto it = entries_.find(n.key);
        same = same && it != entries_.end() && it->second.w == n.w && it->second.h == n.h;
        if (it != entries_.end() && it->second.screen == screen) ++drawnHeld;
    }
    same = same && held == drawnHeld;
    if (same) return;

    // The pixels are copied now, while their textures are sure to be there; the pack is put
    // together and written once the start is over (see writePending).
    std::erase_if(pending_, [&](const Part& p) { return p.screen == screen; });
    for (const Noted& n : noted_) {
        Part part{screen, n.key, n.w, n.h, {}};
        const size_t row = static_cast<size_t>(n.w) * 4;
        Pixels kept;
        if (find(n.key, n.w, n.h, kept)) {
            part.pixels.assign(kept.argb, kept.argb + row * static_cast<size_t>(n.h));
        } else {
            Uint32 format = 0;
            int access = 0, tw = 0, th = 0;
            if (SDL_QueryTexture(n.texture, &format, &access, &tw, &th) != 0 ||
                format != SDL_PIXELFORMAT_ARGB8888 || access != SDL_TEXTUREACCESS_STREAMING ||
                tw != n.w || th != n.h)
                continue;  // not one whose pixels can be read
            void* rows = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(n.texture, nullptr, &rows, &pitch) != 0) continue;
            part.pixels.resize(row * static_cast<size_t>(n.h));
            for (int y = 0; y < n.h; ++y)
                std::memcpy(part.pixels.data() + row * static_cast<size_t>(y),
                            static_cast<const uint8_t*>(rows) + static_cast<size_t>(y) * pitch,
                            row);
            SDL_UnlockTexture(n.texture);
        }
        pending_.push_back(std::move(part));
    }
    if (writeAt_ <= frame_) writeAt_ = frame_ + kWriteAfter;
}

void StartCache::writePending() {
    writeAt_ = 0;
    if (pending_.empty()) return;
    adopt();  // the pack written last holds parts this one keeps
    // Put together and written on a thread of its own: a pack is a megabyte or more to copy
    // and check, 2 to 3 ms, which a frame of the game has not got. The frame thread goes on
    // finding pixels in the pack it has until this one is adopted.
    auto parts = std::make_shared<std::vector<Part>>(std::move(pending_));
    pending_.clear();
    auto oldEntries = std::make_shared<std::unordered_map<std::string, Entry>>(entries_);
    std::shared_ptr<const void> oldHold = packHold_;
    const uint8_t* oldPack = pack_;
    ++packsWritten_;
    writerDone_ = false;
    auto assemble = [this, parts, oldEntries, oldHold, oldPack] {
        (void)oldHold;  // keeps the old pack's pixels there until they are copied
        auto out = std::make_shared<std::vector<uint8_t>>();
        out->resize(kHeader);
        std::unordered_map<std::string, Entry> entries;
        uint32_t count = 0;
        auto add = [&](const std::string& screen, const std::string& key, int w, int h,
                       const uint8_t* pixels) {
            const size_t size = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
            if (entries.count(key) ||
                out->size() + 16 + screen.size() + key.size() + size > kMaxPack)
                return;
            putName(*out, screen);
            putName(*out, key);
            put32(*out, static_cast<uint32_t>(w));
            put32(*out, static_cast<uint32_t>(h));
            entries[key] = {screen, w, h, out->size()};
            putBytes(*out, pixels, size);
            ++count;
        };
        // The screens drawn anew replace theirs; the others' parts stay as the pack has them.
        auto redrawn = [&](const std::string& screen) {
            return std::any_of(parts->begin(), parts->end(),
                               [&](const Part& p) { return p.screen == screen; });
        };
        for (const auto& [key, e] : *oldEntries)
            if (!redrawn(e.screen)) add(e.screen, key, e.w, e.h, oldPack + e.offset);
        for (const Part& p : *parts) add(p.screen, p.key, p.w, p.h, p.pixels.data());
        uint8_t* head = out->data();
        std::memcpy(head, kMagic, 4);
        std::memcpy(head + 4, &kFormat, 4);
        std::memcpy(head + 8, &kImages, 4);
        std::memcpy(head + 12, &kFonts, 4);
        std::memcpy(head + 16, &count, 4);
        const uint64_t sum = fletcher(head + kHeader, out->size() - kHeader);
        std::memcpy(head + 20, &sum, 8);
        written_ = out;
        writtenEntries_ = std::move(entries);

        std::error_code ec;
        std::filesystem::create_directories(folder_, ec);
        auto temp = file_;
        temp += ".new";
        {
            std::ofstream f(temp, std::ios::binary | std::ios::trunc);
            f.write(reinterpret_cast<const char*>(out->data()),
                    static_cast<std::streamsize>(out->size()));
            if (!f.flush()) {
                writeProblem_ = "Start cache not written: " + temp.string();
                writerDone_ = true;
                return;
            }
        }
        // A start finds the whole old pack or the whole new one, never half of one.
        std::filesystem::rename(temp, file_, ec);
        if (ec)
            writeProblem_ =
                "Start cache not written: " + file_.string() + " (" + ec.message() + ")";
        writerDone_ = true;
    };
    try {
        writer_ = std::thread(assemble);
    } catch (const std::system_error&) {
        assemble();  // no threads here: written now
        adopt();
    }
}

void StartCache::adopt() {
    if (writer_.joinable()) writer_.join();
    if (written_) {
        pack_ = written_->data();
        packHold_ = std::move(written_);
        entries_ = std::move(writtenEntries_);
        writtenEntries_.clear();
    }
    // Said here, on the frame thread: the log is not the writer's to use.
    if (!writeProblem_.empty()) Log::write(std::exchange(writeProblem_, std::string()));
}

}  // namespace platform::sdl
