#pragma once
// What an animation sets on a component besides its object's transform. Sprites and controls
// take alpha and sprite keys through it, so the animator needs none of their classes.
#include <string>

namespace platform {

class AnimatedProperties {
  public:
    virtual void setAnimatedAlpha(float alpha) = 0;
    virtual void setAnimatedSprite(const std::string& /*sprite*/) {}

  protected:
    ~AnimatedProperties() = default;
};

}  // namespace platform
