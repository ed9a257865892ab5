/*
 * Tells the template loader which game components exist and how their fields are read. Each type
 * is added to the ComponentRegistry under the name templates use, with a reader that copies fields
 * into the new component and calls fail, naming the field, when a value or a combination cannot be
 * used. Types with nothing to read are added with no reader.
 */
#include "entry/GameComponents.h"

#include "level/ConfettiArea.h"
#include "level/DrawLines.h"
#include "level/ImposterControl.h"
#include "level/LevelManager.h"
#include "level/SceneLevels.h"
#include "platform/Resources.h"
#include "platform/engine/Engine.h"
#include "screens/ItemFly.h"

namespace game {

// Both CheckRequiredContent and Start call this, so one run can pass through it twice; whatever is
// added here must bear being repeated.
void RegisterComponents() {
    platform::RegisterEngineComponents();
    auto& r = platform::ComponentRegistry::instance();
    r.add<LevelManager>("LevelManager", [](LevelManager& c, const platform::FieldReader& f) {
        f.get("hint", c.hint, true);
        f.get("hintInstan", c.hintInstan, true);
        f.get("first", c.first);
        f.get("success", c.success);
        f.get("listWall", c.listWall, true);
        // The walls are told apart by their place in the list, so the order in the message matters
        // as much as the count; only the count is checked here.
        if (c.listWall.size() != 4)
            f.fail("listWall", "expected four walls: left, right, bottom, top");
        f.get("iconSuccess", c.iconSuccess, true);
        f.get("levelAnimation", c.levelAnimation, true);
        f.get("anim", c.anim);
        // Harder levels bring the walls closer to the waypoints.
        f.get("distance", c.distance);
        if (c.distance <= 0) f.fail("distance", "the walls' distance must be above 0");
        // The Animator's states are read after this component (the validator checks them).
        if (c.levelAnimation) {
            // An animation level needs just the Animator, and its pictures may be absent.
            // Otherwise both pictures are needed, and the error names the one that is missing:
            // with first set and success empty it names success; with both empty it names first.
            if (!c.anim) f.fail("anim", "an animation level needs an Animator");
        } else if (!c.first || !c.success) {
            f.fail(c.first ? "success" : "first", "a picture level needs both pictures");
        }
    });
    r.add<DrawLines>("DrawLines", [](DrawLines& c, const platform::FieldReader& f) {
        f.get("erSize", c.erSize, true);
        // The limits themselves are allowed: 1 and 512 pass, 0 and 513 are refused.
        if (c.erSize < 1 || c.erSize > 512) f.fail("erSize", "expected a brush of 1 to 512 pixels");
        f.get("textureWidth", c.textureWidth);
        f.get("textureHeight", c.textureHeight);
        if (c.textureWidth < 0 || c.textureWidth > 4096 || c.textureHeight < 0 ||
            c.textureHeight > 4096)
            f.fail("textureWidth", "expected a texture of at most 4096 x 4096 pixels");
    });
    r.add<ImposterControl>("ImposterControl",
                           [](ImposterControl& c, const platform::FieldReader& f) {
                               int state = 0;
                               f.get("state", state);
                               // Read as a plain number and range-checked before the cast, since a
                               // cast accepts numbers that match no state. A new state needs this
                               // upper limit raised too.
                               if (state < 0 || state > 5)
                                   f.fail("state", "expected a state from 0 (Idle) to 5 (Die)");
                               c.state = static_cast<stateImposter>(state);
                               f.get("speed", c.speed);
                           });
    r.add<RaycastClick>("RaycastClick", nullptr);
    r.add<ImposterSpawner>("ImposterSpawner",
                           [](ImposterSpawner& c, const platform::FieldReader& f) {
                               f.get("target", c.target, true);
                               f.get("delay", c.delay);
                           });
    r.add<checker>("checker", [](checker& c, const platform::FieldReader& f) {
        f.get("totalpoint", c.totalpoint, true);
        f.get("first", c.first);
        f.get("second", c.second);
        f.get("stars", c.stars);
    });
    r.add<hint>("hint", [](hint& c, const platform::FieldReader& f) {
        // Templates list the points as objects, while the component keeps their SpriteRenderers,
        // in the same order. An empty reference is reported with the same error as an object that
        // has no renderer.
        std::vector<platform::Ref<platform::GameObject>> objs;
        f.get("points", objs, true);
        for (auto& o : objs) {
            auto* sr = o ? o->GetComponent<platform::SpriteRenderer>() : nullptr;
            if (!sr) f.fail("points", "every point needs a SpriteRenderer");
            c.points.emplace_back(sr);
        }
    });
    r.add<onlineornot>("onlineornot", nullptr);
    r.add<wrongdrawing>("wrongdrawing", nullptr);
    r.add<Rotate>("Rotate", nullptr);
    r.add<Point>("Point", nullptr);
    r.add<Wall>("Wall", nullptr);
    r.add<ItemFly>("ItemFly", nullptr);
    r.add<ConfettiArea>("ConfettiArea", [](ConfettiArea& c, const platform::FieldReader& f) {
        // The limits go to the reader with the field, so this range needs no separate check like
        // the ones above.
        f.get("size", c.size, 0.0, 100.0, true);
    });
}

}  // namespace game
