/*
 * Keeps the player profile in memory and carries it to and from the save file. Instance makes one
 * manager per world, and its profile stays empty until Load runs. Load either reads the file and
 * lets CheckUpdateNewData adapt it, or hands a blank UserData to Init, which fills and saves it. A
 * damaged file is moved aside before that, and one that cannot be opened or moved makes Load
 * throw.
 */
#include "app/UserDataManager.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <stdexcept>

#include "app/GameManager.h"
#include "base/GlobalConstants.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "save/FileIOHelper.h"
#include "save/SaveErrors.h"

namespace {
struct ManagerSlot {
    std::unique_ptr<UserDataManager> manager;
};
std::unique_ptr<UserDataManager>& slot() {
    return platform::World::current().context<ManagerSlot>().manager;
}

// Looks for a GameManager without creating one, as GameManager::Instance would. With none found
// the size is 0, and a new profile gets an empty pen list.
size_t catalogueSize() {
    GameManager* gm = GameManager::Existing();
    if (!gm && platform::World::hasCurrent())
        gm = platform::World::current().FindObjectOfType<GameManager>();
    return gm ? gm->ListBasePen.size() : 0;
}

std::string twoDigits(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}
}  // namespace

UserDataManager& UserDataManager::Instance() {
    if (!slot()) slot().reset(new UserDataManager());
    return *slot();
}

UserDataManager::~UserDataManager() = default;

UserDataManager::UserDataManager() {
    auto folder = platform::World::current().device().persistentDataPath().string();
    dataFilePath = folder + GlobalConstants::UserDataSaveFile;
}

void UserDataManager::InitDesEncrypt(const std::string& key) {
    FileIOHelper::Instance().InitDesEnc(key);
}

void UserDataManager::Load() {
    std::error_code ec;
    auto status = std::filesystem::symlink_status(dataFilePath, ec);
    // A missing file is the normal first start and may be reported through ec, so that code
    // passes. Any other error must stop here, or an unreachable file would be taken for a missing
    // one and replaced by a new profile.
    if (ec && ec != std::errc::no_such_file_or_directory)
        throw save::PermissionError("cannot look at " + dataFilePath + ": " + ec.message());
    // symlink_status does not follow links, so a link whose target is gone is tested separately
    // and also counts as no file.
    if (!std::filesystem::exists(status) ||
        (std::filesystem::is_symlink(status) && !std::filesystem::exists(dataFilePath, ec))) {
        // Init writes through userData, so it must hold a value first. The blank record also
        // supplies the fields Init leaves alone, such as PenSelected and dayLogin.
        userData = UserData{};
        Init();
        return;
    }
    try {
        userData = FileIOHelper::Instance().ReadFile(dataFilePath);
    } catch (const save::PermissionError& e) {
        // Not damaged, only closed to us: the player's progress stays where it is.
        platform::Log::write(std::string("Save file cannot be opened: ") + e.what());
        throw;
    } catch (const save::SaveError& e) {
        // Keep the unreadable file for support, never overwrite it, and play on a new profile.
        std::string aside = dataFilePath + ".unreadable";
        // Tries .unreadable, then .unreadable.1, .unreadable.2 and so on, because a rename may
        // replace a file kept earlier.
        for (int n = 1; std::filesystem::exists(aside); ++n)
            aside = dataFilePath + ".unreadable." + std::to_string(n);
        std::error_code ec;
        std::filesystem::rename(dataFilePath, aside, ec);
        if (ec) {
            platform::Log::write("Save file " + dataFilePath + " could not be read (" + e.what() +
                                 ") nor moved aside (" + ec.message() + ")");
            // Rethrows the read error, since going on to Init would save over the file.
            throw;
        }
        setAside_ = aside;
        platform::Log::write("Save file could not be read (" + std::string(e.what()) +
                             "); kept as " + aside + "; starting a new profile");
        userData = UserData{};
        Init();
        return;
    }
    CheckUpdateNewData();
}

void UserDataManager::Init() {
    UserData& u = *userData;
    u.Gem = 0;
    u.Level_Unlock = 1;
    u.Level_Last_Play = 1;
    u.SoundEnabled = true;
    u.MusicEnabled = true;
    u.VibrationEnabled = false;
    u.Count_Hint = 2;
    u.CurrentVersion = std::string{};
    u.StarRateGame = 0;
    u.End_Tut_Level1 = u.End_Tut_Level2 = u.End_Tut_Level3 = false;
    std::vector<bool> pens(catalogueSize(), false);
    if (!pens.empty()) pens[0] = true;
    u.UnlockPen = pens;
    u.Count_Ads_Reward = 0;
    u.Count_Login_Day = 0;
    u.Count_Claim_Login_Day = 0;
    Save("new profile");
}

