/*
 * Plays the game unattended by supplying its input frames. poll hands out the frames queued in
 * script_ first, then lets wait_ run down, and only then looks at the scene to choose the next
 * step. Steps queue taps or strokes through pushPointer, and a few call the game through act. won_
 * counts wins while played_ counts wins and levels given up, and the run ends once played_ reaches
 * levels_.
 */
#include "entry/Bot.h"

#include <cmath>

#include "ads/AdsManager.h"
#include "app/GameManager.h"
#include "app/UserDataManager.h"
#include "level/LevelManager.h"
#include "level/LevelSolver.h"
#include "level/SceneLevels.h"
#include "platform/Log.h"
#include "platform/desktop/HouseAdsView.h"
#include "platform/physics/Collider2D.h"
#include "screens/GamePlayManager.h"
#include "screens/OpenBox.h"
#include "screens/UIPenColtroller.h"

using platform::GameObject;
using platform::InputFrame;
using platform::Vec3;

std::string Bot::summary() const {
    return "levels won: " + std::to_string(won_) + " of " + std::to_string(levels_);
}

void Bot::Perform(const std::string& action, int level) {
    GamePlayManager* gp = GamePlayManager::Existing();
    if (!gp) return;
    if (action == "ClickLevel")
        gp->ClickLevel(level);
    else if (action == "ClickNoInernet")
        gp->ClickNoInernet();
}

// A hook in onAction replaces Perform, so the action takes place only if the hook carries it out.
void Bot::act(const std::string& action, int level) {
    if (onAction)
        onAction(action, level);
    else
        Perform(action, level);
}

// Queues one event as one frame. The screen point is computed now, so it fits only while the
// camera stays as it is until the frame is played.
void Bot::pushPointer(InputFrame::Pointer::Kind kind, Vec3 p) {
    InputFrame f;
    f.pointer.push_back({kind, world_.camera().WorldToScreenPoint(p)});
    script_.push_back(std::move(f));
}

void Bot::tap(GameObject* target) {
    Vec3 p = target->position();
    pushPointer(InputFrame::Pointer::Kind::Down, p);
    pushPointer(InputFrame::Pointer::Kind::Up, p);
    // An empty frame parts this tap from whatever is queued next.
    script_.emplace_back();
}

// One step of the errands; true when it took this frame. They run only on a level not yet
// touched, so a stroke or a win is never cut short.
bool Bot::runErrands() {
    GamePlayManager* gp = GamePlayManager::Existing();
    UserData* u = UserDataManager::Instance().GetService();
    LevelManager* lm = LevelManager::Current();
    // Gems earned on this run: ten levels won pay the first 100.
    if (!gp || !u || errand_ == Errand::Done || won_ < 10) return false;
    auto shown = [](const platform::Ref<GameObject>& go) { return go && go->activeInHierarchy(); };
    auto close = [&](const platform::Ref<GameObject>& screen) {
        if (GameObject* b = screen ? screen->find("panel/btnClose") : nullptr) tap(b);
        wait_ = 15;
    };
    // The errands run in order: BuyPen, PickPen, LeaveShop, OpenOffers, Watch, Claimed, Done. A
    // false return leaves the frame to poll, which goes on with the level.
    switch (errand_) {
        case Errand::BuyPen:
        case Errand::OpenOffers: {
            bool fresh = lm && lm == tracedLevel_ && !lm->isWin && attempts_ == 0 &&
                         !shown(gp->btnNext) && !shown(gp->levelController);
            if (!fresh) return false;
            if (errand_ == Errand::BuyPen) {
                // With too few gems the errand stays at BuyPen and asks again on later levels, and
                // the offers wait behind it.
                if (u->Gem < ItemPen::kPrice || !gp->btnPen) return false;
                tap(gp->btnPen.get());
                errand_ = Errand::PickPen;
            } else {
                if (!AdsManager::instance || !AdsManager::instance->CheckAdsReward() || !gp->btnGem)
                    return false;
                tap(gp->btnGem.get());
                errand_ = Errand::Watch;
                // Watch sees that the offer paid when this count changes.
                ladderBefore_ = u->Count_Ads_Gem;
                errandFrames_ = 0;
            }
            wait_ = 15;
            return true;
        }
        case Errand::PickPen: {
            // The state moves on before the checks, so a shop that did not open or has no card to
            // buy cannot hold the bot here.
            errand_ = Errand::LeaveShop;
            auto* shop =
                gp->penColtroller ? gp->penColtroller->GetComponent<UIPenColtroller>() : nullptr;
            if (!shop || !shown(gp->penColtroller)) return false;
            // Takes the first card whose price label is switched on, and one at most.
            for (auto& card : shop->listItemPen)
                if (card && card->txtPrice && card->txtPrice->activeSelf()) {
                    platform::Log::write("Bot buys pen " + std::to_string(card->id));
                    tap(card->gameObject());
                    break;
                }
            wait_ = 15;
            return true;
        }
        case Errand::LeaveShop:
            errand_ = Errand::OpenOffers;
            if (!shown(gp->penColtroller)) return false;
            close(gp->penColtroller);
            return true;
        case Errand::Watch:
            if (!shown(gp->popupFreeGem)) {
                errand_ = Errand::OpenOffers;  // something closed it: try again later
                return false;
            }
            // The first step taps the watch button, and later ones only count. Without payment the
            // count passes 600 on the 601st step and the errand gives up; polls spent under an
            // open ad are not counted, since poll returns before it gets here.
            if (errandFrames_++ == 0) {
                if (GameObject* b = gp->popupFreeGem->find("panel/btnWatch")) tap(b);
                wait_ = 15;
                return true;
            }
            // Paid (the video has closed by now), or given up after a while.
            if (u->Count_Ads_Gem != ladderBefore_ || errandFrames_ > 600) {
                if (u->Count_Ads_Gem != ladderBefore_)
                    platform::Log::write("Bot claims a free-gem offer");
                errand_ = Errand::Claimed;
            }
            return true;
        case Errand::Claimed:
            errand_ = Errand::Done;
            close(gp->popupFreeGem);
            return true;
        case Errand::Done:
            break;
    }
    return false;
}

