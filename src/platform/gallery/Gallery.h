#pragma once
// The gallery: one scene that shows every control and renderer feature at once (strokes of
// several lengths, sprites, text sizes, buttons in each state, a scroll list, a toast, a shine
// sweep, an animation), for looking at the house style and for screenshot tests.
namespace platform {
class World;
}

namespace platform::gallery {

inline constexpr const char* kSceneName = "Gallery";
inline constexpr const char* kToastMessage = "Toasts fade after two seconds";

// Registers the scene "Gallery" with the world.
void RegisterGallery(World& world);

}  // namespace platform::gallery
