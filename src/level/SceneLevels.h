#pragma once
// Levels built as scenes of their own: the level number is the scene's build index, the stored
// setting "level" remembers where the player is (apart from the profile), and each scene judges
// its stroke by an exact count, with forbidden areas that cost 10.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/render/Renderers.h"
#include "platform/ui/UI.h"

// Opens the scene the player reached.
class levelloadder : public platform::Component {
  public:
    void Start() override;
};

// "LEVEL n" for the scene's build index.
class levelnumber : public platform::Component {
  public:
    platform::Ref<platform::Text> level;
    int levelnum = 0;
    void Start() override;
};

class checker : public platform::Component {
  public:
    int totalpoint = 0;
    int presentcount = 0;
    platform::Ref<platform::GameObject> first, second, stars, hintbutton, nextlevelbutton;

    void Start() override;
    void Update() override;
    void counter() { ++presentcount; }
    void wrongdrawing() { presentcount -= 10; }
};

// A waypoint: a stroke touching it counts one.
class onlineornot : public platform::Component {
  public:
    void OnTriggerEnter2D(platform::Collider2D* other) override;
};

// A forbidden area: a stroke touching it costs ten.
class wrongdrawing : public platform::Component {
  public:
    void OnTriggerEnter2D(platform::Collider2D* other) override;
};

class hint : public platform::Component {
  public:
    std::vector<platform::Ref<platform::SpriteRenderer>> points;
    bool onoroff = false;
    void Start() override;
    void hinton();
    void turnoffagain();
};

class NEXTlevel : public platform::Component {
  public:
    void nextlevel();
    void restart();
};

// Spins its object about the vertical axis at 100 degrees a second.
class Rotate : public platform::Component {
  public:
    platform::Vec3 angle;
    void Start() override;
    void Update() override;

  private:
    float baseScaleX_ = 1;
};
