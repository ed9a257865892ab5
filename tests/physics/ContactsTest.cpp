// Contact pairs of the collision world: when a pair begins, that it begins once, and what it
// costs to keep them while a stroke grows.
#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "platform/physics/CollisionWorld.h"

namespace {

using platform::Vec2;
using namespace platform::physics;

// Starts from an empty list on each call, so the result holds the begins of this one update and a
// pair reported earlier cannot hide in it.
std::vector<ContactBegin> update(CollisionWorld& world) {
    std::vector<ContactBegin> begins;
    world.updateContacts(begins);
    return begins;
}

// Reports carry the smaller id first. Ordering the two here lets a test name them either way round
// and still compare with ==.
ContactBegin pair(ColliderId x, ColliderId y) {
    return x < y ? ContactBegin{x, y} : ContactBegin{y, x};
}

// A stroke pressed at `start`: the same point twice, as the stroke starts.
std::vector<Vec2> pressAt(Vec2 start) {
    return {start, start};
}

TEST(PhysicsContacts, GrowingStrokeBeginsOncePerCollider) {
    CollisionWorld world;
    ColliderId big = world.addCircle({0, 0}, 1.5f, false);
    ColliderId far = world.addCircle({3, 0}, 0.3f, false);
    std::vector<Vec2> points = pressAt({-1, 0});
    ColliderId stroke = world.addEdge(points, 0.05f, true);

    std::vector<ContactBegin> all;
    for (int i = 1; i <= 40; ++i) {
        // The stroke grows by 0.11 a step. With its radius of 0.05 it comes within reach of `far`
        // at x = 2.65, so that pair begins at i = 34, where x = 2.74.
        points.push_back({-1 + 0.11f * static_cast<float>(i), 0});
        ASSERT_TRUE(world.setEdgePoints(stroke, points));
        // Begins are gathered over all 40 updates, so a pair reported again after a later
        // replacement would show up as an extra entry.
        for (ContactBegin b : update(world)) all.push_back(b);
    }
    // The first 20 replacements all stay inside `big`; the stroke ends at x = 3.4.
    EXPECT_EQ(all, (std::vector<ContactBegin>{pair(big, stroke), pair(far, stroke)}));
}

TEST(PhysicsContacts, SeveralReplacementsBetweenUpdatesBeginOnce) {
    CollisionWorld world;
    ColliderId circle = world.addCircle({0, 0}, 1, false);
    std::vector<Vec2> points = pressAt({0, 0});
    ColliderId stroke = world.addEdge(points, 0, true);
    for (int i = 1; i <= 5; ++i) {
        points.push_back({0.11f * static_cast<float>(i), 0.05f});
        world.setEdgePoints(stroke, points);
    }
    // The collider was replaced five times, but a begin belongs to the pair and not to a
    // replacement or a segment, so there is one.
    EXPECT_EQ(update(world), (std::vector<ContactBegin>{pair(circle, stroke)}));
    EXPECT_TRUE(update(world).empty());
}

TEST(PhysicsContacts, PairEndsWhenNoPieceOverlapsAndThenBeginsAgain) {
    CollisionWorld world;
    ColliderId circle = world.addCircle({2, 0}, 0.3f, false);
    std::vector<Vec2> through = {{0, 0}, {1, 0}, {2, 0}};
    std::vector<Vec2> shortOfIt = {{0, 0}, {1, 0}};
    std::vector<Vec2> elsewhere = {{0, 5}, {1, 5}, {2, 5}};
    ColliderId stroke = world.addEdge(through, 0, true);
    EXPECT_EQ(update(world).size(), 1u);

    // Only the segment that reached the circle goes: the pair must notice it ended.
    world.setEdgePoints(stroke, shortOfIt);
    // The end of a pair is not reported as such. It shows only in the next begin, which could not
    // come if the pair were still held as touching.
    EXPECT_TRUE(update(world).empty());
    world.setEdgePoints(stroke, through);
    EXPECT_EQ(update(world), (std::vector<ContactBegin>{pair(circle, stroke)}));

    world.setEdgePoints(stroke, elsewhere);
    EXPECT_TRUE(update(world).empty());
    // Every segment moved rather than grew: the stroke must be found where it went.
    ColliderId there = world.addCircle({1, 5}, 0.2f, false);
    EXPECT_EQ(update(world), (std::vector<ContactBegin>{pair(there, stroke)}));
    // (1.5, 5) lies 0.5 from the centre of `there`, beyond its radius of 0.2, so only the moved
    // stroke can answer.
    EXPECT_EQ(world.queryPoint({1.5f, 5})->collider, stroke);
    world.setEdgePoints(stroke, through);
    // The pair with `there` ends in this same update, again without an entry, while the one with
    // `circle` begins anew.
    EXPECT_EQ(update(world), (std::vector<ContactBegin>{pair(circle, stroke)}));
}

TEST(PhysicsContacts, OnlyPairsWithABodyAreReported) {
    struct Case {
        bool firstHasBody, secondHasBody;
        size_t begins;
    };
    for (Case c :
         {Case{false, false, 0}, Case{true, false, 1}, Case{false, true, 1}, Case{true, true, 1}}) {
        SCOPED_TRACE(testing::Message() << c.firstHasBody << c.secondHasBody);
        CollisionWorld world;
        world.addCircle({0, 0}, 1, c.firstHasBody);
        // The line passes through the circle in all four cases, so the body flags alone decide
        // whether a begin is reported.
        std::vector<Vec2> line = {{-2, 0.5f}, {2, 0.5f}};
        world.addEdge(line, 0, c.secondHasBody);
        EXPECT_EQ(update(world).size(), c.begins);
    }
}

TEST(PhysicsContacts, SegmentJumpingOverASmallTriggerBegins) {
    CollisionWorld world;
    ColliderId dot = world.addCircle({0, 0}, 0.05f, false);
    ColliderId wall = world.addBox({3, 0}, {0.02f, 2}, 0, false);
    std::vector<Vec2> points = pressAt({-1, 0.01f});
    ColliderId stroke = world.addEdge(points, 0, true);
    EXPECT_TRUE(update(world).empty());

    // Neither end of the new segments lies inside the dot or the wall.
    points.push_back({1, 0.01f});
    world.setEdgePoints(stroke, points);
    // The new segment passes 0.01 from the centre of the dot, within its radius of 0.05, though
    // both ends are 1 away. A test of end points alone would miss it.
    EXPECT_EQ(update(world), (std::vector<ContactBegin>{pair(dot, stroke)}));
    points.push_back({4, 0.5f});
    world.setEdgePoints(stroke, points);
    // From (1, 0.01) to (4, 0.5) the line crosses x = 3 at about y = 0.34, well inside the wall's
    // height of 2 either way. The dot is still touched by the earlier segment and so is not
    // reported again.
    EXPECT_EQ(update(world), (std::vector<ContactBegin>{pair(wall, stroke)}));
}

TEST(PhysicsContacts, PressOnATriggerCountsAsAPoint) {
    CollisionWorld world;
    ColliderId circle = world.addCircle({0, 0}, 0.3f, false);
    // Both points are the same, so there is no segment to test. The press must still count as a
    // point, 0.14 from the centre and so within the radius of 0.3.
    std::vector<Vec2> points = pressAt({0.1f, 0.1f});
    ColliderId stroke = world.addEdge(points, 0, true);
    EXPECT_EQ(update(world), (std::vector<ContactBegin>{pair(circle, stroke)}));
    EXPECT_EQ(world.counters().piecesInserted, 2u);  // the circle and the stroke's point
}

TEST(PhysicsContacts, ShortSegmentsAreDroppedButTheLineStaysConnected) {
    CollisionWorld world;
    // A stroke of 0.003 steps: every step alone is too short to be a segment.
    ColliderId dot = world.addCircle({-0.2f, 0}, 0.02f, false);
    std::vector<Vec2> points = pressAt({-0.5f, 0});
    ColliderId stroke = world.addEdge(points, 0, true);
    // A step is measured from the last point kept, not from the last one given, so short steps add
    // up until they make a segment. Measured one by one, all 200 would be dropped and the stroke
    // would never reach the dot.
    for (int i = 1; i <= 200; ++i) {
        points.push_back({-0.5f + 0.003f * static_cast<float>(i), 0});
        world.setEdgePoints(stroke, points);
    }
    EXPECT_EQ(update(world), (std::vector<ContactBegin>{pair(dot, stroke)}));
    platform::Bounds b = world.bounds(stroke);
    EXPECT_NEAR(b.min.x, -0.5f, 1e-4f);
    // The end may fall short of 0.1 by the steps still too short to form a segment, hence the
    // tolerance of one minimum length.
    EXPECT_NEAR(b.max.x, 0.1f, CollisionWorld::kMinSegmentLength);

    // Repeated points in the middle leave two segments: a-b and b-c.
    CollisionWorld other;
    // The second (0, 0) adds nothing, (1, 0) closes the first segment, the hop of 0.001 and the
    // way back are too short, (1, 1) closes the second, and its repeat adds nothing.
    std::vector<Vec2> repeats = {{0, 0}, {0, 0}, {1, 0}, {1, 0.001f}, {1, 0}, {1, 1}, {1, 1}};
    other.addEdge(repeats, 0, true);
    EXPECT_EQ(other.counters().piecesInserted, 2u);
}

TEST(PhysicsContacts, EdgeLeavingAPointBecomesSegments) {
    CollisionWorld world;
    ColliderId circle = world.addCircle({2, 0}, 0.2f, false);
    std::vector<Vec2> points = pressAt({0, 0});
    ColliderId stroke = world.addEdge(points, 0, true);
    EXPECT_TRUE(update(world).empty());
    points.push_back({2, 0});
    world.setEdgePoints(stroke, points);
    EXPECT_EQ(update(world), (std::vector<ContactBegin>{pair(circle, stroke)}));
    EXPECT_EQ(world.counters().piecesRemoved, 1u);  // the point gave way to the segment

    // Back to a single point away from the circle: the pair ends.
    world.setEdgePoints(stroke, pressAt({0, 0}));
    EXPECT_TRUE(update(world).empty());
    // The point now moves without ever becoming a segment. It must be found at its new place, so
    // the pair begins again.
    world.setEdgePoints(stroke, pressAt({2, 0}));
    EXPECT_EQ(update(world), (std::vector<ContactBegin>{pair(circle, stroke)}));
}

// A stroke wandering over a field of triggers, long enough that a rebuild would show.
class PhysicsCost : public testing::Test {
  protected:
    // Settles the world before each test: the 20 begins are taken here, so counters read
    // afterwards show only the cost of the test's own change.
    void SetUp() override {
        for (int i = 0; i < 20; ++i) {
            world.addCircle({-4.5f + 0.5f * static_cast<float>(i), 0}, 0.3f, false);
        }
        for (int i = 0; i < 500; ++i) {
            float x = -5 + 0.02f * static_cast<float>(i);
            // The steps of 0.02 in x run from -5 to 4.98, and the sine keeps y within 0.2, so the
            // stroke passes through each circle of radius 0.3 on the axis.
            points.push_back({x, 0.2f * std::sin(static_cast<float>(i))});
        }
        stroke = world.addEdge(points, 0.05f, true);
        EXPECT_EQ(update(world).size(), 20u);
    }

