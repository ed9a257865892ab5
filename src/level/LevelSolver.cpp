/*
 * Searches for a waypoint order whose stroke touches all the waypoints and no wall. Solve first
 * rejects unusable numbers, then builds one StrokeJudge, which keeps circles and boxes in a
 * collision world and swaps in a new edge for each order. It tries the cheap candidates first, the
 * given order and a nearest-neighbour walk, and turns to permutations when both fail and the list
 * is short enough. The first winning order ends the search.
 */
#include "level/LevelSolver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <sstream>

#include "platform/physics/CollisionWorld.h"

namespace level {

using platform::Vec2;
namespace physics = platform::physics;

// Waypoints (0,0) and (2,1) with a distance of 1.8 give walls at x -1.8 and 3.8 and at y -1.8 and
// 2.8. The full sizes are halved because WallBox stores half extents.
std::vector<WallBox> PlaceWalls(const std::vector<Vec2>& waypoints,
                                const std::array<Vec2, 4>& sizes, float distance) {
    if (waypoints.empty()) return {};
    float left = waypoints[0].x, right = left, bottom = waypoints[0].y, top = bottom;
    for (const Vec2& p : waypoints) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    return {WallBox{{left - distance, 0}, sizes[0] * 0.5f},
            WallBox{{right + distance, 0}, sizes[1] * 0.5f},
            WallBox{{0, bottom - distance}, sizes[2] * 0.5f},
            WallBox{{0, top + distance}, sizes[3] * 0.5f}};
}

// At a scale of 0.5 the side walls are 0.2 x 30 and the other two 30 x 0.2, in the order
// PlaceWalls expects.
std::array<Vec2, 4> TemplateWallSizes(float scale) {
    Vec2 upright{0.4f * scale, 60.0f * scale}, level{60.0f * scale, 0.4f * scale};
    return {upright, upright, level, level};
}

namespace {

// One collision world holding the waypoints and walls; each stroke replaces the edge.
class StrokeJudge {
  public:
    StrokeJudge(const std::vector<Vec2>& waypoints, const SolveOptions& o)
        : waypoints_(waypoints), edgeRadius_(o.edgeRadius) {
        for (const Vec2& p : waypoints)
            circles_.push_back(world_.addCircle(p, o.waypointRadius, false));
        for (const WallBox& w : o.walls)
            walls_.push_back(world_.addBox(w.center, w.halfExtents, 0, false));
    }

    // Judges one order by counting the contacts that begin when its edge is added. The ids of the
    // circles and boxes stay the same between calls, which lets one judge serve the whole search.
    StrokeCheck check(const std::vector<int>& order) {
        // A fresh edge each time: a pair that still overlaps would not begin again.
        if (edge_) world_.remove(edge_);
        points_.clear();
        // An index outside the waypoint list throws std::out_of_range.
        for (int i : order) points_.push_back(waypoints_.at(static_cast<std::size_t>(i)));
        edge_ = world_.addEdge(points_, edgeRadius_, true);
        world_.updateContacts(begins_);
        StrokeCheck r;
        for (const auto& b : begins_) {
            // The edge may be on either side of the pair, so the other id is the one to look up.
            physics::ColliderId other = b.a == edge_ ? b.b : b.a;
            if (std::find(circles_.begin(), circles_.end(), other) != circles_.end())
                ++r.waypointsTouched;
            else if (std::find(walls_.begin(), walls_.end(), other) != walls_.end())
                ++r.wallsTouched;
        }
        ++tried_;
        return r;
    }
    int tried() const { return tried_; }

