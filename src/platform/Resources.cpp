/*
 * Loads JSON content, checks it and turns templates into live objects. A template request passes
 * through path resolution, a size-limited read, a parse that tracks its place for error texts, and
 * a tree walk that fills nodes with transforms and raw component specs; the result is cached.
 * Instantiate then builds the objects, creates their components and configures these through a
 * FieldReader. Component types must be registered before a template that names them is parsed,
 * since an unknown type is refused there.
 */
#include "platform/Resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace platform {

// The base class is initialised first, so the message is put together before the members move the
// strings away. An empty field leaves out its part: "a.json: missing" instead of "a.json: name:
// missing".
ContentError::ContentError(std::string f, std::string fld, std::string prob)
    : std::runtime_error(f + (fld.empty() ? "" : ": " + fld) + ": " + prob),
      file(std::move(f)),
      field(std::move(fld)),
      problem(std::move(prob)) {}

NotFoundError::NotFoundError(std::string f, std::string what)
    : ContentError(std::move(f), "", what) {}

// out is written only on success. The size test comes first, so s[0] is not read from an empty
// text, and the digit test keeps stoul from throwing.
bool parseColor(const std::string& s, Color& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    for (size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    unsigned long v = std::stoul(s.substr(1), nullptr, 16);
    if (s.size() == 7) {
        out = Color::rgb(static_cast<uint32_t>(v));
    } else {
        // "#FF6B5A80" splits into the colour 0xFF6B5A and the alpha 0x80, which is 128 / 255 or
        // about 0.5.
        out = Color::rgb(static_cast<uint32_t>(v >> 8), static_cast<float>(v & 0xFF) / 255.0f);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// JSON text

bool jsonNumberIn(const nlohmann::json& j, double lo, double hi, double& out) {
    if (!j.is_number()) return false;
    double v = j.get<double>();
    // NaN would slip through both comparisons, so it needs the isfinite test. Both bounds are
    // inclusive, and out keeps its value on failure.
    if (!std::isfinite(v) || v < lo || v > hi) return false;
    out = v;
    return true;
}

namespace {

// Follows the parser through the document so an error can name where it stopped. Only the
// open containers are kept, so a deep document costs its depth once, not once per level.
class JsonPath {
  public:
    // An array frame counts from index 0 and an object frame waits for its first key.
    void open(bool array) { stack_.push_back({array, 0, {}}); }
    void key(std::string k) {
        if (!stack_.empty()) stack_.back().key = std::move(k);
    }
    // A value is complete at the current place (a scalar, or a container on its close).
    void valueDone() {
        if (stack_.empty()) return;
        if (stack_.back().array)
            ++stack_.back().index;
        else
            stack_.back().key.clear();  // an error after a member is not the member's
    }
    // A closed container is itself a finished value of its parent, so the parent's index or key
    // has to move on after the pop. Closing the root leaves the stack empty and valueDone does
    // nothing.
    void close() {
        if (!stack_.empty()) stack_.pop_back();
        valueDone();
    }
    std::size_t depth() const { return stack_.size(); }
    // Inside the "name" of the third child the frames are key "children", index 2 and key "name",
    // which gives "children[2].name". An object whose key is not known yet adds nothing.
    std::string text() const {
        std::string s;
        for (const auto& f : stack_) {
            if (f.array)
                s += "[" + std::to_string(f.index) + "]";
            else if (!f.key.empty())
                s += (s.empty() ? "" : ".") + f.key;
        }
        return s;
    }

  private:
    struct Frame {
        bool array;
        std::size_t index;
        std::string key;
    };
    std::vector<Frame> stack_;
};

// Keeps a huge value in a content file from flooding the error message.
std::string shortened(std::string text) {
    constexpr std::size_t kMax = 120;
    if (text.size() > kMax) text = text.substr(0, kMax) + "...";
    return text;
}

// nlohmann's messages start with "[json.exception.parse_error.101] ".
std::string parserMessage(const char* what) {
    std::string m = what;
    if (!m.empty() && m[0] == '[')
        if (auto end = m.find("] "); end != std::string::npos) m = m.substr(end + 2);
    return m;
}

}  // namespace

nlohmann::json ParseContentJson(std::string_view text, const std::string& file) {
    using nlohmann::json;
    JsonPath path;
    json::parser_callback_t cb = [&](int, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
            case json::parse_event_t::array_start:
                // Tested before the frame is pushed, so kMaxJsonDepth containers may be open and
                // the next one is refused. The ContentError is not a json exception, so it passes
                // through both handlers below unchanged.
                if (path.depth() >= static_cast<std::size_t>(limits::kMaxJsonDepth))
                    throw ContentError(
                        file, path.text().empty() ? "(root)" : path.text(),
                        "nested deeper than " + std::to_string(limits::kMaxJsonDepth) + " levels");
                path.open(event == json::parse_event_t::array_start);
                break;
            case json::parse_event_t::key:
                path.key(parsed.get<std::string>());
                break;
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                path.close();
                break;
            case json::parse_event_t::value:
                path.valueDone();
                break;
        }
        // True keeps the parsed value in the document; false would discard it.
        return true;
    };
    // out_of_range derives from json::exception, so its handler must stand first or the general
    // one would take it. path is declared outside the try, so both handlers can still say where
    // parsing stopped.
    try {
        return json::parse(text.begin(), text.end(), cb);
    } catch (const json::out_of_range& e) {
        // The number the lexer could not hold, e.g. 1e400.
        throw ContentError(file, path.text(), "number out of range: " + parserMessage(e.what()));
    } catch (const json::exception& e) {
        throw ContentError(file, path.text(), "not valid JSON: " + parserMessage(e.what()));
    }
}

// ---------------------------------------------------------------------------------------------
// Template parsing

namespace {

// Marked noreturn because the readers use it as a guard: code after a failed check relies on never
// being reached.
[[noreturn]] void bad(const std::string& file, const std::string& field, const std::string& what) {
    throw ContentError(file, field, what);
}

std::string rangeText(double lo, double hi) {
    std::ostringstream s;
    s << lo << " to " << hi;
    return s.str();
}

float readNumber(const nlohmann::json& j, const std::string& file, const std::string& field,
                 double lo, double hi) {
    double v = 0;
    if (!j.is_number()) bad(file, field, "expected a number, found " + shortened(j.dump()));
    // The range is tested on the double, before the value is narrowed to float.
    if (!jsonNumberIn(j, lo, hi, v))
        bad(file, field, "the number " + shortened(j.dump()) + " is outside " + rangeText(lo, hi));
    return static_cast<float>(v);
}

int readInt(const nlohmann::json& j, const std::string& file, const std::string& field, int lo,
            int hi) {
    // The parser stores a literal such as 3.0 as floating point, so it is refused here even though
    // its value is whole.
    if (!j.is_number_integer()) bad(file, field, "expected an integer");
    // The parser keeps non-negative integers as unsigned 64-bit and negative ones as signed. The
    // unsigned value is compared with hi before any cast: 18446744073709551615 would become -1 as
    // a signed number and could pass a check against a negative lo. The hi >= 0 test is needed
    // because a negative hi is raised to 0 for the comparison.
    bool inside = j.is_number_unsigned()
                      ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::max(hi, 0)) &&
                            hi >= 0 && lo <= static_cast<std::int64_t>(j.get<std::uint64_t>())
                      : j.get<std::int64_t>() >= lo && j.get<std::int64_t>() <= hi;
    if (!inside) bad(file, field, "the integer " + j.dump() + " is outside " + rangeText(lo, hi));
    return static_cast<int>(j.get<std::int64_t>());
}

Vec3 readVec(const nlohmann::json& j, const std::string& file, const std::string& field, float z,
             double limit = limits::kMaxMagnitude) {
    if (!j.is_array() || j.size() < 2 || j.size() > 3)
        bad(file, field, "expected an array of 2 or 3 numbers");
    // The caller's z stands in when only two numbers are given. Scale passes 1, so [2, 3] becomes
    // (2, 3, 1), while position passes 0.
    float v[3] = {0, 0, z};
    for (std::size_t i = 0; i < j.size(); ++i)
        v[i] = readNumber(j[i], file, field + "[" + std::to_string(i) + "]", -limit, limit);
    return {v[0], v[1], v[2]};
}

// Where a node sits, kept as links to its parents: the text is only made for an error or for
// a node with components, so deep trees never copy their paths at every level.
struct NodeAt {
    // Points to an entry on the stack of the enclosing parseNode call, which outlives the child's
    // call. A NodeAt must not be kept beyond that.
    const NodeAt* parent;
    std::size_t index;  // in the parent's children
    int depth;
    std::string text() const {
        std::vector<std::size_t> chain;
        // Collects indices from the node upwards and leaves out the root, which has no parent. The
        // second child of the root's first child yields 1, 0, printed in reverse as
        // "children[0].children[1]". The root's text is empty, so its fields appear as plain
        // "name" or "tag".
        for (const NodeAt* n = this; n && n->parent; n = n->parent) chain.push_back(n->index);
        std::string s;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) on a joined temporary.
            if (!s.empty()) s += '.';
            s.append("children[").append(std::to_string(*it)).append("]");
        }
        return s;
    }
    std::string field(const char* f) const {
        std::string w = text();
        return w.empty() ? std::string(f) : w + "." + f;
    }
};

