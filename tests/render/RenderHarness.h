/*
 * Builds a whole world on in-memory and null services plus a headless SDL front end, so tests can
 * step it and read pixels back. The world and renderer are handed pointers and references to the
 * harness's own members, which is why construction and teardown order matter. Changes made between
 * frames are picked up by the next tick and draw.
 */
#pragma once
// A world drawn the way `quillora --headless` draws it: dummy video driver, software renderer
// into memory, a manual clock stepped by 1/50 s per frame.
#include <SDL.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/World.h"
#include "platform/engine/Engine.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlDevice.h"
#include "platform/sdl/SdlFrontEnd.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlPictures.h"
#include "platform/sdl/SdlRenderer.h"

namespace render_test {

struct Harness {
    explicit Harness(int width = 540, int height = 960,
                     std::filesystem::path content = QUILLORA_CONTENT_DIR)
        : resources(std::move(content)) {
        platform::RegisterEngineComponents();
        platform::sdl::FrontEndOptions o;
        o.headless = true;
        o.width = width;
        o.height = height;
        std::string error;
        frontEnd = platform::sdl::SdlFrontEnd::Create(o, error);
        // When this throws, the destructor does not run; the members already built are still
        // destroyed.
        if (!frontEnd) throw std::runtime_error(error);
        platform::sdl::SdlPictures::InstallDecoder();
        device = std::make_unique<platform::sdl::SdlDevice>(clock, true);
        device->screen = frontEnd->windowSize();
        // Finger events carry fractions of the window: 0.6 across a 540-wide one reads as 324.
        input.windowSize = device->screen;
        world = std::make_unique<platform::World>(
            platform::WorldServices{&clock, device.get(), &settings, &resources, &audio, &input});
        renderer = std::make_unique<platform::sdl::SdlRenderer>(frontEnd->renderer(), resources);
    }
    ~Harness() {
        // The renderer and then the world go while the front end, device and services they were
        // given still exist.
        renderer.reset();
        world.reset();
    }

    // One frame: tick, draw, present.
    void frame() {
        clock.advance(1.0 / 50.0);
        world->Tick();
        renderer->render(*world, &device->toast(), clock.now());
        frontEnd->present();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // RGBA pixel of the last frame drawn.
    SDL_Color pixel(int x, int y) const {
        // The caller owns the surface, so the colour is copied out before it is freed. The
        // coordinates are not checked and must lie inside the frame.
        SDL_Surface* s = frontEnd->readFrame();
        auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
        SDL_Color c{p[0], p[1], p[2], p[3]};
        SDL_FreeSurface(s);
        return c;
    }

    platform::ManualClock clock;
    platform::MemorySettings settings;
    platform::Resources resources;
    platform::NullAudio audio;
    platform::sdl::SdlInput input;
    std::unique_ptr<platform::sdl::SdlFrontEnd> frontEnd;
    std::unique_ptr<platform::sdl::SdlDevice> device;
    std::unique_ptr<platform::World> world;
    std::unique_ptr<platform::sdl::SdlRenderer> renderer;
};

}  // namespace render_test
