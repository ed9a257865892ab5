// The validator on small templates in a scratch content folder: that it names the file, the
// field and the problem, that it catches what would break or trivialise a level, and that its
// exit status says so.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "LevelValidator.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A good picture level: three waypoints, four walls, both pictures.
json goodLevel() {
    // Wall is components[0] and the collider components[1]. The bad templates below reach them by
    // these indices, so keep the order.
    auto wall = [](const char* name, float x, float y, json size) {
        return json{
            {"name", name},
            {"position", {x, y}},
            {"components", {{{"type", "Wall"}}, {{"type", "BoxCollider2D"}, {"size", size}}}}};
    };
    // The SpriteRenderer has to stay at components[0], because the missing-picture case and
    // levelWith replace the sprite through that index.
    auto picture = [](const char* name, const char* sprite, bool active) {
        return json{{"name", name},
                    {"position", {0, 0.1}},
                    {"active", active},
                    {"components",
                     {{{"type", "SpriteRenderer"}, {"sprite", sprite}, {"size", {5.2, 5.2}}}}}};
    };
    // The order of the children matters to the bad templates: 1 is the success picture, 2 the hint
    // with its waypoints and 4 the walls. Insert a new child before one of these and those cases
    // spoil the wrong node. No "distance" is given, so the walls stand at the default 1.8 from the
    // waypoints.
    return json{{"name", "Level12"},
                {"components",
                 {{{"type", "LevelManager"},
                   {"hint", "@hint"},
                   {"hintInstan", "@hintInstan"},
                   {"first", "@first"},
                   {"success", "@success"},
                   {"listWall", {"@walls/left", "@walls/right", "@walls/bottom", "@walls/top"}},
                   {"iconSuccess", "@iconSuccess"},
                   {"levelAnimation", false}}}},
                {"children",
                 {picture("first", "art/a_first.svg", true),
                  picture("success", "art/a_success.svg", false),
                  {{"name", "hint"},
                   {"children",
                    {{{"name", "0"}, {"position", {-1, 0}}},
                     {{"name", "1"}, {"position", {0, 1}}},
                     {{"name", "2"}, {"position", {1, 0}}}}}},
                  {{"name", "hintInstan"}},
                  {{"name", "walls"},
                   {"children",
                    {wall("left", -20, 0, {0.4, 60}), wall("right", 20, 0, {0.4, 60}),
                     wall("bottom", 0, -20, {60, 0.4}), wall("top", 0, 20, {60, 0.4})}}},
                  {{"name", "iconSuccess"}, {"position", {0, 2}}}}}};
}

// Builds pens that pass the checks when count is 8 or more. They share one picture, which SetUp
// has already written, and their colour keys run from 0 to 1 as the validator demands.
json penCatalogue(int count) {
    json pens = {{"pens", json::array()}};
    for (int i = 0; i < count; ++i)
        pens["pens"].push_back(json::parse(R"({"sprPen": "art/a_first.svg",
            "color": {"colors": [[0, "#FF6B5A"], [1, "#FFC83D"]], "alphas": [[0, 1], [1, 1]]}})"));
    return pens;
}

// GoogleTest builds a new fixture for each test, so files written or spoiled by one test do not
// reach the next. Tests add levels and pens on top of the small content folder that SetUp lays
// out.
class ValidatorTest : public testing::Test {
  protected:
    void SetUp() override {
        root_ = dir_.path();
        // The shipped waypoint and stroke templates: the geometry the game uses.
        fs::create_directories(root_ / "templates/Prefabs");
        // copy_file does not create folders, so the directory above has to exist first. A missing
        // source file throws and fails the test here.
        for (const char* f : {"Point.json", "Line.json"})
            fs::copy_file(fs::path(QUILLORA_SOURCE_CONTENT) / "templates/Prefabs" / f,
                          root_ / "templates/Prefabs" / f);
        // An empty picture is enough for these tests: the good level passes with it, and the
        // missing-picture case depends on the file being absent.
        for (const char* f : {"art/a_first.svg", "art/a_success.svg", "art/ui/waypoint.svg"})
            write(f, "<svg/>");
    }

