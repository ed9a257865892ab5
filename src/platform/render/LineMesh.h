#pragma once
// Triangulation of a stroke: one mesh with round caps and round joins, ready for a single
// indexed draw call. Pure geometry: no renderer is involved, so it can be tested directly.
//
// Points and width are in the same units (the renderer passes output pixels, so the arcs get
// as many segments as the size on screen needs). Points closer than the style's merge
// distance to the previous kept point are merged (a stroke starts with the same point twice;
// the renderer merges points under a pixel apart); the first and the last point always keep
// their place and colour.
#include <cstdint>
#include <vector>

#include "platform/Math.h"

namespace platform::render {

struct Rgba8 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const Rgba8&) const = default;
};
Rgba8 toRgba8(Color c);

struct LineMesh {
    std::vector<float> xy;      // x, y of each vertex
    std::vector<Rgba8> colors;  // one per vertex
    std::vector<int> indices;   // three per triangle
    int vertexCount() const { return static_cast<int>(colors.size()); }
    void clear() {
        xy.clear();
        colors.clear();
        indices.clear();
    }
};

struct LineStyle {
    float width = 1;
    bool roundCaps = true;
    // False leaves the first point's cap off (a piece that continues a stroke already drawn).
    bool startCap = true;
    // Largest gap between a true arc and its chords; 0.25 px keeps edges smooth on screen.
    float tolerance = 0.25f;
    float mergeDistance = 1e-3f;
};

// Replaces `out` with the mesh of the polyline. `colors` has one entry per point. A zero or
// negative width, or no points, gives an empty mesh; a single point (or all points merged)
// gives a dot when caps are round.
void buildLineMesh(const Vec2* points, const Rgba8* colors, int count, const LineStyle& style,
                   LineMesh& out);

}  // namespace platform::render
