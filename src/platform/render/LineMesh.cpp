#include "platform/render/LineMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::render {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Below this turn the two segments share their edge vertices (a short miter): a smooth curve
// of many points then costs two vertices per point instead of a join fan each.
constexpr float kSharedJoinAngle = 0.35f;

uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

Vec2 normalized(Vec2 v) {
    float len = v.length();
    return len > 0 ? v / len : Vec2{1, 0};
}

float cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

class MeshWriter {
  public:
    MeshWriter(LineMesh& mesh, float halfWidth, float tolerance) : mesh_(mesh), hw_(halfWidth) {
        // Chord angle whose sagitta on this radius equals the tolerance.
        float ratio = std::clamp(1.0f - tolerance / halfWidth, -1.0f, 1.0f);
        step_ = std::clamp(2.0f * std::acos(ratio), 0.05f, kPi / 2);
    }

    int vertex(Vec2 p, Rgba8 c) {
        mesh_.xy.push_back(p.x);
        mesh_.xy.push_back(p.y);
        mesh_.colors.push_back(c);
        return mesh_.vertexCount() - 1;
    }
    void triangle(int a, int b, int c) {
        mesh_.indices.push_back(a);
        mesh_.indices.push_back(b);
        mesh_.indices.push_back(c);
    }
    // The band between a start edge (l0, r0) and an end edge (l1, r1); c0 and c1 are the
    // centre vertices on those edges, or -1.
    void segment(int l0, int r0, int c0, int l1, int r1, int c1) {
        if (c0 < 0 && c1 < 0) {
            triangle(l0, r0, l1);
            triangle(r0, r1, l1);
        } else if (c1 < 0) {
            triangle(l0, c0, l1);
            triangle(c0, r1, l1);
            triangle(c0, r0, r1);
        } else if (c0 < 0) {
            triangle(l0, r0, c1);
            triangle(r0, r1, c1);
            triangle(l0, c1, l1);
        } else {
            triangle(l0, c0, c1);
            triangle(l0, c1, l1);
            triangle(c0, r0, r1);
            triangle(c0, r1, c1);
        }
    }
    // Fan around `centre` from direction `from` turning by `angle` (signed), joining the
    // existing vertices `first` and `last` at its two ends.
    void fan(int centre, Vec2 c, Vec2 from, float angle, int first, int last, Rgba8 colour) {
        int steps = std::max(1, static_cast<int>(std::ceil(std::abs(angle) / step_)));
        int prev = first;
        for (int i = 1; i < steps; ++i) {
            float a = angle * static_cast<float>(i) / static_cast<float>(steps);
            float cs = std::cos(a), sn = std::sin(a);
            Vec2 d{from.x * cs - from.y * sn, from.x * sn + from.y * cs};
            int v = vertex(c + d * hw_, colour);
            triangle(centre, prev, v);
            prev = v;
        }
        triangle(centre, prev, last);
    }

  private:
    LineMesh& mesh_;
    float hw_;
    float step_;
};

}  // namespace

Rgba8 toRgba8(Color c) {
    return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
}

void buildLineMesh(const Vec2* points, const Rgba8* colors, int count, const LineStyle& style,
                   LineMesh& out) {
    out.clear();
    if (count <= 0 || !(style.width > 0)) return;
    const float hw = style.width / 2;

    // Merge points too close together; the last point moves the last kept one onto it, so
    // the stroke still ends where it ends, in its end colour.
    const float merge = std::max(style.mergeDistance, 1e-6f);
    std::vector<Vec2> p;
    std::vector<Rgba8> col;
    p.reserve(static_cast<size_t>(count));
    col.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (!p.empty() && Vec2::distance(p.back(), points[i]) < merge) {
            if (i == count - 1) {
                if (p.size() > 1 && Vec2::distance(p[p.size() - 2], points[i]) >= merge)
                    p.back() = points[i];
                if (p.size() > 1) col.back() = colors[i];
            }
            continue;
        }
        p.push_back(points[i]);
        col.push_back(colors[i]);
    }
    const int n = static_cast<int>(p.size());
    MeshWriter w(out, hw, style.tolerance);
    out.xy.reserve(static_cast<size_t>(n) * 6 + 64);
    out.colors.reserve(static_cast<size_t>(n) * 3 + 32);
    out.indices.reserve(static_cast<size_t>(n) * 9 + 96);

    if (n == 1) {
        if (!style.roundCaps) return;
        int c = w.vertex(p[0], col[0]);
        int right = w.vertex(p[0] + Vec2{hw, 0}, col[0]);
        int left = w.vertex(p[0] - Vec2{hw, 0}, col[0]);
        w.fan(c, p[0], {1, 0}, kPi, right, left, col[0]);
        w.fan(c, p[0], {-1, 0}, kPi, left, right, col[0]);
        return;
    }

    // Edge vertices where each segment ends (in) and where the next begins (out), and the
    // centre vertex on that edge when a fan meets it there (-1: none). Segments are split
    // at the centre, so no edge ends in the middle of another (a T-junction, which the
    // software rasterizer fills with pixel cracks).
    int inL = -1, inR = -1, inC = -1;
    Vec2 dPrev{}, nPrev{};
    for (int k = 0; k < n; ++k) {
        Vec2 d = k + 1 < n ? normalized(p[k + 1] - p[k]) : dPrev;
        Vec2 nrm{-d.y, d.x};
        int outL, outR, outC = -1;
        if (k == 0) {
            outL = w.vertex(p[k] + nrm * hw, col[k]);
            outR = w.vertex(p[k] - nrm * hw, col[k]);
            if (style.roundCaps && style.startCap) {
                outC = w.vertex(p[k], col[k]);
                w.fan(outC, p[k], nrm, kPi, outL, outR, col[k]);
            }
        } else if (k == n - 1) {
            int l = w.vertex(p[k] + nPrev * hw, col[k]);
            int r = w.vertex(p[k] - nPrev * hw, col[k]);
            int c = style.roundCaps ? w.vertex(p[k], col[k]) : -1;
            w.segment(inL, inR, inC, l, r, c);
            if (c >= 0) w.fan(c, p[k], nPrev * -1.0f, kPi, r, l, col[k]);
            break;
        } else {
            float turn = std::atan2(cross(dPrev, d), dot(dPrev, d));
            if (std::abs(turn) < kSharedJoinAngle) {
                Vec2 miter = normalized(nPrev + nrm);
                float len = hw / std::max(dot(miter, nrm), 0.5f);
                outL = w.vertex(p[k] + miter * len, col[k]);
                outR = w.vertex(p[k] - miter * len, col[k]);
                w.segment(inL, inR, inC, outL, outR, -1);
            } else {
                int l = w.vertex(p[k] + nPrev * hw, col[k]);
                int r = w.vertex(p[k] - nPrev * hw, col[k]);
                outC = w.vertex(p[k], col[k]);
                w.segment(inL, inR, inC, l, r, outC);
                outL = w.vertex(p[k] + nrm * hw, col[k]);
                outR = w.vertex(p[k] - nrm * hw, col[k]);
                // The outer side of the turn gets the round wedge; the inner side is covered
                // by the two segments overlapping.
                if (turn > 0)
                    w.fan(outC, p[k], nPrev * -1.0f, turn, r, outR, col[k]);
                else
                    w.fan(outC, p[k], nPrev, turn, l, outL, col[k]);
            }
        }
        inL = outL;
        inR = outR;
        inC = outC;
        dPrev = d;
        nPrev = nrm;
    }
}

}  // namespace platform::render
