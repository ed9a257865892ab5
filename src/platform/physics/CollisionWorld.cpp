#include "platform/physics/CollisionWorld.h"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_dynamic_tree.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "platform/Compat.h"

namespace platform::physics {
namespace {

static_assert(CollisionWorld::kMinSegmentLength == b2_linearSlop);

enum class Kind : uint8_t { Circle, Box, Edge };

using PieceShape = std::variant<b2CircleShape, b2PolygonShape, b2EdgeShape>;

b2Vec2 toB2(Vec2 v) {
    return {v.x, v.y};
}

const b2Shape& shapeOf(const PieceShape& shape) {
    return std::visit([](const auto& s) -> const b2Shape& { return s; }, shape);
}

const b2Transform& identity() {
    static const b2Transform xf = [] {
        b2Transform t;
        t.SetIdentity();
        return t;
    }();
    return xf;
}

b2AABB aabbOf(const PieceShape& shape) {
    b2AABB box;
    shapeOf(shape).ComputeAABB(&box, identity(), 0);
    return box;
}

b2CircleShape makeCircle(Vec2 center, float radius) {
    b2CircleShape s;
    s.m_p = toB2(center);
    s.m_radius = std::abs(radius);
    return s;
}

b2PolygonShape makeBox(Vec2 center, Vec2 halfExtents, float angle) {
    b2PolygonShape s;
    s.SetAsBox(std::abs(halfExtents.x), std::abs(halfExtents.y), toB2(center), angle);
    // Box2D keeps a skin around polygons for stacking; triggers want the exact box.
    s.m_radius = 0;
    return s;
}

b2EdgeShape makeSegment(b2Vec2 v1, b2Vec2 v2, float radius) {
    b2EdgeShape s;
    s.SetTwoSided(v1, v2);
    s.m_radius = radius;
    return s;
}

bool sameCircle(const b2CircleShape& a, const b2CircleShape& b) {
    return a.m_p == b.m_p && a.m_radius == b.m_radius;
}

bool samePolygon(const b2PolygonShape& a, const b2PolygonShape& b) {
    return a.m_count == b.m_count &&
           std::equal(a.m_vertices, a.m_vertices + a.m_count, b.m_vertices,
                      [](b2Vec2 u, b2Vec2 v) { return u == v; });
}

uint64_t pairKey(ColliderId a, ColliderId b) {
    if (a > b) std::swap(a, b);
    return (uint64_t{a} << 32) | b;
}

ColliderId pairFirst(uint64_t key) {
    return static_cast<ColliderId>(key >> 32);
}
ColliderId pairSecond(uint64_t key) {
    return static_cast<ColliderId>(key & 0xFFFFFFFFu);
}

Bounds toBounds(const b2AABB& box) {
    return {{box.lowerBound.x, box.lowerBound.y}, {box.upperBound.x, box.upperBound.y}};
}

template <class F>
struct QueryAdapter {
    F f;
    bool QueryCallback(int32 proxyId) { return f(proxyId); }
};

template <class F>
struct RayAdapter {
    F f;
    float RayCastCallback(const b2RayCastInput& input, int32 proxyId) { return f(input, proxyId); }
};

}  // namespace

// One Box2D shape of a collider: a circle, a box, an edge's point or one edge segment.
struct Piece {
    ColliderId owner = 0;  // 0 marks a free slot
    bool hasBody = false;
    bool dirty = false;  // added or moved since the last update: search it for new pairs
    b2DynamicTree* tree = nullptr;
    int32 treeId = b2_nullNode;
    b2AABB aabb{};  // tight; the tree holds a fattened copy
    PieceShape shape;
};

// A vertex an edge's segments start or end at; source is its index in the caller's list.
struct KeptVertex {
    b2Vec2 v;
    uint32_t source;
};

struct Collider {
    Kind kind = Kind::Circle;
    bool hasBody = false;
    bool enabled = true;
    bool pairsToCheck = false;  // lost or moved a piece: its pairs may have ended
    float edgeRadius = 0;
    PieceShape shape;  // circle and box: the current shape, also while disabled
    std::vector<Vec2> points;
    std::vector<KeptVertex> kept;
    bool pointPiece = false;       // the edge has no segment and collides as a point
    std::vector<uint32_t> pieces;  // empty while disabled; an edge's are in segment order
    // An edge's own tree of segments, and its entry in the world's tree of edges.
    std::unique_ptr<b2DynamicTree> segments;
    int32 edgeProxy = b2_nullNode;
    b2AABB segmentBounds{};

