#pragma once
// A world of 2D trigger colliders in world coordinates, built on Box2D's collision module only
// (shapes, overlap tests, ray casts and the dynamic AABB tree): no b2World, bodies or fixtures.
// It knows nothing of game objects; the object model binds collider components to ids.
//
// Contacts are kept per pair of colliders. An edge collider is many segments inside, but a pair
// begins when any piece of one collider first overlaps any piece of the other and ends only when
// no piece overlaps any more, so replacing an edge's points does not end and re-begin a contact
// that still overlaps.
//
// All calls belong to the frame thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/Math.h"

namespace platform::physics {

/// Names one collider of a world. Ids are never reused; 0 is never a valid id.
using ColliderId = uint32_t;

/// A pair of colliders that began to overlap. a < b.
struct ContactBegin {
    ColliderId a = 0, b = 0;
    constexpr bool operator==(const ContactBegin&) const = default;
};

/// The answer of a point or ray query: the collider, the point where it was met and the
/// collider's bounds.
struct Hit {
    ColliderId collider = 0;
    Vec2 point;
    Bounds bounds;
};

/// Running totals of the work done, for benchmarks and for tests that guard the cost of an
/// update. Piece = one Box2D shape: a circle, a box, an edge segment or an edge's point.
struct CollisionCounters {
    uint64_t piecesInserted = 0;
    uint64_t piecesRemoved = 0;
    uint64_t piecesMoved = 0;   // reshaped in place: a moved circle or box, a changed segment
    uint64_t overlapTests = 0;  // exact shape-against-shape tests made by updateContacts
    uint64_t candidates = 0;    // pieces near a changed piece that updateContacts looked at
};

class CollisionWorld {
  public:
    /// Shorter segments than this are dropped from edges: Box2D (assertions on) aborts on them.
    static constexpr float kMinSegmentLength = 0.005f;  // b2_linearSlop

    CollisionWorld();
    ~CollisionWorld();
    CollisionWorld(const CollisionWorld&) = delete;
    CollisionWorld& operator=(const CollisionWorld&) = delete;

    /// Adds a collider; it is enabled. Pairs are only reported when at least one side hasBody:
    /// two body-less triggers never meet. The sign of radius and half extents is ignored, so a
    /// mirrored transform gives the same shape.
    ColliderId addCircle(Vec2 center, float radius, bool hasBody);
    ColliderId addBox(Vec2 center, Vec2 halfExtents, float angleRadians, bool hasBody);
    /// A polyline of segments with a rounded thickness of edgeRadius on each side (0 = a line).
    /// Segments no longer than kMinSegmentLength are skipped (the polyline stays connected); a
    /// list with points but no segment left collides as a small circle at its last point, so a
    /// stroke that has only just been pressed already touches what lies under the finger.
    ColliderId addEdge(std::span<const Vec2> points, float edgeRadius, bool hasBody);

    /// Change a collider's shape. A setter of another kind than the collider, or an id that
    /// does not exist (any more), changes nothing and returns false.
    bool setCircle(ColliderId id, Vec2 center, float radius);
    bool setBox(ColliderId id, Vec2 center, Vec2 halfExtents, float angleRadians);
    /// Replaces the whole point list. Only the segments after the part the new list shares with
    /// the old one are rebuilt, so growing a stroke by a point costs one segment.
    bool setEdgePoints(ColliderId id, std::span<const Vec2> points);
    /// The same as setEdgePoints with the current list followed by `points`, in time of the
    /// added points only.
    bool appendEdgePoints(ColliderId id, std::span<const Vec2> points);

    /// A disabled collider drops its pairs at once without any report, meets nothing and is not
    /// found by queries. Enabling it again counts every overlap it then has as a new begin.
    bool setEnabled(ColliderId id, bool enabled);
    /// Forgets the collider and its pairs without any report. Returns false for an unknown id.
    bool remove(ColliderId id);

    /// Clears begins, then fills it with every pair that began to overlap since the last call,
    /// once per pair of colliders, in a stable order. A pair that no longer overlaps is
    /// forgotten silently, so a later overlap begins again. Only pieces added or moved since
    /// the last call are searched for new pairs, so an unchanged world costs nothing.
    void updateContacts(std::vector<ContactBegin>& begins);

    /// The enabled collider containing p (an edge contains the points within edgeRadius of it);
    /// the lowest id wins when several do. Hit.point is p.
    std::optional<Hit> queryPoint(Vec2 p) const;
    /// The first enabled collider met on the way from `from` to `to`. A collider that contains
    /// `from` is met at `from`; a zero-length segment is a point query. Edges are met on their
    /// centre line (edgeRadius is not swept).
    std::optional<Hit> rayCast(Vec2 from, Vec2 to) const;

    /// World bounds of the collider's shape (edges: of their segments, with edgeRadius), also
    /// while disabled. Empty bounds at the origin for an unknown id or an edge without points.
    Bounds bounds(ColliderId id) const;
    bool contains(ColliderId id) const;

    const CollisionCounters& counters() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::physics