void Bot::traceCurrentLevel(LevelManager& lm) {
    std::vector<platform::Vec2> pts;
    for (auto& h : lm.listHint)
        if (h) pts.push_back(h->position().xy());
    // Judge strokes against this level's real walls and waypoint size, as the game will.
    level::SolveOptions options;
    for (auto& wall : lm.listWall)
        if (auto* box = wall ? wall->GetComponent<platform::BoxCollider2D>() : nullptr) {
            platform::Bounds b = box->bounds();
            options.walls.push_back({b.center(), b.size() * 0.5f});
        }
    // The first waypoint stands for all: a collider 1.0 wide gives a radius of 0.5. Without one,
    // the default in SolveOptions stays.
    if (!lm.listHint.empty() && lm.listHint[0])
        if (auto* c = lm.listHint[0]->GetComponent<platform::CircleCollider2D>())
            options.waypointRadius = c->bounds().size().x / 2;
    if (std::string problem = level::CheckSolvable(pts, options); !problem.empty()) {
        // Nothing a finger could trace: give the level up at once.
        platform::Log::write("Bot: level " + std::to_string(played_ + 1) +
                             " cannot be played: " + problem);
        // Makes poll give the level up on its next call instead of trying again.
        attempts_ = kMaxAttempts;
        return;
    }
    trace(pts, level::SolveOrder(pts, options));
}

// Turns the order, a list of indexes into pts, into one stroke: Down at the first point, Moves
// between points, Up at the last. An empty order falls back to the order of pts.
void Bot::trace(const std::vector<platform::Vec2>& pts, const std::vector<int>& solved) {
    std::vector<int> order = solved;
    if (order.empty())
        for (size_t i = 0; i < pts.size(); ++i) order.push_back(static_cast<int>(i));
    // With no points at all, -1 stands for a press at the world origin.
    if (order.empty()) order.push_back(-1);
    constexpr float kStep = 0.18f;  // world units per frame: a quick, steady finger
    Vec3 cur = order[0] >= 0 ? Vec3(pts[static_cast<size_t>(order[0])]) : Vec3{0, 0, 0};
    pushPointer(InputFrame::Pointer::Kind::Down, cur);
    for (size_t i = 1; i < order.size(); ++i) {
        Vec3 next = pts[static_cast<size_t>(order[i])];
        float d = (next - cur).length();
        // A distance of 1.0 gives 5.56, rounded up to 6 moves of about 0.17, the last one on the
        // point itself. At least one step keeps points that coincide in the stroke.
        int steps = std::max(1, static_cast<int>(std::ceil(d / kStep)));
        for (int s = 1; s <= steps; ++s)
            pushPointer(InputFrame::Pointer::Kind::Move,
                        Vec3::lerp(cur, next, static_cast<float>(s) / steps));
        cur = next;
    }
    // Holds the last point for one more frame before the release, which also gives a single-point
    // stroke a Move.
    pushPointer(InputFrame::Pointer::Kind::Move, cur);
    pushPointer(InputFrame::Pointer::Kind::Up, cur);
}