void parseNode(const nlohmann::json& j, PrefabNode& node, const std::string& file, const NodeAt& at,
               std::size_t& nodes) {
    // The counter is shared by the whole recursion, so the limit applies to the template and not
    // to one branch.
    if (++nodes > limits::kMaxNodes)
        bad(file, at.field("children"),
            "more than " + std::to_string(limits::kMaxNodes) + " objects in one template");
    if (!j.is_object()) {
        std::string w = at.text();
        bad(file, w.empty() ? "(root)" : w, "expected an object");
    }
    // The name is the one required key; other absent keys leave the node's defaults in place. An
    // explicit null counts as present here and fails the type checks, unlike in FieldReader::has.
    if (!j.contains("name") || !j["name"].is_string())
        bad(file, at.field("name"), "missing or not a text");
    node.name = j["name"].get<std::string>();
    if (j.contains("tag")) {
        if (!j["tag"].is_string()) bad(file, at.field("tag"), "expected a text");
        node.tag = j["tag"].get<std::string>();
    }
    if (j.contains("layer"))
        node.layer = readInt(j["layer"], file, at.field("layer"), 0, limits::kMaxLayer);
    if (j.contains("active")) {
        if (!j["active"].is_boolean()) bad(file, at.field("active"), "expected true or false");
        node.active = j["active"].get<bool>();
    }
    if (j.contains("position"))
        node.position = readVec(j["position"], file, at.field("position"), 0);
    if (j.contains("scale"))
        node.scale = readVec(j["scale"], file, at.field("scale"), 1, limits::kMaxScale);
    if (j.contains("rotation"))
        node.rotation = readNumber(j["rotation"], file, at.field("rotation"), -limits::kMaxRotation,
                                   limits::kMaxRotation);
    if (j.contains("components")) {
        const auto& cs = j["components"];
        if (!cs.is_array()) bad(file, at.field("components"), "expected an array");
        const std::string base = at.field("components");
        for (std::size_t i = 0; i < cs.size(); ++i) {
            std::string cw = base + "[" + std::to_string(i) + "]";
            if (!cs[i].is_object() || !cs[i].contains("type") || !cs[i]["type"].is_string())
                bad(file, cw + ".type", "missing component type");
            // The spec keeps the whole JSON object and its path, because the fields are only read
            // when a copy is made and an error must still name the place then.
            ComponentSpec spec{cs[i]["type"].get<std::string>(), cs[i], cw};
            // Refusing unknown types here is what lets Instantiate use the result of find without
            // a null check.
            if (!ComponentRegistry::instance().has(spec.type))
                bad(file, cw + ".type", "unknown component type '" + shortened(spec.type) + "'");
            node.components.push_back(std::move(spec));
        }
    }
    if (j.contains("children")) {
        const auto& ch = j["children"];
        if (!ch.is_array()) bad(file, at.field("children"), "expected an array");
        // The root has depth 0, so nodes may reach depth kMaxNodeDepth. At that depth an empty
        // array is still accepted.
        if (!ch.empty() && at.depth >= limits::kMaxNodeDepth)
            bad(file, at.field("children"),
                "children nested deeper than " + std::to_string(limits::kMaxNodeDepth) + " levels");
        // Reserved in one go so finished subtrees are not moved as their siblings are added.
        node.children.reserve(ch.size());
        for (std::size_t i = 0; i < ch.size(); ++i) {
            node.children.emplace_back();
            NodeAt child{&at, i, at.depth + 1};
            parseNode(ch[i], node.children.back(), file, child, nodes);
        }
    }
}

}  // namespace

