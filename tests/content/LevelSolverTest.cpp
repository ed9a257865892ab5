// The stroke order the validator proves and the bot traces: when the authored order wins, when
// another order is needed, and when no stroke can win.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "level/LevelSolver.h"

namespace {

using level::SolveMethod;
using level::SolveOptions;
using level::WallBox;
using platform::Vec2;

SolveOptions templateWalls(const std::vector<Vec2>& pts, float distance = 1.8f) {
    SolveOptions o;
    o.walls = level::PlaceWalls(pts, level::TemplateWallSizes(1), distance);
    return o;
}

struct OrderCase {
    const char* name;
    std::vector<Vec2> waypoints;
    std::vector<WallBox> extraWalls;  // besides the four template walls
    float wallDistance;
    std::vector<int> expectedOrder;
    SolveMethod expectedMethod;
};

class SolveOrderTable : public testing::TestWithParam<OrderCase> {};

TEST_P(SolveOrderTable, FindsTheExpectedOrder) {
    const OrderCase& c = GetParam();
    SolveOptions o = templateWalls(c.waypoints, c.wallDistance);
    o.walls.insert(o.walls.end(), c.extraWalls.begin(), c.extraWalls.end());

    level::Solution s = level::Solve(c.waypoints, o);
    EXPECT_EQ(s.order, c.expectedOrder);
    EXPECT_EQ(s.method, c.expectedMethod) << level::SolveMethodName(s.method);
    EXPECT_EQ(level::SolveOrder(c.waypoints, o), c.expectedOrder);
    if (!s.order.empty()) {
        EXPECT_TRUE(level::CheckStroke(c.waypoints, s.order, o).wins(c.waypoints.size()));
    }
}

// A square whose bottom side is blocked by a post: A(0,0) B(3,0) C(0,3) D(3,3).
const std::vector<Vec2> kSquare{{0, 0}, {3, 0}, {0, 3}, {3, 3}};

INSTANTIATE_TEST_SUITE_P(
    LevelSolver, SolveOrderTable,
    testing::Values(
        OrderCase{"TriangleInAuthoredOrder",
                  {{-1, 0}, {0, 1}, {1, 0}},
                  {},
                  1.8f,
                  {0, 1, 2},
                  SolveMethod::Authored},
        // The authored diagonal B->C runs through a post in the middle; the nearest-neighbour
        // walk goes round the sides.
        OrderCase{"CentrePostNeedsNearestNeighbour",
                  kSquare,
                  {WallBox{{1.5f, 1.5f}, {0.3f, 0.3f}}},
                  1.8f,
                  {0, 1, 3, 2},
                  SolveMethod::NearestNeighbour},
        // A post on A->B defeats both the authored order and the nearest-neighbour walk (which
        // starts A->B too); the search finds A, C, B, D.
        OrderCase{"BottomPostNeedsSearch",
                  kSquare,
                  {WallBox{{1.5f, 0}, {0.3f, 0.3f}}},
                  1.8f,
                  {0, 2, 1, 3},
                  SolveMethod::Permutation},
        // Walls 0.24 outside the box: a wall's inner face is 0.04 from the outer waypoints,
        // inside the stroke's 0.05 edge radius, so no order can win.
        OrderCase{
            "WaypointTooCloseToWall", {{-1, 0}, {0, 1}, {1, 0}}, {}, 0.24f, {}, SolveMethod::None},
        // Just outside the stroke's reach (0.2 half thickness + 0.05 edge radius) it wins.
        OrderCase{"WaypointJustClearOfWall",
                  {{-1, 0}, {0, 1}, {1, 0}},
                  {},
                  0.27f,
                  {0, 1, 2},
                  SolveMethod::Authored}),
    [](const testing::TestParamInfo<OrderCase>& i) { return std::string(i.param.name); });

TEST(LevelSolver, SearchTriesEveryOrderBeforeGivingUp) {
    std::vector<Vec2> pts{{-1, 0}, {0, 1}, {1, 0}};
    level::Solution s = level::Solve(pts, templateWalls(pts, 0.1f));
    EXPECT_TRUE(s.order.empty());
    EXPECT_EQ(s.ordersTried, 6);  // 3! orders; the nearest-neighbour walk is one of them
}

// Points no finger reaches: the solver says why and tries nothing (a waypoint at infinity once
// left the nearest-neighbour walk without a point and wrote before its list).
TEST(LevelSolver, DegenerateWaypointsAreRefusedWithAReason) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::vector<Vec2>> cases = {
        {{0, 0}, {inf, 0}, {1, 1}},        {{0, 0}, {1, 1}, {0, -inf}}, {{nan, 0}, {1, 1}},
        {{0, 0}, {3e38f, 0}, {-3e38f, 0}},  // finite, but their distances overflow
        {{0, 0}, {1, 0}, {2e5f, 0}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        SolveOptions o;  // no walls: the points alone are the problem
        EXPECT_FALSE(level::CheckSolvable(cases[i], o).empty());
        level::Solution s = level::Solve(cases[i], o);
        EXPECT_TRUE(s.order.empty());
        EXPECT_NE(s.problem.find("waypoint"), std::string::npos) << s.problem;
        EXPECT_EQ(s.ordersTried, 0);
        EXPECT_TRUE(level::SolveOrder(cases[i], o).empty());
    }
    SolveOptions badRadius;
    badRadius.waypointRadius = nan;
    EXPECT_FALSE(level::CheckSolvable({{0, 0}, {1, 0}}, badRadius).empty());
    SolveOptions badWall;
    badWall.walls.push_back({{inf, 0}, {1, 1}});
    EXPECT_FALSE(level::CheckSolvable({{0, 0}, {1, 0}}, badWall).empty());
}

// Far apart but inside reach: the walk still visits every point once.
TEST(LevelSolver, NearestNeighbourWalkVisitsEveryPointOfAWideLevel) {
    std::vector<Vec2> pts = {{0, 0}, {90000, 0}, {-90000, 0}, {0, 90000}};
    SolveOptions o;
    o.waypointRadius = 1;
    level::Solution s = level::Solve(pts, o);
    EXPECT_TRUE(s.problem.empty()) << s.problem;
    EXPECT_EQ(s.order.size(), 4u);
}

TEST(LevelSolver, EmptyWaypointListHasNothingToTrace) {
    EXPECT_TRUE(level::PlaceWalls({}, level::TemplateWallSizes(1)).empty());
    EXPECT_TRUE(level::SolveOrder({}, SolveOptions{}).empty());
}

TEST(LevelSolver, StrokeCountsOnlyWaypointsItReaches) {
    // Waypoint 1 sits 1 unit above the segment 0 -> 2: skipping it misses it.
    std::vector<Vec2> pts{{-1, 0}, {0, 1}, {1, 0}};
    SolveOptions o = templateWalls(pts);
    level::StrokeCheck skip = level::CheckStroke(pts, {0, 2}, o);
    EXPECT_EQ(skip.waypointsTouched, 2);
    EXPECT_FALSE(skip.wins(pts.size()));
    // The circle's radius (scaled with the level) and the stroke's edge radius both count: 0.33
    // off the segment is reached by a 0.3 circle, not by a 0.27 one (level scale 0.9).
    std::vector<Vec2> near{{-1, 0}, {0, 0.33f}, {1, 0}};
    o.waypointRadius = 0.3f;
    EXPECT_EQ(level::CheckStroke(near, {0, 2}, o).waypointsTouched, 3);  // 0.33 < 0.3 + 0.05
    o.waypointRadius = 0.27f;
    EXPECT_EQ(level::CheckStroke(near, {0, 2}, o).waypointsTouched, 2);  // 0.33 > 0.27 + 0.05
}

TEST(LevelSolver, WallsSitOutsideTheBoundingBox) {
    // Waypoints spanning x -2..3 and y -1..4 put the walls at x -3.8 and 4.8, y -2.8 and 5.8.
    auto walls = level::PlaceWalls({{-2, 4}, {3, -1}, {0, 0}}, level::TemplateWallSizes(0.9f));
    ASSERT_EQ(walls.size(), 4u);
    EXPECT_FLOAT_EQ(walls[0].center.x, -3.8f);
    EXPECT_FLOAT_EQ(walls[1].center.x, 4.8f);
    EXPECT_FLOAT_EQ(walls[2].center.y, -2.8f);
    EXPECT_FLOAT_EQ(walls[3].center.y, 5.8f);
    EXPECT_EQ(walls[0].center.y, 0);
    EXPECT_EQ(walls[2].center.x, 0);
    EXPECT_FLOAT_EQ(walls[0].halfExtents.x, 0.18f);  // 0.4 thick, scaled with the level
    EXPECT_FLOAT_EQ(walls[3].halfExtents.y, 0.18f);
}

}  // namespace