void UserDataManager::CheckUpdateNewData() {
    UserData& u = *userData;
    size_t n = catalogueSize();
    if (!u.UnlockPen) {
        std::vector<bool> pens(n, false);
        if (!pens.empty()) pens[0] = true;
        u.UnlockPen = pens;
    } else if (u.UnlockPen->size() < n) {
        // Grows the list only: three stored pens and a catalogue of five keep the three flags and
        // add two locked ones.
        u.UnlockPen->resize(n, false);
    }
    u.CurrentVersion = platform::World::current().device().appVersion();
    ClampToShowable(u);
}

int32_t UserDataManager::AddSaturated(int32_t value, int32_t add) {
    // Adding in 64 bits cannot overflow: 2147483600 plus 100 is 2147483700, which is then held at
    // 2147483647.
    int64_t sum = static_cast<int64_t>(value) + add;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

void UserDataManager::ClampToShowable(UserData& u) {
    // Only memory changes here: the file keeps its bytes until the next save moment.
    std::vector<std::string> changed;
    auto atLeast = [&](int32_t& v, int32_t lo, const char* name) {
        if (v < lo) {
            changed.push_back(std::string(name) + " " + std::to_string(v) + " -> " +
                              std::to_string(lo));
            v = lo;
        }
    };
    atLeast(u.Level_Unlock, 1, "Level_Unlock");
    atLeast(u.Level_Last_Play, 1, "Level_Last_Play");
    atLeast(u.Gem, 0, "Gem");
    atLeast(u.Count_Hint, 0, "Count_Hint");
    atLeast(u.Count_Play_Game, 0, "Count_Play_Game");
    atLeast(u.Count_Ads_Reward, 0, "Count_Ads_Reward");
    atLeast(u.Count_Ads_Gem, 0, "Count_Ads_Gem");
    atLeast(u.Count_Login_Day, 0, "Count_Login_Day");
    atLeast(u.Count_Claim_Login_Day, 0, "Count_Claim_Login_Day");
    if (changed.empty()) return;
    std::string line = "Profile values out of range were brought into range:";
    for (const auto& c : changed) line += " " + c + ";";
    // Drops the last semicolon, so the line ends like Gem -5 -> 0.
    line.pop_back();
    platform::Log::write(line);
}

bool UserDataManager::Save(const char* moment) {
    // No profile means nothing to write, with no log line and no toast.
    if (!userData) return false;
    try {
        FileIOHelper::Instance().SaveFile(dataFilePath, *userData);
        return true;
    } catch (const save::SaveError& e) {
        platform::Log::write(std::string("Saving the profile failed (") + moment +
                             "): " + e.what());
    }
    // The level flow goes on; once per run the player learns that progress is not safe.
    if (!saveFailureShown_) {
        saveFailureShown_ = true;
        platform::World::current().device().showToast(kSaveFailedMessage);
    }
    return false;
}

std::string UserDataManager::TimeToString(const platform::DateTime& t) {
    return twoDigits(t.month) + "/" + twoDigits(t.day) + "/" + std::to_string(t.year) + " " +
           twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second);
}

namespace {
bool parseDate(const std::string& s, bool monthFirst, platform::DateTime& out) {
    int a = 0, b = 0, y = 0, h = 0, mi = 0, se = 0;
    char tail = 0;
    // The extra %c catches trailing text: six conversions mean the string ended after the seconds,
    // seven mean something followed.
    if (std::sscanf(s.c_str(), "%d/%d/%d %d:%d:%d%c", &a, &b, &y, &h, &mi, &se, &tail) != 6)
        return false;
    int month = monthFirst ? a : b, day = monthFirst ? b : a;
    // February is listed with 29 days here; the leap test below then rejects day 29 in years such
    // as 1900, while 2000 passes.
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || month < 1 || month > 12 || day < 1 || day > days[month - 1] || h < 0 ||
        h > 23 || mi < 0 || mi > 59 || se < 0 || se > 59)
        return false;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (month == 2 && day == 29 && !leap) return false;
    out = {y, month, day, h, mi, se};
    return true;
}
}  // namespace

platform::DateTime UserDataManager::ConvertTime(const std::string& text) {
    // The device convention here is month first, as TimeToString writes.
    platform::DateTime t;
    // Month first wins when both readings are possible, so 04/05 is April 5. With 25/04 the first
    // try fails on month 25 and the second reads April 25.
    if (parseDate(text, true, t)) return t;
    if (parseDate(text, false, t)) return t;
    throw std::runtime_error("String '" + text + "' was not recognized as a valid DateTime.");
}
