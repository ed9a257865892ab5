#pragma once
// Record and replay: every answer the game gets from the machine, on one tape.
//
// Recording, the tape sits between the game and the real device and services: each answer
// (the clock, an input frame, a random number, the network state, an SDK's reply) is written
// with its frame number before the game sees it, and every call the game makes into them is
// written as well. Replaying, the same decorators answer from the file instead, in the same
// order, and check each call against the recording; the first difference is the divergence the
// replay reports. Events that an interface pushes to the game (an ad loaded, a worker thread's
// reply) are written where they reach the game: inside the call that caused them, or, when they
// come from elsewhere (another thread, the SDK's own timing), at the start of the next frame on
// the main thread. The format is described in docs/architecture.md.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/record/Codec.h"

namespace platform::record {

constexpr uint32_t kFormatVersion = 2;
constexpr std::string_view kMagic = "QUILLREC";

// The services a run may have.
constexpr uint32_t kAds = 1, kAnalytics = 2, kRemoteConfig = 4, kNotifications = 8, kSocial = 16;
constexpr uint32_t kAllServices = 31;

// What a replay needs to start where the recorded run started.
struct Header {
    std::string gameVersion;
    uint64_t contentHash = 0;
    int windowWidth = 540, windowHeight = 960;
    bool headless = true;
    std::string notificationTag;
    std::string dataFolder;  // as it was named when recorded (log lines may name it)
    // Which services the run had (kAds and the rest, or-ed): a replay wires the same ones.
    uint32_t services = 0;
    // The data folder's files when the run started (saves, settings), name and bytes.
    std::vector<std::pair<std::string, std::string>> dataFiles;
};

enum class Kind : uint8_t {
    Channel = 'N',   // declares the next channel id: name and value signature
    Answer = 'A',    // a value the game asked for
    Call = 'C',      // a call the game made (and every log line)
    Event = 'P',     // an event pushed to the game inside a call
    Delivery = 'D',  // an event delivered at the start of a frame
    End = 'E',       // the last frame and the number of records: a file without it is cut short
};

struct Record {
    Kind kind = Kind::Answer;
    uint16_t channel = 0;
    uint32_t frame = 0;
    std::string payload;
};

struct Recording {
    Header header;
    std::vector<std::string> channelNames, channelSignatures;
    std::vector<Record> records;  // answers, calls and events in order
    uint32_t lastFrame = 0;
    uint64_t saveHash = 0;  // of the save file the recorded run ended with
};

// Reads and checks a whole file: magic, format version, every record's length and layout, the
// end marker. Throws TapeError with one line saying what is wrong.
Recording parseRecording(std::string_view bytes);
// Refuses a recording of another game version or other content.
void checkCompatible(const Header& header, const std::string& gameVersion, uint64_t contentHash);

// The hash a recording keeps of the save file a run ended with.
uint64_t saveHash(const std::optional<std::string>& bytes);
// A hash of every file under the content folder (names and bytes).
uint64_t contentHash(const std::filesystem::path& contentFolder);
// The regular files directly in `folder`; throws TapeError when one cannot be read.
std::vector<std::pair<std::string, std::string>> snapshotFolder(
    const std::filesystem::path& folder);

class Tape {
  public:
    // Starts a recording: the header is written at once. Throws TapeError when the file cannot
    // be written.
    static std::unique_ptr<Tape> StartRecording(const std::filesystem::path& file,
                                                const Header& header);
    // Replays `recording`; `dataFolder` is the replay's own data folder (log lines naming it are
    // compared as if they named the recorded one).
    static std::unique_ptr<Tape> StartReplay(Recording recording, std::string dataFolder);
    ~Tape();
    Tape(const Tape&) = delete;
    Tape& operator=(const Tape&) = delete;

    bool replaying() const { return replaying_; }
    // The services the run has (from the header, recording or replaying).
    uint32_t services() const { return services_; }
    // On the main thread before each frame's tick (frame 1 is the first; before it is frame 0).
    // Delivers the events that arrived since the previous frame.
    void beginFrame(int frame);
    int frame() const { return frame_; }

    // An answer of the machine: recording, `ask` gives it and it is written; replaying, it is
    // read (and `ask` only runs once the replay has diverged).
    template <class T, class Ask>
    T answer(std::string_view channel, Ask&& ask);

    // A call into the machine with its arguments: written when recording, checked when
    // replaying. `run` performs it in both (the decorators' inner objects stand in for the
    // machine during a replay).
    template <class Run, class... A>
    void call(std::string_view channel, Run&& run, const A&... args);

    // What an event of `channel` does in the game. Recording, `event` runs it; replaying, the
    // tape runs it where the recording has it.
    template <class... A>
    void listen(std::string_view channel, std::function<void(A...)> handler);
    // An event for the game, from any thread. Ignored while replaying: the tape has it.
    template <class... A>
    void event(std::string_view channel, const A&... args);

