// Runs the quillora-profile program as a player or support would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "SaveTestSupport.h"
#include "save/FileIOHelper.h"

namespace {

using nlohmann::ordered_json;
using savetest::RunProgram;

// Path of the program under test, which the build passes in as a macro.
const std::string kTool = QUILLORA_PROFILE_TOOL;

class ProfileTool : public ::testing::Test {
  protected:
    // The tests run the tool without --key on files saved here, so this key has to match the one
    // the tool uses by default. It reaches only the helper in this process; the tool runs as a
    // child and sets its own.
    void SetUp() override { save::FileIOHelper::Instance().InitDesEnc("Kp7.Vault.QZ@1958"); }
    void WriteJson(const std::string& path, const ordered_json& j) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a child process opens it.
        std::ofstream(path) << j.dump();
    }
    savetest::TempDir dir;
};

TEST_F(ProfileTool, DecodePrintsTheFieldsInRecordOrderWithNulls) {
    std::string file = dir / "GameData.dat";
    save::FileIOHelper::Instance().SaveFile(file, savetest::NewProfile());
    auto r = RunProgram({kTool, "decode", file});
    ASSERT_EQ(r.status, 0) << r.err;
    // ordered_json keeps the keys in the order they were printed. Plain nlohmann::json would sort
    // them, and the checks on the first and last key would prove nothing about the output.
    ordered_json j = ordered_json::parse(r.out);
    ASSERT_EQ(j.size(), 20u);
    EXPECT_EQ(j.begin().key(), "Level_Unlock");
    EXPECT_EQ((--j.end()).key(), "dayLogin");
    // Absent and empty must look different: null here, an empty string for CurrentVersion.
    EXPECT_TRUE(j["dayLogin"].is_null());
    EXPECT_EQ(j["CurrentVersion"], "");
    EXPECT_EQ(j["UnlockPen"], ordered_json::parse("[true,false,false,false,false]"));
    EXPECT_EQ(j["SoundEnabled"], true);
    EXPECT_EQ(j["Count_Hint"], 2);
}

TEST_F(ProfileTool, EncodeThenDecodeGivesTheSameJsonAndAGameReadableFile) {
    for (const auto& [name, profile] : savetest::InteropProfiles()) {
        SCOPED_TRACE(name);
        std::string file = dir / "GameData.dat";
        save::FileIOHelper::Instance().SaveFile(file, profile);
        auto decoded = RunProgram({kTool, "decode", file});
        ASSERT_EQ(decoded.status, 0) << decoded.err;
        std::string json = dir / "profile.json";
        std::ofstream(json) << decoded.out;
        std::string out = dir / "again.dat";
        // The tool's own output goes back in unchanged, so whatever decode prints, nulls and
        // non-ASCII text included, encode must accept.
        auto encoded = RunProgram({kTool, "encode", json, out});
        ASSERT_EQ(encoded.status, 0) << encoded.err;
        // Read with FileIOHelper rather than the tool, so a mistake that decode and encode share
        // would still show.
        EXPECT_EQ(save::FileIOHelper::Instance().ReadFile(out), profile);
    }
}

TEST_F(ProfileTool, EncodeNamesTheFieldThatIsWrong) {
    std::string file = dir / "GameData.dat";
    save::FileIOHelper::Instance().SaveFile(file, savetest::PlayedProfile());
    ordered_json good = ordered_json::parse(RunProgram({kTool, "decode", file}).out);

    struct Case {
        const char* field;
        std::function<void(ordered_json&)> spoil;
    };
    // In turn: an unknown field; a missing one, since an absent value must be written as null; a
    // number one above INT32_MAX; a number where a flag belongs; a list whose second element is
    // not a flag; and a number where text belongs.
    const Case cases[] = {
        {"Gems", [](ordered_json& j) { j["Gems"] = 3; }},
        {"dayLogin", [](ordered_json& j) { j.erase("dayLogin"); }},
        {"Gem", [](ordered_json& j) { j["Gem"] = 2147483648LL; }},
        {"SoundEnabled", [](ordered_json& j) { j["SoundEnabled"] = 1; }},
        {"UnlockPen", [](ordered_json& j) { j["UnlockPen"] = ordered_json::parse("[true, 0]"); }},
        {"CurrentVersion", [](ordered_json& j) { j["CurrentVersion"] = 1.5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Each case spoils a fresh copy, so only one mistake is present at a time and the field
        // named can't stem from an earlier case.
        ordered_json j = good;
        c.spoil(j);
        WriteJson(dir / "bad.json", j);
        auto r = RunProgram({kTool, "encode", dir / "bad.json", dir / "out.dat"});
        EXPECT_NE(r.status, 0);
        // The quotes matter: without them a search for Gem would also match Gems.
        const std::string quoted = std::string(1, '"').append(c.field).append(1, '"');
        EXPECT_NE(r.err.find(quoted), std::string::npos) << r.err;
        // The rounds share one folder, so this also fails if an earlier case left an output file
        // behind.
        EXPECT_FALSE(std::filesystem::exists(dir / "out.dat"));
    }
}

TEST_F(ProfileTool, CheckSaysWhatIsWrongAndKeyOverridesTheBuildKey) {
    std::string file = dir / "GameData.dat";
    save::FileIOHelper::Instance().SaveFile(file, savetest::PlayedProfile());
    auto ok = RunProgram({kTool, "check", file});
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_NE(ok.out.find("ok"), std::string::npos) << ok.out;

    auto bytes = savetest::ReadBytes(file);
    // The damaged file still decrypts, so the fault has to surface as a decoding error with a byte
    // position.
    bytes[100] ^= 0x10;
    savetest::WriteBytes(dir / "flipped.dat", bytes);
    auto flipped = RunProgram({kTool, "check", dir / "flipped.dat"});
    EXPECT_EQ(flipped.status, 1);
    EXPECT_NE(flipped.err.find("decoding error at byte"), std::string::npos) << flipped.err;

    auto missing = RunProgram({kTool, "check", dir / "missing.dat"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("file error"), std::string::npos) << missing.err;

    auto wrongKey = RunProgram({kTool, "--key", "Some.Other.Key.1234", "check", file});
    EXPECT_EQ(wrongKey.status, 1);
    // A wrong key may be noticed while decrypting or only while decoding, so the kind of error is
    // left open; what counts is that nothing reaches standard output.
    EXPECT_TRUE(wrongKey.out.empty()) << wrongKey.out;

    // The file itself is good, so the error must be about the key and not about the file's
    // content.
    auto weak = RunProgram({kTool, "--key", "short", "check", file});
    EXPECT_EQ(weak.status, 1);
    EXPECT_NE(weak.err.find("key error"), std::string::npos) << weak.err;

    std::string json = dir / "p.json";
    std::ofstream(json) << RunProgram({kTool, "decode", file}).out;
    std::string other = dir / "other.dat";
    // Shows that --key also governs writing: the default key can't read the result, while the same
    // --key can.
    ASSERT_EQ(RunProgram({kTool, "--key", "Some.Other.Key.1234", "encode", json, other}).status, 0);
    EXPECT_EQ(RunProgram({kTool, "decode", other}).status, 1);
    auto decoded = RunProgram({kTool, "--key", "Some.Other.Key.1234", "decode", other});
    EXPECT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_EQ(ordered_json::parse(decoded.out),
              ordered_json::parse(RunProgram({kTool, "decode", file}).out));
}

}  // namespace
