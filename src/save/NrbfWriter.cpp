/*
 * Encodes a profile as one binary serialization stream, built front to back in memory. A table of
 * names and types describes the class; Write() emits the header, the library, that description and
 * then the values in the same order, with the pen array after the root record. Out holds the
 * growing buffer and the byte-level encodings. The table is shared with the reader, which accepts
 * only a root class that matches it.
 */
#include "save/NrbfWriter.h"

#include <cstring>
#include <string_view>

#include "save/NrbfFormat.h"
#include "save/Utf8.h"

namespace save {
namespace nrbf {

// The order here is the order on the wire. Write() emits its values and the reader's bind() picks
// them by index in this order, so all three must change together. The extern declaration in
// NrbfFormat.h gives this const array external linkage, which the reader needs to link.
const MemberSpec kUserDataMembers[kUserDataMemberCount] = {
    {"Level_Unlock", BinaryType::Primitive, PrimitiveType::Int32},
    {"Level_Last_Play", BinaryType::Primitive, PrimitiveType::Int32},
    {"End_Tut_Level1", BinaryType::Primitive, PrimitiveType::Boolean},
    {"End_Tut_Level2", BinaryType::Primitive, PrimitiveType::Boolean},
    {"End_Tut_Level3", BinaryType::Primitive, PrimitiveType::Boolean},
    {"Gem", BinaryType::Primitive, PrimitiveType::Int32},
    {"Count_Hint", BinaryType::Primitive, PrimitiveType::Int32},
    {"Count_Play_Game", BinaryType::Primitive, PrimitiveType::Int32},
    {"Count_Ads_Reward", BinaryType::Primitive, PrimitiveType::Int32},
    {"Count_Ads_Gem", BinaryType::Primitive, PrimitiveType::Int32},
    {"SoundEnabled", BinaryType::Primitive, PrimitiveType::Boolean},
    {"MusicEnabled", BinaryType::Primitive, PrimitiveType::Boolean},
    {"VibrationEnabled", BinaryType::Primitive, PrimitiveType::Boolean},
    {"CurrentVersion", BinaryType::String, PrimitiveType::Null},
    {"StarRateGame", BinaryType::Primitive, PrimitiveType::Int32},
    {"UnlockPen", BinaryType::PrimitiveArray, PrimitiveType::Boolean},
    {"PenSelected", BinaryType::Primitive, PrimitiveType::Int32},
    {"Count_Login_Day", BinaryType::Primitive, PrimitiveType::Int32},
    {"Count_Claim_Login_Day", BinaryType::Primitive, PrimitiveType::Int32},
    {"dayLogin", BinaryType::String, PrimitiveType::Null},
};

}  // namespace nrbf

namespace {

using namespace nrbf;

class Out {
  public:
    explicit Out(std::size_t reserve) { bytes_.reserve(reserve); }

