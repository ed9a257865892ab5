#pragma once
// Sound output. The desktop front end plays through SDL_mixer; tests and headless runs use
// NullAudio, which records what was played.
#include <string>
#include <vector>

namespace platform {

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    // Starts a clip given by its content path ("sounds/win.wav"); returns a voice id (>0) or 0
    // when the clip cannot be played.
    virtual int play(const std::string& clipPath, float volume, bool loop) = 0;
    virtual void setVolume(int voice, float volume) = 0;
    virtual void stop(int voice) = 0;
    virtual bool isPlaying(int voice) const = 0;
};

class NullAudio final : public AudioDevice {
  public:
    struct Played {
        std::string clip;
        float volume;
        bool loop;
    };
    std::vector<Played> played;
    int play(const std::string& clip, float volume, bool loop) override {
        played.push_back({clip, volume, loop});
        return static_cast<int>(played.size());
    }
    void setVolume(int, float) override {}
    void stop(int) override {}
    bool isPlaying(int) const override { return false; }
};

}  // namespace platform