// Neither reads a file nor touches the cache: file and resourcePath are only stored, file for the
// error texts of later copies. A failed check throws, so no half-filled template is returned.
PrefabRef Resources::ParsePrefab(const nlohmann::json& doc, const std::string& file,
                                 const std::string& resourcePath) {
    auto p = std::make_shared<Prefab>();
    p->file = file;
    p->resourcePath = resourcePath;
    std::size_t nodes = 0;
    NodeAt root{nullptr, 0, 0};
    parseNode(doc, p->root, file, root, nodes);
    return p;
}

// ---------------------------------------------------------------------------------------------
// Files

Resources::Resources(std::filesystem::path contentRoot) : root_(std::move(contentRoot)) {
    // The root is resolved through links because resolve compares it with resolved paths. If that
    // fails, the tidied root as given takes its place, so the constructor does not fail on it.
    std::error_code ec;
    realRoot_ = std::filesystem::weakly_canonical(std::filesystem::absolute(root_, ec), ec);
    if (ec) realRoot_ = root_.lexically_normal();
}

std::filesystem::path Resources::resolve(std::string_view relative) const {
    std::filesystem::path rel{std::string(relative)};
    if (rel.empty() || rel.is_absolute() || rel.has_root_name())
        throw ContentError(std::string(relative), "",
                           "content paths are relative to the content folder");
    // Any ".." is refused, also one that would come back down: content never needs it.
    for (const auto& part : rel)
        if (part == "..")
            throw ContentError(std::string(relative), "",
                               "content paths may not use '..' to leave the content folder");
    std::filesystem::path full = root_ / rel.lexically_normal();
    // A link inside the folder may point anywhere: what counts is where it leads.
    std::error_code ec;
    // The weak form accepts a path whose last parts do not exist, so a missing file gets through
    // here and is reported by the caller as not found.
    std::filesystem::path real = std::filesystem::weakly_canonical(full, ec);
    if (!ec) {
        // Compares whole path elements, not characters. With the root /data/content, the path
        // /data/content2/a.json differs at its second element and is refused, although the text
        // begins the same.
        auto [r, p] = std::mismatch(realRoot_.begin(), realRoot_.end(), real.begin(), real.end());
        if (r != realRoot_.end())
            throw ContentError(full.string(), "",
                               "leads outside the content folder (to " + real.string() + ")");
    }
    return full;
}