    void u8(std::uint8_t v) { bytes_.push_back(v); }
    void record(RecordType t) { u8(static_cast<std::uint8_t>(t)); }
    void i32(std::int32_t v) {
        auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    // Length as 7-bit groups, low group first, high bit set on all but the last.
    void text(std::string_view s) {
        auto n = static_cast<std::uint32_t>(s.size());
        // The cast keeps the low eight bits, so the higher ones wait for the next round. 300 is
        // written as AC 02: first 300 | 0x80 cut to AC, then 300 >> 7 = 2. Lengths below 128 take
        // one byte.
        while (n >= 0x80) {
            u8(static_cast<std::uint8_t>(n | 0x80));
            n >>= 7;
        }
        u8(static_cast<std::uint8_t>(n));
        bytes_.insert(bytes_.end(), s.begin(), s.end());
    }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace

std::vector<std::uint8_t> NrbfWriter::Write(const UserData& d) const {
    constexpr std::int32_t kRootId = 1, kLibraryId = 2;
    // Only a size hint; if it is too low, the buffer grows.
    std::size_t reserve = 600 + (d.CurrentVersion ? d.CurrentVersion->size() : 0) +
                          (d.dayLogin ? d.dayLogin->size() : 0) +
                          (d.UnlockPen ? d.UnlockPen->size() : 0);
    Out out(reserve);

    out.record(RecordType::SerializedStreamHeader);
    out.i32(kRootId);
    out.i32(-1);  // header id
    out.i32(1);   // major version
    out.i32(0);   // minor version

    out.record(RecordType::BinaryLibrary);
    out.i32(kLibraryId);
    out.text(kLibraryName);

    out.record(RecordType::ClassWithMembersAndTypes);
    out.i32(kRootId);
    out.text(kUserDataClass);
    out.i32(kUserDataMemberCount);
    // Names, types and type details go out as three separate columns, as the reader's classInfo()
    // expects them.
    for (const MemberSpec& m : kUserDataMembers) out.text(m.name);
    for (const MemberSpec& m : kUserDataMembers) out.u8(static_cast<std::uint8_t>(m.type));
    for (const MemberSpec& m : kUserDataMembers)
        if (m.type == BinaryType::Primitive || m.type == BinaryType::PrimitiveArray)
            out.u8(static_cast<std::uint8_t>(m.primitive));
    out.i32(kLibraryId);

    // Ids are handed out in member order as .NET does on first sight of each object.
    std::int32_t nextId = kLibraryId + 1;
    std::int32_t penArrayId = 0;
    auto str = [&](const std::optional<std::string>& s) {
        // A missing string uses up no id: with CurrentVersion absent, the pen array gets id 3
        // instead of 4. An empty string is still written as a string record and stays distinct
        // from a missing one.
        if (!s) {
            out.record(RecordType::ObjectNull);
            return;
        }
        out.record(RecordType::BinaryObjectString);
        out.i32(nextId++);
        // Stored text must read back: a malformed byte would make the whole file unreadable.
        if (utf8::FirstMalformed(*s) == std::string_view::npos)
            out.text(*s);
        else
            out.text(utf8::Repaired(*s));
    };
    auto boolean = [&](bool b) { out.u8(b ? 1 : 0); };

    // Int32 and Boolean values carry no tag, so a swapped or dropped line here would shift the
    // fields after it.
    out.i32(d.Level_Unlock);
    out.i32(d.Level_Last_Play);
    boolean(d.End_Tut_Level1);
    boolean(d.End_Tut_Level2);
    boolean(d.End_Tut_Level3);
    out.i32(d.Gem);
    out.i32(d.Count_Hint);
    out.i32(d.Count_Play_Game);
    out.i32(d.Count_Ads_Reward);
    out.i32(d.Count_Ads_Gem);
    boolean(d.SoundEnabled);
    boolean(d.MusicEnabled);
    boolean(d.VibrationEnabled);
    str(d.CurrentVersion);
    out.i32(d.StarRateGame);
    if (d.UnlockPen) {
        // The id is taken at the reference, though the array itself follows later, so dayLogin
        // gets the next one. With all three present the ids are 3, 4 and 5.
        penArrayId = nextId++;
        out.record(RecordType::MemberReference);
        out.i32(penArrayId);
    } else {
        out.record(RecordType::ObjectNull);
    }
    out.i32(d.PenSelected);
    out.i32(d.Count_Login_Day);
    out.i32(d.Count_Claim_Login_Day);
    str(d.dayLogin);

    // Placed after the last member value, since the root record has to be complete before another
    // top-level record starts. An empty array is written with length 0 and reads back as empty,
    // not as missing.
    if (d.UnlockPen) {
        out.record(RecordType::ArraySinglePrimitive);
        out.i32(penArrayId);
        out.i32(static_cast<std::int32_t>(d.UnlockPen->size()));
        out.u8(static_cast<std::uint8_t>(PrimitiveType::Boolean));
        for (bool b : *d.UnlockPen) boolean(b);
    }
    out.record(RecordType::MessageEnd);
    return out.take();
}

}  // namespace save
