// The stroke mesh: its shape must be exactly the round-capped, round-joined band around the
// polyline (no cracks at sharp turns, nothing outside), with the gradient's end colours at the
// ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/LineMesh.h"

using platform::Vec2;
using namespace platform::render;

namespace {

struct Stroke {
    std::vector<Vec2> points;
    std::vector<Rgba8> colors;
};

Stroke stroke(std::vector<Vec2> pts) {
    Stroke s{std::move(pts), {}};
    int n = static_cast<int>(s.points.size());
    for (int i = 0; i < n; ++i) {
        auto t = static_cast<uint8_t>(n > 1 ? 255 * i / (n - 1) : 0);
        s.colors.push_back({t, 0, static_cast<uint8_t>(255 - t), 255});
    }
    return s;
}

LineMesh mesh(const Stroke& s, float width, bool round = true) {
    LineMesh m;
    buildLineMesh(s.points.data(), s.colors.data(), static_cast<int>(s.points.size()),
                  {width, round}, m);
    return m;
}

Vec2 vertexAt(const LineMesh& m, int i) {
    return {m.xy[2 * i], m.xy[2 * i + 1]};
}

bool covered(const LineMesh& m, Vec2 q) {
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        Vec2 a = vertexAt(m, m.indices[t]), b = vertexAt(m, m.indices[t + 1]),
             c = vertexAt(m, m.indices[t + 2]);
        auto side = [](Vec2 p, Vec2 u, Vec2 v) {
            return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x);
        };
        float d1 = side(q, a, b), d2 = side(q, b, c), d3 = side(q, c, a);
        bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos)) return true;
    }
    return false;
}

float distanceToPolyline(const std::vector<Vec2>& pts, Vec2 q) {
    float best = Vec2::distance(pts[0], q);
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        Vec2 a = pts[i], ab = pts[i + 1] - a;
        float len2 = ab.x * ab.x + ab.y * ab.y;
        float t =
            len2 > 0 ? std::clamp(((q.x - a.x) * ab.x + (q.y - a.y) * ab.y) / len2, 0.f, 1.f) : 0.f;
        best = std::min(best, Vec2::distance(a + ab * t, q));
    }
    return best;
}

// Every sample well inside the band is drawn and every sample well outside is not.
void expectBandShape(const Stroke& s, float width) {
    LineMesh m = mesh(s, width);
    ASSERT_FALSE(m.indices.empty());
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (Vec2 p : s.points) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    const float hw = width / 2, margin = 0.3f;
    for (float y = minY - width; y <= maxY + width; y += 0.7f)
        for (float x = minX - width; x <= maxX + width; x += 0.7f) {
            float d = distanceToPolyline(s.points, {x, y});
            if (d < hw - margin) {
                ASSERT_TRUE(covered(m, {x, y})) << "crack at " << x << "," << y;
            } else if (d > hw + margin) {
                ASSERT_FALSE(covered(m, {x, y})) << "spill at " << x << "," << y;
            }
        }
}

}  // namespace

TEST(LineMesh, ShapeIsTheRoundBandAroundThePolyline) {
    const std::vector<std::vector<Vec2>> cases = {
        {{0, 0}, {40, 0}},                               // straight
        {{0, 0}, {30, 0}, {0, 4}},                       // hairpin
        {{0, 0}, {10, 20}, {20, 0}, {30, 20}, {40, 0}},  // zig-zag
        {{0, 0}, {20, 0}, {20, 0}, {20, 20}},            // duplicate at a corner
        {{0, 0}, {30, 0}, {0, 0}},                       // full reversal
        {{5, 5}},                                        // a dot
    };
    for (const auto& pts : cases) {
        SCOPED_TRACE(testing::Message() << pts.size() << " points starting " << pts[0].x);
        expectBandShape(stroke(pts), 8);
    }
}

