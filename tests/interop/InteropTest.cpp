// Save files cross between this game and the .NET reference (BinaryFormatter + TripleDES under
// Mono) in both directions, and both sides write the very same bytes for the same profile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "SaveTestSupport.h"
#include "save/FileIOHelper.h"

namespace {

using savetest::ReadBytes;
using savetest::RunProgram;

// Both paths come from build macros. An empty mono path means it is not installed, which SetUp
// turns into a failure.
const std::string kMono = QUILLORA_MONO;
const std::string kExe = QUILLORA_INTEROP_EXE;

// The profile text the C# program reads and prints (see Interop.cs).
std::string Hex(const std::string& s) {
    static const char* d = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: a byte of 0x80 or more in a signed char would shift to a negative
    // index. 0xE9 gives digits 14 and 9, "e9".
    for (unsigned char c : s) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

// The same text is the input of the C# "write" command and the expected output of "read", so
// member names and their order must agree with that program.
std::string ToText(const UserData& u) {
    std::ostringstream o;
    // The prefix keeps a missing string apart from an empty one: "null" against a bare "s:". Hex
    // keeps line breaks inside a string from splitting its line.
    auto str = [](const std::optional<std::string>& s) { return s ? "s:" + Hex(*s) : "null"; };
    // Same distinction for the pens: no list is "null", an empty list is "p:", and true, false is
    // "p:10".
    std::string pens = "null";
    if (u.UnlockPen) {
        pens = "p:";
        for (bool p : *u.UnlockPen) pens += p ? '1' : '0';
    }
    o << "Level_Unlock=" << u.Level_Unlock << "\nLevel_Last_Play=" << u.Level_Last_Play
      << "\nEnd_Tut_Level1=" << u.End_Tut_Level1 << "\nEnd_Tut_Level2=" << u.End_Tut_Level2
      << "\nEnd_Tut_Level3=" << u.End_Tut_Level3 << "\nGem=" << u.Gem
      << "\nCount_Hint=" << u.Count_Hint << "\nCount_Play_Game=" << u.Count_Play_Game
      << "\nCount_Ads_Reward=" << u.Count_Ads_Reward << "\nCount_Ads_Gem=" << u.Count_Ads_Gem
      << "\nSoundEnabled=" << u.SoundEnabled << "\nMusicEnabled=" << u.MusicEnabled
      << "\nVibrationEnabled=" << u.VibrationEnabled << "\nCurrentVersion=" << str(u.CurrentVersion)
      << "\nStarRateGame=" << u.StarRateGame << "\nUnlockPen=" << pens
      << "\nPenSelected=" << u.PenSelected << "\nCount_Login_Day=" << u.Count_Login_Day
      << "\nCount_Claim_Login_Day=" << u.Count_Claim_Login_Day << "\ndayLogin=" << str(u.dayLogin)
      << "\n";
    return o.str();
}

void ExpectSameProfileText(const std::string& printed, const UserData& expected) {
    // Line by line, so a failure names the field.
    std::istringstream a(printed), b(ToText(expected));
    std::string la, lb;
    int lines = 0;
    while (std::getline(b, lb)) {
        // Stops at the first missing line, as la would hold no printed field to compare.
        ASSERT_TRUE(std::getline(a, la)) << "the .NET side printed only " << lines << " fields";
        EXPECT_EQ(la, lb);
        ++lines;
    }
    EXPECT_FALSE(std::getline(a, la)) << "extra output: " << la;
}

class Interop : public ::testing::Test {
  protected:
    void SetUp() override {
        // A missing tool fails the test instead of skipping it, and a fatal failure in SetUp keeps
        // the test body from running.
        ASSERT_FALSE(kMono.empty()) << "mono is not installed: run scripts/setup.sh";
        ASSERT_TRUE(std::filesystem::exists(kExe))
            << kExe << " was not built (mcs missing?): run scripts/setup.sh and rebuild";
    }
    savetest::TempDir dir;
};

struct Case {
    std::string name;
    UserData profile;
    std::string key;
    // False where the two sides may encode an equal profile differently; then only the loaded
    // values are compared, not the files.
    bool sameBytes;
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const auto& [name, profile] : savetest::InteropProfiles())
        cases.push_back({name, profile, "Kp7.Vault.QZ@1958", true});
    // Thirty characters are more than the 24 bytes of the longest TripleDES key, so both sides
    // must turn the string into a key in the same way.
    cases.push_back({"played, 30-character key", savetest::PlayedProfile(),
                     "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", true});
    // .NET gives both members the one empty string object and writes a reference for the
    // second; we write two strings. Both read back the same.
    UserData bothEmpty = savetest::NewProfile();
    bothEmpty.dayLogin = "";
    cases.push_back({"both strings empty", bothEmpty, "Kp7.Vault.QZ@1958", false});
    return cases;
}

// .NET writes a file from the profile text, this game loads it, then saves the same profile for a
// byte comparison.
TEST_F(Interop, DotNetFilesLoadHereAndMatchOurBytes) {
    save::FileIOHelper& io = save::FileIOHelper::Instance();
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::string text = dir / "profile.txt", net = dir / "net.dat", ours = dir / "ours.dat";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the child process opens it.
        std::ofstream(text) << ToText(c.profile);
        auto r = RunProgram({kMono, kExe, "write", c.key, text, net});
        ASSERT_EQ(r.status, 0) << r.err;
        // The helper is a shared instance that keeps its key between cases and tests, so the key
        // must be set before each case reads or saves.
        io.InitDesEnc(c.key);
        EXPECT_EQ(io.ReadFile(net), c.profile);
        io.SaveFile(ours, c.profile);
        if (c.sameBytes) {
            // The encrypted files are compared whole, so the record layout, the key and the
            // cipher's padding must all match.
            EXPECT_EQ(ReadBytes(ours), ReadBytes(net));
        }
    }
}

// The opposite direction. The C# program prints what it decoded, so the comparison is on text
// instead of on a profile object.
TEST_F(Interop, OurFilesLoadInDotNet) {
    save::FileIOHelper& io = save::FileIOHelper::Instance();
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::string ours = dir / "ours.dat";
        io.InitDesEnc(c.key);
        io.SaveFile(ours, c.profile);
        auto r = RunProgram({kMono, kExe, "read", c.key, ours});
        // Ends the whole test, later cases included; the program's error output is shown with the
        // failure.
        ASSERT_EQ(r.status, 0) << r.err;
        ExpectSameProfileText(r.out, c.profile);
    }
}

TEST_F(Interop, DotNetRefusesAFileWrittenWithAnotherKey) {
    save::FileIOHelper& io = save::FileIOHelper::Instance();
    // This key stays set in the shared helper afterwards, which does no harm as the other tests
    // set their own first.
    io.InitDesEnc("Another.Key.String#42");
    io.SaveFile(dir / "ours.dat", savetest::PlayedProfile());
    auto r = RunProgram({kMono, kExe, "read", "Kp7.Vault.QZ@1958", dir / "ours.dat"});
    // Refusal means a non-zero exit status; if the program accepts the file, the failure shows
    // what it printed.
    EXPECT_NE(r.status, 0) << r.out;
}

}  // namespace
