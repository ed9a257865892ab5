/*
 * Turns typed values into bytes and back for the recorder. A Writer appends to its string and a
 * Reader walks a view with a moving position. The put and get overloads of a type sit on top and
 * must take the same fields in the same order, since nothing in the bytes names them. encode and
 * decode run them over a whole argument list, and signature gives the matching letters. Short,
 * surplus or out-of-range input ends in a TapeError.
 */
#pragma once
// Values on a recording: little-endian fixed-width numbers, floats by their bits, texts with
// their length. Every value type has a one-letter code, so a channel's record layout is a short
// signature ("f", "ii", "I") that a file carries and a reader checks before it trusts a payload.
#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/AdMediation.h"
#include "platform/Analytics.h"
#include "platform/Compat.h"  // std::bit_cast
#include "platform/Device.h"
#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/NotificationPlugin.h"
#include "platform/RemoteConfig.h"

namespace platform::record {

// A recording that cannot be read: the message is one line for the person who gave the file.
class TapeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Writer {
  public:
    std::string bytes;

    void u8(uint8_t v) { bytes.push_back(static_cast<char>(v)); }
    void u16(uint16_t v) { fixed(v, 2); }
    void u32(uint32_t v) { fixed(v, 4); }
    void u64(uint64_t v) { fixed(v, 8); }
    // The length goes first as four bytes, so "ab" becomes 02 00 00 00 61 62 and a text may hold
    // zero bytes.
    void text(std::string_view s) {
        u32(static_cast<uint32_t>(s.size()));
        bytes.append(s);
    }