    bool hasSegments() const { return kind == Kind::Edge && !pieces.empty() && !pointPiece; }
};

// Three trees, so that a stroke's segments never have to wade through each other: circles,
// boxes and edge points in `shapes`; one box per edge around its segments in `edges`; and the
// segments in the edge's own tree.
struct CollisionWorld::Impl {
    b2DynamicTree shapes;
    b2DynamicTree edges;
    std::vector<Piece> pieces;
    std::vector<uint32_t> freePieces;
    std::vector<uint32_t> dirtyPieces;
    std::unordered_map<ColliderId, Collider> colliders;
    std::vector<ColliderId> toCheck;
    std::vector<uint64_t> pairList;
    std::unordered_set<uint64_t> pairSet;
    ColliderId nextId = 1;
    CollisionCounters counters;

    Collider& insert(ColliderId id, Kind kind, bool hasBody) {
        Collider& c = colliders[id];
        c.kind = kind;
        c.hasBody = hasBody;
        if (kind == Kind::Edge) c.segments = std::make_unique<b2DynamicTree>();
        return c;
    }

    Collider* find(ColliderId id) {
        auto it = colliders.find(id);
        return it == colliders.end() ? nullptr : &it->second;
    }
    const Collider* find(ColliderId id) const {
        auto it = colliders.find(id);
        return it == colliders.end() ? nullptr : &it->second;
    }

    static uint32_t slotOf(const b2DynamicTree& tree, int32 proxyId) {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(tree.GetUserData(proxyId)));
    }

    // What a visit of forEachPieceNear asks for next.
    enum class Next { Stop, Go, SkipOwner };

    // Calls visit(piece) for every piece whose fattened box overlaps box, in every tree but
    // the segments of `skip`. visit returns Stop to end, SkipOwner to pass over the rest of
    // that piece's edge (a stroke lying many times over a trigger is met once, not per
    // segment), Go otherwise.
    template <class F>
    void forEachPieceNear(const b2AABB& box, ColliderId skip, F&& visit) const {
        bool going = true;
        auto inShapes = [&](int32 proxyId) {
            going = visit(pieces[slotOf(shapes, proxyId)]) != Next::Stop;
            return going;
        };
        QueryAdapter<decltype(inShapes)> shapeAdapter{inShapes};
        shapes.Query(&shapeAdapter, box);
        if (!going) return;
        auto inEdges = [&](int32 edgeProxy) {
            ColliderId id =
                static_cast<ColliderId>(reinterpret_cast<uintptr_t>(edges.GetUserData(edgeProxy)));
            if (id == skip) return true;
            const b2DynamicTree& segments = *colliders.at(id).segments;
            auto inSegments = [&](int32 proxyId) {
                Next next = visit(pieces[slotOf(segments, proxyId)]);
                going = next != Next::Stop;
                return next == Next::Go;
            };
            QueryAdapter<decltype(inSegments)> segmentAdapter{inSegments};
            segments.Query(&segmentAdapter, box);
            return going;
        };
        QueryAdapter<decltype(inEdges)> edgeAdapter{inEdges};
        edges.Query(&edgeAdapter, box);
    }

    void markDirty(uint32_t slot) {
        Piece& p = pieces[slot];
        if (p.dirty) return;
        p.dirty = true;
        dirtyPieces.push_back(slot);
    }

    void markPairsToCheck(ColliderId id, Collider& c) {
        if (c.pairsToCheck) return;
        c.pairsToCheck = true;
        toCheck.push_back(id);
    }

    uint32_t createPiece(ColliderId owner, bool hasBody, b2DynamicTree& tree,
                         const PieceShape& shape) {
        uint32_t slot;
        if (freePieces.empty()) {
            slot = static_cast<uint32_t>(pieces.size());
            pieces.emplace_back();
        } else {
            slot = freePieces.back();
            freePieces.pop_back();
        }
        Piece& p = pieces[slot];
        p.owner = owner;
        p.hasBody = hasBody;
        p.shape = shape;
        p.aabb = aabbOf(shape);
        p.tree = &tree;
        p.treeId = tree.CreateProxy(p.aabb, reinterpret_cast<void*>(uintptr_t{slot}));
        p.dirty = false;
        markDirty(slot);
        ++counters.piecesInserted;
        return slot;
    }