    // Replaces a file that is already there, which lets a test rewrite one level between two runs.
    // The folders are made first because ofstream cannot create them. The stream is a temporary,
    // so the text is flushed and the file closed by the end of the statement.
    void write(const std::string& rel, const std::string& text) {
        fs::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel) << text;
    }
    // Takes the path as the validator spells it, without folder or extension: "NewLevel/Level12"
    // becomes templates/NewLevel/Level12.json.
    void writeLevel(const std::string& path, const json& doc) {
        write("templates/" + path + ".json", doc.dump(2));
    }
    // Whatever the document holds, it is stored as NewLevel/Level12, which is why the error tests
    // look for that file name. A new validator is made per call, and the prefabs are checked
    // before the level so that a fault in them is not mistaken for one in the level.
    levels::LevelResult check(const json& doc) {
        writeLevel("NewLevel/Level12", doc);
        levels::Validator v(root_);
        EXPECT_TRUE(v.checkPrefabs().empty());
        return v.checkLevel("NewLevel/Level12");
    }
    static std::string joined(const std::vector<std::string>& errors) {
        std::string s;
        for (const auto& e : errors) s += e + "\n";
        return s;
    }

    testsupport::TempDir dir_{"quillora-levels"};
    fs::path root_;
};

TEST_F(ValidatorTest, GoodLevelIsProvedAtBothScales) {
    levels::LevelResult r = check(goodLevel());
    ASSERT_TRUE(r.ok()) << joined(r.errors);
    EXPECT_EQ(r.waypoints, 3);
    // Stops the test if a proof is missing, since the next line reads the second one.
    ASSERT_EQ(r.proofs.size(), 2u);
    EXPECT_FLOAT_EQ(r.proofs[1].scale, 0.9f);
    // The extra parentheses keep the commas in the braces from being read as further macro
    // arguments.
    for (const auto& p : r.proofs) EXPECT_EQ(p.solution.order, (std::vector<int>{0, 1, 2}));
}

// One way to damage goodLevel. The spoiler is a plain function pointer, so its lambda cannot
// capture anything and must do its work on the document it is given.
struct BadTemplate {
    const char* name;
    void (*spoil)(json&);
    std::vector<std::string> expected;  // every part must appear in one error message
};

// ValidatorTest already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class BadTemplates : public ValidatorTest, public testing::WithParamInterface<BadTemplate> {};

TEST_P(BadTemplates, ErrorNamesFileFieldAndProblem) {
    json doc = goodLevel();
    GetParam().spoil(doc);
    levels::LevelResult r = check(doc);
    ASSERT_FALSE(r.ok());
    bool found = false;
    // The file name and the expected parts must all occur in the same message. Parts spread over
    // two errors do not count, while unrelated extra errors are tolerated.
    for (const auto& e : r.errors) {
        bool all = e.find("NewLevel/Level12.json") != std::string::npos;
        for (const auto& part : GetParam().expected) all = all && e.find(part) != std::string::npos;
        found = found || all;
    }
    EXPECT_TRUE(found) << joined(r.errors);
}

// Each case damages one thing in a fresh goodLevel. The name given by the lambda at the end
// becomes part of the test name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    LevelValidator, BadTemplates,
    testing::Values(
        BadTemplate{"MissingField",
                    [](json& d) { d["components"][0].erase("hint"); },
                    {"components[0].hint", "missing"}},
        BadTemplate{"NonNumericPosition",
                    [](json& d) {
                        // Only x is spoiled and y remains a number, so the error has to point at
                        // position[0] and not at the whole position.
                        d["children"][2]["children"][1]["position"] = {"up", 1};
                    },
                    {"children[2].children[1].position[0]", "expected a number"}},
        BadTemplate{"NoLevelManager",
                    [](json& d) { d["components"] = json::array(); },
                    {"expected exactly one LevelManager, found 0"}},
        BadTemplate{"NoWaypoints",
                    [](json& d) { d["children"][2]["children"] = json::array(); },
                    {"LevelManager.hint", "no waypoints"}},
        BadTemplate{
            "MissingPicture",
            [](json& d) { d["children"][1]["components"][0]["sprite"] = "art/nothere.svg"; },
            {"success.SpriteRenderer.sprite", "no file 'art/nothere.svg'"}},
        BadTemplate{"WallWithoutBehaviour",
                    [](json& d) { d["children"][4]["children"][3]["components"].erase(0); },
                    {"LevelManager.listWall[3]", "top wall has no Wall behaviour"}},
        // 4 units thick, the left wall reaches 0.2 past the leftmost waypoint wherever the
        // level start puts it: no stroke can win.
        BadTemplate{"WallTooThickToWin",
                    [](json& d) {
                        // Half of 4 is 2, more than the 1.8 between wall centre and waypoint. With
                        // the leftmost waypoint at x -1 the centre is at -2.8 and the inner face
                        // at -0.8, past the waypoint.
                        d["children"][4]["children"][0]["components"][1]["size"] = {4, 60};
                    },
                    {"LevelManager.hint", "no stroke through the 3 waypoints wins at scale 1"}}),
    [](const testing::TestParamInfo<BadTemplate>& i) { return std::string(i.param.name); });

