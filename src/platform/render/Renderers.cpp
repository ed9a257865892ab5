/*
 * Evaluates a colour gradient by interpolating its colour keys and its alpha keys separately, then
 * joining the two results.
 */
#include "platform/render/Renderers.h"

#include <algorithm>

namespace platform {

// Keys must be in ascending order, since the first key at or after t ends the search. With keys at
// 0.2 and 0.6, t = 0.3 gives u = 0.25.
template <class T, class Lerp>
static T evaluateKeys(const std::vector<std::pair<float, T>>& keys, float t, T fallback,
                      Lerp lerp) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().first) return keys.front().second;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].first) {
            float span = keys[i].first - keys[i - 1].first;
            float u = span > 0 ? (t - keys[i - 1].first) / span : 1.0f;
            return lerp(keys[i - 1].second, keys[i].second, u);
        }
    }
    return keys.back().second;
}

Color Gradient::Evaluate(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    Color c = evaluateKeys(colorKeys, t, Color{},
                           [](Color a, Color b, float u) { return Color::lerp(a, b, u); });
    // Replaces the alpha that came with the colour keys.
    c.a =
        evaluateKeys(alphaKeys, t, 1.0f, [](float a, float b, float u) { return a + (b - a) * u; });
    return c;
}

}  // namespace platform
