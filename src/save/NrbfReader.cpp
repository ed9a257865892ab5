/*
 * Decodes a .NET binary serialization stream into a UserData in two phases. Parser::stream() walks
 * the records once from front to back and fills tables: objects and libraries by id, class layouts
 * by index. bind() then works on the complete tables, because an id may be used before the record
 * that defines it; it checks the links and the root's layout and copies the values out. Both
 * phases report a broken rule by throwing DecodeError, so a partly filled profile is never
 * returned.
 */
#include "save/NrbfReader.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "save/NrbfFormat.h"
#include "save/SaveErrors.h"
#include "save/Utf8.h"

namespace save {
namespace {

using namespace nrbf;

// Nesting becomes recursion (object, classValues, memberValue and back to object), so this bounds
// stack use. Top-level records are at depth 0; depth 64 is still accepted and 65 is refused.
constexpr int kMaxDepth = 64;

std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

struct Member {
    std::string name;
    BinaryType type = BinaryType::Primitive;
    PrimitiveType primitive = PrimitiveType::Null;
};

struct ClassInfo {
    std::string name;
    std::vector<Member> members;
    std::int32_t libraryId = 0;
    std::size_t offset = 0;
};

// What one member slot holds. An object written inline and one referred to by id both become a
// Reference, so bind() has a single case to resolve. offset lets it report a position long after
// parsing has moved on.
struct Value {
    enum class Kind : std::uint8_t { Null, Primitive, Reference };
    Kind kind = Kind::Null;
    PrimitiveType primitive = PrimitiveType::Null;
    std::int32_t number = 0;  // Boolean and Int32 values; other primitives are only checked
    std::int32_t id = 0;      // referenced object id
    std::size_t offset = 0;
};

// Which fields mean something depends on kind: classIndex and values for Class, text for String,
// elementType and flags for PrimitiveArray. Elements of arrays other than Boolean are checked
// while reading and then dropped.
struct Object {
    enum class Kind : std::uint8_t { Class, String, PrimitiveArray };
    Kind kind = Kind::Class;
    std::size_t offset = 0;
    std::size_t classIndex = 0;
    std::vector<Value> values;
    std::string text;
    PrimitiveType elementType = PrimitiveType::Null;
    std::vector<bool> flags;  // elements of a Boolean array
};

const char* kindName(Object::Kind k) {
    switch (k) {
        case Object::Kind::Class:
            return "an object";
        case Object::Kind::String:
            return "a string";
        case Object::Kind::PrimitiveArray:
            return "an array";
    }
    return "?";
}

class Parser {
  public:
    // The budget caps the member values kept over the whole stream. A repeated class record takes
    // few bytes and a null run can fill a large class with five more, so input size alone would
    // not bound memory. A stream of 1000 bytes may produce at most 4064 values.
    explicit Parser(std::span<const std::uint8_t> data)
        : data_(data), valueBudget_(4 * data.size() + 64) {}

    UserData parse() {
        stream();
        return bind();
    }

  private:
    [[noreturn]] void fail(std::size_t at, const std::string& what) const {
        throw DecodeError(at, what);
    }

    std::size_t left() const { return data_.size() - pos_; }

    // Compares with what is left instead of computing pos_ + n, which could overflow for a huge n.
    void need(std::size_t n, const char* what) const {
        if (left() < n) fail(pos_, std::string("truncated: ") + what + " runs past the end");
    }

    std::uint8_t u8(const char* what) {
        need(1, what);
        return data_[pos_++];
    }

