#pragma once
// Plays levels as a player would: traces the waypoints at a finger's speed, releases, waits
// for Next and presses it, and closes any popup in its way.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/Object.h"
#include "platform/World.h"

class GamePlayManager;
class LevelManager;
class checker;

class Bot final : public platform::InputSource {
  public:
    // With sceneLevels the bot plays the scene-level chain instead of the main levels.
    Bot(platform::World& world, int levels, bool sceneLevels = false)
        : world_(world), levels_(levels), sceneLevels_(sceneLevels) {}
    void poll(platform::InputFrame& out) override;

    bool finished() const { return finished_; }
    int won() const { return won_; }
    int played() const { return played_; }
    int levels() const { return levels_; }
    std::string summary() const;

    // The bot's shortcuts into the level flow ("ClickLevel" with a level, "ClickNoInernet"):
    // when set, they go here (to be recorded) and the receiver performs them.
    std::function<void(const std::string& action, int level)> onAction;
    static void Perform(const std::string& action, int level);

  private:
    void tap(platform::GameObject* target);
    void traceCurrentLevel(LevelManager& lm);
    void trace(const std::vector<platform::Vec2>& pts, const std::vector<int>& order);
    void playSceneLevel();
    bool claimDailyGift(GamePlayManager& gp);
    void act(const std::string& action, int level = 0);
    void pushPointer(platform::InputFrame::Pointer::Kind kind, platform::Vec3 worldPos);
    bool runErrands();

    static constexpr int kMaxAttempts = 3;  // strokes per level before the bot gives it up

    platform::World& world_;
    int levels_;
    bool sceneLevels_ = false;
    // Held as Refs, not addresses: the next level's object is often made where the last one
    // was freed, and an address would take it for the level already counted.
    platform::Ref<checker> countedScene_;  // the scene level whose win is counted
    platform::Ref<checker> tracedScene_;   // the scene level being played
    int won_ = 0, played_ = 0, attempts_ = 0;
    bool finished_ = false;
    int wait_ = 0;
    int idleFrames_ = 0;
    platform::Ref<LevelManager> tracedLevel_;  // the template whose win is counted
    bool counted_ = false;
    std::deque<platform::InputFrame> script_;
    // Between levels, once ten wins have paid it 100 gems, the bot also buys a pen and then
    // claims one free-gem offer, as a player would.
    enum class Errand { BuyPen, PickPen, LeaveShop, OpenOffers, Watch, Claimed, Done };
    Errand errand_ = Errand::BuyPen;
    int errandFrames_ = 0;
    int ladderBefore_ = 0;
};
