#pragma once
// A player of one clip with a volume. A muted source (volume 0) still plays, silently.
#include <string>

#include "platform/Component.h"

namespace platform {

class AudioSource : public Component {
  public:
    std::string clip;  // content path of a WAV/OGG file
    bool loop = false;
    bool playOnAwake = false;

    float volume() const { return volume_; }
    void setVolume(float v);
    void Play();
    void Stop();
    int playCount() const { return plays_; }

    void Start() override;

  private:
    float volume_ = 1;
    int voice_ = 0;
    int plays_ = 0;
};

}  // namespace platform