void Bot::playSceneLevel() {
    const std::string& scene = world_.activeScene().name;
    if (scene == "SceneLevelsDone") {
        finished_ = true;
        return;
    }
    checker* judge = world_.FindObjectOfType<checker>();
    if (!judge) return;
    if (tracedScene_ != judge) {
        tracedScene_ = judge;
        attempts_ = 0;
    }
    if (judge->nextlevelbutton && judge->nextlevelbutton->activeInHierarchy()) {
        // The button can stay up over several polls, so the win is counted once per judge.
        if (countedScene_ != judge) {
            countedScene_ = judge;
            ++won_;
            ++played_;
        }
        if (played_ >= levels_) {
            finished_ = true;
            return;
        }
        tap(judge->nextlevelbutton.get());
        wait_ = 10;
        return;
    }
    std::vector<platform::Vec2> pts;
    level::SolveOptions options;
    if (auto* h = judge->GetComponent<hint>())
        for (auto& p : h->points)
            if (p) {
                pts.push_back(p->gameObject()->position().xy());
                if (auto* c = p->GetComponent<platform::CircleCollider2D>())
                    options.waypointRadius = c->bounds().size().x / 2;
            }
    // Forbidden areas are walls to the solver: a stroke that touches one does not score.
    world_.forEachObject([&](GameObject& g) {
        if (g.activeInHierarchy() && g.GetComponent<wrongdrawing>())
            if (auto* box = g.GetComponent<platform::BoxCollider2D>()) {
                platform::Bounds b = box->bounds();
                options.walls.push_back({b.center(), b.size() * 0.5f});
            }
    });
    // Three strokes are tried; the fourth visit gives up and adds to played_ but not to won_.
    if (++attempts_ > 3) {
        ++played_;  // give the scene up and move on
        attempts_ = 0;
        if (played_ >= levels_) finished_ = true;
        if (auto* nav = world_.FindObjectOfType<NEXTlevel>()) nav->nextlevel();
        return;
    }
    trace(pts, level::SolveOrder(pts, options));
    wait_ = 8;
}

bool Bot::claimDailyGift(GamePlayManager& gp) {
    // The daily gift: open today's box, take it as it is (no video), close the ladder.
    if (gp.popupGiftBox && gp.popupGiftBox->activeInHierarchy()) {
        if (auto* box = gp.popupGiftBox->GetComponent<OpenBox>(); box && box->btnClaim) {
            auto* b = box->btnClaim->GetComponent<platform::Button>();
            // While the claim button cannot be pressed yet, nothing is tapped, but the true below
            // still keeps poll from drawing under the box.
            if (b && b->interactable && box->btnClaim->activeInHierarchy()) {
                tap(box->btnClaim.get());
                wait_ = 10;
            }
        }
        return true;
    }
    if (gp.popupLogin7Day && gp.popupLogin7Day->activeInHierarchy()) {
        GameObject* claim =
            gp.contentLogin7Day ? gp.contentLogin7Day->find("btnClaimDay") : nullptr;
        GameObject* close = gp.contentLogin7Day ? gp.contentLogin7Day->find("btnClose") : nullptr;
        // Claiming comes first; the ladder is closed only when no claim button is showing.
        if (claim && claim->activeInHierarchy())
            tap(claim);
        else if (close)
            tap(close);
        wait_ = 25;  // the ladder or the box pops in
        return true;
    }
    // A waiting gift, once the tutorials are behind: the bot asks for it before its next stroke.
    LevelManager* lm = LevelManager::Current();
    if (gp.notiGift && gp.notiGift->activeInHierarchy() && gp.btnGift && gp.currentLevel > 3 &&
        lm && !lm->isWin && !gp.show_win) {
        tap(gp.btnGift.get());
        wait_ = 25;
        return true;
    }
    return false;
}

