#pragma once
// Sound through SDL_mixer: WAV and OGG clips on mixer channels, each voice with its own volume;
// a looping voice is the music. Without an audio device (headless, or the device would not
// open) every voice still "plays", silently, so the game behaves the same. A clip that cannot
// be read logs its name once and plays as silence.
#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <string>

#include "platform/Audio.h"

namespace platform {
class Resources;
}

namespace platform::sdl {

struct Mixer;

class SdlAudio final : public AudioDevice {
  public:
    // `open` false: no device at all (headless runs).
    SdlAudio(Resources& resources, bool open);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool hasDevice() const { return open_; }
    // Reads and converts a clip now, so its first play does not pay for it (a no-op without a
    // device or when already loaded).
    void preload(const std::string& clipPath);

    int play(const std::string& clipPath, float volume, bool loop) override;
    void setVolume(int voice, float volume) override;
    void stop(int voice) override;
    bool isPlaying(int voice) const override;

  private:
    struct Voice {
        int channel = -1;  // -1: silent
        Mix_Chunk* chunk = nullptr;
        bool loop = false;
    };
    Mix_Chunk* chunk(const std::string& clipPath);
    bool owns(const Voice& v) const;

    Resources& resources_;
    const Mixer* mix_ = nullptr;  // SDL_mixer, opened with the device
    bool open_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;  // nullptr: unreadable, already logged
    std::map<int, Voice> voices_;
    int nextVoice_ = 1;
};

}  // namespace platform::sdl