    // Little-endian, built in unsigned arithmetic so that shifting into the top bit is well
    // defined and the host's byte order does not matter: 2C 01 00 00 gives 300, FF FF FF FF gives
    // -1.
    std::int32_t i32(const char* what) {
        need(4, what);
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(data_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return static_cast<std::int32_t>(v);
    }

    void skip(std::size_t n, const char* what) {
        need(n, what);
        pos_ += n;
    }

    // Length prefix: up to five 7-bit groups, low first, for a value below 2^31.
    std::size_t length(const char* what) {
        std::size_t at = pos_;
        std::uint32_t v = 0;
        for (int i = 0; i < 5; ++i) {
            std::uint8_t b = u8(what);
            // Four groups give 28 bits, so the fifth may add only three to stay below 2^31. The
            // same test refuses a fifth byte with its high bit set, which would call for a sixth.
            // For example, AC 02 decodes to 44 + (2 << 7) = 300.
            if (i == 4 && b > 0x07) fail(at, std::string("bad length prefix of ") + what);
            v |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) return v;
        }
        fail(at, std::string("bad length prefix of ") + what);
    }

    std::string text(const char* what) {
        std::size_t at = pos_;
        std::size_t n = length(what);
        if (n > left())
            fail(at, std::string(what) + " of " + std::to_string(n) + " bytes runs past the end");
        std::string_view s(reinterpret_cast<const char*>(data_.data() + pos_), n);
        std::size_t bad = utf8::FirstMalformed(s);
        if (bad != std::string_view::npos)
            fail(pos_ + bad, std::string(what) + " is not valid UTF-8");
        pos_ += n;
        return std::string(s);
    }

    std::int32_t objectId(const char* what) {
        std::size_t at = pos_;
        std::int32_t id = i32(what);
        if (id == 0) fail(at, std::string(what) + " is 0");
        return id;
    }

    // A type that carries a value: Null and String never appear where a value follows.
    PrimitiveType primitiveType() {
        std::size_t at = pos_;
        std::uint8_t t = u8("primitive type");
        if (t < 1 || t > 16 || t == 4) fail(at, "unknown primitive type " + std::to_string(t));
        return static_cast<PrimitiveType>(t);
    }

    // Reads one bare value of the given type. Boolean and Int32, the two types the profile uses,
    // keep their number; the others only move the cursor by their width so that the next field
    // starts at the right place.
    Value primitive(PrimitiveType t) {
        Value v;
        v.kind = Value::Kind::Primitive;
        v.primitive = t;
        v.offset = pos_;
        switch (t) {
            case PrimitiveType::Boolean: {
                std::uint8_t b = u8("boolean");
                if (b > 1) fail(v.offset, "boolean byte is " + std::to_string(b) + ", not 0 or 1");
                v.number = b;
                break;
            }
            case PrimitiveType::Int32:
                v.number = i32("int32");
                break;
            case PrimitiveType::Byte:
            case PrimitiveType::SByte:
                skip(1, "byte");
                break;
            case PrimitiveType::Int16:
            case PrimitiveType::UInt16:
                skip(2, "int16");
                break;
            case PrimitiveType::UInt32:
            case PrimitiveType::Single:
                skip(4, "32-bit value");
                break;
            case PrimitiveType::Int64:
            case PrimitiveType::UInt64:
            case PrimitiveType::Double:
            case PrimitiveType::TimeSpan:
            case PrimitiveType::DateTime:
                skip(8, "64-bit value");
                break;
            case PrimitiveType::Char: {
                need(1, "char");
                std::size_t k = utf8::SequenceLength(data_.data() + pos_, left());
                if (k == 0) fail(pos_, "char is not valid UTF-8");
                pos_ += k;
                break;
            }
            case PrimitiveType::Decimal:
                text("decimal");
                break;
            default:
                fail(v.offset, "primitive type cannot hold a value");
        }
        return v;
    }

