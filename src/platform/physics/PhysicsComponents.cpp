/*
 * Registers the 2D physics component types by name, each collider with a function that starts from
 * the component's current values, reads fields over them, checks the sizes and stores the result
 * through a setter or straight into a field.
 */
#include "platform/Resources.h"
#include "platform/physics/Collider2D.h"

namespace platform {

void RegisterPhysicsComponents(ComponentRegistry& r) {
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
    // The points are not read here; only the thickness and the trigger flag come through the
    // reader.
    r.add<EdgeCollider2D>("EdgeCollider2D", [](EdgeCollider2D& c, const FieldReader& f) {
        f.get("edgeRadius", c.edgeRadius, 0, limits::kMaxMagnitude);
        f.get("isTrigger", c.isTrigger);
    });
}

}  // namespace platform
