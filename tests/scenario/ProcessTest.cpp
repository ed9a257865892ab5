// The real programs under what a damaged install, a second window or a signal does to them:
// broken required content ends the game with one line and status 2, a broken level makes the
// validator fail with a message, two games on one data folder never both run, a FIFO for a
// save never hangs the start, and SIGTERM/SIGINT end a bot run after the quitting save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/TempDir.h"

// Runs the built programs as child processes on temporary folders and judges them by exit status,
// output and the files they leave. Process spawns a child with its output sent to files, and its
// wait turns the ending into an Outcome that the tests inspect. The Programs fixture owns the
// temporary folder, a lazily made copy of the content and a counter that keeps output names apart.
// Saves are read and written through the separate profile tool, so the tests need no knowledge of
// the file format. The parameterised tests spoil one content file or level per case and look for
// the expected parts in the message.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testsupport::makeTempFolder;

// A file that is missing or cannot be opened reads as an empty string. Binary mode keeps the bytes
// exact, which the comparisons of saves and damaged files rely on.
std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that closes at the end of its statement, so a program started next
// sees the whole text.
void writeText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A final newline does not add an empty line: "a\n" gives one line and "a\nb" gives two. The tests
// that demand exactly one error line count on this, while a blank line in the middle still counts
// as a line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Either exited is true and status is meaningful, or a signal ended the program and status stays
// -1. After a timeout signal is normally SIGKILL too, so timedOut is what tells a hang from a kill
// sent by a test.
struct Outcome {
    bool exited = false;
    int status = -1;  // exit status when exited
    int signal = 0;   // the signal that ended it, else 0
    bool timedOut = false;
    std::string out, err;
};