    void destroyPiece(uint32_t slot) {
        Piece& p = pieces[slot];
        p.tree->DestroyProxy(p.treeId);
        p.owner = 0;
        p.dirty = false;  // a stale entry in dirtyPieces is skipped
        p.tree = nullptr;
        p.treeId = b2_nullNode;
        freePieces.push_back(slot);
        ++counters.piecesRemoved;
    }

    void movePiece(uint32_t slot, const PieceShape& shape) {
        Piece& p = pieces[slot];
        p.shape = shape;
        p.aabb = aabbOf(shape);
        p.tree->MoveProxy(p.treeId, p.aabb, b2Vec2_zero);
        markDirty(slot);
        ++counters.piecesMoved;
    }

    void destroyPieces(Collider& c) {
        for (uint32_t slot : c.pieces) destroyPiece(slot);
        c.pieces.clear();
        c.pointPiece = false;
        if (c.edgeProxy != b2_nullNode) {
            edges.DestroyProxy(c.edgeProxy);
            c.edgeProxy = b2_nullNode;
        }
    }

    // Creates the edge's missing pieces: the segments after those it still has, or its point.
    void createEdgePieces(ColliderId id, Collider& c) {
        if (c.kept.size() >= 2) {
            for (size_t i = c.pieces.size(); i + 1 < c.kept.size(); ++i) {
                uint32_t slot =
                    createPiece(id, c.hasBody, *c.segments,
                                makeSegment(c.kept[i].v, c.kept[i + 1].v, c.edgeRadius));
                c.pieces.push_back(slot);
                c.segmentBounds =
                    i == 0
                        ? pieces[slot].aabb
                        : b2AABB{b2Min(c.segmentBounds.lowerBound, pieces[slot].aabb.lowerBound),
                                 b2Max(c.segmentBounds.upperBound, pieces[slot].aabb.upperBound)};
            }
        } else if (!c.points.empty()) {
            float radius = std::max(c.edgeRadius, kMinSegmentLength);
            c.pieces.push_back(
                createPiece(id, c.hasBody, shapes, makeCircle(c.points.back(), radius)));
            c.pointPiece = true;
        }
        placeEdgeProxy(id, c);
    }

    void recomputeSegmentBounds(Collider& c) {
        if (!c.hasSegments()) return;
        c.segmentBounds = pieces[c.pieces[0]].aabb;
        for (uint32_t slot : c.pieces) c.segmentBounds.Combine(pieces[slot].aabb);
    }

    void placeEdgeProxy(ColliderId id, Collider& c) {
        if (!c.hasSegments()) {
            if (c.edgeProxy != b2_nullNode) edges.DestroyProxy(c.edgeProxy);
            c.edgeProxy = b2_nullNode;
        } else if (c.edgeProxy == b2_nullNode) {
            c.edgeProxy =
                edges.CreateProxy(c.segmentBounds, reinterpret_cast<void*>(uintptr_t{id}));
        } else {
            edges.MoveProxy(c.edgeProxy, c.segmentBounds, b2Vec2_zero);
        }
    }

    void createPieces(ColliderId id, Collider& c) {
        if (c.kind == Kind::Edge) {
            createEdgePieces(id, c);
        } else {
            c.pieces.push_back(createPiece(id, c.hasBody, shapes, c.shape));
        }
    }

    // Takes the new point list and returns how many of the edge's segments stay as they are.
    size_t replaceEdgePoints(Collider& c, std::span<const Vec2> points) {
        size_t common = 0;
        size_t shorter = std::min(points.size(), c.points.size());
        while (common < shorter && points[common] == c.points[common]) ++common;

        // A vertex is kept or not from the points before it alone, so those kept from the
        // shared part, and the segments between them, are unchanged.
        while (!c.kept.empty() && c.kept.back().source >= common) c.kept.pop_back();
        size_t unchangedSegments = c.kept.empty() ? 0 : c.kept.size() - 1;

        c.points.assign(points.begin(), points.end());
        keepVertices(c, common);
        return unchangedSegments;
    }

