#pragma once
// Finds an order in which one stroke through a level's waypoints wins: it touches every
// waypoint and no wall. The content validator proves each level with it and the bot traces the
// order it gives, so both judge a stroke with the collision world the game itself uses.
//
// Pure: no World, no objects. Everything is in world units at the level's scale.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace level {

// An axis-aligned wall box.
struct WallBox {
    platform::Vec2 center;
    platform::Vec2 halfExtents;
};

struct SolveOptions {
    float waypointRadius = 0.3f;  // the waypoint's circle, already scaled with the level
    float edgeRadius = 0.05f;     // the stroke collider's rounded thickness (never scaled)
    std::vector<WallBox> walls;
    // Beyond this many waypoints only the authored and the nearest-neighbour orders are tried
    // (8 points are 40320 orders; 9 would be ten times as many).
    std::size_t maxPermutationPoints = 8;
};

// The four walls as the level start places them: left, right, bottom, top, `distance` outside
// the waypoints' bounding box, each keeping only the coordinate it is moved along (the other
// is 0). `sizes` are the walls' full box sizes in world units, in the same order. No walls for
// an empty list (the template's walls then stay where it put them).
std::vector<WallBox> PlaceWalls(const std::vector<platform::Vec2>& waypoints,
                                const std::array<platform::Vec2, 4>& sizes, float distance = 1.8f);
// The level templates' walls (0.4 x 60 bars) scaled with the level.
std::array<platform::Vec2, 4> TemplateWallSizes(float scale);

// What one stroke through the waypoints in `order` (indices, a polyline from first to last)
// meets.
struct StrokeCheck {
    int waypointsTouched = 0;
    int wallsTouched = 0;
    bool wins(std::size_t waypointCount) const {
        return waypointsTouched == static_cast<int>(waypointCount) && wallsTouched == 0;
    }
};
StrokeCheck CheckStroke(const std::vector<platform::Vec2>& waypoints, const std::vector<int>& order,
                        const SolveOptions& options);

enum class SolveMethod { Authored, NearestNeighbour, Permutation, None };
const char* SolveMethodName(SolveMethod m);

struct Solution {
    std::vector<int> order;  // empty when no order wins
    SolveMethod method = SolveMethod::None;
    int ordersTried = 0;
    std::string problem;  // why nothing was tried (a degenerate level), else empty
};

// Waypoints and walls further out than this (world units) are no place a finger reaches.
inline constexpr float kMaxCoordinate = 100000;

// Why no stroke can be judged on these waypoints (a coordinate that is not finite or out of
// reach, a collider size that is not usable), or an empty text when the level can be tried.
std::string CheckSolvable(const std::vector<platform::Vec2>& waypoints,
                          const SolveOptions& options);

// Tries the authored order, then a nearest-neighbour walk from the first waypoint, then every
// permutation (up to maxPermutationPoints waypoints). A degenerate level (see CheckSolvable)
// tries nothing and says why in `problem`.
Solution Solve(const std::vector<platform::Vec2>& waypoints, const SolveOptions& options);

// The winning order, or an empty list when none was found. An empty waypoint list gives an
// empty order too: such a level has nothing to trace.
std::vector<int> SolveOrder(const std::vector<platform::Vec2>& waypoints,
                            const SolveOptions& options);

}  // namespace level