// One run of a program with its output in files of `folder`.
class Process {
  public:
    // Output goes to files rather than pipes, so a child that prints a lot cannot block on a full
    // pipe while nobody reads. Each name must be unique within the folder, because both files are
    // truncated when opened.
    Process(const std::vector<std::string>& args, const fs::path& folder, const std::string& name) {
        outFile_ = folder / (name + ".out");
        errFile_ = folder / (name + ".err");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outFile_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errFile_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> argv;
        // The pointers refer to the strings in args, which outlive the spawn call. The cast is
        // needed because posix_spawn takes non-const pointers although it does not change the
        // strings.
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // posix_spawn does not search PATH, so the first argument has to be the path of the
        // program. The child inherits this test's environment.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    // Kills and reaps a child that nobody waited for, for instance when an ASSERT left the test
    // early, so no game outlives its test and keeps a data folder locked. The pid check matters
    // because kill with -1 would signal every process the user may signal.
    ~Process() {
        if (pid_ > 0 && !done_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    std::string outSoFar() const { return readText(outFile_); }

    // Polls every 5 ms instead of blocking, so the limit can be enforced. A child still running
    // past the limit is killed and then reaped with a blocking waitpid, which also fills ws for
    // the decoding below.
    Outcome wait(std::chrono::milliseconds limit = 20s) {
        Outcome o;
        auto end = std::chrono::steady_clock::now() + limit;
        int ws = 0;
        while (true) {
            pid_t r = ::waitpid(pid_, &ws, WNOHANG);
            if (r == pid_) break;
            if (std::chrono::steady_clock::now() > end) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &ws, 0);
                o.timedOut = true;
                break;
            }
            std::this_thread::sleep_for(5ms);
        }
        // The pid has been reaped and the system may give it to another process, so the destructor
        // must no longer signal it.
        done_ = true;
        o.exited = WIFEXITED(ws);
        o.status = o.exited ? WEXITSTATUS(ws) : -1;
        o.signal = WIFSIGNALED(ws) ? WTERMSIG(ws) : 0;
        // Read only once the child has ended, so the text is complete.
        o.out = readText(outFile_);
        o.err = readText(errFile_);
        return o;
    }

  private:
    pid_t pid_ = -1;
    bool done_ = false;
    fs::path outFile_, errFile_;
};

// Each stream is cut to its first 2000 characters, to keep a failure message readable when a bot
// run has printed a lot.
std::string describe(const Outcome& o) {
    return "exited " + std::to_string(o.exited) + " status " + std::to_string(o.status) +
           " signal " + std::to_string(o.signal) + (o.timedOut ? " (timed out)" : "") +
           "\nstdout:\n" + o.out.substr(0, 2000) + "\nstderr:\n" + o.err.substr(0, 2000);
}

// Each test gets a fresh temporary folder, and with parameters that means each case, so content
// spoiled by one case never reaches another.
class Programs : public ::testing::Test {
  protected:
    Programs() : tmp_(makeTempFolder("quillora-process")) {}
    ~Programs() override {
        std::error_code ec;
        // Gives the owner access to the folder before it is removed. The error code overloads keep
        // a failed clean-up from throwing out of the destructor.
        fs::permissions(tmp_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(tmp_, ec);
    }

    // A copy of the shipped content the test may spoil.
    fs::path content() {
        // Only the first call copies. Later calls in the same test return the same folder with
        // whatever has been spoiled in it, which is how a damaged file reaches the program's
        // --content argument.
        if (content_.empty()) {
            content_ = tmp_ / "content";
            fs::copy(QUILLORA_CONTENT_DIR, content_, fs::copy_options::recursive);
        }
        return content_;
    }
    fs::path data(const std::string& name = "data") { return tmp_ / name; }

    // The arguments are taken by value so the program path can be put in front. The counter gives
    // each run its own output files, so a second run does not overwrite the first.
    Outcome game(std::vector<std::string> args, std::chrono::milliseconds limit = 20s) {
        args.insert(args.begin(), QUILLORA_BIN);
        return Process(args, tmp_, "game" + std::to_string(runs_++)).wait(limit);
    }
    // For runs that must go on while the test acts. It hands out a pointer because the destructor
    // of a copied Process would kill and reap the same child again.
    std::unique_ptr<Process> start(std::vector<std::string> args,
                                   const std::string& bin = QUILLORA_BIN) {
        args.insert(args.begin(), bin);
        return std::make_unique<Process>(args, tmp_, "run" + std::to_string(runs_++));
    }

    // The save file as the profile tool reads it; nullopt when it does not decode.
    std::optional<nlohmann::json> decode(const fs::path& file) {
        // A failing exit and output that is not JSON both become nullopt, so a test can poll a
        // save repeatedly and simply try again.
        Outcome o = Process({QUILLORA_PROFILE_BIN, "decode", file.string()}, tmp_,
                            "decode" + std::to_string(runs_++))
                        .wait();
        if (!o.exited || o.status != 0) return std::nullopt;
        try {
            return nlohmann::json::parse(o.out);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    // The tool reads its input from a file, so the profile is first written as JSON in the
    // temporary folder. A failed encoding is reported here but does not stop the calling test.
    void encode(const nlohmann::json& profile, const fs::path& file) {
        writeText(tmp_ / "profile.json", profile.dump());
        Outcome o = Process({QUILLORA_PROFILE_BIN, "encode", (tmp_ / "profile.json").string(),
                             file.string()},
                            tmp_, "encode" + std::to_string(runs_++))
                        .wait();
        ASSERT_TRUE(o.exited && o.status == 0) << describe(o);
    }

    fs::path tmp_, content_;
    int runs_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Required content

struct BrokenContent {
    const char* name;
    const char* file;                               // under content/
    std::function<std::string(std::string)> spoil;  // the new text; "\x01" removes the file
    std::vector<std::string> expected;              // parts of the error line
    friend void PrintTo(const BrokenContent& c, std::ostream* os) { *os << c.name; }
};

// Changes the first occurrence only. When the text is absent it returns the marker "\x02" followed
// by what was sought, so a case that no longer fits the shipped content fails with that text
// instead of passing on an unspoiled file.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    if (at == std::string::npos) return "\x02" + from;  // the case no longer applies
    return text.replace(at, from.size(), to);
}

class RequiredContent : public Programs, public ::testing::WithParamInterface<BrokenContent> {};

TEST_P(RequiredContent, EndsTheGameWithOneLineAndStatusTwo) {
    const BrokenContent& c = GetParam();
    fs::path file = content() / c.file;
    std::string text = c.spoil(readText(file));
    // The marker check comes before anything is written. Taking substr(0, 1) also works on an
    // empty text, where it gives an empty string.
    ASSERT_NE(text.substr(0, 1), "\x02") << "the shipped file no longer has " << text.substr(1);
    if (text == "\x01")
        fs::remove(file);
    else
        writeText(file, text);

    Outcome o = game({"--headless", "--frames", "30", "--content", content().string(), "--data-dir",
                      data().string()});
    ASSERT_TRUE(o.exited) << describe(o);
    EXPECT_EQ(o.status, 2) << describe(o);
    std::vector<std::string> lines = linesOf(o.err);
    ASSERT_EQ(lines.size(), 1u) << describe(o);
    // rfind with position 0 can match only at the start, so this demands the prefix at the very
    // beginning of the line.
    EXPECT_EQ(lines[0].rfind("quillora: broken content: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(fs::path(c.file).filename().string()), std::string::npos) << lines[0];
    for (const auto& part : c.expected)
        EXPECT_NE(lines[0].find(part), std::string::npos) << "'" << part << "' in " << lines[0];
    // No save in the folder shows that the content was checked before the profile was touched, so
    // a damaged install cannot alter a player's progress.
    EXPECT_FALSE(fs::exists(data() / "GameData.dat")) << "the game went on to load the profile";
}

// Ignores the shipped text and returns the marker that makes the test delete the file.
const auto kRemove = [](std::string) { return std::string("\x01"); };

INSTANTIATE_TEST_SUITE_P(
    Cases, RequiredContent,
    ::testing::Values(
        BrokenContent{"PointMissing",
                      "templates/Prefabs/Point.json",
                      kRemove,
                      {"no template at resource path 'Prefabs/Point'"}},
        BrokenContent{"PointNotJson",
                      "templates/Prefabs/Point.json",
                      [](std::string t) { return t.substr(0, t.size() / 2); },
                      {"not valid JSON"}},
        BrokenContent{"PointKeysOutOfOrder",
                      "templates/Prefabs/Point.json",
                      [](std::string t) {
                          return replaced(t, "[0.125, [1.35, 1.35]]", "[0.5, [1.35, 1.35]]");
                      },
                      {"states.PointAnimation.tracks[0].keys[2]", "time order"}},
        BrokenContent{
            "PointRadiusOverflow",
            "templates/Prefabs/Point.json",
            [](std::string t) { return replaced(t, R"("radius": 0.3)", R"("radius": 1e400)"); },
            {"radius", "out of range"}},
        BrokenContent{"PointWithoutItsCollider",
                      "templates/Prefabs/Point.json",
                      [](std::string t) {
                          // The trailing comma is removed with the component, so the file stays
                          // valid JSON and the failure comes from the missing collider rather than
                          // from the parser.
                          return replaced(t, R"({"type": "CircleCollider2D", "radius": 0.3},)", "");
                      },
                      {"components", "Point and CircleCollider2D"}},
        BrokenContent{"LineMissing", "templates/Prefabs/Line.json", kRemove, {"Prefabs/Line"}},
        BrokenContent{"LineNotAnObject",
                      "templates/Prefabs/Line.json",
                      [](std::string) { return std::string("[1, 2]"); },
                      {"(root)", "expected an object"}},
        BrokenContent{"LinePositionCountMax",
                      "templates/Prefabs/Line.json",
                      [](std::string t) {
                          // The largest 32-bit int, so it converts without loss and only the check
                          // of the range 0 to 10000 can refuse it.
                          return replaced(t, R"("positionCount": 2)",
                                          R"("positionCount": 2147483647)");
                      },
                      {"components[0].positionCount", "outside 0 to 10000"}},
        BrokenContent{"LinePositionCountPastInt",
                      "templates/Prefabs/Line.json",
                      [](std::string t) {
                          // One more than the largest 32-bit int. Narrowed without a check it
                          // would wrap to a negative number, so the message must still name this
                          // field.
                          return replaced(t, R"("positionCount": 2)",
                                          R"("positionCount": 2147483648)");
                      },
                      {"components[0].positionCount"}},
        BrokenContent{
            "GemFlyMissing", "templates/Prefabs/GemFly.json", kRemove, {"Prefabs/GemFly"}},
        BrokenContent{
            "GemFlyNameNotText",
            "templates/Prefabs/GemFly.json",
            [](std::string t) { return replaced(t, R"("name": "GemFly")", R"("name": 7)"); },
            {"name", "not a text"}},
        BrokenContent{"PensMissing", "pens/pens.json", kRemove, {"file not found"}},
        BrokenContent{"PensNotJson",
                      "pens/pens.json",
                      [](std::string t) { return t + "]"; },
                      {"not valid JSON"}},
        BrokenContent{"PensEmpty",
                      "pens/pens.json",
                      [](std::string) { return std::string(R"({"pens": []})"); },
                      {"pens", "at least one pen"}},
        BrokenContent{"PenColourBroken",
                      "pens/pens.json",
                      [](std::string t) { return replaced(t, R"("#FF6B5A")", R"("FF6B5A")"); },
                      {"pens[0].color.colors[0][1]", "colour"}},
        BrokenContent{"PenAlphaNotANumber",
                      "pens/pens.json",
                      [](std::string t) { return replaced(t, "[1.0, 1.0]]", R"([1.0, "x"]])"); },
                      {"pens[0].color.alphas[1][1]"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The validator on hostile level templates

struct BrokenLevel {
    const char* name;
    // Edits the parsed level in place. It may be null when text is given, because it is then never
    // called.
    std::function<void(nlohmann::json&)> spoil;
    std::string text;  // used instead of the spoiled document when not empty
    std::vector<std::string> expected;
    friend void PrintTo(const BrokenLevel& c, std::ostream* os) { *os << c.name; }
};

class ValidatorOnHostileLevels : public Programs,
                                 public ::testing::WithParamInterface<BrokenLevel> {};

// Level 12 is both the spoiled file and the highest level asked for, so the validator has to reach
// it. Its findings are looked for on stdout, not stderr.
TEST_P(ValidatorOnHostileLevels, FailsWithAMessageNamingFileAndField) {
    const BrokenLevel& c = GetParam();
    fs::path file = content() / "templates/NewLevel/Level12.json";
    std::string text = c.text;
    if (text.empty()) {
        nlohmann::json doc = nlohmann::json::parse(readText(file));
        c.spoil(doc);
        text = doc.dump();
    }
    writeText(file, text);
    Outcome o = Process({QUILLORA_LEVELS_BIN, "validate", "--content", content().string(),
                         "--max-level", "12"},
                        tmp_, "validate")
                    .wait(60s);
    ASSERT_TRUE(o.exited) << describe(o);
    EXPECT_EQ(o.status, 1) << describe(o);
    bool found = false;
    for (const auto& line : linesOf(o.out)) {
        // All expected parts must be on one line that also names the file. Parts scattered over
        // several messages do not count.
        if (line.find("Level12.json") == std::string::npos) continue;
        bool all = true;
        for (const auto& part : c.expected) all = all && line.find(part) != std::string::npos;
        found = found || all;
    }
    EXPECT_TRUE(found) << describe(o);
}

// Returns a reference into the document, so assigning to the result edits the level itself. A
// level without a hint throws, which fails the case instead of testing an unspoiled file.
nlohmann::json& waypoint(nlohmann::json& level, int i) {
    for (auto& child : level["children"])
        if (child["name"] == "hint") return child["children"][static_cast<size_t>(i)];
    throw std::runtime_error("no hint in the level");
}

// Builds the text directly, without a JSON document. deepLevel(2) gives two objects named n, one
// inside the other, with the leaf in the inner one's children. At 50000 levels the size limit is
// expected to refuse the file, at 200 the depth limit.
std::string deepLevel(int levels) {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        open += R"({"name": "n", "children": [)";
        close += "]}";
    }
    return open + R"({"name": "leaf"})" + close;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValidatorOnHostileLevels,
    ::testing::Values(
        BrokenLevel{"WaypointOutsideTheFloatRange",
                    [](nlohmann::json& d) {
                        // 1e39 fits a double but is above the largest float, about 3.4e38, so it
                        // parses and must then be refused by a range check.
                        waypoint(d, 1)["position"] = {1e39, 0};
                    },
                    "",
                    {"children[2].children[1].position[0]", "outside"}},
        BrokenLevel{"NumberTooLargeForADouble",
                    nullptr,
                    R"({"name": "Level12", "position": [1e400, 0]})",
                    {"position[0]", "number out of range"}},
        BrokenLevel{"HintRotationHuge",
                    [](nlohmann::json& d) {
                        // 3e38 is still just below the largest float, so a check for the float
                        // range alone would let it through.
                        for (auto& child : d["children"])
                            if (child["name"] == "hint") child["rotation"] = 3e38;
                    },
                    "",
                    {"rotation", "outside"}},
        // Inside every limit of the loader, but out of reach of any stroke at play.
        BrokenLevel{"WaypointBeyondReach",
                    [](nlohmann::json& d) {
                        // The scale multiplies the waypoint's local position: 99999 under a scale
                        // of 1000 lies about 99,999,000 units out, although each number alone is
                        // accepted.
                        for (auto& child : d["children"])
                            if (child["name"] == "hint") child["scale"] = {1000, 1000};
                        waypoint(d, 1)["position"] = {99999, 0};
                    },
                    "",
                    {"LevelManager.hint", "outside the reach of a stroke"}},
        BrokenLevel{"NestedFiftyThousandDeep", nullptr, deepLevel(50000), {"bytes is larger than"}},
        BrokenLevel{"NestedTooDeep", nullptr, deepLevel(200), {"nested deeper than"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// One game per data folder

TEST_F(Programs, TwoGamesStartedTogetherOnOneFolderNeverBothRun) {
    // Which game gets the lock first depends on timing, so the race is run three times, each on a
    // new folder.
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        fs::path folder = data("together" + std::to_string(attempt));
        std::vector<std::string> args = {"--headless", "--bot",      "--play-levels",
                                         "2",          "--data-dir", folder.string()};
        // Both are started before either is waited for, so their start-ups overlap.
        auto a = start(args);
        auto b = start(args);
        Outcome oa = a->wait(), ob = b->wait();
        ASSERT_TRUE(oa.exited && ob.exited) << describe(oa) << describe(ob);
        // Either game may win. If neither ended with status 0, ob is taken as the winner and the
        // next check fails with its output.
        const Outcome& winner = oa.status == 0 ? oa : ob;
        const Outcome& second = oa.status == 0 ? ob : oa;
        EXPECT_EQ(winner.status, 0) << describe(winner);
        EXPECT_NE(winner.out.find("levels won: 2 of 2"), std::string::npos) << describe(winner);
        EXPECT_EQ(second.status, 3) << describe(second);
        std::vector<std::string> lines = linesOf(second.err);
        ASSERT_EQ(lines.size(), 1u) << describe(second);
        EXPECT_NE(lines[0].find("already running on the data folder"), std::string::npos);
        EXPECT_TRUE(second.out.empty()) << describe(second);
        auto saved = decode(folder / "GameData.dat");
        ASSERT_TRUE(saved) << "the save does not decode";
        // Two wins in a fresh folder unlock level 3, so the refused game has not disturbed the
        // winner's save.
        EXPECT_EQ((*saved)["Level_Unlock"], 3);
    }
}

// True while some process holds the data folder's lock.
bool folderHeld(const fs::path& folder) {
    // Opened without O_CREAT, so asking before the game has made its lock file answers false and
    // leaves nothing behind.
    int fd = ::open((folder / "quillora.lock").c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    // LOCK_NB makes the call return at once. Only EWOULDBLOCK means that another process holds the
    // lock, and other failures count as not held.
    bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);  // drops the lock if this test took it
    return held;
}

TEST_F(Programs, AKilledGameLeavesTheFolderFreeForTheNext) {
    auto first = start({"--headless", "--data-dir", data().string()});  // runs until stopped
    bool held = false;
    // Waits up to about 5 seconds, 500 rounds of 10 ms, and stops as soon as the lock is seen.
    for (int i = 0; i < 500 && !held; ++i) {
        std::this_thread::sleep_for(10ms);
        held = folderHeld(data());
    }
    ASSERT_TRUE(held) << "the game never locked its folder";
    Outcome refused = game({"--headless", "--frames", "2", "--data-dir", data().string()});
    EXPECT_EQ(refused.status, 3) << describe(refused);
    ::kill(first->pid(), SIGKILL);
    // Waiting until the killed game is gone matters before the next check, because the system
    // drops its lock when the process ends and its descriptors close.
    Outcome killed = first->wait();
    EXPECT_EQ(killed.signal, SIGKILL);
    EXPECT_FALSE(folderHeld(data()));
    Outcome next = game({"--headless", "--frames", "5", "--data-dir", data().string()});
    EXPECT_TRUE(next.exited && next.status == 0) << describe(next);
}

// ---------------------------------------------------------------------------------------------
// Files that are not what they claim

TEST_F(Programs, FifoNamedLikeTheSaveIsSetAsideWithoutWaitingOnIt) {
    fs::create_directories(data());
    ASSERT_EQ(mkfifo((data() / "GameData.dat").c_str(), 0644), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
    // A start that waited on it would therefore run into the 10 second limit.
    Outcome o = game({"--headless", "--frames", "20", "--data-dir", data().string()}, 10s);
    ASSERT_FALSE(o.timedOut) << "start-up waited on the FIFO";
    EXPECT_TRUE(o.exited && o.status == 0) << describe(o);
    // The moved entry is still a FIFO, so it was renamed and not replaced by a copy of its
    // contents.
    EXPECT_TRUE(fs::is_fifo(data() / "GameData.dat.unreadable"));
    auto saved = decode(data() / "GameData.dat");
    ASSERT_TRUE(saved) << "no new profile was written";
    EXPECT_EQ((*saved)["Level_Last_Play"], 1);
}

TEST_F(Programs, FifoNamedLikeTheSettingsIsSetAsideWithoutWaitingOnIt) {
    fs::create_directories(data());
    ASSERT_EQ(mkfifo((data() / "settings.db").c_str(), 0644), 0);
    Outcome o = game({"--headless", "--frames", "20", "--data-dir", data().string()}, 10s);
    ASSERT_FALSE(o.timedOut) << "start-up waited on the FIFO";
    EXPECT_TRUE(o.exited && o.status == 0) << describe(o);
    EXPECT_TRUE(fs::is_fifo(data() / "settings.db.unreadable"));
    // A regular file now stands under the old name, so the game made new settings rather than
    // running without any.
    EXPECT_TRUE(fs::is_regular_file(data() / "settings.db"));
}

TEST_F(Programs, DamagedSettingsAreSetAsideAndTheGameStarts) {
    fs::create_directories(data());
    // These 15 characters and the zero byte are the 16-byte header of a real SQLite database. The
    // filler after them is not a valid database, so a look at the header alone would not reveal
    // the damage. The zero is added separately because a literal's own terminator is not copied
    // into the string.
    std::string junk = "SQLite format 3";
    junk += '\0';
    junk += std::string(5000, '\x5A');
    writeText(data() / "settings.db", junk);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Outcome o =
            game({"--headless", "--bot", "--play-levels", "1", "--data-dir", data().string()});
        EXPECT_TRUE(o.exited && o.status == 0) << describe(o);
        EXPECT_NE(o.out.find("levels won: 1 of 1"), std::string::npos) << describe(o);
        // The notice must appear in run 0 and must be absent in run 1, which finds the new
        // settings left by run 0.
        EXPECT_EQ(o.out.find("Settings could not be read") != std::string::npos, run == 0)
            << describe(o);
    }
    EXPECT_EQ(readText(data() / "settings.db.unreadable"), junk);
    // A second numbered file would mean that run 1 had set the settings aside again.
    EXPECT_FALSE(fs::exists(data() / "settings.db.unreadable.1"));
}

TEST_F(Programs, SaveClosedToThisUserIsAnErrorThatKeepsTheFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    fs::create_directories(data());
    // A real run makes the save first, so there is progress that could be lost.
    ASSERT_TRUE(
        game({"--headless", "--bot", "--play-levels", "2", "--data-dir", data().string()}).exited);
    fs::path save = data() / "GameData.dat";
    std::string before = readText(save);
    fs::permissions(save, fs::perms::none);
    Outcome o = game({"--headless", "--frames", "20", "--data-dir", data().string()});
    // Access is given back before the checks, because readText below would otherwise return an
    // empty string and the comparison would fail for the wrong reason.
    fs::permissions(save, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(o.exited && o.status == 1) << describe(o);
    std::vector<std::string> lines = linesOf(o.err);
    ASSERT_EQ(lines.size(), 1u) << describe(o);
    EXPECT_NE(lines[0].find("cannot read the save file"), std::string::npos) << lines[0];
    EXPECT_EQ(readText(save), before);
    // A file the user may not read is not treated as damaged. Setting it aside would start a new
    // profile in place of good progress.
    EXPECT_FALSE(fs::exists(data() / "GameData.dat.unreadable"));
}

// ---------------------------------------------------------------------------------------------
// Signals and unfinished bot runs

class StopSignal : public Programs, public ::testing::WithParamInterface<int> {};

TEST_P(StopSignal, EndsABotRunAfterTheQuittingSaveWithItsSummary) {
    fs::path save = data() / "GameData.dat";
    auto run = start({"--headless", "--bot", "--play-levels", "40", "--data-dir", data().string()});
    // Let it complete a few levels (each win saves), then stop it.
    int unlocked = 0;
    // Polls at least 5 ms apart, plus the time each decoding takes. A save that is missing or does
    // not decode yet leaves unlocked as it was, and the loop tries again. Reaching 4 takes three
    // wins from a fresh profile.
    for (int i = 0; i < 2000 && unlocked < 4; ++i) {
        std::this_thread::sleep_for(5ms);
        if (fs::exists(save))
            if (auto p = decode(save)) unlocked = (*p)["Level_Unlock"].get<int>();
    }
    ASSERT_GE(unlocked, 4) << "the bot did not get going";
    ASSERT_EQ(::kill(run->pid(), GetParam()), 0);
    // Shorter than the usual 20 seconds, since a stopped run should only save and print its
    // summary.
    Outcome o = run->wait(5s);
    ASSERT_FALSE(o.timedOut) << "the signal did not end the run";
    ASSERT_TRUE(o.exited) << describe(o);
    // The signal is handled and not left to kill the process, so the run exits normally, with
    // status 1 because the asked number of levels was not reached.
    EXPECT_EQ(o.status, 1) << describe(o);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(o.out, m, std::regex("levels won: (\\d+) of 40"))) << describe(o);
    int won = std::stoi(m[1]);
    EXPECT_LT(won, 40);
    EXPECT_NE(o.out.find("Stopped by signal " + std::to_string(GetParam())), std::string::npos);
    auto saved = decode(save);
    ASSERT_TRUE(saved) << "no decodable save after the signal";
    int savedUnlock = (*saved)["Level_Unlock"].get<int>();
    EXPECT_GE(savedUnlock, unlocked) << "progress saved before the signal was lost";
    // The last completed level is in the save: the bot's count, or one more won in the frame
    // the signal arrived in.
    EXPECT_TRUE(savedUnlock == won + 1 || savedUnlock == won + 2)
        << "unlocked " << savedUnlock << " after " << won << " wins";
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

// Ten frames are too few to win a level, so the run must report 0 of 3 and fail rather than count
// as a finished run.
TEST_F(Programs, BotStoppedByFramesBeforeItCouldPlayFailsWithItsSummary) {
    Outcome o = game({"--headless", "--bot", "--play-levels", "3", "--frames", "10", "--data-dir",
                      data().string()});
    ASSERT_TRUE(o.exited) << describe(o);
    EXPECT_EQ(o.status, 1) << describe(o);
    EXPECT_NE(o.out.find("levels won: 0 of 3"), std::string::npos) << describe(o);
}

TEST_F(Programs, BotFinishesFromAProfileAtLevelZero) {
    fs::create_directories(data());
    // Holds values at or past the edges: level 0, a hint count of -4 and a gem balance 7 below the
    // largest 32-bit int, so an award above 7 would overflow.
    nlohmann::json p = {
        {"Level_Unlock", 0},          {"Level_Last_Play", 0},      {"End_Tut_Level1", true},
        {"End_Tut_Level2", true},     {"End_Tut_Level3", true},    {"Gem", 2147483640},
        {"Count_Hint", -4},           {"Count_Play_Game", 0},      {"Count_Ads_Reward", 0},
        {"Count_Ads_Gem", 0},         {"SoundEnabled", false},     {"MusicEnabled", false},
        {"VibrationEnabled", false},  {"CurrentVersion", "1.0.0"}, {"StarRateGame", 5},
        {"UnlockPen", {true}},        {"PenSelected", 0},          {"Count_Login_Day", 0},
        {"Count_Claim_Login_Day", 0}, {"dayLogin", nullptr}};
    encode(p, data() / "GameData.dat");
    Outcome o = game({"--headless", "--bot", "--play-levels", "2", "--data-dir", data().string()});
    EXPECT_TRUE(o.exited && o.status == 0) << describe(o);
    EXPECT_NE(o.out.find("levels won: 2 of 2"), std::string::npos) << describe(o);
    // The bot must report raising the last played level from 0 to 1, since it could not otherwise
    // start from this profile.
    EXPECT_NE(o.out.find("Level_Last_Play 0 -> 1"), std::string::npos) << describe(o);
    auto saved = decode(data() / "GameData.dat");
    ASSERT_TRUE(saved);
    EXPECT_GE((*saved)["Level_Last_Play"].get<int>(), 2);
    EXPECT_EQ((*saved)["Gem"], 2147483647) << "the award overflowed instead of stopping at the top";
    // The negative hint count is brought up to zero and saved that way.
    EXPECT_EQ((*saved)["Count_Hint"], 0);
}

}  // namespace
