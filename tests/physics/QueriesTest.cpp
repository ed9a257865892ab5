// Point and ray queries of the collision world, and the bounds they report.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/physics/CollisionWorld.h"

namespace {

using platform::Bounds;
using platform::Vec2;
using namespace platform::physics;

// Places three colliders along the x axis and checks what bounds, point queries and ray casts
// report about them. SetUp builds a fresh world before each test, so a test may disable or remove
// colliders without affecting the next. The ids it stores serve as expected answers in the case
// tables, where 0 stands for no hit. Hit bounds are compared with world.bounds of the same id, so
// those checks rest on the literal numbers in BoundsFollowShapeAndRotation.
const float kQuarterTurn = std::numbers::pi_v<float> / 2;

void expectBounds(Bounds actual, Bounds expected) {
    EXPECT_NEAR(actual.min.x, expected.min.x, 1e-5f);
    EXPECT_NEAR(actual.min.y, expected.min.y, 1e-5f);
    EXPECT_NEAR(actual.max.x, expected.max.x, 1e-5f);
    EXPECT_NEAR(actual.max.y, expected.max.y, 1e-5f);
}

// A circle, an upright bar and a thick vertical stroke, apart from each other.
class PhysicsQueries : public testing::Test {
  protected:
    void SetUp() override {
        circle = world.addCircle({0, 0}, 1, false);
        // The size is given as half extents: {1, 0.1} around x = 3, turned a quarter, spans x 2.9
        // to 3.1 and y -1 to 1.
        bar = world.addBox({3, 0}, {1, 0.1f}, kQuarterTurn, false);  // upright: 0.2 x 2
        std::vector<Vec2> line = {{6, -1}, {6, 0}, {6, 1}};
        // The radius widens the line on both sides and past its ends, so x runs from 5.75 to 6.25
        // and y from -1.25 to 1.25.
        stroke = world.addEdge(line, 0.25f, true);
    }

    CollisionWorld world;
    ColliderId circle = 0, bar = 0, stroke = 0;
};

TEST_F(PhysicsQueries, BoundsFollowShapeAndRotation) {
    expectBounds(world.bounds(circle), {{-1, -1}, {1, 1}});
    expectBounds(world.bounds(bar), {{2.9f, -1}, {3.1f, 1}});
    expectBounds(world.bounds(stroke), {{5.75f, -1.25f}, {6.25f, 1.25f}});

    // Turned by an eighth, the corners of the 2 x 2 box point along the axes, sqrt(2) from the
    // centre.
    ColliderId diamond = world.addBox({0, 5}, {1, 1}, kQuarterTurn / 2, false);
    expectBounds(world.bounds(diamond),
                 {{-std::sqrt(2.0f), 5 - std::sqrt(2.0f)}, {std::sqrt(2.0f), 5 + std::sqrt(2.0f)}});
    // Disabling keeps the bounds, unlike removal, after which they read as a default Bounds.
    world.setEnabled(diamond, false);
    expectBounds(world.bounds(diamond),
                 {{-std::sqrt(2.0f), 5 - std::sqrt(2.0f)}, {std::sqrt(2.0f), 5 + std::sqrt(2.0f)}});
}

TEST_F(PhysicsQueries, PointQueryFindsTheContainingCollider) {
    struct Case {
        Vec2 p;
        ColliderId expected;  // 0: nothing there
    };
    // Some misses lie inside the bounds, so a test of bounds alone would fail here. {0.8, 0.8} is
    // 1.13 from the centre of a circle of radius 1, and {6.2, 1.2} is 0.28 from the stroke's end
    // at {6, 1}, beyond its radius of 0.25.
    for (Case c : {Case{{0.6f, 0.6f}, circle}, Case{{0.8f, 0.8f}, 0}, Case{{3.05f, 0.9f}, bar},
                   Case{{3.9f, 0}, 0},  // inside the bar were it not turned
                   Case{{6.2f, 0.5f}, stroke}, Case{{6.2f, 1.2f}, 0}, Case{{6.3f, 0}, 0}}) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        std::optional<Hit> hit = world.queryPoint(c.p);
        if (c.expected == 0) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->collider, c.expected);
        EXPECT_EQ(hit->point, c.p);
        expectBounds(hit->bounds, world.bounds(c.expected));
    }
}

