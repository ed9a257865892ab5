#pragma once
// Announces app activations to the social SDK: before the first frame and on every resume.
#include "app/Singleton.h"
#include "platform/SocialSdk.h"
#include "platform/WorldLocal.h"

class FacebookEventManager : public Singleton<FacebookEventManager> {
  public:
    static constexpr const char* kClassName = "FacebookEventManager";
    // The social SDK; none until whoever wires services sets it.
    static inline platform::WorldLocal<platform::SocialSdk*, FacebookEventManager> sdk;

    void Start() override;
    void OnApplicationPause(bool paused) override;

  private:
    void Activate();
};