    // Adds points at the end and returns how many of the edge's segments stay as they are
    // (all of them: a vertex is kept or not from the points before it alone).
    size_t appendEdgePoints(Collider& c, std::span<const Vec2> points) {
        size_t unchangedSegments = c.kept.empty() ? 0 : c.kept.size() - 1;
        size_t next = c.points.size();
        c.points.insert(c.points.end(), points.begin(), points.end());
        keepVertices(c, next);
        return unchangedSegments;
    }

    // Extends the kept vertices with those of c.points from index `next` on.
    void keepVertices(Collider& c, size_t next) {
        if (c.kept.empty() && !c.points.empty()) {
            c.kept.push_back({toB2(c.points[0]), 0});
            next = std::max<size_t>(next, 1);
        }
        constexpr float minSq = kMinSegmentLength * kMinSegmentLength;
        for (size_t i = next; i < c.points.size(); ++i) {
            b2Vec2 v = toB2(c.points[i]);
            if (b2DistanceSquared(v, c.kept.back().v) > minSq) {
                c.kept.push_back({v, static_cast<uint32_t>(i)});
            }
        }
    }

    // Brings the edge's pieces up to its kept vertices; the first `unchanged` segments are
    // already right.
    void rebuildEdge(ColliderId id, Collider& c, size_t unchanged) {
        if (!c.enabled) return;
        if (c.pointPiece) {
            destroyPieces(c);
            markPairsToCheck(id, c);
        }
        // Changed segments reuse the pieces at their index: the tree leaves a piece in place
        // while it stays inside its fattened box, which is cheaper than taking it out and
        // putting it back.
        size_t segments = c.kept.size() >= 2 ? c.kept.size() - 1 : 0;
        size_t reused = std::min(c.pieces.size(), segments);
        for (size_t i = unchanged; i < reused; ++i) {
            movePiece(c.pieces[i], makeSegment(c.kept[i].v, c.kept[i + 1].v, c.edgeRadius));
        }
        bool shrankOrMoved = reused > unchanged || c.pieces.size() > segments;
        while (c.pieces.size() > segments) {
            destroyPiece(c.pieces.back());
            c.pieces.pop_back();
        }
        if (shrankOrMoved) {
            markPairsToCheck(id, c);
            recomputeSegmentBounds(c);
        }
        createEdgePieces(id, c);
    }

    void forgetPairs(ColliderId id) {
        for (size_t i = 0; i < pairList.size();) {
            uint64_t key = pairList[i];
            if (pairFirst(key) == id || pairSecond(key) == id) {
                pairSet.erase(key);
                pairList[i] = pairList.back();
                pairList.pop_back();
            } else {
                ++i;
            }
        }
    }

    bool piecesOverlap(const Piece& p, const Piece& q) {
        ++counters.overlapTests;
        return b2TestOverlap(&shapeOf(p.shape), 0, &shapeOf(q.shape), 0, identity(), identity());
    }

    bool touches(const Piece& p, const Piece& q) {
        return b2TestOverlap(p.aabb, q.aabb) && piecesOverlap(p, q);
    }

    // Walks the pieces of the collider with fewer of them, so a circle against a long stroke
    // looks only at the few segments near the circle.
    bool collidersOverlap(const Collider& ca, const Collider& cb) {
        if (ca.pieces.size() > cb.pieces.size()) return collidersOverlap(cb, ca);
        for (uint32_t slot : ca.pieces) {
            const Piece& p = pieces[slot];
            if (!cb.hasSegments()) {
                for (uint32_t other : cb.pieces) {
                    if (touches(p, pieces[other])) return true;
                }
                continue;
            }
            bool found = false;
            auto visit = [&](int32 proxyId) {
                found = touches(p, pieces[slotOf(*cb.segments, proxyId)]);
                return !found;
            };
            QueryAdapter<decltype(visit)> adapter{visit};
            cb.segments->Query(&adapter, p.aabb);
            if (found) return true;
        }
        return false;
    }

    void dropEndedPairs() {
        if (toCheck.empty()) return;
        for (size_t i = 0; i < pairList.size();) {
            uint64_t key = pairList[i];
            const Collider& ca = colliders.at(pairFirst(key));
            const Collider& cb = colliders.at(pairSecond(key));
            if ((ca.pairsToCheck || cb.pairsToCheck) && !collidersOverlap(ca, cb)) {
                pairSet.erase(key);
                pairList[i] = pairList.back();
                pairList.pop_back();
            } else {
                ++i;
            }
        }
        for (ColliderId id : toCheck) {
            if (Collider* c = find(id)) c->pairsToCheck = false;
        }
        toCheck.clear();
    }

