#include "platform/Resources.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/Collider2D.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/render/Renderers.h"
#include "platform/ui/UI.h"

namespace platform {

ContentError::ContentError(std::string f, std::string fld, std::string prob)
    : std::runtime_error(f + (fld.empty() ? "" : ": " + fld) + ": " + prob),
      file(std::move(f)),
      field(std::move(fld)),
      problem(std::move(prob)) {}

NotFoundError::NotFoundError(std::string f, std::string what)
    : ContentError(std::move(f), "", what) {}

bool parseColor(const std::string& s, Color& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    for (size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    unsigned long v = std::stoul(s.substr(1), nullptr, 16);
    if (s.size() == 7) {
        out = Color::rgb(static_cast<uint32_t>(v));
    } else {
        out = Color::rgb(static_cast<uint32_t>(v >> 8), static_cast<float>(v & 0xFF) / 255.0f);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Template parsing

namespace {

[[noreturn]] void bad(const std::string& file, const std::string& field, const std::string& what) {
    throw ContentError(file, field, what);
}

Vec3 readVec(const nlohmann::json& j, const std::string& file, const std::string& field, float z) {
    if (!j.is_array() || j.size() < 2 || j.size() > 3)
        bad(file, field, "expected an array of 2 or 3 numbers");
    for (auto& e : j)
        if (!e.is_number()) bad(file, field, "expected numbers, found " + e.dump());
    return {j[0].get<float>(), j[1].get<float>(), j.size() > 2 ? j[2].get<float>() : z};
}

void parseNode(const nlohmann::json& j, PrefabNode& node, const std::string& file,
               const std::string& where) {
    auto at = [&](const char* f) { return where.empty() ? std::string(f) : where + "." + f; };
    if (!j.is_object()) bad(file, where.empty() ? "(root)" : where, "expected an object");
    if (!j.contains("name") || !j["name"].is_string())
        bad(file, at("name"), "missing or not a text");
    node.name = j["name"].get<std::string>();
    if (j.contains("tag")) {
        if (!j["tag"].is_string()) bad(file, at("tag"), "expected a text");
        node.tag = j["tag"].get<std::string>();
    }
    if (j.contains("layer")) {
        if (!j["layer"].is_number_integer()) bad(file, at("layer"), "expected an integer");
        node.layer = j["layer"].get<int>();
    }
    if (j.contains("active")) {
        if (!j["active"].is_boolean()) bad(file, at("active"), "expected true or false");
        node.active = j["active"].get<bool>();
    }
    if (j.contains("position")) node.position = readVec(j["position"], file, at("position"), 0);
    if (j.contains("scale")) node.scale = readVec(j["scale"], file, at("scale"), 1);
    if (j.contains("rotation")) {
        if (!j["rotation"].is_number()) bad(file, at("rotation"), "expected a number");
        node.rotation = j["rotation"].get<float>();
    }
    if (j.contains("components")) {
        const auto& cs = j["components"];
        if (!cs.is_array()) bad(file, at("components"), "expected an array");
        for (size_t i = 0; i < cs.size(); ++i) {
            std::string cw = at("components") + "[" + std::to_string(i) + "]";
            if (!cs[i].is_object() || !cs[i].contains("type") || !cs[i]["type"].is_string())
                bad(file, cw + ".type", "missing component type");
            ComponentSpec spec{cs[i]["type"].get<std::string>(), cs[i], cw};
            if (!ComponentRegistry::instance().has(spec.type))
                bad(file, cw + ".type", "unknown component type '" + spec.type + "'");
            node.components.push_back(std::move(spec));
        }
    }
    if (j.contains("children")) {
        const auto& ch = j["children"];
        if (!ch.is_array()) bad(file, at("children"), "expected an array");
        for (size_t i = 0; i < ch.size(); ++i) {
            node.children.emplace_back();
            parseNode(ch[i], node.children.back(), file,
                      at("children") + "[" + std::to_string(i) + "]");
        }
    }
}

}  // namespace

PrefabRef Resources::ParsePrefab(const nlohmann::json& doc, const std::string& file,
                                 const std::string& resourcePath) {
    auto p = std::make_shared<Prefab>();
    p->file = file;
    p->resourcePath = resourcePath;
    parseNode(doc, p->root, file, "");
    return p;
}

// ---------------------------------------------------------------------------------------------
// Files

Resources::Resources(std::filesystem::path contentRoot) : root_(std::move(contentRoot)) {}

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
    return root_ / rel.lexically_normal();
}

bool Resources::exists(std::string_view relative) const {
    try {
        return std::filesystem::is_regular_file(resolve(relative));
    } catch (const ContentError&) {
        return false;
    }
}

nlohmann::json Resources::LoadJson(std::string_view relative) const {
    auto path = resolve(relative);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw NotFoundError(path.string(), "file not found");
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        return nlohmann::json::parse(ss.str());
    } catch (const nlohmann::json::parse_error& e) {
        throw ContentError(path.string(), "", std::string("not valid JSON: ") + e.what());
    }
}

PrefabRef Resources::TryLoadPrefab(std::string_view resourcePath) {
    if (auto it = cache_.find(resourcePath); it != cache_.end()) return it->second;
    std::string rel = "templates/" + std::string(resourcePath) + ".json";
    if (!exists(rel)) {
        resolve(rel);  // a path that leaves the content root is an error, not "missing"
        return nullptr;
    }
    auto doc = LoadJson(rel);
    auto p = ParsePrefab(doc, resolve(rel).string(), std::string(resourcePath));
    cache_.emplace(std::string(resourcePath), p);
    return p;
}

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

bool FieldReader::has(const char* f) const {
    return spec_.fields.contains(f) && !spec_.fields[f].is_null();
}

const nlohmann::json& FieldReader::raw(const char* f) const {
    if (!spec_.fields.contains(f)) fail(f, "missing");
    return spec_.fields[f];
}

void FieldReader::fail(const char* f, const std::string& problem) const {
    throw ContentError(file_, spec_.where + "." + f, problem);
}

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
    QUILLORA_FIELD(j.is_number_integer(), "an integer", out = j.get<int>())
}
void FieldReader::get(const char* f, float& out, bool required) const {
    QUILLORA_FIELD(j.is_number(), "a number", out = j.get<float>())
}
void FieldReader::get(const char* f, std::string& out, bool required) const {
    QUILLORA_FIELD(j.is_string(), "a text", out = j.get<std::string>())
}
void FieldReader::get(const char* f, Vec2& out, bool required) const {
    QUILLORA_FIELD(j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number(),
                   "[x, y] numbers", out = Vec2(j[0].get<float>(), j[1].get<float>()))
}
void FieldReader::get(const char* f, Vec3& out, bool required) const {
    QUILLORA_FIELD(j.is_array() && (j.size() == 2 || j.size() == 3), "[x, y] or [x, y, z] numbers",
                   out = readVec(j, file_, spec_.where + "." + f, 0))
}
void FieldReader::get(const char* f, Color& out, bool required) const {
    QUILLORA_FIELD(j.is_string() && parseColor(j.get<std::string>(), out),
                   "a colour \"#RRGGBB\" or \"#RRGGBBAA\"", (void)0)
}
void FieldReader::get(const char* f, std::vector<int>& out, bool required) const {
    QUILLORA_FIELD(
        j.is_array(), "an array of integers", out.clear(); for (auto& e
                                                                : j) {
            if (!e.is_number_integer()) fail(f, "expected integers");
            out.push_back(e.get<int>());
        })
}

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
    QUILLORA_FIELD(j.is_string() && j.get<std::string>().rfind("prefab:", 0) == 0,
                   "a template \"prefab:Folder/Name\"",
                   out = resources_.TryLoadPrefab(j.get<std::string>().substr(7));
                   if (!out) fail(f, "no template '" + j.get<std::string>().substr(7) + "'"))
}
#undef QUILLORA_FIELD