    void stream() {
        if (u8("serialization header") !=
            static_cast<std::uint8_t>(RecordType::SerializedStreamHeader))
            fail(0, "the stream does not start with a serialization header");
        rootOffset_ = pos_;
        rootId_ = i32("root id");
        i32("header id");
        std::size_t at = pos_;
        std::int32_t major = i32("major version");
        std::int32_t minor = i32("minor version");
        if (major != 1 || minor != 0)
            fail(at, "format version " + std::to_string(major) + "." + std::to_string(minor) +
                         ", expected 1.0");
        // The loop ends at MessageEnd or by an exception. A stream that stops early fails in u8()
        // as truncated, and bytes after MessageEnd are an error too, so success means the whole
        // buffer was used.
        for (;;) {
            std::size_t recordAt = pos_;
            auto t = static_cast<RecordType>(u8("record type"));
            switch (t) {
                case RecordType::BinaryLibrary:
                    library(recordAt);
                    break;
                case RecordType::ClassWithMembersAndTypes:
                case RecordType::ClassWithId:
                case RecordType::BinaryObjectString:
                case RecordType::ArraySinglePrimitive:
                    object(t, recordAt, 0);
                    break;
                case RecordType::MessageEnd:
                    if (left() != 0) fail(pos_, "bytes after the end of the message");
                    return;
                default:
                    fail(recordAt, "unexpected record type " + std::to_string(static_cast<int>(t)) +
                                       " at top level");
            }
        }
    }

    void library(std::size_t at) {
        std::int32_t id = objectId("library id");
        std::string name = text("library name");
        if (!libraries_.emplace(id, std::move(name)).second)
            fail(at, "library id " + std::to_string(id) + " appears twice");
    }

    // Refuses a second object with the same id, which would make references ambiguous. The
    // returned reference stays valid while more objects are added, because unordered_map does not
    // move its elements on a rehash.
    Object& add(std::int32_t id, Object::Kind kind, std::size_t at) {
        auto [it, fresh] = objects_.try_emplace(id);
        if (!fresh) fail(at, "object id " + std::to_string(id) + " appears twice");
        it->second.kind = kind;
        it->second.offset = at;
        return it->second;
    }

    // Parses one object record whose type byte has been read; returns its id.
    std::int32_t object(RecordType t, std::size_t at, int depth) {
        if (depth > kMaxDepth) fail(at, "objects nested too deeply");
        switch (t) {
            case RecordType::BinaryObjectString: {
                std::int32_t id = objectId("string id");
                std::string s = text("string");
                add(id, Object::Kind::String, at).text = std::move(s);
                return id;
            }
            case RecordType::ArraySinglePrimitive:
                return array(at);
            case RecordType::ClassWithMembersAndTypes: {
                std::int32_t id = objectId("object id");
                std::size_t cls = classInfo(at);
                // Registered before its members are read, so that an object nested inside can
                // already reuse this class through ClassWithId, and a nested record with the same
                // id is caught as a duplicate.
                add(id, Object::Kind::Class, at).classIndex = cls;
                classValues(id, depth);
                return id;
            }
            case RecordType::ClassWithId: {
                std::int32_t id = objectId("object id");
                std::size_t metaAt = pos_;
                // This is the id of an earlier object whose class layout is reused, not a class
                // number. It has to be defined already: without the layout, the member values that
                // follow cannot be split into fields.
                std::int32_t metaId = i32("metadata id");
                auto it = objects_.find(metaId);
                if (it == objects_.end() || it->second.kind != Object::Kind::Class)
                    fail(metaAt, "class metadata of object " + std::to_string(metaId) +
                                     " has not been defined");
                // Copied out before add(), which may rehash objects_ and invalidate the iterator.
                std::size_t cls = it->second.classIndex;
                add(id, Object::Kind::Class, at).classIndex = cls;
                classValues(id, depth);
                return id;
            }
            default:
                fail(at,
                     "record type " + std::to_string(static_cast<int>(t)) + " is not an object");
        }
    }