  private:
    // Shifting instead of copying memory puts the low byte first on any host: 0x1234 with n = 2 is
    // written as 34 12.
    void fixed(uint64_t v, int n) {
        for (int i = 0; i < n; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
};

// Reads what a Writer wrote; every length is checked against the bytes left.
class Reader {
  public:
    // Only a view is kept, so the bytes must outlive the reader. base is added to reported offsets
    // when the view starts somewhere inside a file.
    explicit Reader(std::string_view bytes, size_t base = 0) : s_(bytes), base_(base) {}
    uint8_t u8() { return static_cast<uint8_t>(fixed(1)); }
    uint16_t u16() { return static_cast<uint16_t>(fixed(2)); }
    uint32_t u32() { return static_cast<uint32_t>(fixed(4)); }
    uint64_t u64() { return fixed(8); }
    // The limit is tested before the bytes left, so an absurd length is reported as too long and
    // not as truncated. The position already stands behind the length, hence the 4 taken off in
    // the message.
    std::string text(uint32_t limit = UINT32_MAX) {
        uint32_t n = u32();
        if (n > limit)
            throw TapeError("a text of " + std::to_string(n) + " bytes at byte " +
                            std::to_string(offset() - 4) + " is too long");
        need(n);
        std::string out(s_.substr(pos_, n));
        pos_ += n;
        return out;
    }
    size_t left() const { return s_.size() - pos_; }
    size_t offset() const { return base_ + pos_; }  // in the whole file

  private:
    // parseRecording compares this exact message to tell a short file from a malformed one, so the
    // word must stay the same in both places. Comparing with left() avoids the overflow that pos_
    // + n could have.
    void need(size_t n) const {
        if (left() < n) throw TapeError("truncated");
    }
    // The check comes before the position moves, so a failed read consumes nothing. The inner cast
    // to uint8_t keeps a byte of 0x80 or more from being sign-extended over the higher bytes.
    uint64_t fixed(int n) {
        need(static_cast<size_t>(n));
        uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= static_cast<uint64_t>(static_cast<uint8_t>(s_[pos_ + static_cast<size_t>(i)]))
                 << (8 * i);
        pos_ += static_cast<size_t>(n);
        return v;
    }
    std::string_view s_;
    size_t pos_ = 0;
    size_t base_;
};

// One overload pair per value type, plus its signature letter in Code<T>.
template <class T>
struct Code;

// A type without a letter has no Code definition and fails to compile in signature. A new letter
// also needs a put and get pair, a place in kValueCodes and a case in checkPayload, or parsing
// refuses channels that use it.
#define QUILLORA_TAPE_CODE(T, letter)         \
    template <>                               \
    struct Code<T> {                          \
        static constexpr char value = letter; \
    }

QUILLORA_TAPE_CODE(bool, 'b');
QUILLORA_TAPE_CODE(int, 'i');
QUILLORA_TAPE_CODE(float, 'f');
QUILLORA_TAPE_CODE(double, 'd');
QUILLORA_TAPE_CODE(std::string, 's');
QUILLORA_TAPE_CODE(Vec2, 'v');
QUILLORA_TAPE_CODE(DateTime, 't');
QUILLORA_TAPE_CODE(NetworkReachability, 'n');
QUILLORA_TAPE_CODE(InputFrame, 'I');
QUILLORA_TAPE_CODE(AdInfo, 'a');
QUILLORA_TAPE_CODE(AdReward, 'r');
QUILLORA_TAPE_CODE(DependencyStatus, 'p');
QUILLORA_TAPE_CODE(std::vector<AnalyticsParameter>, 'P');
QUILLORA_TAPE_CODE(ConfigInfo, 'c');
QUILLORA_TAPE_CODE(FetchTaskState, 'F');
QUILLORA_TAPE_CODE(NotificationKind, 'k');
using ConfigDefaults = std::vector<std::pair<std::string, int>>;
QUILLORA_TAPE_CODE(ConfigDefaults, 'D');
#undef QUILLORA_TAPE_CODE

inline void put(Writer& w, bool v) {
    w.u8(v ? 1 : 0);
}
// Negative numbers keep their two's complement bits: -1 is written as FF FF FF FF and comes back
// as -1.
inline void put(Writer& w, int v) {
    w.u32(static_cast<uint32_t>(v));
}
// Copying the bits brings back the identical value, including negative zero, which a decimal text
// might not.
inline void put(Writer& w, float v) {
    w.u32(std::bit_cast<uint32_t>(v));
}
inline void put(Writer& w, double v) {
    w.u64(std::bit_cast<uint64_t>(v));
}
inline void put(Writer& w, const std::string& v) {
    w.text(v);
}
inline void put(Writer& w, Vec2 v) {
    put(w, v.x), put(w, v.y);
}
inline void put(Writer& w, const DateTime& t) {
    for (int v : {t.year, t.month, t.day, t.hour, t.minute, t.second}) put(w, v);
}
inline void put(Writer& w, NetworkReachability v) {
    w.u8(static_cast<uint8_t>(v));
}
inline void put(Writer& w, const InputFrame& f) {
    w.u32(static_cast<uint32_t>(f.pointer.size()));
    for (const auto& p : f.pointer) {
        w.u8(static_cast<uint8_t>(p.kind));
        put(w, p.screen);
    }
    // One bit per flag: back key and quit together give 1 | 4 = 5. All five set give 31, the
    // highest value the reader accepts.
    w.u8(static_cast<uint8_t>((f.backKey ? 1 : 0) | (f.debugKey ? 2 : 0) | (f.quit ? 4 : 0) |
                              (f.pause ? 8 : 0) | (f.resume ? 16 : 0)));
}
inline void put(Writer& w, const AdInfo& a) {
    w.text(a.networkName), w.text(a.adUnitIdentifier), put(w, a.revenue);
}
inline void put(Writer& w, const AdReward& r) {
    w.text(r.label), put(w, r.amount);
}
inline void put(Writer& w, DependencyStatus s) {
    w.u8(static_cast<uint8_t>(s));
}
inline void put(Writer& w, const std::vector<AnalyticsParameter>& ps) {
    w.u32(static_cast<uint32_t>(ps.size()));
    for (const auto& p : ps) {
        w.text(p.name);
        // A leading byte tells which alternative follows, 0 for a string and 1 for a double.
        if (const auto* s = std::get_if<std::string>(&p.value)) {
            w.u8(0), w.text(*s);
        } else {
            w.u8(1), put(w, std::get<double>(p.value));
        }
    }
}

inline void put(Writer& w, const ConfigInfo& c) {
    w.u8(static_cast<uint8_t>(c.lastFetchStatus));
    w.u8(static_cast<uint8_t>(c.lastFetchFailureReason));
    w.u64(static_cast<uint64_t>(c.throttledEndTime));
    w.u64(static_cast<uint64_t>(c.fetchTime));
    w.text(c.failureText);
}
inline void put(Writer& w, FetchTaskState s) {
    w.u8(static_cast<uint8_t>(s));
}
inline void put(Writer& w, NotificationKind k) {
    w.u8(static_cast<uint8_t>(k));
}
inline void put(Writer& w, const ConfigDefaults& ds) {
    w.u32(static_cast<uint32_t>(ds.size()));
    for (const auto& [key, value] : ds) w.text(key), put(w, value);
}

// Enumerations are checked against their range: a file is outside input.
inline uint8_t enumByte(Reader& r, uint8_t count) {
    // Remembered before the read, so the message names the offending byte and not the one after
    // it.
    size_t at = r.offset();
    uint8_t v = r.u8();
    if (v >= count)
        throw TapeError("value " + std::to_string(v) + " out of range at byte " +
                        std::to_string(at));
    return v;
}

inline void get(Reader& r, bool& v) {
    v = enumByte(r, 2) != 0;
}
inline void get(Reader& r, int& v) {
    v = static_cast<int>(r.u32());
}
inline void get(Reader& r, float& v) {
    v = std::bit_cast<float>(r.u32());
}
inline void get(Reader& r, double& v) {
    v = std::bit_cast<double>(r.u64());
}
inline void get(Reader& r, std::string& v) {
    v = r.text();
}
inline void get(Reader& r, Vec2& v) {
    get(r, v.x), get(r, v.y);
}
inline void get(Reader& r, DateTime& t) {
    for (int* v : {&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second}) get(r, *v);
}
// The count passed to enumByte has to follow the enumeration: a value added there would still be
// written but refused on reading until the count is raised.
inline void get(Reader& r, NetworkReachability& v) {
    v = static_cast<NetworkReachability>(enumByte(r, 3));
}
inline void get(Reader& r, InputFrame& f) {
    uint32_t n = r.u32();
    // A pointer takes 9 bytes, one for its kind and eight for its position. Dividing first keeps a
    // false count from causing a huge allocation: with 20 bytes left, a count of 3 exceeds 20 / 9
    // = 2 and is refused.
    if (n > r.left() / 9) throw TapeError("truncated");
    f.pointer.resize(n);
    for (auto& p : f.pointer) {
        p.kind = static_cast<InputFrame::Pointer::Kind>(enumByte(r, 3));
        get(r, p.screen);
    }
    uint8_t flags = enumByte(r, 32);
    f.backKey = flags & 1, f.debugKey = flags & 2, f.quit = flags & 4, f.pause = flags & 8,
    f.resume = flags & 16;
}
inline void get(Reader& r, AdInfo& a) {
    a.networkName = r.text(), a.adUnitIdentifier = r.text();
    get(r, a.revenue);
}
inline void get(Reader& r, AdReward& a) {
    a.label = r.text();
    get(r, a.amount);
}
inline void get(Reader& r, DependencyStatus& s) {
    s = static_cast<DependencyStatus>(enumByte(r, 8));
}
inline void get(Reader& r, std::vector<AnalyticsParameter>& ps) {
    uint32_t n = r.u32();
    // Five bytes, the name's length and the kind byte, are a lower bound for an entry. It limits
    // the resize; the reads below catch whatever is still short.
    if (n > r.left() / 5) throw TapeError("truncated");
    ps.resize(n);
    for (auto& p : ps) {
        p.name = r.text();
        if (enumByte(r, 2) == 0) {
            p.value = r.text();
        } else {
            double d = 0;
            get(r, d);
            p.value = d;
        }
    }
}

inline void get(Reader& r, ConfigInfo& c) {
    c.lastFetchStatus = static_cast<LastFetchStatus>(enumByte(r, 3));
    c.lastFetchFailureReason = static_cast<FetchFailureReason>(enumByte(r, 3));
    c.throttledEndTime = static_cast<int64_t>(r.u64());
    c.fetchTime = static_cast<int64_t>(r.u64());
    c.failureText = r.text();
}
inline void get(Reader& r, FetchTaskState& s) {
    s = static_cast<FetchTaskState>(enumByte(r, 3));
}
inline void get(Reader& r, NotificationKind& k) {
    k = static_cast<NotificationKind>(enumByte(r, 2));
}
inline void get(Reader& r, ConfigDefaults& ds) {
    uint32_t n = r.u32();
    // The smallest entry has an empty key: four bytes of length and four of value.
    if (n > r.left() / 8) throw TapeError("truncated");
    ds.resize(n);
    for (auto& [key, value] : ds) {
        key = r.text();
        get(r, value);
    }
}

// Decaying drops const and references, so the letters depend on the value types alone:
// signature<int, float>() is "if".
template <class... A>
std::string signature() {
    return std::string{Code<std::decay_t<A>>::value...};
}

// The comma fold writes the arguments strictly from left to right, the order in which decode reads
// them.
template <class... A>
std::string encode(const A&... values) {
    Writer w;
    (put(w, values), ...);
    // A member of a local object is not moved implicitly on return; without the move the whole
    // string would be copied.
    return std::move(w.bytes);
}

// The tuple is default-built and then filled in order. Bytes left over mean the payload was
// written with another layout, so decode<int> on five bytes throws although the first four were
// readable.
template <class... A>
std::tuple<std::decay_t<A>...> decode(std::string_view payload) {
    Reader r(payload);
    std::tuple<std::decay_t<A>...> out;
    std::apply([&](auto&... v) { (get(r, v), ...); }, out);
    if (r.left() != 0) throw TapeError("extra bytes");
    return out;
}

// Walks a payload by its signature (for checking a file before it is replayed).
void checkPayload(std::string_view signature, std::string_view payload);

}  // namespace platform::record