// ---------------------------------------------------------------------------------------------
// Registry of component types

static void registerEngineComponents(ComponentRegistry& r) {
    r.add<SpriteRenderer>("SpriteRenderer", [](SpriteRenderer& c, const FieldReader& f) {
        f.get("sprite", c.sprite);
        f.get("size", c.size);
        f.get("color", c.color);
        f.get("order", c.sortingOrder);
        f.get("flipX", c.flipX);
        bool enabled = true;
        f.get("enabled", enabled);
        c.setEnabled(enabled);
    });
    r.add<LineRenderer>("LineRenderer", [](LineRenderer& c, const FieldReader& f) {
        f.get("width", c.width);
        f.get("order", c.sortingOrder);
        int count = 0;
        f.get("positionCount", count);
        if (count < 0) f.fail("positionCount", "must not be negative");
        c.setPositionCount(count);
    });
    r.add<Rigidbody2D>("Rigidbody2D", nullptr);
    r.add<CircleCollider2D>("CircleCollider2D", [](CircleCollider2D& c, const FieldReader& f) {
        float radius = c.radius();
        f.get("radius", radius, true);
        if (radius <= 0) f.fail("radius", "must be positive");
        c.setRadius(radius);
        f.get("offset", c.offset);
        f.get("isTrigger", c.isTrigger);
    });
    r.add<BoxCollider2D>("BoxCollider2D", [](BoxCollider2D& c, const FieldReader& f) {
        Vec2 size = c.size();
        f.get("size", size, true);
        if (size.x <= 0 || size.y <= 0) f.fail("size", "must be positive");
        c.setSize(size);
        f.get("offset", c.offset);
        f.get("isTrigger", c.isTrigger);
    });
    r.add<EdgeCollider2D>("EdgeCollider2D", [](EdgeCollider2D& c, const FieldReader& f) {
        f.get("edgeRadius", c.edgeRadius);
        f.get("isTrigger", c.isTrigger);
    });
    r.add<Animator>("Animator", [](Animator& c, const FieldReader& f) {
        if (f.has("states")) {
            try {
                c.states = Animator::parseStates(f.raw("states"));
            } catch (const std::runtime_error& e) {
                f.fail("states", e.what());
            }
        }
        f.get("defaultState", c.defaultState);
        f.get("speed", c.speed);
        if (!c.defaultState.empty() && !c.HasState(c.defaultState))
            f.fail("defaultState", "no state named '" + c.defaultState + "'");
    });
    r.add<AudioSource>("AudioSource", [](AudioSource& c, const FieldReader& f) {
        f.get("clip", c.clip);
        f.get("loop", c.loop);
        f.get("playOnAwake", c.playOnAwake);
    });
    r.add<Canvas>("Canvas",
                  [](Canvas& c, const FieldReader& f) { f.get("order", c.sortingOrder); });
    r.add<Image>("Image", [](Image& c, const FieldReader& f) {
        f.get("sprite", c.sprite);
        f.get("size", c.size);
        f.get("color", c.color);
        f.get("raycastTarget", c.raycastTarget);
    });
    r.add<Text>("Text", [](Text& c, const FieldReader& f) {
        f.get("text", c.text);
        f.get("fontSize", c.fontSize);
        f.get("size", c.size);
        f.get("color", c.color);
    });
    r.add<Button>("Button",
                  [](Button& c, const FieldReader& f) { f.get("interactable", c.interactable); });
}

ComponentRegistry& ComponentRegistry::instance() {
    static ComponentRegistry reg = [] {
        ComponentRegistry r;
        registerEngineComponents(r);
        return r;
    }();
    return reg;
}

const ComponentRegistry::Entry* ComponentRegistry::find(const std::string& type) const {
    auto it = factories_.find(type);
    return it == factories_.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------------------------
// Instantiation (a World operation; it lives here with the reader it needs)

namespace {
struct Built {
    const PrefabNode* node;
    GameObject* go;
};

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
            FieldReader reader(*spec, prefab.file, root, resources());
            ComponentRegistry::instance().find(spec->type)->configure(*component, reader);
        }
    } catch (...) {
        // Tearing the copy down also drops its components from the pending Awakes; the
        // rest of an enclosing batch (a scene build) keeps its own.
        if (root) destroyNow(root);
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
        endBatch();
        throw;
    }
    go->setLocalRotation(0);
    go->setPosition(worldPosition);
    endBatch();
    return go;
}

}  // namespace platform