// No level is written here, so the absent file must come back as a single error in the result and
// not as an exception.
TEST_F(ValidatorTest, MissingTemplateIsAnError) {
    levels::Validator v(root_);
    levels::LevelResult r = v.checkLevel("NewLevel/Level13");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("NewLevel/Level13.json"), std::string::npos);
    EXPECT_NE(r.errors[0].find("missing"), std::string::npos);
}

TEST_F(ValidatorTest, ExitStatusAndOneLinePerLevel) {
    // The levels are identical copies with the same start picture and still pass, so sharing both
    // shape and picture is not reported as a near-duplicate.
    for (const auto& path : levels::LevelPaths(12)) writeLevel(path, goodLevel());
    write("pens/pens.json", penCatalogue(8).dump());

    std::ostringstream out;
    EXPECT_EQ(levels::RunValidate(root_, 12, out), 0) << out.str();
    EXPECT_NE(out.str().find("ok NewLevel/Level12 (3 waypoints)\n"), std::string::npos);
    EXPECT_NE(out.str().find("ok 10Level0/Level11 (3 waypoints)\n"), std::string::npos);
    EXPECT_NE(out.str().find("summary: 67 level templates, 67 ok, 0 failed; 0 errors"),
              std::string::npos)
        << out.str();

    // One broken level and one missing level beyond the old maximum fail the run.
    json broken = goodLevel();
    // A string where the field holds a boolean: enough to fail this one level while the others
    // stay good.
    broken["components"][0]["levelAnimation"] = "no";
    writeLevel("10Level5/Level4", broken);
    std::ostringstream again;
    // Raising the maximum from 12 to 13 adds one path with no file behind it. That makes 68
    // templates: 66 good, one broken and one missing.
    EXPECT_EQ(levels::RunValidate(root_, 13, again), 1);
    EXPECT_NE(again.str().find("FAIL 10Level5/Level4\n"), std::string::npos) << again.str();
    EXPECT_NE(again.str().find("FAIL NewLevel/Level13\n"), std::string::npos) << again.str();
    EXPECT_NE(again.str().find("66 ok, 2 failed"), std::string::npos) << again.str();
}

// A level whose start picture is `picture` and whose waypoints are `points` (world units).
json levelWith(const std::string& picture, const std::vector<std::pair<float, float>>& points) {
    // Edits a copy of goodLevel, finding the children by name and leaving their order alone. The
    // old waypoints are dropped first, so the level has exactly the given points, named "0", "1"
    // and so on in stroke order.
    json level = goodLevel();
    for (auto& child : level["children"]) {
        if (child["name"] == "first") child["components"][0]["sprite"] = picture;
        if (child["name"] == "hint") {
            child["children"] = json::array();
            for (size_t i = 0; i < points.size(); ++i)
                child["children"].push_back({{"name", std::to_string(i)},
                                             {"position", {points[i].first, points[i].second}}});
        }
    }
    return level;
}