    std::size_t classInfo(std::size_t at) {
        ClassInfo c;
        c.offset = at;
        c.name = text("class name");
        std::size_t countAt = pos_;
        std::int32_t count = i32("member count");
        // Each member takes at least a name length byte and a type byte.
        if (count < 0 || static_cast<std::size_t>(count) > left() / 2)
            fail(countAt, "member count " + std::to_string(count) + " does not fit the stream");
        c.members.resize(static_cast<std::size_t>(count));
        // The declaration is stored by column: all names, then all type bytes, then extra details
        // for the types that have them. Hence three passes over the same members; merging them
        // would read the wrong bytes.
        for (Member& m : c.members) m.name = text("member name");
        for (Member& m : c.members) {
            std::size_t typeAt = pos_;
            std::uint8_t b = u8("member type");
            if (b > static_cast<std::uint8_t>(BinaryType::PrimitiveArray))
                fail(typeAt, "unknown member type " + std::to_string(b));
            m.type = static_cast<BinaryType>(b);
        }
        for (Member& m : c.members) {
            switch (m.type) {
                case BinaryType::Primitive:
                case BinaryType::PrimitiveArray:
                    m.primitive = primitiveType();
                    break;
                case BinaryType::SystemClass:
                    text("class name");
                    break;
                case BinaryType::Class: {
                    text("class name");
                    std::size_t libAt = pos_;
                    // Only noted here, since the library record may come later in the stream;
                    // bind() checks it.
                    libraryUse(objectId("library id"), libAt);
                    break;
                }
                default:
                    break;
            }
        }
        std::size_t libAt = pos_;
        c.libraryId = objectId("library id");
        libraryUse(c.libraryId, libAt);
        classes_.push_back(std::move(c));
        // An index rather than a reference, which would dangle when classes_ grows.
        return classes_.size() - 1;
    }

    void libraryUse(std::int32_t id, std::size_t at) { libraryUses_.push_back({id, at}); }

    void classValues(std::int32_t id, int depth) {
        std::size_t cls = objects_.at(id).classIndex;
        std::size_t count = classes_[cls].members.size();
        // Checked before the reserve below, so that a small record naming a large class cannot
        // claim memory out of proportion. Testing before subtracting also keeps the unsigned
        // budget from wrapping.
        if (count > valueBudget_) fail(pos_, "more member values than the stream can hold");
        valueBudget_ -= count;
        std::vector<Value> values;
        values.reserve(count);
        // Members still covered by a null run, and where its record starts. With a count of 3 at
        // member 4, memberValue() returns the null for member 4 and leaves nullRun at 2; members 5
        // and 6 are then filled without reading a byte.
        std::size_t nullRun = 0, runAt = 0;
        for (std::size_t i = 0; i < count; ++i) {
            // By value: nested records may grow classes_.
            const BinaryType type = classes_[cls].members[i].type;
            const PrimitiveType ptype = classes_[cls].members[i].primitive;
            if (nullRun > 0) {
                if (type == BinaryType::Primitive)
                    fail(runAt, "a run of nulls covers member " +
                                    quoted(classes_[cls].members[i].name) +
                                    ", which cannot be null");
                --nullRun;
                values.push_back(Value{Value::Kind::Null, {}, 0, 0, runAt});
                continue;
            }
            // A Primitive member has no record byte in front of its value; the declared type alone
            // tells how to read it. Other members start with a record type, which memberValue()
            // reads.
            if (type == BinaryType::Primitive) {
                values.push_back(primitive(ptype));
                continue;
            }
            values.push_back(memberValue(depth, nullRun, runAt));
        }
        if (nullRun > 0) fail(runAt, "a run of nulls runs past the last member");
        objects_.at(id).values = std::move(values);
    }