TEST_F(PhysicsQueries, PointQueryPrefersTheOldestOfOverlappingColliders) {
    ColliderId cover = world.addCircle({0, 0}, 2, false);
    EXPECT_EQ(world.queryPoint({0, 0})->collider, circle);
    // With the older circle disabled, the same point must fall through to the larger one.
    world.setEnabled(circle, false);
    EXPECT_EQ(world.queryPoint({0, 0})->collider, cover);
}

TEST_F(PhysicsQueries, RayCastReturnsTheFirstColliderOnTheWay) {
    struct Case {
        Vec2 from, to;
        ColliderId expected;
        Vec2 point;
    };
    for (Case c : {
             // This ray crosses all three colliders and must report the nearest, entering the
             // circle at x = -1.
             Case{{-5, 0}, {10, 0}, circle, {-1, 0}},
             Case{{10, 0.5f}, {-5, 0.5f}, stroke, {6, 0.5f}},  // centre line, not the radius
             Case{{1.5f, 0.5f}, {5, 0.5f}, bar, {2.9f, 0.5f}},
             Case{{3, 5}, {3, -5}, bar, {3, 1}},
             Case{{-5, 0}, {-1.5f, 0}, 0, {}},  // stops short
             Case{{-5, 3}, {10, 3}, 0, {}},
         }) {
        SCOPED_TRACE(testing::Message()
                     << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y);
        std::optional<Hit> hit = world.rayCast(c.from, c.to);
        if (c.expected == 0) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->collider, c.expected);
        EXPECT_NEAR(hit->point.x, c.point.x, 1e-4f);
        EXPECT_NEAR(hit->point.y, c.point.y, 1e-4f);
        expectBounds(hit->bounds, world.bounds(c.expected));
    }
}

TEST_F(PhysicsQueries, RayStartingInsideOrOfNoLengthIsMetAtItsStart) {
    std::optional<Hit> inside = world.rayCast({0.5f, 0}, {10, 0});
    ASSERT_TRUE(inside.has_value());
    EXPECT_EQ(inside->collider, circle);
    EXPECT_EQ(inside->point, (Vec2{0.5f, 0}));

    // A ray of no length acts as a point query: {3, 0} lies in the bar, {-3, 0} in nothing.
    std::optional<Hit> still = world.rayCast({3, 0}, {3, 0});
    ASSERT_TRUE(still.has_value());
    EXPECT_EQ(still->collider, bar);
    EXPECT_FALSE(world.rayCast({-3, 0}, {-3, 0}).has_value());
}

TEST_F(PhysicsQueries, RemovedAndDisabledCollidersAreNotFound) {
    world.remove(circle);
    world.setEnabled(bar, false);
    EXPECT_FALSE(world.queryPoint({0, 0}).has_value());
    EXPECT_FALSE(world.queryPoint({3, 0}).has_value());
    // The ray passes where the circle and the bar were and reaches the stroke behind them.
    EXPECT_EQ(world.rayCast({-5, 0}, {10, 0})->collider, stroke);
    expectBounds(world.bounds(circle), {});
}

TEST_F(PhysicsQueries, PressedStrokeIsFoundAsAPoint) {
    std::vector<Vec2> press = {{0, 5}, {0, 5}};
    ColliderId pressed = world.addEdge(press, 0, true);
    EXPECT_EQ(world.queryPoint({0, 5})->collider, pressed);
    EXPECT_EQ(world.rayCast({-1, 5}, {1, 5})->collider, pressed);
    // Two equal points and no radius would give an empty shape; the bounds extend by this length
    // on each side instead.
    float r = CollisionWorld::kMinSegmentLength;
    expectBounds(world.bounds(pressed), {{-r, 5 - r}, {r, 5 + r}});
}

}  // namespace
