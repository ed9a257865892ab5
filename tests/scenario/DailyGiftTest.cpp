// The daily login ladder and the gift box, played through their controls on a set UTC clock.
#include <sys/inotify.h>
#include <unistd.h>

#include "EventNames.h"
#include "GameFixture.h"
#include "ads/AdsManager.h"
#include "base/GlobalConstants.h"
#include "platform/Analytics.h"
#include "screens/EscapeManager.h"
#include "screens/OpenBox.h"
#include "screens/UILogin7Day.h"

namespace scenario {
namespace {

using platform::DateTime;

// Counts the times the save file is replaced in its folder (each save renames a new file in).
class SaveWrites {
  public:
    // Non-blocking, so count() can read until nothing is left and return instead of waiting for
    // the next event.
    explicit SaveWrites(const std::filesystem::path& folder) : fd_(inotify_init1(IN_NONBLOCK)) {
        // The folder is watched rather than the file, because a rename puts a new file under the
        // name and a watch on the old one would not see it. A file written in place and closed is
        // counted too.
        inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~SaveWrites() { close(fd_); }
    // Takes in the events that arrived since the last call and returns the running total since
    // construction.
    int count() {
        // The records are read in place as inotify_event, so the buffer needs that type's
        // alignment.
        alignas(inotify_event) char buf[8192];
        // One read can return several records. Once the queue is empty it returns -1, which ends
        // the loop.
        for (ssize_t n; (n = read(fd_, buf, sizeof buf)) > 0;)
            for (char* p = buf; p < buf + n;) {
                auto* e = reinterpret_cast<inotify_event*>(p);
                // len is 0 for an event without a name. Otherwise the name is padded with zero
                // bytes, and building a string from it stops at the first of them.
                if (e->len && std::string(e->name) == "GameData.dat") ++writes_;
                // Records vary in size: the fixed header plus len bytes of name and padding.
                p += sizeof(inotify_event) + e->len;
            }
        return writes_;
    }

  private:
    int fd_;
    int writes_ = 0;
};

class DailyGift : public GameFixture {
  protected:
    // The date the game sees. A test moves to another day by assigning it, usually just before a
    // restart.
    DateTime today{2026, 3, 1, 9, 30, 0};
    // Belongs to the test and not to a world, so its counts run across restarts.
    EventNames analytics;