std::filesystem::path Resources::resolveFile(std::string_view relative) const {
    std::filesystem::path file = resolve(relative);
    std::error_code ec;
    auto st = std::filesystem::status(file, ec);
    // An absent file has its own error type, so a caller can tell it from a broken one.
    // NotFoundError is also a ContentError, so a handler that treats them differently must catch
    // it first.
    if (!std::filesystem::exists(st)) throw NotFoundError(file.string(), "file not found");
    if (!std::filesystem::is_regular_file(st))
        throw ContentError(file.string(), "", "not a regular file");
    return file;
}

// A path that resolve refuses counts as absent instead of raising its ContentError, and so does a
// directory.
bool Resources::exists(std::string_view relative) const {
    try {
        return std::filesystem::is_regular_file(resolve(relative));
    } catch (const ContentError&) {
        return false;
    }
}

nlohmann::json Resources::LoadJson(std::string_view relative) const {
    auto path = resolve(relative);
    const std::string file = path.string();
    // Non-blocking, so a FIFO or a device under the name is refused instead of waited on.
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        // ENOTDIR means that a folder in the path is really a file, so the wanted file is just as
        // absent.
        if (err == ENOENT || err == ENOTDIR) throw NotFoundError(file, "file not found");
        throw ContentError(file, "", std::string("cannot open: ") + std::strerror(err));
    }
    // Closes the descriptor on every way out, including the throws below and those of the parser.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks the open descriptor, not the name, so type and size belong to the very file that is
    // read even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0)
        throw ContentError(file, "", std::string("cannot read: ") + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) throw ContentError(file, "", "not a regular file");
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (static_cast<std::uint64_t>(st.st_size) > limits::kMaxFileBytes)
        throw ContentError(file, "",
                           std::to_string(st.st_size) + " bytes is larger than the " +
                               std::to_string(limits::kMaxFileBytes) + " a content file may have");
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    // read may deliver less than asked, so each round continues at done. An interrupted call is
    // repeated, and 0 means the file ended earlier than its size promised; the resize then drops
    // the unread tail.
    while (done < text.size()) {
        ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw ContentError(file, "", std::string("cannot read: ") + std::strerror(errno));
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    text.resize(done);
    return ParseContentJson(text, file);
}

