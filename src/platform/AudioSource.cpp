#include "platform/AudioSource.h"

#include "platform/World.h"

namespace platform {

void AudioSource::setVolume(float v) {
    volume_ = v;
    if (voice_) world().audio().setVolume(voice_, v);
}

void AudioSource::Play() {
    ++plays_;
    if (voice_ && loop) world().audio().stop(voice_);
    // The device takes the content path as it stands: it finds the file itself.
    voice_ = clip.empty() ? 0 : world().audio().play(clip, volume_, loop);
}

void AudioSource::Stop() {
    if (voice_) world().audio().stop(voice_);
    voice_ = 0;
}

void AudioSource::Start() {
    if (playOnAwake) Play();
}

}  // namespace platform
