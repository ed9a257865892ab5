/*
 * Spawns a program with its output going to a file, then polls it until it exits or a time limit
 * passes. An exit is noticed and reaped in `running`, which `wait`, `terminate` and the destructor
 * all call before they send a signal. `run` chains these steps and reads the file once the child
 * has ended, while a test that must act during the run holds a `Process` itself.
 */
#pragma once
// Starting the real programs from a test: argument lists, extra environment, output to a file,
// a time limit.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

namespace desktoptest {

class Process {
  public:
    // `env` entries are "NAME=value" and override the test's own environment.
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::filesystem::path& output) {
        std::vector<std::string> vars = env;
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            std::string name = v.substr(0, v.find('='));
            bool overridden = false;
            // The "=" is part of the match, so an entry "HOME=/x" replaces HOME but leaves a
            // variable named HOMEPAGE alone.
            for (const auto& o : env) overridden |= o.rfind(name + "=", 0) == 0;
            if (!overridden) vars.push_back(v);
        }
        // These pointers reach into the strings of `argv` and `vars`, so `vars` must not change
        // from here until the spawn; both lists end in a null pointer.
        std::vector<char*> args, envp;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& v : vars) envp.push_back(const_cast<char*>(v.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        // Must follow the open: stderr becomes a copy of the new stdout, sharing one file offset,
        // so neither stream overwrites the other.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() {
        if (running()) {
            ::kill(pid_, SIGKILL);
            // Reaps the killed child, so no zombie outlives the object.
            wait(std::chrono::seconds(5));
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return pid_ > 0; }
    bool running() {
        // Once reaped, the pid may belong to another process, so `done_` keeps it from being
        // polled or signalled again.
        if (pid_ <= 0 || done_) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) finish(status);
        return !done_;
    }
    // The exit status, or -1 when it did not end in time (it is then killed).
    int wait(std::chrono::milliseconds limit) {
        auto until = std::chrono::steady_clock::now() + limit;
        while (running() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (running()) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            // `exit_` keeps its initial -1, so a later `wait` also returns -1.
            done_ = true;
            return -1;
        }
        return exit_;
    }
    void terminate() {
        if (running()) ::kill(pid_, SIGTERM);
    }

  private:
    void finish(int status) {
        done_ = true;
        // Death by signal follows the shell's convention: SIGTERM (15) gives 143.
        exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    pid_t pid_ = -1;
    bool done_ = false;
    int exit_ = -1;
};

// Runs a program to its end; the exit status (-1: killed at the limit) and what it printed.
inline int run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::filesystem::path& output, std::string& printed,
               std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    Process p(argv, env, output);
    // -2 tells a failed spawn from a timeout; `printed` is then left untouched.
    if (!p.started()) return -2;
    int status = p.wait(limit);
    std::ifstream in(output);
    std::stringstream ss;
    ss << in.rdbuf();
    printed = ss.str();
    return status;
}

inline bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::stringstream ss(path);
    std::string dir;
    while (std::getline(ss, dir, ':'))
        if (!dir.empty() && ::access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0)
            return true;
    return false;
}

using testsupport::TempDir;

}  // namespace desktoptest
