#pragma once
// Content loading: templates (prefabs) by resource path, JSON and file paths under content/.
//
// A template is a JSON tree of objects with components; a component's fields are read by the
// reader registered for its type name (see ComponentRegistry). Errors name the file, the field
// and the problem; a missing file is NotFoundError, distinct from a malformed one.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace platform {

class Component;
class GameObject;
class Resources;

class ContentError : public std::runtime_error {
  public:
    ContentError(std::string file, std::string field, std::string problem);
    const std::string file, field, problem;
};

class NotFoundError : public ContentError {
  public:
    NotFoundError(std::string file, std::string what);
};

// What a content file may hold (docs/content.md states them). A file past any of these is an
// error naming the field, never a hang, a crash or an allocation the size of the value.
namespace limits {
inline constexpr std::size_t kMaxFileBytes = 1 << 20;  // any JSON content file
inline constexpr int kMaxJsonDepth = 100;              // arrays and objects inside each other
inline constexpr int kMaxNodeDepth = 32;               // children inside children
inline constexpr std::size_t kMaxNodes = 10000;        // objects in one template
inline constexpr double kMaxMagnitude = 100000;        // any number: positions, sizes, times
inline constexpr double kMaxScale = 1000;
inline constexpr double kMaxRotation = 3600;  // degrees: ten turns
inline constexpr int kMaxPositionCount = 10000;
inline constexpr int kMaxLayer = 31;
inline constexpr int kMaxSortingOrder = 32767;  // sorting orders are 16-bit
}  // namespace limits

// A JSON number inside [lo, hi] (finite), as a double; false for anything else.
bool jsonNumberIn(const nlohmann::json& j, double lo, double hi, double& out);
// Parses JSON text with the nesting limit; errors (including numbers out of range, such as
// 1e400) name the file and the field path where the parser stopped.
nlohmann::json ParseContentJson(std::string_view text, const std::string& file);

struct ComponentSpec {
    std::string type;
    nlohmann::json fields;  // the component's JSON object
    std::string where;      // field path of this component inside the file, for errors
};

struct PrefabNode {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{};
    Vec3 scale{1, 1, 1};
    float rotation = 0;
    std::vector<ComponentSpec> components;
    std::vector<PrefabNode> children;
};

class Prefab {
  public:
    std::string resourcePath;  // "NewLevel/Level12"
    std::string file;          // the file it was read from, for errors
    PrefabNode root;
    const std::string& name() const { return root.name; }
};

using PrefabRef = std::shared_ptr<const Prefab>;

// Reads one component's fields while a template is instantiated. References are written
// "@path/to/child" (relative to the template's root; "@" alone is the root) and templates
// "prefab:Folder/Name".
class FieldReader {
  public:
    FieldReader(const ComponentSpec& spec, const std::string& file, GameObject* root,
                Resources& resources);

    bool has(const char* field) const;
    const nlohmann::json& raw(const char* field) const;  // throws when missing

    // Required fields throw ContentError naming the field; optional ones keep `out`.
    void get(const char* field, bool& out, bool required = false) const;
    // Numbers are finite and within +-limits::kMaxMagnitude unless a range is given; integers
    // always fit their type.
    void get(const char* field, int& out, bool required = false) const;
    void get(const char* field, int& out, int lo, int hi, bool required = false) const;
    void get(const char* field, float& out, bool required = false) const;
    void get(const char* field, float& out, double lo, double hi, bool required = false) const;
    void get(const char* field, std::string& out, bool required = false) const;
    void get(const char* field, Vec2& out, bool required = false) const;
    void get(const char* field, Vec2& out, double lo, double hi, bool required = false) const;
    void get(const char* field, Vec3& out, bool required = false) const;
    void get(const char* field, Color& out, bool required = false) const;
    void get(const char* field, std::vector<int>& out, bool required = false) const;
    void get(const char* field, Ref<GameObject>& out, bool required = false) const;
    void get(const char* field, std::vector<Ref<GameObject>>& out, bool required = false) const;
    void get(const char* field, PrefabRef& out, bool required = false) const;
    template <class T>
    void get(const char* field, Ref<T>& out, bool required = false) const {
        Ref<GameObject> go;
        get(field, go, required);
        if (go) {
            out = go->template GetComponent<T>();
            if (!out) fail(field, "the referenced object has no component of the expected type");
        }
    }