  private:
    // A reference, not a copy: the caller's list must outlive the judge.
    const std::vector<Vec2>& waypoints_;
    float edgeRadius_;
    physics::CollisionWorld world_;
    std::vector<physics::ColliderId> circles_, walls_;
    // Zero means no edge has been added yet, so the first check removes nothing.
    physics::ColliderId edge_ = 0;
    std::vector<Vec2> points_;
    std::vector<physics::ContactBegin> begins_;
    int tried_ = 0;
};

// Greedy walk from waypoint 0: points at x = 0, 5 and 1 give the order 0, 2, 1. On equal distances
// the lower index wins, because the comparison is strict. The list must not be empty, which Solve
// ensures by returning early.
std::vector<int> nearestNeighbourOrder(const std::vector<Vec2>& pts) {
    std::vector<int> order{0};
    std::vector<bool> used(pts.size(), false);
    used[0] = true;
    for (std::size_t step = 1; step < pts.size(); ++step) {
        Vec2 at = pts[static_cast<std::size_t>(order.back())];
        // The first unused point unless a nearer one turns up: a distance that overflows to
        // infinity (or is not a number) never leaves the step without a point.
        int best = -1;
        float bestDist = std::numeric_limits<float>::infinity();
        for (std::size_t j = 0; j < pts.size(); ++j) {
            if (used[j]) continue;
            float d = Vec2::distance(at, pts[j]);
            if (best < 0 || d < bestDist) {
                bestDist = d;
                best = static_cast<int>(j);
            }
        }
        used[static_cast<std::size_t>(best)] = true;
        order.push_back(best);
    }
    return order;
}

}  // namespace

// Builds a collision world for this one stroke; Solve shares a judge instead, as it may check
// thousands.
StrokeCheck CheckStroke(const std::vector<Vec2>& waypoints, const std::vector<int>& order,
                        const SolveOptions& options) {
    StrokeJudge judge(waypoints, options);
    return judge.check(order);
}

const char* SolveMethodName(SolveMethod m) {
    switch (m) {
        case SolveMethod::Authored:
            return "authored";
        case SolveMethod::NearestNeighbour:
            return "nearest neighbour";
        case SolveMethod::Permutation:
            return "searched";
        case SolveMethod::None:
            break;
    }
    return "none";
}

std::string CheckSolvable(const std::vector<Vec2>& waypoints, const SolveOptions& options) {
    // The finite test is needed for NaN, which would pass the size comparison, since comparing
    // with NaN is false.
    auto bad = [](float v) { return !std::isfinite(v) || std::fabs(v) > kMaxCoordinate; };
    for (std::size_t i = 0; i < waypoints.size(); ++i)
        if (bad(waypoints[i].x) || bad(waypoints[i].y)) {
            std::ostringstream s;
            s << "waypoint " << i << " is at (" << waypoints[i].x << ", " << waypoints[i].y
              << "), outside the reach of a stroke";
            return s.str();
        }
    if (!std::isfinite(options.waypointRadius) || options.waypointRadius <= 0 ||
        options.waypointRadius > kMaxCoordinate)
        return "the waypoint radius is not a usable size";
    // Unlike the waypoint radius, this one may be 0.
    if (!std::isfinite(options.edgeRadius) || options.edgeRadius < 0 ||
        options.edgeRadius > kMaxCoordinate)
        return "the stroke's edge radius is not a usable size";
    for (std::size_t i = 0; i < options.walls.size(); ++i) {
        const WallBox& w = options.walls[i];
        if (bad(w.center.x) || bad(w.center.y) || bad(w.halfExtents.x) || bad(w.halfExtents.y))
            return "wall " + std::to_string(i) + " is not a usable box";
    }
    return {};
}

Solution Solve(const std::vector<Vec2>& waypoints, const SolveOptions& options) {
    Solution s;
    // An empty list counts as solved: the method is Authored with an empty order, while a failed
    // search leaves it at None.
    if (waypoints.empty()) {
        s.method = SolveMethod::Authored;
        return s;
    }
    s.problem = CheckSolvable(waypoints, options);
    if (!s.problem.empty()) return s;
    StrokeJudge judge(waypoints, options);
    // Reads the judge's count at the moment of success, so ordersTried includes the winning order.
    auto finish = [&](std::vector<int> order, SolveMethod m) {
        s.order = std::move(order);
        s.method = m;
        s.ordersTried = judge.tried();
        return s;
    };
    std::vector<int> authored(waypoints.size());
    std::iota(authored.begin(), authored.end(), 0);
    if (judge.check(authored).wins(waypoints.size()))
        return finish(authored, SolveMethod::Authored);
    std::vector<int> nearest = nearestNeighbourOrder(waypoints);
    // When the walk equals the given order, that order has already failed and is not judged again.
    if (nearest != authored && judge.check(nearest).wins(waypoints.size()))
        return finish(nearest, SolveMethod::NearestNeighbour);
    if (waypoints.size() <= options.maxPermutationPoints) {
        // Starts from 0, 1, 2 and so on, the first permutation in sorted order, so
        // next_permutation visits all the others before it returns false. Three points leave five
        // more orders, and skipping the nearest-neighbour one keeps the total at six checks or
        // fewer.
        std::vector<int> order = authored;
        while (std::next_permutation(order.begin(), order.end()))
            if (order != nearest && judge.check(order).wins(waypoints.size()))
                return finish(order, SolveMethod::Permutation);
    }
    // Reached when no order won: order stays empty and method None, with the count showing how
    // much was tried.
    s.ordersTried = judge.tried();
    return s;
}

// An empty result can mean no waypoints, unusable input or a failed search; call Solve to tell
// them apart.
std::vector<int> SolveOrder(const std::vector<Vec2>& waypoints, const SolveOptions& options) {
    return Solve(waypoints, options).order;
}

}  // namespace level