PrefabRef Resources::TryLoadPrefab(std::string_view resourcePath) {
    if (auto it = cache_.find(resourcePath); it != cache_.end()) {
        // asked_ rises with each hit and each insertion, so a smaller lastAsked means a template
        // unused for longer.
        it->second.lastAsked = ++asked_;
        return it->second.prefab;
    }
    std::string rel = "templates/" + std::string(resourcePath) + ".json";
    std::filesystem::path file = resolve(rel);  // a path that leaves the root is an error
    std::error_code ec;
    // Looks at the entry itself without following a link. A link whose target is missing counts as
    // present, and LoadJson throws for it instead of nullptr coming back.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return nullptr;
    auto doc = LoadJson(rel);
    auto p = ParsePrefab(doc, file.string(), std::string(resourcePath));
    // Room is made only after the parse has succeeded, so a broken template pushes nothing out.
    // With entries last asked at 4, 9 and 6, the one at 4 goes.
    if (cache_.size() >= kKeptTemplates) {
        // Copies made from it hold what they need; the template is read again if asked for.
        auto oldest = std::min_element(
            cache_.begin(), cache_.end(),
            [](const auto& a, const auto& b) { return a.second.lastAsked < b.second.lastAsked; });
        cache_.erase(oldest);
    }
    cache_.emplace(std::string(resourcePath), Cached{p, ++asked_});
    return p;
}

// For callers that cannot go on without the template: a missing one becomes an exception. The path
// is resolved again only to name the file in the message.
PrefabRef Resources::LoadPrefab(std::string_view resourcePath) {
    auto p = TryLoadPrefab(resourcePath);
    if (!p)
        throw NotFoundError(resolve("templates/" + std::string(resourcePath) + ".json").string(),
                            "no template at resource path '" + std::string(resourcePath) + "'");
    return p;
}

// ---------------------------------------------------------------------------------------------
// Field reading

FieldReader::FieldReader(const ComponentSpec& spec, const std::string& file, GameObject* root,
                         Resources& resources)
    : spec_(spec), file_(file), root_(root), resources_(resources) {}