    // Takes the record as found, without comparing it to the member's declared type. bind() makes
    // that check for the root's members, the only ones whose values reach the profile.
    Value memberValue(int depth, std::size_t& nullRun, std::size_t& runAt) {
        for (;;) {
            std::size_t at = pos_;
            auto t = static_cast<RecordType>(u8("member value"));
            switch (t) {
                case RecordType::BinaryLibrary:
                    library(at);
                    continue;
                case RecordType::ObjectNull:
                    return Value{Value::Kind::Null, {}, 0, 0, at};
                case RecordType::ObjectNullMultiple256:
                case RecordType::ObjectNullMultiple: {
                    std::size_t countAt = pos_;
                    std::int64_t n = t == RecordType::ObjectNullMultiple256 ? u8("null count")
                                                                            : i32("null count");
                    // Refusing counts below 1 also keeps n - 1 from going negative and turning
                    // into a huge unsigned run.
                    if (n < 1) fail(countAt, "null count " + std::to_string(n));
                    nullRun = static_cast<std::size_t>(n - 1);
                    runAt = at;
                    return Value{Value::Kind::Null, {}, 0, 0, at};
                }
                case RecordType::MemberReference: {
                    Value v{Value::Kind::Reference, {}, 0, 0, at};
                    v.id = objectId("referenced id");
                    return v;
                }
                case RecordType::MemberPrimitiveTyped:
                    return primitive(primitiveType());
                case RecordType::BinaryObjectString:
                case RecordType::ClassWithMembersAndTypes:
                case RecordType::ClassWithId:
                case RecordType::ArraySinglePrimitive: {
                    Value v{Value::Kind::Reference, {}, 0, 0, at};
                    v.id = object(t, at, depth + 1);
                    return v;
                }
                default:
                    fail(at, "unexpected record type " + std::to_string(static_cast<int>(t)) +
                                 " as a member value");
            }
        }
    }

    std::int32_t array(std::size_t at) {
        std::int32_t id = objectId("array id");
        std::size_t lengthAt = pos_;
        std::int32_t n = i32("array length");
        PrimitiveType t = primitiveType();
        // Every element takes at least one byte, so this bounds any allocation by the input.
        if (n < 0 || static_cast<std::size_t>(n) > left())
            fail(lengthAt, "array length " + std::to_string(n) + " does not fit the stream");
        Object& a = add(id, Object::Kind::PrimitiveArray, at);
        a.elementType = t;
        if (t == PrimitiveType::Boolean) a.flags.reserve(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) {
            Value v = primitive(t);
            if (t == PrimitiveType::Boolean) a.flags.push_back(v.number != 0);
        }
        return id;
    }