TEST_F(ValidatorTest, NearDuplicateShapesFailAndFiguresAreWritten) {
    for (const auto& path : levels::LevelPaths(12)) writeLevel(path, goodLevel());
    write("pens/pens.json", penCatalogue(8).dump());
    // The second picture must exist, or the level would fail for a missing file and the clean run
    // further down could not return 0.
    write("art/b_first.svg", "<svg/>");
    // The caret of goodLevel again, larger and elsewhere: the same shape.
    writeLevel("NewLevel/Level12", levelWith("art/b_first.svg", {{-1, -1}, {0.5, 0.5}, {2, -1}}));
    std::ostringstream out;
    // The new caret is 3 wide and 1.5 high against 2 by 1, so it is the old one times 1.5. With a
    // different start picture this counts as a duplicate, and that alone turns the exit status to
    // 1.
    EXPECT_EQ(levels::RunValidate(root_, 12, out), 1);
    EXPECT_NE(out.str().find("near-duplicate shapes: 10Level0/Level1 (art/a_first.svg) and "
                             "NewLevel/Level12 (art/b_first.svg)"),
              std::string::npos)
        << out.str();

    // A square's three sides differ from the caret; the closer walls show in the figures.
    json square = levelWith("art/b_first.svg", {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}});
    // Overrides the default wall distance of 1.8 for this level, so its clearance in the figures
    // differs from that of the others.
    square["components"][0]["distance"] = 1.0;
    writeLevel("NewLevel/Level12", square);
    const fs::path csv = root_ / "figures.csv";
    std::ostringstream again;
    EXPECT_EQ(levels::RunValidate(root_, 12, again, csv), 0) << again.str();
    EXPECT_NE(again.str().find("ok shapes: 2 distinct levels"), std::string::npos) << again.str();
    std::ifstream in(csv);
    // The parentheses around the first iterator stop the line from being parsed as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Level 1 (caret, walls 1.8 away): sharpest corner 90 degrees, 1.8 - 0.2 - 0.3 = 1.3 clear,
    // two legs of sqrt(2). Level 12: right angles, 1.0 - 0.2 - 0.3 = 0.5 clear, three sides of 2.
    EXPECT_NE(text.find("1,10Level5/Level1,art/a_first.svg,3,90.0,1.300,2.828,0,authored\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("12,NewLevel/Level12,art/b_first.svg,4,90.0,0.500,6.000,0,authored\n"),
              std::string::npos)
        << text;
}

// Position, size, tracing direction and a left-right mirror must not matter, but turning the shape
// upside down must. The two strokes may have different numbers of points, as the square and the
// line show.
TEST(ShapeDistance, SameShapeAnywhereAndAnySizeIsZeroOthersAreFar) {
    using V = std::vector<platform::Vec2>;
    // The first case is this caret doubled and moved by (4, 2): the apex (0, 1) becomes (4, 4).
    const V caret{{-1, 0}, {0, 1}, {1, 0}};
    struct Case {
        const char* what;
        V other;
        bool same;
    } cases[] = {
        {"moved and scaled", {{2, 2}, {4, 4}, {6, 2}}, true},
        {"traced the other way", {{1, 0}, {0, 1}, {-1, 0}}, true},
        {"apex nudged a little", {{-1, 0}, {0.08f, 1}, {1, 0}}, true},
        {"upside down (a V)", {{-1, 0}, {0, -1}, {1, 0}}, false},
        {"three sides of a square", {{-1, 0}, {-1, 1}, {1, 1}, {1, 0}}, false},
        {"a straight line", {{-1, 0}, {1, 0}}, false},
    };
    for (const auto& c : cases) {
        float d = levels::ShapeDistance(caret, c.other);
        if (c.same)
            EXPECT_LT(d, levels::kNearDuplicateDistance) << c.what;
        else
            EXPECT_GT(d, levels::kNearDuplicateDistance) << c.what;
    }
    // The caret is its own mirror image, so it could not show this. Here the apex at 0.6 moves to
    // -0.6, and the tolerance leaves room for float rounding.
    const V lopsided{{-1, 0}, {0.6f, 1}, {1, 0}};
    EXPECT_NEAR(levels::ShapeDistance(lopsided, {{1, 0}, {-0.6f, 1}, {-1, 0}}), 0, 1e-4)
        << "a mirror image is the same shape";
}

// Four faults in one catalogue: too few pens, a missing picture, a bad colour and a gradient that
// stops at 0.6. One call must report them together, so the check may not stop at the first.
TEST_F(ValidatorTest, PenCatalogueFaults) {
    json pens = penCatalogue(7);
    pens["pens"][2]["sprPen"] = "art/pens/gone.svg";
    // Replaces the value of the second colour key and leaves its position alone, so the message
    // names colors[1].
    pens["pens"][5]["color"]["colors"][1][1] = "orange";
    pens["pens"][6]["color"]["colors"] = json::parse(R"([[0, "#FF6B5A"], [0.6, "#FFC83D"]])");
    write("pens/pens.json", pens.dump());

    int count = 0;
    std::string errors = joined(levels::Validator(root_).checkPens(&count));
    // The count takes in the faulty pens too: it is the number of entries, not of good ones.
    EXPECT_EQ(count, 7);
    EXPECT_NE(errors.find("pens.json: pens: the shop needs at least 8 pens, found 7"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("pens[2].sprPen: no file 'art/pens/gone.svg'"), std::string::npos);
    EXPECT_NE(errors.find("pens[5].color.colors[1]: expected [position, value]"),
              std::string::npos);
    EXPECT_NE(errors.find("pens[6].color.colors: keys must start at 0 and end at 1"),
              std::string::npos);
}

}  // namespace