// Hands out at most one frame per call. A call that decides only queues, so its first frame goes
// out on the next call.
void Bot::poll(InputFrame& out) {
    if (!script_.empty()) {
        out = std::move(script_.front());
        script_.pop_front();
        return;
    }
    // Counts only calls that find the queue empty: wait_ at 8 skips eight of them and the ninth
    // decides.
    if (finished_ || wait_-- > 0) return;
    // A house ad covers the game: the bot closes it once its close button is out, and a
    // rewarded video (a tap that landed on a video button) once its reward is granted.
    if (auto* ad = world_.FindObjectOfType<platform::desktop::HouseAdsView>();
        ad && ad->card() && ad->card()->activeInHierarchy()) {
        using Card = platform::desktop::HouseAds::Card;
        const auto& screen = ad->ads ? ad->ads->screen() : platform::desktop::HouseAds::Screen{};
        if (ad->ads && ad->ads->canClose() &&
            (screen.card == Card::Interstitial ||
             (screen.card == Card::Rewarded && screen.rewardGranted))) {
            tap(ad->closeButton());
            wait_ = 5;
        }
        // Returns even while the ad cannot be closed, so nothing behind it is tapped.
        return;
    }
    if (sceneLevels_) {
        const std::string& scene = world_.activeScene().name;
        // A prefix test, which also lets in SceneLevelsDone, where playSceneLevel ends the run.
        if (scene.rfind("SceneLevel", 0) == 0) playSceneLevel();
        return;
    }
    GamePlayManager* gp = GamePlayManager::Existing();
    if (!gp || world_.activeScene().name != "GamePlay") return;

    // Popups first, the way a player closes them.
    if (gp->popupRate && gp->popupRate->activeInHierarchy()) {
        if (GameObject* close = gp->contentPopRate ? gp->contentPopRate->find("btnClose") : nullptr)
            tap(close);
        wait_ = 25;
        return;
    }
    if (gp->popupQuit && gp->popupQuit->activeInHierarchy()) {
        if (GameObject* stay = gp->contentPopQuit ? gp->contentPopQuit->find("btnStay") : nullptr)
            tap(stay);
        wait_ = 25;
        return;
    }
    if (gp->commingSoon && gp->commingSoon->activeInHierarchy()) return;
    if (claimDailyGift(*gp)) return;

    LevelManager* lm = LevelManager::Current();
    // A different level pointer means a new level. This must come before runErrands, which starts
    // an errand only on the level held in tracedLevel_.
    if (lm && tracedLevel_ != lm) {
        tracedLevel_ = lm;
        counted_ = false;
        attempts_ = 0;
    }
    // isWin can stay true over many polls, and counted_ keeps one win from being counted again.
    if (lm && lm->isWin && !counted_) {
        counted_ = true;
        ++won_;
        ++played_;
    }
    if (runErrands()) return;
    if (gp->btnNext && gp->btnNext->activeInHierarchy()) {
        bool last = gp->currentLevel >= GameManager::Instance()->maxLevel;
        tap(gp->btnNext.get());
        wait_ = 10;
        // The tap above can still go out after finished_ is set, as poll empties script_ first.
        if (played_ >= levels_) {
            finished_ = true;
        } else if (last) {
            // Past the last level the bot replays from the list.
            act("ClickLevel", 1);
        }
        return;
    }
    if (!lm || lm->listHint.empty()) {
        // An empty level area (a missing or broken template, the network gate): nothing to
        // trace, so the bot moves on as a player would through the level list.
        if (++idleFrames_ > 150) {
            // The 151st poll that finds nothing to trace gets here and gives the level up; a level
            // with waypoints sets the count back to 0.
            idleFrames_ = 0;
            ++played_;
            if (played_ >= levels_) {
                finished_ = true;
                return;
            }
            if (gp->popupNotIternet && gp->popupNotIternet->activeInHierarchy())
                act("ClickNoInernet");
            // Held at maxLevel, so on the last level the bot opens that level again.
            act("ClickLevel", std::min(gp->currentLevel + 1, GameManager::Instance()->maxLevel));
        }
        return;
    }
    idleFrames_ = 0;
    if (!lm->isWin) {
        if (attempts_ >= kMaxAttempts) {
            // Give the level up: count it and move on through the list.
            ++played_;
            attempts_ = 0;
            if (played_ >= levels_) {
                finished_ = true;
                return;
            }
            int next = std::min(gp->currentLevel + 1, GameManager::Instance()->maxLevel);
            act("ClickLevel", next);
            return;
        }
        ++attempts_;
        traceCurrentLevel(*lm);
        // An unplayable level left no frames, so it gets no wait; a last real attempt has frames
        // queued and waits 8 like the others.
        wait_ = attempts_ >= kMaxAttempts && script_.empty() ? 0 : 8;
    }
}
