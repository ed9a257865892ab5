/*
 * Tests the reader and writer of the binary record stream that holds a profile, with no encryption
 * involved. Rec assembles streams by hand, so the reader can be fed valid layouts of other writers
 * as well as damaged ones. Round-trip tests send a profile through NrbfWriter and back through
 * Read. The malformed cases start from MakeSample, a valid stream with noted byte offsets, and
 * compare the offset and text of the DecodeError with what each case expects. An error at the
 * wrong place therefore fails a case just as an accepted stream does.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "SaveTestSupport.h"
#include "save/NrbfFormat.h"
#include "save/NrbfReader.h"
#include "save/NrbfWriter.h"
#include "save/SaveErrors.h"

namespace {

using namespace save::nrbf;
using save::DecodeError;
using save::NrbfReader;
using save::NrbfWriter;

// Builds MS-NRBF streams record by record, to feed the reader what other writers may write.
class Rec {
  public:
    // Takes an int so that flags, enum values and masked bytes go through one call; only the low 8
    // bits are kept. Returning the builder lets records be chained in stream order.
    Rec& u8(int v) {
        b.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    Rec& rec(RecordType t) { return u8(static_cast<int>(t)); }
    // Least significant byte first, whatever the host's byte order: 1000 becomes E8 03 00 00.
    // Going through uint32_t keeps the shifts well defined for negative ids such as -7.
    Rec& i32(std::int32_t v) {
        for (int i = 0; i < 4; ++i)
            u8(static_cast<int>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    // The length prefix is split into 7-bit groups, lowest first, with the top bit set while more
    // follow. It counts bytes, not characters: 300 bytes give AC 02, and a length under 128 fits
    // in one byte.
    Rec& str(const std::string& s) {
        std::size_t n = s.size();
        while (n >= 0x80) {
            u8(static_cast<int>((n & 0x7F) | 0x80));
            n >>= 7;
        }
        u8(static_cast<int>(n));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // 17 bytes: the record type, then the root id at offset 1, the header id at 5, the major
    // version at 9 and the minor at 13. The malformed cases patch offsets 0, 1 and 9 directly, so
    // this layout must not shift.
    Rec& header(std::int32_t root = 1) {
        return rec(RecordType::SerializedStreamHeader).i32(root).i32(-1).i32(1).i32(0);
    }
    Rec& library(std::int32_t id, const std::string& name) {
        return rec(RecordType::BinaryLibrary).i32(id).str(name);
    }
    Rec& string(std::int32_t id, const std::string& s) {
        return rec(RecordType::BinaryObjectString).i32(id).str(s);
    }
    Rec& ref(std::int32_t id) { return rec(RecordType::MemberReference).i32(id); }
    Rec& null() { return rec(RecordType::ObjectNull); }
    // Within the record the id starts at 1, the length at 5, the element type at 9 and the flags,
    // a byte each, at 10. MakeSample and the malformed cases count on these distances.
    Rec& boolArray(std::int32_t id, const std::vector<bool>& flags) {
        rec(RecordType::ArraySinglePrimitive).i32(id).i32(static_cast<std::int32_t>(flags.size()));
        u8(static_cast<int>(PrimitiveType::Boolean));
        for (bool f : flags) u8(f ? 1 : 0);
        return *this;
    }
    // The class record of the profile, members as the .NET class declares them.
    Rec& userDataClass(std::int32_t id, std::int32_t lib, const std::string& name = "UserData") {
        rec(RecordType::ClassWithMembersAndTypes).i32(id).str(name).i32(kUserDataMemberCount);
        // Three passes, because the format groups the names, then the type codes, then the extra
        // type bytes, which only primitives and primitive arrays have here. The library id comes
        // last, so the byte 5 before the end of the record is the extra byte of the last primitive
        // member.
        for (const MemberSpec& m : kUserDataMembers) str(m.name);
        for (const MemberSpec& m : kUserDataMembers) u8(static_cast<int>(m.type));
        for (const MemberSpec& m : kUserDataMembers)
            if (m.type == BinaryType::Primitive || m.type == BinaryType::PrimitiveArray)
                u8(static_cast<int>(m.primitive));
        return i32(lib);
    }
    // The member values of PlayedProfile(); the three reference slots are left to the caller.
    Rec& playedValues(const std::function<void(Rec&, const char* member)>& slot) {
        // Primitive values stand bare, with no name or type, so their order here must match
        // kUserDataMembers. slot is called where a whole record belongs, and may write the value
        // itself, a null or a reference.
        UserData d = savetest::PlayedProfile();
        i32(d.Level_Unlock).i32(d.Level_Last_Play);
        u8(d.End_Tut_Level1).u8(d.End_Tut_Level2).u8(d.End_Tut_Level3);
        i32(d.Gem).i32(d.Count_Hint).i32(d.Count_Play_Game).i32(d.Count_Ads_Reward);
        i32(d.Count_Ads_Gem);
        u8(d.SoundEnabled).u8(d.MusicEnabled).u8(d.VibrationEnabled);
        slot(*this, "CurrentVersion");
        i32(d.StarRateGame);
        slot(*this, "UnlockPen");
        i32(d.PenSelected).i32(d.Count_Login_Day).i32(d.Count_Claim_Login_Day);
        slot(*this, "dayLogin");
        return *this;
    }
    Rec& end() { return rec(RecordType::MessageEnd); }
    std::size_t size() const { return b.size(); }

    std::vector<std::uint8_t> b;
};

// A new reader for each stream, so no ids or classes carry over from an earlier one.
UserData Read(const std::vector<std::uint8_t>& bytes) {
    return NrbfReader().Read(bytes);
}

TEST(Nrbf, EveryProfileSurvivesTheRoundTrip) {
    for (const auto& [name, profile] : savetest::InteropProfiles()) {
        EXPECT_EQ(Read(NrbfWriter().Write(profile)), profile) << name;
    }
}

TEST(Nrbf, AbsentAndEmptyStringsStayApart) {
    UserData d = savetest::NewProfile();  // dayLogin absent, CurrentVersion empty
    UserData back = Read(NrbfWriter().Write(d));
    EXPECT_FALSE(back.dayLogin.has_value());
    ASSERT_TRUE(back.CurrentVersion.has_value());
    EXPECT_EQ(*back.CurrentVersion, "");

    // Now the other way round, so that neither field can pass through a fixed default.
    d.dayLogin = "";
    d.CurrentVersion.reset();
    back = Read(NrbfWriter().Write(d));
    EXPECT_EQ(back.dayLogin, std::optional<std::string>(""));
    EXPECT_FALSE(back.CurrentVersion.has_value());
}

// A malformed byte from the game must not make the whole file unreadable on the next load.
TEST(Nrbf, MalformedTextIsStoredRepairedSoTheFileStillLoads) {
    UserData d = savetest::PlayedProfile();
    // The lone FF and the cut-off C3 each come back as one U+FFFD, which is EF BF BD in UTF-8.
    d.dayLogin = std::string("06/14\xFF/2025 \xC3");    // a stray byte and a cut-off sequence
    // Comes back as three U+FFFD, one for each byte: A0 can't follow ED in valid UTF-8, so the
    // sequence breaks there and A0 and 80 stand alone.
    d.CurrentVersion = std::string("1.0\xED\xA0\x80");  // an encoded surrogate
    UserData back = Read(NrbfWriter().Write(d));
    EXPECT_EQ(back.dayLogin, std::optional<std::string>("06/14\xEF\xBF\xBD/2025 \xEF\xBF\xBD"));
    EXPECT_EQ(back.CurrentVersion,
              std::optional<std::string>("1.0\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"));
}

// The tail of a new profile: dayLogin as ObjectNull, then the 5-flag array and MessageEnd.
TEST(Nrbf, NewProfileEndsWithNullDayLoginAndAFiveFlagArray) {
    std::vector<std::uint8_t> bytes = NrbfWriter().Write(savetest::NewProfile());
    // 17 bytes: 0A for the null, then 0F, id 4, length 5, type 01, the flags 1 0 0 0 0, and 0B.
    // The fixed id means that a change in how the writer numbers objects fails here too.
    const std::vector<std::uint8_t> tail = {0x0A, 0x0F, 4, 0, 0, 0, 5, 0,   0,
                                            0,    0x01, 1, 0, 0, 0, 0, 0x0B};
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - static_cast<long>(tail.size()), bytes.end()),
              tail);
    EXPECT_EQ(Read(bytes).UnlockPen, (std::vector<bool>{true, false, false, false, false}));
}

struct Variant {
    const char* name;
    // The lambdas below return r.end(), a reference to their local Rec. Their deduced return type
    // drops the reference and copies the Rec out; an explicit Rec& return type would dangle.
    std::function<Rec()> build;
};

// Streams a conforming writer may produce for the same profile.
TEST(Nrbf, ReaderAcceptsOtherLayoutsOfTheSameProfile) {
    UserData played = savetest::PlayedProfile();
    const Variant variants[] = {
        {"strings and array after the root, odd ids, other library name",
         [] {
             // The three slots point forward to objects that come after the root, so they can be
             // resolved only once the later records are read. The ids 5, -7 and 1000 are neither
             // consecutive nor all positive.
             Rec r;
             r.header().library(9, "Game.Profiles, Version=3.1.0.0").userDataClass(1, 9);
             r.playedValues([](Rec& r, const char* m) {
                 r.ref(std::string(m) == "CurrentVersion" ? 1000
                       : std::string(m) == "UnlockPen"    ? -7
                                                          : 5);
             });
             r.string(5, "06/14/2025 08:30:00").boolArray(-7, {true, false, true, true, false});
             r.string(1000, "1.0.0");
             return r.end();
         }},
        {"array before the root, library record among the member values",
         [] {
             // The array is already known when the root refers to it. The library record inside
             // the member values fills no slot; the string right after it is the value of
             // CurrentVersion.
             Rec r;
             r.header().boolArray(40, {true, false, true, true, false});
             r.library(2, "X").userDataClass(1, 2).playedValues([](Rec& r, const char* m) {
                 if (std::string(m) == "UnlockPen")
                     r.ref(40);
                 else if (std::string(m) == "CurrentVersion")
                     r.library(3, "Y").string(41, "1.0.0");
                 else
                     r.string(42, "06/14/2025 08:30:00");
             });
             return r.end();
         }},
        {"root written with ClassWithId after an unreferenced object of its class",
         [] {
             // Object 60 carries the class layout and comes first, but the header names id 1 as
             // root, so taking the first UserData would give a profile with three absent fields.
             // ClassWithId 1 repeats no member names or types; it borrows those of 60.
             Rec r;
             r.header().library(2, "L").userDataClass(60, 2).playedValues(
                 [](Rec& r, const char*) { r.null(); });
             r.rec(RecordType::ClassWithId).i32(1).i32(60);
             r.playedValues([](Rec& r, const char* m) {
                 if (std::string(m) == "UnlockPen")
                     r.ref(4);
                 else if (std::string(m) == "CurrentVersion")
                     r.string(3, "1.0.0");
                 else
                     r.string(5, "06/14/2025 08:30:00");
             });
             return r.boolArray(4, {true, false, true, true, false}).end();
         }},
        {"an unrelated object whose members are covered by a run of nulls",
         [] {
             Rec r;
             r.header().library(2, "L").userDataClass(1, 2).playedValues([](Rec& r, const char* m) {
                 if (std::string(m) == "UnlockPen")
                     r.ref(4);
                 else if (std::string(m) == "CurrentVersion")
                     r.string(3, "1.0.0");
                 else
                     r.string(5, "06/14/2025 08:30:00");
             });
             r.boolArray(4, {true, false, true, true, false});
             r.rec(RecordType::ClassWithMembersAndTypes).i32(70).str("Extra").i32(3);
             r.str("a").str("b").str("c").u8(1).u8(1).u8(1).i32(2);
             // One null record can fill several slots: this one covers a and b, and string 71
             // fills c. Object 72 then has its three slots covered by a single record. A reader
             // that counted one slot per record would lose its place in the stream.
             r.rec(RecordType::ObjectNullMultiple256).u8(2).string(71, "c");
             r.rec(RecordType::ClassWithId).i32(72).i32(70);
             r.rec(RecordType::ObjectNullMultiple).i32(3);
             return r.end();
         }},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(Read(v.build().b), played);
    }

    // What .NET writes when both strings are the same (empty) string object.
    Rec shared;
    // dayLogin refers back to string 3, the one written for CurrentVersion, so one object has to
    // serve both fields.
    shared.header().library(2, "L").userDataClass(1, 2).playedValues([](Rec& r, const char* m) {
        if (std::string(m) == "UnlockPen")
            r.null();
        else if (std::string(m) == "CurrentVersion")
            r.string(3, "");
        else
            r.ref(3);
    });
    UserData d = Read(shared.end().b);
    EXPECT_EQ(d.CurrentVersion, std::optional<std::string>(""));
    EXPECT_EQ(d.dayLogin, std::optional<std::string>(""));
    EXPECT_FALSE(d.UnlockPen.has_value());
}

// A well-formed stream, with marks where the malformed cases below cut in.
struct Sample {
    Rec r;
    // className is the length prefix of the class name, classEnd the first byte after the class
    // metadata, currentVersion and penRef the starts of those two records, arrayLength the length
    // field of the flag array, and end the MessageEnd byte. A mark holds as long as no bytes
    // before it are added or removed.
    std::size_t className, classEnd, currentVersion, penRef, arrayLength, end;
};

Sample MakeSample(const std::string& className = "UserData") {
    Sample s;
    s.r.header().library(2, "L");
    // 5 skips the type byte and the 4-byte id of the class record about to be written.
    s.className = s.r.size() + 5;
    s.r.userDataClass(1, 2, className);
    s.classEnd = s.r.size();
    // The callback runs while the values are being written, so r.size() is the offset at which its
    // record is about to begin.
    s.r.playedValues([&](Rec& r, const char* m) {
        if (std::string(m) == "UnlockPen") {
            s.penRef = r.size();
            r.ref(4);
        } else if (std::string(m) == "CurrentVersion") {
            s.currentVersion = r.size();
            r.string(3, "1.0.0");
        } else {
            r.string(5, "06/14/2025 08:30:00");
        }
    });
    s.arrayLength = s.r.size() + 5;
    s.r.boolArray(4, {true, false, true, true, false});
    s.end = s.r.size();
    s.r.end();
    return s;
}

// Overwrites in place, so the length of the stream and the marks stay valid. The four bytes from
// at onwards must already exist.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

struct Malformed {
    const char* name;
    // make returns a damaged copy, offset works out from the untouched sample where the error must
    // point, and says is a piece of the expected message, so the wording around it may change.
    std::function<std::vector<std::uint8_t>(const Sample&)> make;
    std::function<std::size_t(const Sample&)> offset;
    const char* says;
};

TEST(Nrbf, ReaderRejectsMalformedStreamsSayingWhere) {
    const Malformed cases[] = {
        {"no header",
         [](const Sample& s) {
             auto b = s.r.b;
             b[0] = 5;
             return b;
         },
         [](const Sample&) { return std::size_t{0}; }, "serialization header"},
        {"format version 2.0",
         [](const Sample& s) {
             auto b = s.r.b;
             Put32(b, 9, 2);
             return b;
         },
         [](const Sample&) { return std::size_t{9}; }, "version 2.0"},
        {"root id not in the stream",
         [](const Sample& s) {
             auto b = s.r.b;
             // The sample uses ids 1 to 5, so 8 is not there. The error points back at the root id
             // in the header, though only the whole stream can prove the object missing.
             Put32(b, 1, 8);
             return b;
         },
         [](const Sample&) { return std::size_t{1}; }, "root object id 8"},
        {"unknown record type",
         [](const Sample& s) {
             auto b = s.r.b;
             b[s.end] = 0x30;
             return b;
         },
         [](const Sample& s) { return s.end; }, "record type 48"},
        {"bytes after the message end",
         [](const Sample& s) {
             auto b = s.r.b;
             b.push_back(0);
             return b;
         },
         [](const Sample& s) { return s.end + 1; }, "after the end"},
        {"string longer than the stream",
         [](const Sample& s) {
             auto b = s.r.b;
             // 7F claims 127 bytes where only 67 remain.
             b[s.currentVersion + 5] = 0x7F;
             return b;
         },
         [](const Sample& s) { return s.currentVersion + 5; }, "runs past the end"},
        {"length prefix of six groups",
         [](const Sample& s) {
             auto b = s.r.b;
             // Four bytes go in before the old prefix, which moves to +9 and is then overwritten.
             // That gives five FF bytes that each announce another group, and the text's '1'
             // becomes the sixth; a 32-bit length needs five at most.
             b.insert(b.begin() + static_cast<long>(s.currentVersion + 5),
                      {0xFF, 0xFF, 0xFF, 0xFF});
             b[s.currentVersion + 9] = 0xFF;
             return b;
         },
         [](const Sample& s) { return s.currentVersion + 5; }, "bad length prefix"},
        {"invalid UTF-8",
         [](const Sample& s) {
             auto b = s.r.b;
             // C3 opens a two-byte sequence, but 28 is not a continuation byte.
             b[s.currentVersion + 6] = 0xC3;
             b[s.currentVersion + 7] = 0x28;
             return b;
         },
         [](const Sample& s) { return s.currentVersion + 6; }, "UTF-8"},
        {"reference that does not resolve",
         [](const Sample& s) {
             auto b = s.r.b;
             // The error has to point at the referring record, although the id is known to be
             // missing only at the end of the stream.
             Put32(b, s.penRef + 1, 99);
             return b;
         },
         [](const Sample& s) { return s.penRef; }, "object id 99"},
        {"UnlockPen pointing at a string",
         [](const Sample& s) {
             auto b = s.r.b;
             // Id 3 does resolve, but to the CurrentVersion string, so finding an object is not
             // enough; its kind must fit the member.
             Put32(b, s.penRef + 1, 3);
             return b;
         },
         [](const Sample& s) { return s.penRef; }, "UnlockPen refers to a string"},
        {"duplicate object id",
         [](const Sample& s) {
             auto b = s.r.b;
             // The string now shares id 4 with the array. The second holder is the one reported:
             // arrayLength - 5 is the start of the array record.
             Put32(b, s.currentVersion + 1, 4);
             return b;
         },
         [](const Sample& s) { return s.arrayLength - 5; }, "appears twice"},
        {"hostile array length",
         [](const Sample& s) {
             auto b = s.r.b;
             // With a byte per flag, this length would need about 2 GB of stream, so it has to be
             // compared with the bytes left, not trusted for an allocation.
             Put32(b, s.arrayLength, INT32_MAX);
             return b;
         },
         [](const Sample& s) { return s.arrayLength; }, "does not fit"},
        {"negative array length",
         [](const Sample& s) {
             auto b = s.r.b;
             Put32(b, s.arrayLength, -1);
             return b;
         },
         [](const Sample& s) { return s.arrayLength; }, "does not fit"},
        {"boolean byte 2",
         [](const Sample& s) {
             auto b = s.r.b;
             // This is the first flag: 4 bytes of length and 1 of element type come before it.
             b[s.arrayLength + 5] = 2;
             return b;
         },
         [](const Sample& s) { return s.arrayLength + 5; }, "not 0 or 1"},
        {"hostile member count",
         [](const Sample& s) {
             auto b = s.r.b;
             // The member count follows the class name's prefix and its 8 letters: 1 + 8 = 9.
             Put32(b, s.className + 9, INT32_MAX);
             return b;
         },
         [](const Sample& s) { return s.className + 9; }, "does not fit"},
        {"root of another class", [](const Sample&) { return MakeSample("UserDate").r.b; },
         [](const Sample& s) { return s.className - 5; }, "class 'UserDate'"},
        {"member renamed",
         [](const Sample& s) {
             auto b = s.r.b;
             const std::string name = "End_Tut_Level1";
             // The first match is the name in the class record, and index 8 is the L of Level.
             // Members are numbered from 0, which makes this one member 2.
             auto at = std::search(b.begin(), b.end(), name.begin(), name.end());
             at[8] = 'X';
             return b;
         },
         [](const Sample& s) { return s.className - 5; }, "member 2 is 'End_Tut_Xevel1'"},
        {"member of another primitive type",
         [](const Sample& s) {
             auto b = s.r.b;
             // The last extra type byte stands just before the 4-byte library id. dayLogin is a
             // string and has none, so the byte belongs to member 18. UInt32 is also 4 bytes wide,
             // so the values would still read in step and only the type check can notice.
             b[s.classEnd - 5] = static_cast<std::uint8_t>(PrimitiveType::UInt32);
             return b;
         },
         [](const Sample& s) { return s.className - 5; }, "member 18 is 'Count_Claim_Login_Day'"},
        {"class metadata that is not there",
         [](const Sample& s) {
             auto b = s.r.b;
             std::vector<std::uint8_t> extra = {1,  50, 0, 0, 0,
                                                51, 0,  0, 0};  // ClassWithId 50 of 51
             // Goes in before MessageEnd, since bytes after it are refused for a different reason.
             // The error points past the type byte and the object id, 1 + 4 = 5, at the metadata
             // id.
             b.insert(b.begin() + static_cast<long>(s.end), extra.begin(), extra.end());
             return b;
         },
         [](const Sample& s) { return s.end + 5; }, "has not been defined"},
    };
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.name);
        Sample s = MakeSample();
        std::vector<std::uint8_t> bytes = c.make(s);
        try {
            Read(bytes);
            ADD_FAILURE() << "accepted";
        } catch (const DecodeError& e) {
            EXPECT_EQ(e.offset(), c.offset(s)) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST(Nrbf, ReaderRejectsEveryTruncation) {
    // Profile 3 has non-ASCII text and a two-byte length prefix, so some cuts land inside a
    // character or inside that prefix.
    std::vector<std::uint8_t> full = NrbfWriter().Write(savetest::InteropProfiles()[3].data);
    for (std::size_t n = 0; n < full.size(); ++n) {
        std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<long>(n));
        try {
            Read(cut);
            ADD_FAILURE() << "a record cut to " << n << " bytes was accepted";
        } catch (const DecodeError& e) {
            // An offset equal to n is allowed: it means the reader wanted the byte just past the
            // last one.
            EXPECT_LE(e.offset(), n);
        }
    }
}

TEST(Nrbf, ReaderBoundsNesting) {
    Rec r;
    r.header().library(2, "L");
    r.rec(RecordType::ClassWithMembersAndTypes).i32(10).str("Node").i32(1).str("next");
    r.u8(static_cast<int>(BinaryType::Object)).i32(2);
    // The single member of each Node is the next Node written inline, with ids 11 to 5010, so
    // every record goes one level deeper. At 9 bytes a level, a small stream could exhaust the
    // stack of a recursive reader that had no limit.
    for (int i = 0; i < 5000; ++i) r.rec(RecordType::ClassWithId).i32(11 + i).i32(10);
    r.null().end();
    try {
        Read(r.b);
        ADD_FAILURE() << "accepted";
    } catch (const DecodeError& e) {
        // The message is checked because this stream also lacks the root object 1 and would be
        // refused for that later on.
        EXPECT_NE(std::string(e.what()).find("nested too deeply"), std::string::npos) << e.what();
    }
}

}  // namespace
