/*
 * Plays clips on SDL_mixer channels and hands out integer voice ids for them. play takes a clip
 * through chunk, which caches it by path, starts it on a free channel and records a Voice;
 * setVolume, stop and isPlaying look the id up and go through owns before they rely on the
 * channel. When the device does not open, open_ stays false and mix_ may be null, so voices are
 * only bookkeeping with channel -1 and the mixer is not called.
 */
#include "platform/sdl/SdlAudio.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SharedLibrary.h"

namespace platform::sdl {
namespace {
constexpr int kChannels = 32;
// Maps 0..1 to SDL_mixer's 0..128, rounding to the nearest step: 0.5 gives 64, 0.3 gives 38 (from
// 38.4), and 1.7 is clamped to 128.
int mixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

// SDL_mixer is opened when a device is: its codec libraries (a score of them) are not loaded
// by runs that play silently, which makes a headless start markedly quicker.
struct Mixer {
    // decltype does not evaluate its operand, so these members take the exact function types from
    // SDL_mixer's header without making the program link against the library.
    decltype(&Mix_Init) Init;
    decltype(&Mix_Quit) Quit;
    decltype(&Mix_OpenAudio) OpenAudio;
    decltype(&Mix_CloseAudio) CloseAudio;
    decltype(&Mix_AllocateChannels) AllocateChannels;
    decltype(&Mix_LoadWAV_RW) LoadWAV_RW;
    decltype(&Mix_FreeChunk) FreeChunk;
    decltype(&Mix_PlayChannelTimed) PlayChannelTimed;
    decltype(&Mix_HaltChannel) HaltChannel;
    decltype(&Mix_Playing) Playing;
    decltype(&Mix_GetChunk) GetChunk;
    decltype(&Mix_Volume) Volume;
};

namespace {

// Fills the table on the first call and returns the same static one afterwards. A failure is
// remembered too: later calls report the same problem and return null without trying to open the
// library again.
const Mixer* mixer(std::string& problem) {
    static Mixer m{};
    static std::string failed;
    static bool tried = false;
    if (!tried) {
        tried = true;
#ifdef __EMSCRIPTEN__
        // The browser build links SDL2_mixer statically: there is nothing to load.
        m = Mixer{&Mix_Init,
                  &Mix_Quit,
                  &Mix_OpenAudio,
                  &Mix_CloseAudio,
                  &Mix_AllocateChannels,
                  &Mix_LoadWAV_RW,
                  &Mix_FreeChunk,
                  &Mix_PlayChannelTimed,
                  &Mix_HaltChannel,
                  &Mix_Playing,
                  &Mix_GetChunk,
                  &Mix_Volume};
#else
        SharedLibrary lib("libSDL2_mixer-2.0.so.0");
        lib.bind(m.Init, "Mix_Init");
        lib.bind(m.Quit, "Mix_Quit");
        lib.bind(m.OpenAudio, "Mix_OpenAudio");
        lib.bind(m.CloseAudio, "Mix_CloseAudio");
        lib.bind(m.AllocateChannels, "Mix_AllocateChannels");
        lib.bind(m.LoadWAV_RW, "Mix_LoadWAV_RW");
        lib.bind(m.FreeChunk, "Mix_FreeChunk");
        lib.bind(m.PlayChannelTimed, "Mix_PlayChannelTimed");
        lib.bind(m.HaltChannel, "Mix_HaltChannel");
        lib.bind(m.Playing, "Mix_Playing");
        lib.bind(m.GetChunk, "Mix_GetChunk");
        lib.bind(m.Volume, "Mix_Volume");
        failed = lib.problem();
#endif
    }
    problem = failed;
    return failed.empty() ? &m : nullptr;
}
}  // namespace

// Each step that fails logs the reason and returns with open_ still false, which leaves a usable
// silent device rather than an error for the caller.
SdlAudio::SdlAudio(Resources& resources, bool open) : resources_(resources) {
    if (!open) return;
    std::string problem;
    mix_ = mixer(problem);
    if (!mix_) {
        Log::write("Audio unavailable, playing silently: " + problem);
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::write(std::string("Audio unavailable, playing silently: ") + SDL_GetError());
        return;
    }
    mix_->Init(MIX_INIT_OGG);
    // 44.1 kHz stereo with a buffer of 1024 sample frames, about 23 ms of sound (1024 / 44100).
    if (mix_->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::write(std::string("Audio unavailable, playing silently: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    mix_->AllocateChannels(kChannels);
    open_ = true;
}

// Channels are halted before their chunks are freed, and the chunks are freed while the mixer is
// still open. With open_ false there is nothing here to undo, as the constructor has already shut
// the audio subsystem down if opening the device failed.
SdlAudio::~SdlAudio() {
    if (!open_) return;
    mix_->HaltChannel(-1);
    for (auto& [path, c] : chunks_)
        if (c) mix_->FreeChunk(c);
    mix_->CloseAudio();
    mix_->Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Failures are cached as nullptr like any other result, so an unreadable clip is neither read nor
// logged again. Needs an open device, since it uses mix_ unchecked; both callers test open_ first.
Mix_Chunk* SdlAudio::chunk(const std::string& clipPath) {
    auto it = chunks_.find(clipPath);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    std::string problem;
    try {
        auto file = resources_.resolveFile(clipPath);
        // The final 1 makes SDL_mixer close the file source itself.
        c = mix_->LoadWAV_RW(SDL_RWFromFile(file.string().c_str(), "rb"), 1);
        if (!c) problem = Mix_GetError();
    } catch (const std::exception& e) {
        problem = e.what();
    }
    if (!c) Log::write("Sound not loaded: " + clipPath + " (" + problem + ")");
    chunks_.emplace(clipPath, c);
    return c;
}

void SdlAudio::preload(const std::string& clipPath) {
    if (open_) chunk(clipPath);
}

// A channel is reused once its sound ends, so the number alone does not identify a voice: the
// channel must be playing and still hold this voice's chunk. A silent voice fails the first test,
// which also keeps a null mix_ from being used.
bool SdlAudio::owns(const Voice& v) const {
    return v.channel >= 0 && mix_->Playing(v.channel) && mix_->GetChunk(v.channel) == v.chunk;
}

// Returns 0 when no voice was started: an empty path, an unreadable clip or no free channel. Real
// ids start at 1.
int SdlAudio::play(const std::string& clipPath, float volume, bool loop) {
    if (clipPath.empty()) return 0;
    Voice v;
    v.loop = loop;
    if (open_) {
        v.chunk = chunk(clipPath);
        if (!v.chunk) return 0;
        // The first -1 picks any free channel, the loop count is -1 for endless or 0 for a single
        // play, and the last -1 sets no time limit.
        v.channel = mix_->PlayChannelTimed(-1, v.chunk, loop ? -1 : 0, -1);
        // Every channel busy: this effect is dropped, as on a phone's sound pool.
        if (v.channel < 0) return 0;
        mix_->Volume(v.channel, mixVolume(volume));
    }
    // Finished silent voices are forgotten; looping ones live until stopped.
    for (auto it = voices_.begin(); it != voices_.end();)
        it = (!it->second.loop && !owns(it->second)) ? voices_.erase(it) : std::next(it);
    int id = nextVoice_++;
    voices_[id] = v;
    return id;
}

void SdlAudio::setVolume(int voice, float volume) {
    auto it = voices_.find(voice);
    if (it != voices_.end() && owns(it->second))
        mix_->Volume(it->second.channel, mixVolume(volume));
}

// The channel is halted only while this voice still owns it, so stopping a finished voice does not
// cut off another clip that took the channel over. An unknown id is ignored.
void SdlAudio::stop(int voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    if (owns(it->second)) mix_->HaltChannel(it->second.channel);
    voices_.erase(it);
}

bool SdlAudio::isPlaying(int voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    if (!open_) return it->second.loop;  // silent music plays until stopped
    return owns(it->second);
}

}  // namespace platform::sdl