    // Checks the graph and turns the root object into a profile.
    UserData bind() {
        for (auto [id, at] : libraryUses_)
            if (!libraries_.count(id))
                fail(at, "library id " + std::to_string(id) + " is not in the stream");
        // Covers objects the root never reaches as well. After this loop each reference is known
        // to resolve, so objects_.at() in target() below cannot throw.
        for (const auto& [id, obj] : objects_)
            for (const Value& v : obj.values)
                if (v.kind == Value::Kind::Reference && !objects_.count(v.id))
                    fail(v.offset, "reference to object id " + std::to_string(v.id) +
                                       ", which is not in the stream");

        auto root = objects_.find(rootId_);
        if (root == objects_.end())
            fail(rootOffset_,
                 "root object id " + std::to_string(rootId_) + " is not in the stream");
        const Object& obj = root->second;
        if (obj.kind != Object::Kind::Class)
            fail(obj.offset, std::string("root is ") + kindName(obj.kind) + ", not a UserData");
        const ClassInfo& cls = classes_[obj.classIndex];
        if (cls.name != kUserDataClass)
            fail(obj.offset, "root object is of class " + quoted(cls.name) + ", not UserData");
        if (cls.members.size() != static_cast<std::size_t>(kUserDataMemberCount))
            fail(cls.offset, "UserData has " + std::to_string(cls.members.size()) +
                                 " members, expected " + std::to_string(kUserDataMemberCount));
        // An exact match with the table at each position is what lets the code below pick members
        // by index.
        for (int i = 0; i < kUserDataMemberCount; ++i) {
            const Member& m = cls.members[i];
            const MemberSpec& e = kUserDataMembers[i];
            bool primitiveMatters =
                e.type == BinaryType::Primitive || e.type == BinaryType::PrimitiveArray;
            if (m.name != e.name || m.type != e.type ||
                (primitiveMatters && m.primitive != e.primitive))
                fail(cls.offset, "member " + std::to_string(i) + " is " + quoted(m.name) +
                                     " of another type or name than " + quoted(e.name));
        }

        const std::vector<Value>& v = obj.values;
        // These two need no kind check: the layout matched above, and classValues() puts neither a
        // null nor a reference into a Primitive member. It also stores one value per member, so
        // the index is in range.
        auto int32 = [&](int i) { return v[i].number; };
        auto boolean = [&](int i) { return v[i].number != 0; };
        // Follows member i to its object. Null is legal and gives nullptr; a primitive or an
        // object of another kind is an error, since the declared type did not limit which record
        // the stream put there.
        auto target = [&](int i, Object::Kind kind) -> const Object* {
            if (v[i].kind == Value::Kind::Null) return nullptr;
            if (v[i].kind != Value::Kind::Reference)
                fail(v[i].offset, std::string("member ") + kUserDataMembers[i].name +
                                      " holds a primitive value");
            const Object& o = objects_.at(v[i].id);
            if (o.kind != kind)
                fail(v[i].offset, std::string("member ") + kUserDataMembers[i].name +
                                      " refers to " + kindName(o.kind) + ", expected " +
                                      kindName(kind));
            return &o;
        };
        // A null member becomes nullopt, which stays distinct from an empty string. The text is
        // copied, so two members may refer to the same string object.
        auto string = [&](int i) -> std::optional<std::string> {
            const Object* o = target(i, Object::Kind::String);
            if (!o) return std::nullopt;
            return o->text;
        };

        // The numbers below are positions in kUserDataMembers, so a change to that table has to be
        // carried over here and to NrbfWriter::Write.
        UserData d;
        d.Level_Unlock = int32(0);
        d.Level_Last_Play = int32(1);
        d.End_Tut_Level1 = boolean(2);
        d.End_Tut_Level2 = boolean(3);
        d.End_Tut_Level3 = boolean(4);
        d.Gem = int32(5);
        d.Count_Hint = int32(6);
        d.Count_Play_Game = int32(7);
        d.Count_Ads_Reward = int32(8);
        d.Count_Ads_Gem = int32(9);
        d.SoundEnabled = boolean(10);
        d.MusicEnabled = boolean(11);
        d.VibrationEnabled = boolean(12);
        d.CurrentVersion = string(13);
        d.StarRateGame = int32(14);
        // A null member leaves UnlockPen as UserData starts it. The element type is tested again
        // because the array record carries its own, apart from the one declared for the member,
        // and flags is filled only when that one is Boolean.
        if (const Object* pens = target(15, Object::Kind::PrimitiveArray)) {
            if (pens->elementType != PrimitiveType::Boolean)
                fail(v[15].offset, "member UnlockPen refers to an array that is not Boolean");
            d.UnlockPen = pens->flags;
        }
        d.PenSelected = int32(16);
        d.Count_Login_Day = int32(17);
        d.Count_Claim_Login_Day = int32(18);
        d.dayLogin = string(19);
        return d;
    }

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    std::size_t valueBudget_;
    std::int32_t rootId_ = 0;
    std::size_t rootOffset_ = 0;
    std::vector<ClassInfo> classes_;
    std::unordered_map<std::int32_t, Object> objects_;
    std::unordered_map<std::int32_t, std::string> libraries_;
    std::vector<std::pair<std::int32_t, std::size_t>> libraryUses_;
};

}  // namespace

// The parser is a temporary and the result owns its strings and flags, so bytes need to stay valid
// only during the call.
UserData NrbfReader::Read(std::span<const std::uint8_t> bytes) const {
    return Parser(bytes).parse();
}

}  // namespace save
