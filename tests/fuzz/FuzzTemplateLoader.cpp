// libFuzzer target: a template file's bytes through the content JSON reader, the template
// parser and a full instantiation (every component's fields read), as a level load does. Only
// ContentError may come out; a crash, a hang, another exception or a sanitizer report is a bug.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Audio.h"
#include "platform/Device.h"
#include "platform/Resources.h"
#include "platform/StoredSettings.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "platform/engine/Engine.h"

namespace {

using platform::Component;
using platform::FieldReader;
using platform::GameObject;
using platform::Ref;

// Stand-ins for the game's component types, so real level templates reach their readers: they
// read the same kinds of fields the game's readers read.
class StandIn : public Component {
  public:
    Ref<GameObject> hint, hintInstan, first, success, iconSuccess, anim;
    std::vector<Ref<GameObject>> listWall;
    bool levelAnimation = false;
};

bool registerStandIns() {
    platform::RegisterEngineComponents();
    auto& r = platform::ComponentRegistry::instance();
    r.add<StandIn>("LevelManager", [](StandIn& c, const FieldReader& f) {
        f.get("hint", c.hint, true);
        f.get("hintInstan", c.hintInstan, true);
        f.get("first", c.first);
        f.get("success", c.success);
        f.get("listWall", c.listWall, true);
        f.get("iconSuccess", c.iconSuccess, true);
        f.get("levelAnimation", c.levelAnimation, true);
        f.get("anim", c.anim);
    });
    for (const char* type : {"Point", "Wall", "ItemFly"}) r.add<StandIn>(type, nullptr);
    return true;
}

struct Host {
    Host()
        : resources("/nonexistent-content"),
          world(platform::WorldServices{&clock, &device, &settings, &resources, &audio, nullptr}) {
        registerStandIns();
    }
    platform::ManualClock clock;
    platform::BasicDevice device;
    platform::MemorySettings settings;
    platform::Resources resources;
    platform::NullAudio audio;
    platform::World world;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Host host;
    if (size > platform::limits::kMaxFileBytes) return 0;  // the loader refuses these unread
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        auto doc = platform::ParseContentJson(text, "fuzz.json");
        auto prefab = platform::Resources::ParsePrefab(doc, "fuzz.json", "Fuzz/Input");
        GameObject* go = host.world.Instantiate(*prefab);
        host.world.Destroy(go);
        host.clock.advance(0.02);
        host.world.Tick();  // frames run: animators sample, destruction happens
    } catch (const platform::ContentError&) {
    }
    return 0;
}