    [[noreturn]] void fail(const char* field, const std::string& problem) const;
    GameObject* resolve(const char* field, const std::string& ref) const;
    Resources& resources() const { return resources_; }

  private:
    const ComponentSpec& spec_;
    const std::string& file_;
    GameObject* root_;
    Resources& resources_;
};

// Type name -> how to add and configure that component. Each engine module registers its own
// types (RegisterCoreComponents and the ones of render/, ui/ and physics/);
// RegisterEngineComponents (platform/engine) does all of them.
class ComponentRegistry {
  public:
    // Creating and configuring are apart: a template makes every component of the copy first,
    // so a field may name a component anywhere in it.
    struct Entry {
        std::function<Component*(GameObject&)> create;
        std::function<void(Component&, const FieldReader&)> configure;
    };
    static ComponentRegistry& instance();

    template <class T>
    void add(const std::string& type, std::function<void(T&, const FieldReader&)> configure) {
        factories_[type] =
            Entry{[](GameObject& go) -> Component* { return go.template AddComponent<T>(); },
                  [configure](Component& c, const FieldReader& r) {
                      if (configure) configure(static_cast<T&>(c), r);
                  }};
    }
    const Entry* find(const std::string& type) const;
    bool has(const std::string& type) const { return find(type) != nullptr; }

  private:
    std::map<std::string, Entry> factories_;
};

// Animator and AudioSource.
void RegisterCoreComponents(ComponentRegistry& registry);

class Resources {
  public:
    explicit Resources(std::filesystem::path contentRoot);

    const std::filesystem::path& root() const { return root_; }
    // A path under the content root; throws ContentError for a path that would leave it, also
    // through a symbolic link.
    std::filesystem::path resolve(std::string_view relative) const;
    bool exists(std::string_view relative) const;
    // As resolve, for a file about to be opened: NotFoundError when there is none, ContentError
    // when it is not a regular file (a FIFO would block the reader, a device never ends).
    std::filesystem::path resolveFile(std::string_view relative) const;

    // Template by resource path ("NewLevel/Level12" -> templates/NewLevel/Level12.json), cached:
    // the last kKeptTemplates asked for stay parsed (a level's template is not kept for good
    // once the player has moved on).
    static constexpr size_t kKeptTemplates = 24;
    PrefabRef LoadPrefab(std::string_view resourcePath);
    // As LoadPrefab, but nullptr when no such template exists (malformed still throws).
    PrefabRef TryLoadPrefab(std::string_view resourcePath);
    nlohmann::json LoadJson(std::string_view relative) const;

    // Parses a template from JSON text (no file needed): used by tests and tools.
    static PrefabRef ParsePrefab(const nlohmann::json& doc, const std::string& file,
                                 const std::string& resourcePath);

    // Pictures a template's sprites will be drawn with, so the front end can rasterize them
    // before the template is built (a new level's art, for one). `rootScale` is the scale its
    // copy will be given; sizes are in world units.
    struct PictureHint {
        std::string sprite;
        Vec2 size;
    };
    void HintPictures(const Prefab& prefab, float rootScale);
    std::vector<PictureHint> TakePictureHints() { return std::exchange(pictureHints_, {}); }
    size_t cachedTemplates() const { return cache_.size(); }

  private:
    std::filesystem::path root_;
    std::filesystem::path realRoot_;  // the root with its links followed
    struct Cached {
        PrefabRef prefab;
        uint64_t lastAsked = 0;
    };
    std::map<std::string, Cached, std::less<>> cache_;
    uint64_t asked_ = 0;
    std::vector<PictureHint> pictureHints_;
};

// Parses "#RRGGBB" or "#RRGGBBAA".
bool parseColor(const std::string& text, Color& out);

}  // namespace platform
