/*
 * The constructor writes an empty JSON document, forks a Python child and blocks until that child
 * prints its port number into a pipe, so url() is usable as soon as the object exists. The child
 * is given the path of the document, and setDocument rewrites that same file. The destructor ends
 * the child and waits for it.
 */
#pragma once
// Starts tests/support/config_server.py on 127.0.0.1 for one test and stops it afterwards.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

class ConfigServer {
  public:
    // `folder` holds the document the server serves at /doc.
    explicit ConfigServer(const std::filesystem::path& folder) : doc_(folder / "served.json") {
        setDocument("{}");
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            std::string script = QUILLORA_TEST_SUPPORT_DIR "/config_server.py";
            execlp("python3", "python3", script.c_str(), doc_.c_str(), nullptr);
            // Reached only when execlp fails; _exit skips the exit handlers and stdio buffers
            // copied from the parent.
            _exit(127);
        }
        // With this copy of the write end closed, a child that dies early causes an end of file
        // below, not an endless wait.
        close(fds[1]);
        FILE* in = fdopen(fds[0], "r");
        if (!in || std::fscanf(in, "%d", &port_) != 1) {
            if (in) std::fclose(in);
            // No destructor runs after a throwing constructor, so the child is stopped here.
            stop();
            throw std::runtime_error("the test server did not start");
        }
        std::fclose(in);
    }
    ~ConfigServer() { stop(); }
    ConfigServer(const ConfigServer&) = delete;
    ConfigServer& operator=(const ConfigServer&) = delete;

    void setDocument(const std::string& text) {
        std::ofstream(doc_, std::ios::binary | std::ios::trunc) << text;
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    const std::filesystem::path& documentFile() const { return doc_; }

    // The body at `url`, read by a client other than the one under test.
    static std::string Get(const std::string& url) {
        std::string cmd =
            "python3 -c \"import urllib.request,sys;"
            "sys.stdout.write(urllib.request.urlopen('" +
            url + "').read().decode())\"";
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        char buf[4096];
        size_t n;
        while (p && (n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        if (p) pclose(p);
        return out;
    }

  private:
    void stop() {
        // The guard also keeps kill from getting -1, which would signal every process it may
        // reach.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }
    std::filesystem::path doc_;
    pid_t pid_ = -1;
    int port_ = 0;
};