    void findNewPairs(std::vector<ContactBegin>& begins) {
        for (uint32_t slot : dirtyPieces) {
            Piece& p = pieces[slot];
            if (!p.dirty) continue;
            p.dirty = false;
            forEachPieceNear(p.aabb, p.owner, [&](const Piece& q) {
                ++counters.candidates;
                if (q.owner == p.owner || !(p.hasBody || q.hasBody)) return Next::SkipOwner;
                if (!b2TestOverlap(p.aabb, q.aabb)) return Next::Go;
                uint64_t key = pairKey(p.owner, q.owner);
                if (pairSet.contains(key)) return Next::SkipOwner;
                if (!piecesOverlap(p, q)) return Next::Go;
                pairSet.insert(key);
                pairList.push_back(key);
                begins.push_back({pairFirst(key), pairSecond(key)});
                return Next::SkipOwner;
            });
        }
        dirtyPieces.clear();
    }
};

CollisionWorld::CollisionWorld() : impl_(std::make_unique<Impl>()) {}
CollisionWorld::~CollisionWorld() = default;

ColliderId CollisionWorld::addCircle(Vec2 center, float radius, bool hasBody) {
    ColliderId id = impl_->nextId++;
    Collider& c = impl_->insert(id, Kind::Circle, hasBody);
    c.shape = makeCircle(center, radius);
    impl_->createPieces(id, c);
    return id;
}

ColliderId CollisionWorld::addBox(Vec2 center, Vec2 halfExtents, float angleRadians, bool hasBody) {
    ColliderId id = impl_->nextId++;
    Collider& c = impl_->insert(id, Kind::Box, hasBody);
    c.shape = makeBox(center, halfExtents, angleRadians);
    impl_->createPieces(id, c);
    return id;
}

ColliderId CollisionWorld::addEdge(std::span<const Vec2> points, float edgeRadius, bool hasBody) {
    ColliderId id = impl_->nextId++;
    Collider& c = impl_->insert(id, Kind::Edge, hasBody);
    c.edgeRadius = std::abs(edgeRadius);
    impl_->replaceEdgePoints(c, points);
    impl_->createPieces(id, c);
    return id;
}

bool CollisionWorld::setCircle(ColliderId id, Vec2 center, float radius) {
    Collider* c = impl_->find(id);
    if (!c || c->kind != Kind::Circle) return false;
    b2CircleShape shape = makeCircle(center, radius);
    // Transforms are synced every step whether they moved or not; standing still is free.
    if (sameCircle(shape, std::get<b2CircleShape>(c->shape))) return true;
    c->shape = shape;
    if (c->enabled) {
        impl_->movePiece(c->pieces[0], c->shape);
        impl_->markPairsToCheck(id, *c);
    }
    return true;
}

bool CollisionWorld::setBox(ColliderId id, Vec2 center, Vec2 halfExtents, float angleRadians) {
    Collider* c = impl_->find(id);
    if (!c || c->kind != Kind::Box) return false;
    b2PolygonShape shape = makeBox(center, halfExtents, angleRadians);
    if (samePolygon(shape, std::get<b2PolygonShape>(c->shape))) return true;
    c->shape = shape;
    if (c->enabled) {
        impl_->movePiece(c->pieces[0], c->shape);
        impl_->markPairsToCheck(id, *c);
    }
    return true;
}

bool CollisionWorld::setEdgePoints(ColliderId id, std::span<const Vec2> points) {
    Collider* c = impl_->find(id);
    if (!c || c->kind != Kind::Edge) return false;
    if (platform::rangesEqual(points, c->points)) return true;
    impl_->rebuildEdge(id, *c, impl_->replaceEdgePoints(*c, points));
    return true;
}

bool CollisionWorld::appendEdgePoints(ColliderId id, std::span<const Vec2> points) {
    Collider* c = impl_->find(id);
    if (!c || c->kind != Kind::Edge) return false;
    if (points.empty()) return true;
    impl_->rebuildEdge(id, *c, impl_->appendEdgePoints(*c, points));
    return true;
}

