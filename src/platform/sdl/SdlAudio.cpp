#include "platform/sdl/SdlAudio.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/Resources.h"

namespace platform::sdl {
namespace {
constexpr int kChannels = 32;
int mixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

SdlAudio::SdlAudio(Resources& resources, bool open) : resources_(resources) {
    if (!open) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::write(std::string("Audio unavailable, playing silently: ") + SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::write(std::string("Audio unavailable, playing silently: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kChannels);
    open_ = true;
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [path, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudio::chunk(const std::string& clipPath) {
    auto it = chunks_.find(clipPath);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    std::string problem;
    try {
        auto file = resources_.resolveFile(clipPath);
        c = Mix_LoadWAV(file.string().c_str());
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

bool SdlAudio::owns(const Voice& v) const {
    return v.channel >= 0 && Mix_Playing(v.channel) && Mix_GetChunk(v.channel) == v.chunk;
}

int SdlAudio::play(const std::string& clipPath, float volume, bool loop) {
    if (clipPath.empty()) return 0;
    Voice v;
    v.loop = loop;
    if (open_) {
        v.chunk = chunk(clipPath);
        if (!v.chunk) return 0;
        v.channel = Mix_PlayChannel(-1, v.chunk, loop ? -1 : 0);
        // Every channel busy: this effect is dropped, as on a phone's sound pool.
        if (v.channel < 0) return 0;
        Mix_Volume(v.channel, mixVolume(volume));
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
    if (it != voices_.end() && owns(it->second)) Mix_Volume(it->second.channel, mixVolume(volume));
}

void SdlAudio::stop(int voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    if (owns(it->second)) Mix_HaltChannel(it->second.channel);
    voices_.erase(it);
}

bool SdlAudio::isPlaying(int voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    if (!open_) return it->second.loop;  // silent music plays until stopped
    return owns(it->second);
}

}  // namespace platform::sdl
