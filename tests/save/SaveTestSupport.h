/*
 * Supplies test profiles, byte-level file access, and a way to run a program and capture its
 * output. The profiles build on each other: PlayedProfile changes what NewProfile returns, and
 * InteropProfiles varies PlayedProfile for the awkward cases. The order of that list matters, as
 * one of the tests picks a profile by index. The file readers give empty content for a file that
 * can't be opened, so RunProgram still returns a result when the child never started.
 */
#pragma once
// Profiles and helpers shared by the save-file tests and the interop tests.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/UserData.h"
#include "support/TempDir.h"

namespace savetest {

struct NamedProfile {
    std::string name;
    UserData data;
};

// dayLogin stays unset while CurrentVersion is set to empty, so one profile covers both an absent
// and an empty string. Fields not assigned here keep UserData's defaults.
inline UserData NewProfile() {
    UserData d;
    d.Level_Unlock = 1;
    d.Level_Last_Play = 1;
    d.Count_Hint = 2;
    d.SoundEnabled = true;
    d.MusicEnabled = true;
    d.CurrentVersion = "";
    d.UnlockPen = std::vector<bool>{true, false, false, false, false};
    return d;
}

// Count_Hint, SoundEnabled and MusicEnabled come from NewProfile, so changing them there changes
// this profile too.
inline UserData PlayedProfile() {
    UserData d = NewProfile();
    d.Level_Unlock = 57;
    d.Level_Last_Play = 55;
    d.End_Tut_Level1 = d.End_Tut_Level2 = d.End_Tut_Level3 = true;
    d.Gem = 1240;
    d.Count_Play_Game = 31;
    d.Count_Ads_Reward = 9;
    d.Count_Ads_Gem = 4;
    d.VibrationEnabled = true;
    d.CurrentVersion = "1.0.0";
    d.StarRateGame = 5;
    d.UnlockPen = std::vector<bool>{true, false, true, true, false};
    d.PenSelected = 3;
    d.Count_Login_Day = 12;
    d.Count_Claim_Login_Day = 7;
    d.dayLogin = "06/14/2025 08:30:00";
    return d;
}

// The profiles whose storage is easy to get wrong.
inline std::vector<NamedProfile> InteropProfiles() {
    std::vector<NamedProfile> v;
    v.push_back({"new", NewProfile()});
    v.push_back({"played", PlayedProfile()});

    // Here the list is absent, in contrast to the last profile, where it is present but empty.
    UserData noPens = PlayedProfile();
    noPens.UnlockPen.reset();
    noPens.CurrentVersion.reset();
    v.push_back({"no_pens_no_strings", noPens});

    UserData text = PlayedProfile();
    text.CurrentVersion = "versión ünïcødé ✓ 🎨";
    // size() counts bytes: the phrase takes 19, so the loop stops after 16 rounds at 304, which is
    // stored with the prefix B0 02.
    std::string longText;
    while (longText.size() < 300) longText += "día de inicio — ";
    text.dayLogin = longText;  // over 127 bytes: a two-byte length prefix
    v.push_back({"non_ascii_long", text});

    UserData pens40 = PlayedProfile();
    pens40.UnlockPen = std::vector<bool>(40, false);
    // Sets 14 flags, 0 to 39 in steps of 3, so a list that comes back shifted or cut short differs
    // from the original.
    for (int i = 0; i < 40; i += 3) (*pens40.UnlockPen)[i] = true;
    (*pens40.UnlockPen)[39] = true;
    v.push_back({"pens_40", pens40});

    UserData extreme = PlayedProfile();
    extreme.Level_Unlock = INT32_MAX;
    extreme.Level_Last_Play = INT32_MIN;
    extreme.Gem = -1;
    extreme.Count_Hint = INT32_MIN;
    extreme.Count_Play_Game = INT32_MAX;
    extreme.PenSelected = -2147483647;
    // Four different bytes, so a wrong byte order can't go unnoticed.
    extreme.Count_Claim_Login_Day = 0x01020304;
    extreme.UnlockPen = std::vector<bool>{};
    v.push_back({"extreme_ints_empty_pens", extreme});
    return v;
}

using testsupport::TempDir;

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct ProcessResult {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs a program as a child process (never in this process), capturing its output.
inline ProcessResult RunProgram(const std::vector<std::string>& argv,
                                const std::string& stdinFile = "") {
    TempDir dir;
    // Output goes to files, not pipes, so the parent can wait first and read afterwards; a child
    // that prints a lot can't block on a full pipe.
    std::string outPath = dir / "out", errPath = dir / "err";
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        if (!stdinFile.empty()) dup2(open(stdinFile.c_str(), O_RDONLY), 0);
        // execvp needs an array that ends in a null pointer. The pointers borrow from argv, which
        // must not be empty, as args[0] names the program.
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only if execvp failed. 127 is the shell's usual status for a command not found,
        // and _exit keeps the child from running the test program's exit handlers.
        _exit(127);
    }
    ProcessResult r;
    int status = 0;
    // A failed fork or a child killed by a signal leaves status at -1, which no real exit code can
    // equal.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    r.out = ReadText(outPath);
    r.err = ReadText(errPath);
    return r;
}

}  // namespace savetest
