#include "entry/GameComponents.h"

#include "level/LevelManager.h"
#include "platform/Resources.h"
#include "screens/ItemFly.h"

namespace game {

void RegisterComponents() {
    auto& r = platform::ComponentRegistry::instance();
    r.add<LevelManager>("LevelManager", [](LevelManager& c, const platform::FieldReader& f) {
        f.get("hint", c.hint, true);
        f.get("hintInstan", c.hintInstan, true);
        f.get("first", c.first);
        f.get("success", c.success);
        f.get("listWall", c.listWall, true);
        if (c.listWall.size() != 4)
            f.fail("listWall", "expected four walls: left, right, bottom, top");
        f.get("iconSuccess", c.iconSuccess, true);
        f.get("levelAnimation", c.levelAnimation, true);
        f.get("anim", c.anim);
        // The Animator's states are read after this component (the validator checks them).
        if (c.levelAnimation) {
            if (!c.anim) f.fail("anim", "an animation level needs an Animator");
        } else if (!c.first || !c.success) {
            f.fail(c.first ? "success" : "first", "a picture level needs both pictures");
        }
    });
    r.add<Point>("Point", nullptr);
    r.add<Wall>("Wall", nullptr);
    r.add<ItemFly>("ItemFly", nullptr);
}

}  // namespace game