// An explicit null is treated as not given, so it leaves the default alone or fails a required
// field.
bool FieldReader::has(const char* f) const {
    return spec_.fields.contains(f) && !spec_.fields[f].is_null();
}

// Unlike has, this accepts null as a value and hands it back. fail does not return, so the lookup
// below it runs only for a present key.
const nlohmann::json& FieldReader::raw(const char* f) const {
    if (!spec_.fields.contains(f)) fail(f, "missing");
    return spec_.fields[f];
}

// Joins the component's path and the field: "components[0]" and "speed" give
// "components[0].speed".
void FieldReader::fail(const char* f, const std::string& problem) const {
    throw ContentError(file_, spec_.where + "." + f, problem);
}

// Shared body of the getters; it relies on their parameters f and required, and puts j in scope
// for check and assign. An absent optional field returns early and leaves out with its default,
// but a present field of the wrong type fails even when optional. The what argument must be a
// string literal, since it is joined to "expected " at compile time.
#define QUILLORA_FIELD(check, what, assign)  \
    if (!has(f)) {                           \
        if (required) fail(f, "missing");    \
        return;                              \
    }                                        \
    const auto& j = spec_.fields[f];         \
    if (!(check)) fail(f, "expected " what); \
    assign;

void FieldReader::get(const char* f, bool& out, bool required) const {
    QUILLORA_FIELD(j.is_boolean(), "true or false", out = j.get<bool>())
}
void FieldReader::get(const char* f, int& out, bool required) const {
    get(f, out, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), required);
}
void FieldReader::get(const char* f, int& out, int lo, int hi, bool required) const {
    // The check is plain true because readInt does its own tests and words its own errors.
    QUILLORA_FIELD(true, "", out = readInt(j, file_, spec_.where + "." + f, lo, hi))
}
void FieldReader::get(const char* f, float& out, bool required) const {
    get(f, out, -limits::kMaxMagnitude, limits::kMaxMagnitude, required);
}
void FieldReader::get(const char* f, float& out, double lo, double hi, bool required) const {
    QUILLORA_FIELD(true, "", out = readNumber(j, file_, spec_.where + "." + f, lo, hi))
}
void FieldReader::get(const char* f, std::string& out, bool required) const {
    QUILLORA_FIELD(j.is_string(), "a text", out = j.get<std::string>())
}
void FieldReader::get(const char* f, Vec2& out, bool required) const {
    get(f, out, -limits::kMaxMagnitude, limits::kMaxMagnitude, required);
}
void FieldReader::get(const char* f, Vec2& out, double lo, double hi, bool required) const {
    QUILLORA_FIELD(j.is_array() && j.size() == 2, "[x, y] numbers",
                   out = Vec2(readNumber(j[0], file_, spec_.where + "." + f + "[0]", lo, hi),
                              readNumber(j[1], file_, spec_.where + "." + f + "[1]", lo, hi)))
}
void FieldReader::get(const char* f, Vec3& out, bool required) const {
    QUILLORA_FIELD(j.is_array() && (j.size() == 2 || j.size() == 3), "[x, y] or [x, y, z] numbers",
                   out = readVec(j, file_, spec_.where + "." + f, 0))
}
void FieldReader::get(const char* f, Color& out, bool required) const {
    // parseColor fills out while it checks, so nothing is left to assign.
    QUILLORA_FIELD(j.is_string() && parseColor(j.get<std::string>(), out),
                   "a colour \"#RRGGBB\" or \"#RRGGBBAA\"", (void)0)
}
void FieldReader::get(const char* f, std::vector<int>& out, bool required) const {
    // An absent field keeps the vector's contents, while an empty array clears them.
    QUILLORA_FIELD(
        j.is_array(), "an array of integers", out.clear();
        for (std::size_t i = 0; i < j.size(); ++i) {
            out.push_back(
                readInt(j[i], file_, spec_.where + "." + f + "[" + std::to_string(i) + "]",
                        std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        })
}

// The part after "@" is looked up from the root of the copy, so "@walls/left" searches for
// "walls/left" there. The objects must already exist, which Instantiate ensures by building the
// whole tree before it configures components.
GameObject* FieldReader::resolve(const char* f, const std::string& ref) const {
    if (ref.empty() || ref[0] != '@')
        fail(f, "expected a reference \"@path\", found \"" + ref + "\"");
    GameObject* go = root_->find(std::string_view(ref).substr(1));
    if (!go) fail(f, "no object at '" + ref.substr(1) + "' in this template");
    return go;
}

void FieldReader::get(const char* f, Ref<GameObject>& out, bool required) const {
    QUILLORA_FIELD(j.is_string(), "a reference \"@path\"", out = resolve(f, j.get<std::string>()))
}
void FieldReader::get(const char* f, std::vector<Ref<GameObject>>& out, bool required) const {
    QUILLORA_FIELD(
        j.is_array(), "an array of references", out.clear(); for (auto& e
                                                                  : j) {
            if (!e.is_string()) fail(f, "expected references \"@path\"");
            out.emplace_back(resolve(f, e.get<std::string>()));
        })
}
void FieldReader::get(const char* f, PrefabRef& out, bool required) const {
    // rfind with position 0 tests only the start of the text, and 7 is the length of "prefab:".
    // "prefab:Folder/Name" therefore loads templates/Folder/Name.json. TryLoadPrefab is used so
    // that a missing template is reported at the field that refers to it.
    QUILLORA_FIELD(j.is_string() && j.get<std::string>().rfind("prefab:", 0) == 0,
                   "a template \"prefab:Folder/Name\"",
                   out = resources_.TryLoadPrefab(j.get<std::string>().substr(7));
                   if (!out) fail(f, "no template '" + j.get<std::string>().substr(7) + "'"))
}
#undef QUILLORA_FIELD

// ---------------------------------------------------------------------------------------------
// Registry of component types

void RegisterCoreComponents(ComponentRegistry& r) {
    r.add<Animator>("Animator", [](Animator& c, const FieldReader& f) {
        if (f.has("states")) {
            try {
                c.states = Animator::parseStates(f.raw("states"));
            } catch (const ContentError& e) {
                // The parser of the states knows only its own field, so the error is raised again
                // with the template's file and the component's path.
                f.fail(e.field.c_str(), e.problem);
            }
        }
        f.get("defaultState", c.defaultState);
        f.get("speed", c.speed, -100, 100);
        // Has to follow both reads above, since it compares the name with the states. An empty
        // name is accepted.
        if (!c.defaultState.empty() && !c.HasState(c.defaultState))
            f.fail("defaultState", "no state named '" + c.defaultState + "'");
    });
    r.add<AudioSource>("AudioSource", [](AudioSource& c, const FieldReader& f) {
        f.get("clip", c.clip);
        f.get("loop", c.loop);
        f.get("playOnAwake", c.playOnAwake);
    });
}

// One registry, built on first use, serves both the template check and Instantiate, so a type
// accepted by the first is found by the second.
ComponentRegistry& ComponentRegistry::instance() {
    static ComponentRegistry reg;
    return reg;
}

const ComponentRegistry::Entry* ComponentRegistry::find(const std::string& type) const {
    auto it = factories_.find(type);
    return it == factories_.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------------------------
// Instantiation (a World operation; it lives here with the reader it needs)

namespace {
// Pairs each node with the object made from it for the later passes. The node pointers lead into
// the prefab, which must stay alive until Instantiate returns.
struct Built {
    const PrefabNode* node;
    GameObject* go;
};

// Adds an object to out before its children, so the later passes meet parents first.
GameObject* buildObjects(World& w, const PrefabNode& n, GameObject* parent,
                         std::vector<Built>& out) {
    GameObject* go = w.CreateGameObject(n.name, parent);
    go->tag = n.tag;
    go->layer = n.layer;
    go->setLocalPosition(n.position);
    go->setLocalScale(n.scale);
    go->setLocalRotation(n.rotation);
    out.push_back({&n, go});
    for (const auto& ch : n.children) buildObjects(w, ch, go, out);
    return go;
}
}  // namespace

// Each pass finishes for the whole tree before the next begins. Every component of the copy exists
// before the first is configured, so configuration does not depend on the order in the template.
// The batch holds back Awake until the fields are filled in.
GameObject* World::Instantiate(const Prefab& prefab, GameObject* parent) {
    beginBatch();
    std::vector<Built> built;
    GameObject* root = nullptr;
    try {
        root = buildObjects(*this, prefab.root, parent, built);
        // Inactive flags first, so Awake only reaches what is active once the batch closes.
        for (auto& b : built)
            if (!b.node->active) b.go->activeSelf_ = false;
        std::vector<std::pair<Component*, const ComponentSpec*>> made;
        for (auto& b : built)
            for (const auto& spec : b.node->components)
                made.emplace_back(ComponentRegistry::instance().find(spec.type)->create(*b.go),
                                  &spec);
        for (auto& [component, spec] : made) {
            // References resolve from the root of this copy, so two copies of a template each
            // point at their own objects.
            FieldReader reader(*spec, prefab.file, root, resources());
            ComponentRegistry::instance().find(spec->type)->configure(*component, reader);
        }
    } catch (...) {
        // Tearing the copy down also drops its components from the pending Awakes; the
        // rest of an enclosing batch (a scene build) keeps its own.
        if (root) destroyNow(root);
        // Only undoes the count raised by beginBatch; endBatch is not called on this path.
        --batchDepth_;
        throw;
    }
    endBatch();
    return root;
}

GameObject* World::Instantiate(const Prefab& prefab, Vec3 worldPosition, GameObject* parent) {
    // Placed inside the batch, so Awake already sees the copy where it stands.
    beginBatch();
    GameObject* go = nullptr;
    try {
        go = Instantiate(prefab, parent);
    } catch (...) {
        // Balances the beginBatch of this overload; the inner call has already lowered the count
        // for its own.
        endBatch();
        throw;
    }
    // The template root's rotation and position are both replaced here, while its scale stays.
    go->setLocalRotation(0);
    go->setPosition(worldPosition);
    endBatch();
    return go;
}

namespace {
void hintNode(const PrefabNode& node, Vec2 scale, std::vector<Resources::PictureHint>& out) {
    for (const ComponentSpec& c : node.components) {
        if (c.type != "SpriteRenderer" || !c.fields.is_object()) continue;
        auto sprite = c.fields.find("sprite");
        auto size = c.fields.find("size");
        if (sprite == c.fields.end() || !sprite->is_string() || size == c.fields.end() ||
            !size->is_array() || size->size() != 2 || !(*size)[0].is_number() ||
            !(*size)[1].is_number())
            continue;  // drawn at the picture's own size: nothing to guess
        // scale is the product of the scales from the root down to this node. With a root scale of
        // 2 and a child scale of (0.5, -1), a size of [3, 4] becomes (3, -8). A negative scale
        // mirrors the picture, so the hint takes absolute values: 3 by 8.
        Vec2 s{(*size)[0].get<float>() * scale.x, (*size)[1].get<float>() * scale.y};
        out.push_back({sprite->get<std::string>(), {std::abs(s.x), std::abs(s.y)}});
    }
    for (const PrefabNode& child : node.children)
        hintNode(child, {scale.x * child.scale.x, scale.y * child.scale.y}, out);
}
}  // namespace

void Resources::HintPictures(const Prefab& prefab, float rootScale) {
    // rootScale takes the place of the scale stored in the template's root. Hints are appended
    // without looking for duplicates, so hinting a template twice lists its pictures twice.
    hintNode(prefab.root, {rootScale, rootScale}, pictureHints_);
}

}  // namespace platform