    CollisionWorld world;
    std::vector<Vec2> points;
    ColliderId stroke = 0;
};

TEST_F(PhysicsCost, AppendingAPointAddsOneSegmentAndFewTests) {
    CollisionCounters before = world.counters();
    points.push_back({5.02f, 0});
    world.setEdgePoints(stroke, points);
    // The new segment reaches only the last circle, at x = 5, which the stroke already touches, so
    // nothing begins.
    EXPECT_TRUE(update(world).empty());
    CollisionCounters after = world.counters();
    EXPECT_EQ(after.piecesInserted - before.piecesInserted, 1u);
    EXPECT_EQ(after.piecesRemoved, before.piecesRemoved);
    // A ceiling rather than an exact count. It leaves room for a few neighbours but lies far below
    // what testing the whole stroke would cost.
    EXPECT_LE(after.overlapTests - before.overlapTests, 4u);
}

TEST_F(PhysicsCost, ReplacingTheTailRebuildsOnlyTheTail) {
    CollisionCounters before = world.counters();
    // Shifting points 497 to 499 changes the segments 496-497, 497-498 and 498-499. These three
    // are moved in place, so nothing is counted as inserted or removed.
    for (size_t i = points.size() - 3; i < points.size(); ++i) points[i].y += 0.5f;
    world.setEdgePoints(stroke, points);
    update(world);
    CollisionCounters after = world.counters();
    EXPECT_EQ(after.piecesMoved - before.piecesMoved, 3u);
    EXPECT_EQ(after.piecesInserted, before.piecesInserted);
    EXPECT_EQ(after.piecesRemoved, before.piecesRemoved);
    // Re-checking the 20 pairs looks at segments near each circle, not at all 499.
    EXPECT_LE(after.overlapTests - before.overlapTests, 100u);
}

TEST_F(PhysicsCost, UnchangedWorldCostsNothing) {
    CollisionCounters before = world.counters();
    world.setEdgePoints(stroke, points);
    // Ids count up from 1 in the order of adding, so 1 is the first circle from SetUp. A set with
    // equal values must not mark it as changed.
    world.setCircle(1, {-4.5f, 0}, 0.3f);  // where it already is
    EXPECT_TRUE(update(world).empty());
    CollisionCounters after = world.counters();
    EXPECT_EQ(after.piecesInserted, before.piecesInserted);
    EXPECT_EQ(after.piecesMoved, before.piecesMoved);
    EXPECT_EQ(after.overlapTests, before.overlapTests);
}

TEST_F(PhysicsCost, AppendingCostsOnlyTheAddedPoints) {
    CollisionCounters before = world.counters();
    // Only the new points are passed. The first joins on to the stroke's last point at x = 4.98,
    // so two points give two segments.
    ASSERT_TRUE(world.appendEdgePoints(stroke, std::vector<Vec2>{{5.02f, 0}, {5.13f, 0}}));
    EXPECT_TRUE(update(world).empty());
    CollisionCounters after = world.counters();
    EXPECT_EQ(after.piecesInserted - before.piecesInserted, 2u);
    EXPECT_EQ(after.piecesMoved, before.piecesMoved);
    EXPECT_EQ(after.piecesRemoved, before.piecesRemoved);
    EXPECT_LE(after.overlapTests - before.overlapTests, 8u);
}

// Growing by appends must leave the collider exactly as replacing its whole list does: the
// same segments (short steps dropped across appends too), bounds and contacts.
TEST(PhysicsContacts, AppendingMatchesReplacingTheWholeList) {
    // Each outer entry is one stroke, and each list inside it is the argument of one append.
    const std::vector<std::vector<Vec2>> appends[] = {
        // pressed (a point), then away over the circle
        {{{-1, 0}, {-1, 0}}, {{-0.5f, 0}}, {{0, 0}, {0.5f, 0}}, {{1, 0}}},
        // steps shorter than a segment, split over several appends
        {{{-0.3f, 0}}, {{-0.298f, 0}}, {{-0.296f, 0}, {-0.294f, 0}}, {{0.3f, 0.01f}}},
        // a single point first, then nothing, then points
        {{{0.05f, 0.05f}}, {}, {{2, 2}}},
    };
    for (size_t k = 0; k < std::size(appends); ++k) {
        SCOPED_TRACE(k);
        // The second pass grows the stroke while it is disabled, to show that appends are kept
        // then and take effect once it is enabled.
        for (bool disabledWhileGrowing : {false, true}) {
            CollisionWorld replaced, appended;
            ColliderId c1 = replaced.addCircle({0, 0}, 0.1f, false);
            ColliderId c2 = appended.addCircle({0, 0}, 0.1f, false);
            ColliderId s1 = replaced.addEdge({}, 0.02f, true);
            ColliderId s2 = appended.addEdge({}, 0.02f, true);
            if (disabledWhileGrowing) appended.setEnabled(s2, false);
            std::vector<Vec2> all;
            std::vector<ContactBegin> got1, got2;
            for (const auto& part : appends[k]) {
                // The replaced stroke needs the whole list so far, the appended one only the new
                // part. An empty part must be accepted by both.
                all.insert(all.end(), part.begin(), part.end());
                ASSERT_TRUE(replaced.setEdgePoints(s1, all));
                ASSERT_TRUE(appended.appendEdgePoints(s2, part));
                for (auto b : update(replaced)) got1.push_back(b);
                if (!disabledWhileGrowing)
                    for (auto b : update(appended)) got2.push_back(b);
            }
            if (disabledWhileGrowing) {
                appended.setEnabled(s2, true);
                // All the growth meets the circle in this single update, which must give the same
                // begins as the updates along the way did in the other world.
                got2 = update(appended);
            }
            // Ids can be compared across the two worlds because both add the circle first and the
            // stroke second.
            EXPECT_EQ(got1, got2);
            // No stroke loses the circle once it has met it. The third starts inside it, 0.07 from
            // the centre, and its later segment still leaves from there.
            EXPECT_EQ(got1.size(), 1u);
            // Inserted minus removed is the number of pieces that remain. That must agree, while
            // the work done to get there may differ.
            EXPECT_EQ(replaced.counters().piecesInserted - replaced.counters().piecesRemoved,
                      appended.counters().piecesInserted - appended.counters().piecesRemoved);
            platform::Bounds b1 = replaced.bounds(s1), b2 = appended.bounds(s2);
            EXPECT_EQ(b1.min, b2.min);
            EXPECT_EQ(b1.max, b2.max);
            (void)c1, (void)c2;
        }
    }
    CollisionWorld world;
    ColliderId circle = world.addCircle({0, 0}, 1, false);
    // Appending is refused for a collider that is not an edge and, below, for an id that was never
    // given out.
    EXPECT_FALSE(world.appendEdgePoints(circle, std::vector<Vec2>{{1, 1}}));
    EXPECT_FALSE(world.appendEdgePoints(99, std::vector<Vec2>{{1, 1}}));
}

// A stroke scribbled 200 times across a trigger that keeps moving (a pulsing waypoint): once
// the pair is known, an update looks at one of the stroke's segments there, not at all 200.
TEST(PhysicsContacts, MovingTriggerUnderADenseStrokeCostsOneSegmentAnUpdate) {
    CollisionWorld world;
    ColliderId waypoint = world.addCircle({0, 0}, 0.3f, false);
    std::vector<Vec2> scribble;
    for (int i = 0; i < 200; ++i)
        scribble.push_back({i % 2 ? 1.0f : -1.0f, 0.001f * static_cast<float>(i)});
    // At x = 0 the segments lie between y = 0 and 0.2, so all 199 of them cross the circle of
    // radius 0.3. Looking at each one would exceed the limits below at once.
    ColliderId stroke = world.addEdge(scribble, 0.05f, true);
    EXPECT_EQ(update(world), (std::vector<ContactBegin>{pair(waypoint, stroke)}));
    for (int k = 1; k <= 10; ++k) {
        CollisionCounters before = world.counters();
        // The radius grows from 0.31 to 0.40, so the pair goes on touching and only has to be
        // confirmed.
        world.setCircle(waypoint, {0, 0}, 0.3f + 0.01f * static_cast<float>(k));
        EXPECT_TRUE(update(world).empty());
        CollisionCounters after = world.counters();
        EXPECT_LE(after.candidates - before.candidates, 2u);
        EXPECT_LE(after.overlapTests - before.overlapTests, 2u);
    }
}

TEST(PhysicsContacts, RemovingOrDisablingForgetsPairsSilently) {
    for (bool removeIt : {true, false}) {
        SCOPED_TRACE(removeIt ? "remove" : "disable");
        CollisionWorld world;
        ColliderId circle = world.addCircle({0, 0}, 0.5f, false);
        std::vector<Vec2> line = {{-1, 0}, {1, 0}};
        ColliderId stroke = world.addEdge(line, 0, true);
        ASSERT_EQ(update(world).size(), 1u);

        // Both calls return true when they succeed, so one check serves either way of taking the
        // circle out.
        EXPECT_TRUE(removeIt ? world.remove(circle) : world.setEnabled(circle, false));
        EXPECT_TRUE(update(world).empty());
        // The point lies inside the circle's old area but off the stroke at y = 0, so a hit could
        // only come from the circle.
        EXPECT_FALSE(world.queryPoint({0, 0.4f}).has_value());

        // While gone it meets nothing, even when the stroke changes over it.
        std::vector<Vec2> longer = {{-1, 0}, {1, 0}, {0, 0.2f}};
        world.setEdgePoints(stroke, longer);
        EXPECT_TRUE(update(world).empty());

        if (removeIt) {
            EXPECT_FALSE(world.contains(circle));
            EXPECT_FALSE(world.remove(circle));
            EXPECT_FALSE(world.setCircle(circle, {0, 0}, 1));
            // A new collider of the same shape in the same place gets an id of its own, so an old
            // id kept somewhere cannot come to mean another collider.
            ColliderId again = world.addCircle({0, 0}, 0.5f, false);
            EXPECT_NE(again, circle);
            EXPECT_EQ(update(world), (std::vector<ContactBegin>{pair(again, stroke)}));
        } else {
            world.setEnabled(circle, true);
            // The id is unchanged and the pair was reported before, yet it begins again: disabling
            // forgot it rather than pausing it.
            EXPECT_EQ(update(world), (std::vector<ContactBegin>{pair(circle, stroke)}));
        }
    }
}

TEST(PhysicsContacts, DisabledColliderNeverBeginsAndKeepsItsShapeChanges) {
    CollisionWorld world;
    ColliderId circle = world.addCircle({5, 5}, 0.5f, false);
    world.setEnabled(circle, false);
    std::vector<Vec2> line = {{-1, 0}, {1, 0}};
    ColliderId stroke = world.addEdge(line, 0, true);
    // Moved on to the line while disabled. The begin at the end of the test depends on this, since
    // at (5, 5) the circle would miss the stroke.
    world.setCircle(circle, {0, 0}, 0.5f);
    EXPECT_TRUE(update(world).empty());
    // Now the other side is the disabled one. A single disabled collider is enough to keep a pair
    // from beginning.
    world.setEnabled(stroke, false);
    world.setEnabled(circle, true);
    EXPECT_TRUE(update(world).empty());
    world.setEnabled(stroke, true);
    EXPECT_EQ(update(world), (std::vector<ContactBegin>{pair(circle, stroke)}));
}

TEST(PhysicsContacts, SettersRejectAnotherKind) {
    CollisionWorld world;
    ColliderId circle = world.addCircle({0, 0}, 1, false);
    ColliderId box = world.addBox({0, 0}, {1, 1}, 0, false);
    std::vector<Vec2> line = {{0, 0}, {1, 0}};
    EXPECT_FALSE(world.setBox(circle, {0, 0}, {1, 1}, 0));
    EXPECT_FALSE(world.setEdgePoints(box, line));
    EXPECT_FALSE(world.setCircle(box, {0, 0}, 1));
    // Ids start at 1, so 0 names no collider and is refused like an unknown one.
    EXPECT_FALSE(world.setEnabled(0, false));
}

TEST(PhysicsContacts, CircleMeetsBoxByExactShapeNotBounds) {
    // The names are fractions of a full turn: pi / 2 is a quarter, pi / 4 an eighth.
    const float quarter = std::numbers::pi_v<float> / 2;
    const float eighth = std::numbers::pi_v<float> / 4;
    struct Case {
        const char* name;
        Vec2 half;
        float angle;
        Vec2 center;
        float radius;
        bool meets;
    };
    // The corner (0.5, 0.5) is 0.141 from (0.6, 0.6): a radius of 0.1 falls short although the
    // bounding boxes meet, and 0.15 reaches it. Beside the diagonal bar the centre is 0.42 from
    // the bar's axis, which leaves 0.32 after its half thickness, more than the radius of 0.2,
    // although the centre lies inside the bar's bounding box.
    for (Case c : {
             Case{"beside the corner", {0.5f, 0.5f}, 0, {0.6f, 0.6f}, 0.1f, false},
             Case{"reaching the corner", {0.5f, 0.5f}, 0, {0.6f, 0.6f}, 0.15f, true},
             Case{"above a flat bar", {1, 0.1f}, 0, {0, 0.6f}, 0.2f, false},
             Case{"on an upright bar", {1, 0.1f}, quarter, {0, 0.6f}, 0.2f, true},
             Case{"on a diagonal bar", {1, 0.1f}, eighth, {0.6f, 0.6f}, 0.05f, true},
             Case{"beside a diagonal bar", {1, 0.1f}, eighth, {0.6f, 0.0f}, 0.2f, false},
         }) {
        SCOPED_TRACE(c.name);
        CollisionWorld world;
        world.addBox({0, 0}, c.half, c.angle, false);
        world.addCircle(c.center, c.radius, true);
        EXPECT_EQ(update(world).size(), c.meets ? 1u : 0u);
    }
}

TEST(PhysicsContacts, MovingShapesBeginEachTimeTheyMeetAgain) {
    CollisionWorld world;
    ColliderId box = world.addBox({0, 0}, {1, 0.1f}, 0, false);
    ColliderId ball = world.addCircle({0, 1}, 0.2f, true);
    EXPECT_TRUE(update(world).empty());
    // The bar's top is at y = 0.1, so the centre is 0.1 above it and within the radius of 0.2.
    world.setCircle(ball, {0.5f, 0.2f}, 0.2f);
    EXPECT_EQ(update(world), (std::vector<ContactBegin>{pair(box, ball)}));
    world.setCircle(ball, {0.4f, 0.15f}, 0.2f);  // still touching
    EXPECT_TRUE(update(world).empty());
    world.setCircle(ball, {0, 1}, 0.2f);
    EXPECT_TRUE(update(world).empty());
    // This time the box turns and the ball stays where it was. A change on either side must have
    // the pair tested again.
    world.setBox(box, {0, 0}, {1, 0.1f}, std::numbers::pi_v<float> / 2);  // now reaches y = 1
    EXPECT_EQ(update(world), (std::vector<ContactBegin>{pair(box, ball)}));
}

}  // namespace