    DailyGift() {
        // Without this, launch() would mark the day's gift as taken before the test could claim
        // it.
        keepDailyGift = true;
        options.analytics = &analytics;
        // Each launch builds a new device, so the clock is installed again every time, before the
        // first frame. It reads today at each call, so a later change to the date is seen at once.
        beforeFirstFrame = [this] { device().utcClock = [this] { return today; }; };
    }
    static UILogin7Day& login() { return *UILogin7Day::instance.get(); }
    static OpenBox& box() { return *gp().popupGiftBox->GetComponent<OpenBox>(); }
    // Visible and accepting taps: the box shows its claim button before it can be used, so
    // visibility alone is not enough.
    static bool clickable(const platform::Ref<GameObject>& go) {
        return shown(go) && go->GetComponent<platform::Button>()->interactable;
    }
    // Opens today's box from the ladder and waits until it can be claimed.
    void openBox() {
        // A failed ASSERT in this helper leaves the helper, not the test that called it.
        ASSERT_TRUE(shown(gp().popupLogin7Day));
        stepSeconds(0.4f);  // the ladder has popped in
        tap(login().btnClaimDay.get());
        ASSERT_TRUE(shown(gp().popupGiftBox));
        EXPECT_FALSE(shown(gp().popupLogin7Day)) << "the ladder shows through the box";
        EXPECT_EQ(EscapeManager::Instance()->currentPopup, CurrentPopup::PopupGiftBox);
        EXPECT_FALSE(clickable(box().btnClaim)) << "claimable before the box opened";
        EXPECT_FALSE(shown(box().btnClaimX2));
        // Waits up to 3 s for the opening animation to finish and enable the button.
        ASSERT_TRUE(runUntil([] { return clickable(box().btnClaim); }, 150));
        EXPECT_TRUE(shown(box().rewardtransform));
        EXPECT_TRUE(clickable(box().btnClaimX2));
        EXPECT_EQ(box().anim->currentState(), "end");
    }
};

TEST_F(DailyGift, AnotherDayOfTheMonthCountsAndTheSameDayOfTheMonthDoesNot) {
    // Two launch times and whether the second adds a login day. What decides is the day of the
    // month: 3 March then 3 April compares 3 with 3 and does not count.
    struct Case {
        DateTime first, second;
        bool counts;
    } cases[] = {
        {{2026, 3, 31, 23, 50, 0}, {2026, 4, 1, 0, 10, 0}, true},  // UTC midnight between
        {{2026, 3, 3, 12, 0, 0}, {2026, 4, 3, 12, 0, 0}, false},   // same day of a later month
        {{2025, 3, 3, 12, 0, 0}, {2026, 3, 3, 12, 0, 0}, false},   // the same day a year later
        {{2026, 3, 3, 12, 0, 0}, {2026, 4, 4, 12, 0, 0}, true},    // another day of the month
        {{2026, 3, 3, 0, 5, 0}, {2026, 3, 3, 23, 55, 0}, false},   // the same UTC day
    };
    // The loop starts by quitting a running game, so one has to be up.
    launch();
    for (const Case& c : cases) {
        today = c.first;
        world().ApplicationQuit();
        // Deleted after the quit, which saves. The restart is then a kill, so nothing writes the
        // file back and the launch starts with a new profile.
        std::filesystem::remove(saveFile());
        restart(Ending::Killed);
        ASSERT_EQ(profile().Count_Login_Day, 1) << "a new profile counts its first day";
        EXPECT_EQ(savedProfile().dayLogin, UserDataManager::TimeToString(c.first));
        today = c.second;
        restart(Ending::Killed);
        // For 31 March then 1 April the count goes from 1 to 2; for the same day of a later month
        // it stays at 1.
        EXPECT_EQ(profile().Count_Login_Day, c.counts ? 2 : 1)
            << UserDataManager::TimeToString(c.first) << " then "
            << UserDataManager::TimeToString(c.second);
        EXPECT_EQ(login().countLogin, profile().Count_Login_Day);
        // The stored date moves only when the day counted. Otherwise it keeps the first launch's
        // time.
        EXPECT_EQ(savedProfile().dayLogin,
                  UserDataManager::TimeToString(c.counts ? c.second : c.first));
    }
}

TEST_F(DailyGift, AnUnreadableLastLoginCountsNothingAndIsKept) {
    launch();
    profile().dayLogin = "not a date";
    profile().Count_Login_Day = 2;
    UserDataManager::Instance().Save();
    // A different day of the month from the first launch, so a readable date would have counted
    // here. The count staying at 2 is due to the text alone.
    today.day = 2;
    restart(Ending::Killed);
    EXPECT_EQ(profile().Count_Login_Day, 2);
    EXPECT_EQ(profile().dayLogin, "not a date");
}

TEST_F(DailyGift, SevenDaysOfGiftsThenTheLadderWrapsAndEachMilestoneGoesOnce) {
    launch();
    profile().Level_Unlock = 4;  // past the tutorials: the gift opens by itself
    UserDataManager::Instance().Save();
    // The expected balance, carried through the whole loop and raised by each day's gift.
    int gems = profile().Gem;
    for (int day = 1; day <= 8; ++day) {
        SCOPED_TRACE("day " + std::to_string(day));
        today.day = day;
        restart(Ending::Killed);
        // Day 7 gives index 6 and day 8 gives 0 again, so the eighth gift is the first card's
        // amount.
        int index = (day - 1) % 7;
        ASSERT_EQ(profile().Count_Login_Day, day);
        ASSERT_TRUE(
            runUntil([] { return shown(GamePlayManager::Instance()->popupLogin7Day); }, 100))
            << "today's gift did not open by itself";
        EXPECT_TRUE(shown(gp().notiGift));
        // Looked up after the restart, because the ladder and its cards were rebuilt with the new
        // world.
        ItemLoginDay& card = *login().listItemDay[static_cast<size_t>(index)];
        EXPECT_EQ(card.imgKhung->sprite, card.sprToday);
        if (index > 0) {
            EXPECT_TRUE(shown(login().listItemDay[0]->imgClaimed));
        }
        EXPECT_FALSE(shown(card.imgClaimed));
        openBox();
        EXPECT_EQ(box().itemIndex,
                  std::vector<int>{UILogin7Day::kCountGem[static_cast<size_t>(index)]});
        tap(box().btnClaim.get());
        gems += UILogin7Day::kCountGem[static_cast<size_t>(index)];
        EXPECT_EQ(profile().Gem, gems);
        // The claim saves at once: gems and claim count are in the file before the box has closed.
        EXPECT_EQ(savedProfile().Gem, gems);
        EXPECT_EQ(savedProfile().Count_Claim_Login_Day, day);
        EXPECT_EQ(box().anim->currentState(), "ClaimGift");
        ASSERT_TRUE(
            runUntil([] { return !shown(GamePlayManager::Instance()->popupGiftBox); }, 100));
        // Back on the ladder, today's card is taken and nothing more can be claimed.
        EXPECT_EQ(EscapeManager::Instance()->currentPopup, CurrentPopup::PopupLogin7Day);
        EXPECT_TRUE(shown(card.imgClaimed));
        EXPECT_FALSE(shown(login().btnClaimDay));
        EXPECT_FALSE(shown(gp().notiGift));
        // A new round has begun: the first card was just taken, and the other six are open again.
        if (day == 8) {
            for (int i = 1; i < 7; ++i)
                EXPECT_FALSE(shown(login().listItemDay[static_cast<size_t>(i)]->imgClaimed));
        }
        input().back();
        runInput();
        stepSeconds(0.4f);
        EXPECT_FALSE(shown(gp().popupLogin7Day));
        EXPECT_EQ(EscapeManager::Instance()->currentPopup, CurrentPopup::None);
        if (day == 3) {
            // A second launch on day 3: no new count, no second milestone, no second gift.
            restart();
            stepSeconds(1);
            EXPECT_FALSE(shown(gp().popupLogin7Day));
            EXPECT_EQ(profile().Gem, gems);
        }
    }
    // Counted over all the launches in the loop, with day 3 started twice.
    EXPECT_EQ(analytics.count(GlobalConstants::FB_EVENT_DAY3), 1);
    EXPECT_EQ(analytics.count(GlobalConstants::FB_EVENT_DAY5), 1);
}

TEST_F(DailyGift, BoxPaysOnlyItsGemsTimesTheMultiplierAndWritesOnce) {
    launch();
    // Opened directly instead of from the ladder, so the test can choose what is in the box.
    gp().popupGiftBox->SetActive(true);
    box().InitObject(2, {GlobalConstants::Gem, GlobalConstants::Hint}, {"x20", "x5"});
    box().PlayOpen();
    ASSERT_EQ(box().listITemBox.size(), 3u);
    EXPECT_TRUE(box().listITemBox[1]->gameObject()->activeSelf());
    EXPECT_FALSE(box().listITemBox[2]->gameObject()->activeSelf()) << "a third slot of two items";
    EXPECT_EQ(box().listITemBox[1]->txtCount->text, "x5");
    // The amounts are parsed from the texts: "x20" becomes 20 and "x5" becomes 5.
    EXPECT_EQ(box().itemIndex, (std::vector<int>{20, 5}));
    EXPECT_FALSE(shown(box().rewardtransform)) << "slots before the box opened";
    ASSERT_TRUE(runUntil([] { return clickable(box().btnClaim); }, 150));
    int gems = profile().Gem, hints = profile().Count_Hint;
    // The watch starts just before the claim, so earlier saves are not counted.
    SaveWrites writes(dataFolder());
    // Twice 20 gems makes 40. The 5 hints in the second slot are displayed but not added to the
    // profile.
    box().ClaimReward(2);
    EXPECT_EQ(profile().Gem, gems + 40);
    EXPECT_EQ(profile().Count_Hint, hints);
    EXPECT_EQ(savedProfile().Gem, gems + 40);
    EXPECT_EQ(writes.count(), 1);
    EXPECT_FALSE(clickable(box().btnClaim));
    // 30 frames for the counter on screen to reach the new balance, which the profile already
    // holds.
    stepSeconds(0.6f);
    EXPECT_EQ(gp().txtGem->text, std::to_string(gems + 40)) << "the counter did not count up";

    // An amount of -1 marks a text that must throw. "50" has no x and gives 0, while "x1x2" gives
    // 12, the digits after both x's joined.
    struct Value {
        const char* text;
        int amount;
    } values[] = {{"x50", 50}, {"50", 0}, {"x", -1}, {"x1x2", 12}};
    for (const Value& v : values) {
        if (v.amount < 0)
            EXPECT_ANY_THROW(OpenBox::GetIndexId(v.text)) << v.text;
        else
            EXPECT_EQ(OpenBox::GetIndexId(v.text), v.amount) << v.text;
    }
}

TEST_F(DailyGift, TheDoubledClaimPaysAfterTheVideoAndTheBackKeyKeepsTheGift) {
    // Set before launch() so this world gets an ad network, with 1 s videos that load in 0.1 s.
    houseAdsConfig = quickVideos();
    launch();
    ASSERT_TRUE(shown(gp().notiGift)) << "day 1's gift waits behind the gift control";
    EXPECT_FALSE(shown(gp().popupLogin7Day)) << "opened over the first level's tutorial";
    tap(gp().btnGift.get());
    openBox();
    // Back closes the box without taking the gift.
    input().back();
    runInput();
    EXPECT_FALSE(shown(gp().popupGiftBox));
    EXPECT_EQ(EscapeManager::Instance()->currentPopup, CurrentPopup::PopupLogin7Day);
    EXPECT_TRUE(shown(login().btnClaimDay));
    // Opening the box a second time shows that going back left the gift unclaimed.
    openBox();
    // The doubled claim needs a loaded video, so wait up to 10 s for one.
    ASSERT_TRUE(runUntil([] { return AdsManager::instance->CheckAdsReward(); }, 500));
    int gems = profile().Gem;
    tap(box().btnClaimX2.get());
    EXPECT_EQ(profile().Gem, gems) << "paid before the video";
    // Stops at the first change of the balance, whatever its size; the next line checks that it is
    // exactly double the first day's gift.
    ASSERT_TRUE(runUntil([&] { return profile().Gem != gems; }, 2000)) << "the video never paid";
    EXPECT_EQ(profile().Gem, gems + 2 * UILogin7Day::kCountGem[0]);
    // A doubled gift still counts as one claimed day.
    EXPECT_EQ(savedProfile().Count_Claim_Login_Day, 1);
}

}  // namespace
}  // namespace scenario