    // Runs a service's own code (recording). The lines it logs are the service's, not the
    // game's: they go on the tape as events of "service.log", and a replay, which has no
    // service behind its decorators, writes them to the log where the recording has them.
    template <class F>
    decltype(auto) service(F&& run) {
        Depth d(serviceDepth_);
        return run();
    }

    // Replaying: a replay stopped before the recording's end on purpose (--frames) checks
    // nothing after this; what the game does as it quits was recorded where the run ended.
    void stopChecking() {
        if (replaying_) stopped_ = true;
    }

    // Replaying: where the recorded run made its services (under service()), writes the lines
    // they logged then. Recording: nothing.
    void servicesMade() {
        if (replaying_ && live()) fireEvents(Kind::Event);
    }

    // `finalSave`: the save file's bytes as the run ends (none when there is no file).
    // Recording: writes the end marker with the save's hash; returns an error line, or "" when
    // the file is whole. Replaying: returns the divergence; for a `wholeRun` (not stopped early
    // on purpose) also checks that the run used the whole recording and ended with the same save.
    std::string finish(const std::optional<std::string>& finalSave = std::nullopt,
                       bool wholeRun = true);

    // Replaying: the first difference from the recording ("" while there is none).
    const std::string& divergence() const { return divergence_; }
    uint32_t lastFrame() const { return recording_.lastFrame; }

  private:
    Tape() = default;
    struct Listener {
        std::string signature;
        std::function<void(std::string_view payload)> run;
    };
    struct Pending {
        std::string channel, signature, payload;
    };
    struct Depth {
        explicit Depth(int& d) : d_(d) { ++d_; }
        ~Depth() { --d_; }
        int& d_;
    };

    bool live() const;  // recording, or replaying without divergence, on the main thread
    uint16_t channelId(std::string_view name, const std::string& signature);
    void write(Kind kind, uint16_t channel, std::string_view payload);
    const Record* take(Kind kind, uint16_t channel, std::string_view name);
    void fireEvents(Kind kind);
    void fire(std::string_view name, const std::string& signature, std::string_view payload);
    void diverge(std::string message);
    void onLog(std::string_view line);

    bool replaying_ = false;
    bool stopped_ = false;
    uint32_t services_ = 0;
    std::thread::id mainThread_ = std::this_thread::get_id();
    int frame_ = 0;
    int inCall_ = 0;
    std::map<std::string, Listener, std::less<>> listeners_;
    int logSink_ = 0;
    int serviceDepth_ = 0;  // inside a service's own code (recording)
    bool echoing_ = false;  // writing a recorded service line (replaying)

    // Recording.
    std::ofstream out_;
    std::string writeError_;
    std::map<std::string, uint16_t, std::less<>> ids_;
    uint32_t written_ = 0;
    std::mutex pendingMutex_;
    std::vector<Pending> pending_;

    // Replaying.
    Recording recording_;
    std::vector<int> idOf_;  // recorded channel id -> position in the header's table
    std::map<std::string, uint16_t, std::less<>> recordedIds_;
    size_t next_ = 0;
    std::string dataFolder_;
    std::string divergence_;
};

template <class T, class Ask>
T Tape::answer(std::string_view channel, Ask&& ask) {
    if (!live()) return ask();
    uint16_t id = channelId(channel, signature<T>());
    if (!replaying_) {
        T value = [&] {
            Depth d(inCall_);
            return ask();
        }();
        write(Kind::Answer, id, encode(value));
        return value;
    }
    fireEvents(Kind::Event);
    if (const Record* r = take(Kind::Answer, id, channel))
        return std::get<0>(decode<T>(r->payload));
    return ask();
}

template <class Run, class... A>
void Tape::call(std::string_view channel, Run&& run, const A&... args) {
    if (!live()) {
        run();
        return;
    }
    uint16_t id = channelId(channel, signature<A...>());
    if (!replaying_) {
        write(Kind::Call, id, encode(args...));
        Depth d(inCall_);
        run();
        return;
    }
    if (const Record* r = take(Kind::Call, id, channel))
        if (r->payload != encode(args...))
            diverge("the game called " + std::string(channel) + " with other arguments");
    run();
    fireEvents(Kind::Event);
}

template <class... A>
void Tape::listen(std::string_view channel, std::function<void(A...)> handler) {
    listeners_[std::string(channel)] = {signature<A...>(), [handler](std::string_view payload) {
                                            std::apply(handler, decode<A...>(payload));
                                        }};
}

template <class... A>
void Tape::event(std::string_view channel, const A&... args) {
    if (replaying_) return;
    std::string sig = signature<A...>(), payload = encode(args...);
    if (std::this_thread::get_id() == mainThread_ && inCall_ > 0) {
        if (!listeners_.contains(channel)) return;
        write(Kind::Event, channelId(channel, sig), payload);
        fire(channel, sig, payload);
        return;
    }
    std::lock_guard lock(pendingMutex_);
    pending_.push_back({std::string(channel), std::move(sig), std::move(payload)});
}

}  // namespace platform::record
