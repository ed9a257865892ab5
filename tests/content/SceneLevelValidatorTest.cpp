// The validator on the night-sky scene levels and on erase layers: the shipped chain is proved,
// and a scene or a layer that could not be played as meant is named with its field.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "LevelValidator.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Works on a copy of the shipped prefabs and art, with one shipped scene held in memory as the
// good document that tests spoil.
class SceneLevelValidator : public testing::Test {
  protected:
    void SetUp() override {
        root_ = dir_.path();
        const fs::path src = QUILLORA_SOURCE_CONTENT;
        // fs::copy creates the target folder itself but not its parents, so templates has to exist
        // before Prefabs is copied into it.
        fs::create_directories(root_ / "templates");
        fs::copy(src / "templates/Prefabs", root_ / "templates/Prefabs",
                 fs::copy_options::recursive);
        fs::copy(src / "art", root_ / "art", fs::copy_options::recursive);
        std::ifstream(src / "templates/SceneLevels/Level2.json") >> scene_;
    }

    // Any document is stored as SceneLevels/Level1, although scene_ was read from Level2. Errors
    // therefore name Level1.json.
    levels::LevelResult check(const json& doc) {
        fs::create_directories(root_ / "templates/SceneLevels");
        std::ofstream(root_ / "templates/SceneLevels/Level1.json") << doc.dump(1);
        levels::Validator v(root_);
        EXPECT_TRUE(v.checkPrefabs().empty());
        return v.checkSceneLevel("SceneLevels/Level1");
    }
    // Returns a reference into the document, so assigning through it edits the scene in place. An
    // unknown name throws, so a renamed child cannot turn a spoiler into a silent no-op.
    static json& child(json& doc, const std::string& name) {
        for (auto& c : doc["children"])
            if (c["name"] == name) return c;
        throw std::runtime_error("no child " + name);
    }
    static std::string joined(const levels::LevelResult& r) {
        std::string s;
        for (const auto& e : r.errors) s += e + "\n";
        return s;
    }

    testsupport::TempDir dir_{"quillora-scenes"};
    fs::path root_;
    json scene_;
};

TEST_F(SceneLevelValidator, TheShippedChainIsProved) {
    auto paths = levels::SceneLevelPaths(QUILLORA_SOURCE_CONTENT);
    // Without a minimum, an empty list would skip the loop below and the test would pass having
    // proved nothing.
    ASSERT_GE(paths.size(), 10u);
    levels::Validator v(QUILLORA_SOURCE_CONTENT);
    ASSERT_TRUE(v.checkPrefabs().empty());
    for (const auto& p : paths) {
        levels::LevelResult r = v.checkSceneLevel(p);
        EXPECT_TRUE(r.ok()) << p << "\n" << joined(r);
        // A scene has one proof, where a picture level has one for each of its two scales. The
        // next line reads it, so a missing proof ends the test.
        ASSERT_EQ(r.proofs.size(), 1u);
        EXPECT_EQ(static_cast<int>(r.proofs[0].solution.order.size()), r.waypoints) << p;
    }
}

TEST_F(SceneLevelValidator, ABadSceneIsNamed) {
    struct Case {
        const char* what;
        void (*spoil)(json&);
        const char* expected;
    } cases[] = {
        {"count above the stars",
         [](json& d) { child(d, "checker")["components"][0]["totalpoint"] = 5; },
         "checker.totalpoint"},
        {"a planet over a star",
         [](json& d) {
             // Puts the first planet exactly on the second star, so a stroke cannot touch that
             // star without meeting the planet.
             child(d, "planets")["children"][0]["position"] =
                 child(d, "points")["children"][1]["position"];
         },
         "no stroke touches every star"},
        {"a star without a collider",
         [](json& d) { child(d, "points")["children"][0]["components"].erase(1); },
         "CircleCollider2D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The spoiler edits its argument, so each case needs its own copy. Otherwise the faults
        // would pile up from case to case.
        json doc = scene_;
        c.spoil(doc);
        levels::LevelResult r = check(doc);
        EXPECT_FALSE(r.ok());
        EXPECT_NE(joined(r).find(c.expected), std::string::npos) << joined(r);
        EXPECT_NE(joined(r).find("Level1.json"), std::string::npos) << joined(r);
    }
}

TEST_F(SceneLevelValidator, AnEraseLayerMustCoverItsPictureExactly) {
    // The picture is 4 by 4 but the collider 4 by 3, so one unit of its height lies outside the
    // area to erase. The fault is in the collider's size, yet the error is expected under
    // fog.DrawLines.
    json level = json::parse(R"({"name": "L", "children": [
        {"name": "fog", "components": [
            {"type": "SpriteRenderer", "sprite": "art/scenes/sky.svg", "size": [4, 4]},
            {"type": "BoxCollider2D", "size": [4, 3]},
            {"type": "DrawLines", "erSize": 20}]},
        {"name": "checker", "components": [{"type": "checker", "totalpoint": 0}]}]})");
    levels::LevelResult r = check(level);
    EXPECT_NE(joined(r).find("fog.DrawLines"), std::string::npos) << joined(r);
    EXPECT_NE(joined(r).find("cover exactly the picture"), std::string::npos) << joined(r);
}

}  // namespace