TEST(LineMesh, LongSmoothCurveStaysSmoothAndCompact) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 1000; ++i) {
        float x = static_cast<float>(i) * 0.5f;
        pts.push_back({x, 30 * std::sin(x / 25)});
    }
    Stroke s = stroke(pts);
    LineMesh m = mesh(s, 30);
    // Gentle turns share their edge vertices: two per point plus the caps.
    EXPECT_LT(m.vertexCount(), 2 * 1000 + 64);
    for (int i : m.indices) ASSERT_TRUE(i >= 0 && i < m.vertexCount());
    for (float v : m.xy) ASSERT_TRUE(std::isfinite(v));
    // Coverage over a part of it, where the grid stays affordable.
    expectBandShape(stroke(std::vector<Vec2>(pts.begin(), pts.begin() + 120)), 30);
}

TEST(LineMesh, MergingClosePointsKeepsTheEndsInPlace) {
    std::vector<Vec2> pts;
    for (int i = 0; i <= 400; ++i) pts.push_back({i * 0.25f, 10 * std::sin(i * 0.01f)});
    Stroke s = stroke(pts);
    LineMesh fine = mesh(s, 12);
    LineMesh merged;
    LineStyle style{12, true};
    style.mergeDistance = 1.0f;
    buildLineMesh(s.points.data(), s.colors.data(), static_cast<int>(pts.size()), style, merged);
    EXPECT_LT(merged.vertexCount() * 3, fine.vertexCount());
    // The round end still reaches half the width past the last point, in the last colour.
    Vec2 end = pts.back();
    EXPECT_TRUE(covered(merged, end + Vec2{5.5f, 0}));
    EXPECT_FALSE(covered(merged, end + Vec2{6.5f, 0}));
    for (int i = 0; i < merged.vertexCount(); ++i)
        if (Vec2::distance(vertexAt(merged, i), end) < 1e-3f) {
            EXPECT_EQ(merged.colors[i], s.colors.back());
        }
}

TEST(LineMesh, EndsCarryTheFirstAndLastColours) {
    // Repeated first and last points must not shift the gradient's ends.
    Stroke s = stroke({{0, 0}, {0, 0}, {20, 0}, {40, 0}, {40, 0}});
    LineMesh m = mesh(s, 6);
    for (int i = 0; i < m.vertexCount(); ++i) {
        Vec2 v = vertexAt(m, i);
        if (v.x <= 0) {
            EXPECT_EQ(m.colors[i], s.colors.front()) << v.x << "," << v.y;
        } else if (v.x >= 40) {
            EXPECT_EQ(m.colors[i], s.colors.back()) << v.x << "," << v.y;
        }
    }
}

TEST(LineMesh, CapsFollowTheStyle) {
    Stroke s = stroke({{0, 0}, {40, 0}});
    LineMesh butt = mesh(s, 10, false);
    EXPECT_TRUE(covered(butt, {1, 0}));
    EXPECT_FALSE(covered(butt, {-2, 0}));
    EXPECT_FALSE(covered(butt, {42, 0}));
    LineMesh round = mesh(s, 10, true);
    EXPECT_TRUE(covered(round, {-4, 0}));
    EXPECT_TRUE(covered(round, {44, 0}));
    // A piece continuing a stroke: no cap at its start, the round one at its end.
    LineMesh piece;
    LineStyle continued{10, true};
    continued.startCap = false;
    buildLineMesh(s.points.data(), s.colors.data(), 2, continued, piece);
    EXPECT_FALSE(covered(piece, {-2, 0}));
    EXPECT_TRUE(covered(piece, {1, 0}));
    EXPECT_TRUE(covered(piece, {44, 0}));
    // A dot has nothing to show without round caps.
    EXPECT_EQ(mesh(stroke({{3, 3}, {3, 3}}), 10, false).vertexCount(), 0);
}

TEST(LineMesh, NothingToDrawGivesAnEmptyMesh) {
    Stroke s = stroke({{0, 0}, {40, 0}});
    EXPECT_EQ(mesh(s, 0).vertexCount(), 0);
    EXPECT_EQ(mesh(s, -3).vertexCount(), 0);
    EXPECT_EQ(mesh(stroke({}), 5).vertexCount(), 0);
    LineMesh reused = mesh(s, 5);
    buildLineMesh(s.points.data(), s.colors.data(), 2, {0, true}, reused);
    EXPECT_TRUE(reused.indices.empty()) << "a rebuilt mesh keeps nothing of the previous one";
}