bool CollisionWorld::setEnabled(ColliderId id, bool enabled) {
    Collider* c = impl_->find(id);
    if (!c) return false;
    if (c->enabled == enabled) return true;
    c->enabled = enabled;
    if (enabled) {
        impl_->createPieces(id, *c);
    } else {
        impl_->destroyPieces(*c);
        impl_->forgetPairs(id);
    }
    return true;
}

bool CollisionWorld::remove(ColliderId id) {
    Collider* c = impl_->find(id);
    if (!c) return false;
    impl_->destroyPieces(*c);
    impl_->forgetPairs(id);
    impl_->colliders.erase(id);
    return true;
}

void CollisionWorld::updateContacts(std::vector<ContactBegin>& begins) {
    begins.clear();
    impl_->dropEndedPairs();
    impl_->findNewPairs(begins);
}

std::optional<Hit> CollisionWorld::queryPoint(Vec2 p) const {
    b2CircleShape point = makeCircle(p, 0);
    b2AABB box{toB2(p), toB2(p)};
    ColliderId best = 0;
    impl_->forEachPieceNear(box, 0, [&](const Piece& q) {
        if ((best == 0 || q.owner < best) && b2TestOverlap(box, q.aabb) &&
            b2TestOverlap(&point, 0, &shapeOf(q.shape), 0, identity(), identity())) {
            best = q.owner;
        }
        return Impl::Next::Go;
    });
    if (best == 0) return std::nullopt;
    return Hit{best, p, bounds(best)};
}

std::optional<Hit> CollisionWorld::rayCast(Vec2 from, Vec2 to) const {
    // Box2D's tree asserts on a zero-length ray.
    if (from == to) return queryPoint(from);
    if (auto inside = queryPoint(from)) return inside;

    const Impl& w = *impl_;
    ColliderId best = 0;
    float bestFraction = 1.0f;
    // Each tree clips the ray to the nearest hit so far.
    auto castInto = [&](const b2DynamicTree& tree, const b2RayCastInput& input) {
        auto visit = [&](const b2RayCastInput& sub, int32 proxyId) {
            const Piece& q = w.pieces[Impl::slotOf(tree, proxyId)];
            b2RayCastOutput out;
            if (!shapeOf(q.shape).RayCast(&out, sub, identity(), 0)) return sub.maxFraction;
            if (best == 0 || out.fraction < bestFraction ||
                (out.fraction == bestFraction && q.owner < best)) {
                best = q.owner;
                bestFraction = out.fraction;
            }
            return bestFraction;
        };
        RayAdapter<decltype(visit)> adapter{visit};
        tree.RayCast(&adapter, input);
    };
    b2RayCastInput input{toB2(from), toB2(to), 1.0f};
    castInto(w.shapes, input);
    auto intoEdge = [&](const b2RayCastInput& sub, int32 edgeProxy) {
        ColliderId id =
            static_cast<ColliderId>(reinterpret_cast<uintptr_t>(w.edges.GetUserData(edgeProxy)));
        castInto(*w.colliders.at(id).segments, sub);
        return std::min(sub.maxFraction, bestFraction);
    };
    RayAdapter<decltype(intoEdge)> edgeAdapter{intoEdge};
    input.maxFraction = bestFraction;
    w.edges.RayCast(&edgeAdapter, input);
    if (best == 0) return std::nullopt;
    return Hit{best, from + (to - from) * bestFraction, bounds(best)};
}

Bounds CollisionWorld::bounds(ColliderId id) const {
    const Collider* c = impl_->find(id);
    if (!c) return {};
    if (c->kind != Kind::Edge) return toBounds(aabbOf(c->shape));
    if (c->points.empty()) return {};
    if (c->kept.size() < 2) {
        float radius = std::max(c->edgeRadius, kMinSegmentLength);
        return toBounds(aabbOf(makeCircle(c->points.back(), radius)));
    }
    b2Vec2 lo = c->kept[0].v, hi = c->kept[0].v;
    for (const KeptVertex& k : c->kept) {
        lo = b2Min(lo, k.v);
        hi = b2Max(hi, k.v);
    }
    b2Vec2 r{c->edgeRadius, c->edgeRadius};
    return toBounds({lo - r, hi + r});
}

bool CollisionWorld::contains(ColliderId id) const {
    return impl_->find(id) != nullptr;
}

const CollisionCounters& CollisionWorld::counters() const {
    return impl_->counters;
}

}  // namespace platform::physics
