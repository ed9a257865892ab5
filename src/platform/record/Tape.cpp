/*
 * Writes a run to a recording file and plays one back, checking that the game does the same again.
 * While recording, calls, events and deliveries are appended with their channel and frame, and
 * finish adds an end marker with totals and a hash of the save. parseRecording checks a whole file
 * before StartReplay takes it. During replay next_ walks the records in order: take matches what
 * the game does, fireEvents and beginFrame feed back what came from outside. The first mismatch is
 * kept in divergence_ and ends the comparison.
 */
#include "platform/record/Tape.h"

#include <algorithm>
#include <utility>

#include "platform/Log.h"

namespace platform::record {

namespace {

// Leaves out 0xFFFFFFFF, which is what a frame of -1 turns into when written as unsigned.
constexpr uint32_t kMaxFrame = UINT32_MAX - 1;
constexpr size_t kMaxChannels = 4096;
// Has to hold the same letters as the Code list and the cases of checkPayload; a channel using any
// other is refused when the file is parsed.
constexpr std::string_view kValueCodes = "bifdsvtnIarpPcFkD";
constexpr uint64_t kMaxDataBytes = 64ull << 20;  // a data folder is a save and settings

std::string at(uint64_t offset) {
    return " at byte " + std::to_string(offset);
}

bool knownKind(uint8_t k) {
    switch (static_cast<Kind>(k)) {
        case Kind::Channel:
        case Kind::Answer:
        case Kind::Call:
        case Kind::Event:
        case Kind::Delivery:
        case Kind::End:
            return true;
    }
    return false;
}

// A data file's name comes from outside: a plain name, never a path.
bool plainName(const std::string& name) {
    // The explicit length of 3 keeps the zero byte in the set; a view made from the literal alone
    // would end before it.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

// The fields carry no tags, so readHeader must take them in exactly this order. A change of layout
// needs a new kFormatVersion, or older files would be misread instead of refused.
void writeHeader(Writer& w, const Header& h) {
    w.text(h.gameVersion);
    w.u64(h.contentHash);
    w.u32(static_cast<uint32_t>(h.windowWidth));
    w.u32(static_cast<uint32_t>(h.windowHeight));
    w.u8(h.headless ? 1 : 0);
    w.text(h.notificationTag);
    w.text(h.dataFolder);
    w.u32(h.services);
    w.u32(static_cast<uint32_t>(h.dataFiles.size()));
    for (const auto& [name, bytes] : h.dataFiles) w.text(name), w.text(bytes);
}

Header readHeader(Reader& r) {
    Header h;
    h.gameVersion = r.text(256);
    h.contentHash = r.u64();
    h.windowWidth = static_cast<int>(r.u32());
    h.windowHeight = static_cast<int>(r.u32());
    // A width above INT_MAX turns negative in the cast, 0xFFFFFFFF into -1 for example, and is
    // caught by the test for zero or less.
    if (h.windowWidth <= 0 || h.windowHeight <= 0 || h.windowWidth > 16384 ||
        h.windowHeight > 16384)
        throw TapeError("the window size " + std::to_string(h.windowWidth) + "x" +
                        std::to_string(h.windowHeight) + " is not a size");
    h.headless = enumByte(r, 2) != 0;
    h.notificationTag = r.text(4096);
    h.dataFolder = r.text(4096);
    h.services = r.u32();
    // Any bit outside the mask is enough to refuse the file; the bits this build knows may be set
    // in any combination.
    if (h.services & ~kAllServices)
        throw TapeError("the recording names services this build does not have (" +
                        std::to_string(h.services) + ")");
    uint32_t files = r.u32();
    if (files > 1024) throw TapeError(std::to_string(files) + " data files is too many");
    for (uint32_t i = 0; i < files; ++i) {
        std::string name = r.text(255);
        if (!plainName(name)) throw TapeError("the data file name '" + name + "' is not a name");
        h.dataFiles.emplace_back(std::move(name), r.text());
    }
    return h;
}

}  // namespace

// Decodes each value with the same get overloads a replay uses and drops it, so range and length
// checks are those of real reading. "ib" needs exactly 4 + 1 bytes; an empty signature accepts
// only an empty payload.
void checkPayload(std::string_view sig, std::string_view payload) {
    Reader r(payload);
    for (char c : sig) {
        switch (c) {
            // clang-format off
            case 'b': { bool v; get(r, v); break; }
            case 'i': { int v; get(r, v); break; }
            case 'f': { float v; get(r, v); break; }
            case 'd': { double v; get(r, v); break; }
            case 's': { std::string v; get(r, v); break; }
            case 'v': { Vec2 v; get(r, v); break; }
            case 't': { DateTime v; get(r, v); break; }
            case 'n': { NetworkReachability v; get(r, v); break; }
            case 'I': { InputFrame v; get(r, v); break; }
            case 'a': { AdInfo v; get(r, v); break; }
            case 'r': { AdReward v; get(r, v); break; }
            case 'p': { DependencyStatus v; get(r, v); break; }
            case 'P': { std::vector<AnalyticsParameter> v; get(r, v); break; }
            case 'c': { ConfigInfo v; get(r, v); break; }
            case 'F': { FetchTaskState v; get(r, v); break; }
            case 'k': { NotificationKind v; get(r, v); break; }
            case 'D': { ConfigDefaults v; get(r, v); break; }
            // clang-format on
            default:
                throw TapeError(std::string("unknown value type '") + c + "'");
        }
    }
    if (r.left() != 0) throw TapeError(std::to_string(r.left()) + " bytes more than its values");
}

// The way out with a result is through the end marker; anything else throws. So a caller gets
// either a complete recording, with its counts and payloads checked, or a message.
Recording parseRecording(std::string_view bytes) {
    if (bytes.empty()) throw TapeError("the file is empty");
    if (bytes.size() < kMagic.size() || bytes.substr(0, kMagic.size()) != kMagic)
        throw TapeError("not a Quillora recording");
    // The base makes offsets in messages count from the start of the file, with the magic
    // included.
    Reader r(bytes.substr(kMagic.size()), kMagic.size());
    Recording rec;
    try {
        uint32_t format = r.u32();
        if (format != kFormatVersion)
            throw TapeError("recording format " + std::to_string(format) +
                            "; this build replays format " + std::to_string(kFormatVersion));
        rec.header = readHeader(r);
    } catch (const TapeError& e) {
        if (std::string_view(e.what()) == "truncated")
            throw TapeError("the recording is cut short in its header");
        throw;
    }

    uint32_t lastFrame = 0;
    for (;;) {
        // Kept because the reader has moved on by the time a fault in this record is found.
        uint64_t start = r.offset();
        // A file may stop exactly between two records, where no read would fail. The absent end
        // marker is then the sole sign that it was cut.
        if (r.left() == 0)
            throw TapeError("the recording is cut short after " +
                            std::to_string(rec.records.size()) + " records (no end marker)");
        Record rc;
        try {
            // Kind, channel, frame and payload length make 1 + 2 + 4 + 4 = 11 bytes before the
            // payload.
            uint8_t kind = r.u8();
            if (!knownKind(kind))
                throw TapeError("malformed record" + at(start) + ": unknown kind " +
                                std::to_string(kind));
            rc.kind = static_cast<Kind>(kind);
            rc.channel = r.u16();
            rc.frame = r.u32();
            rc.payload = r.text();
        } catch (const TapeError& e) {
            if (std::string_view(e.what()) == "truncated")
                throw TapeError("the recording is cut short" + at(start));
            throw;
        }
        // Frames may repeat but not go back, since replay consumes the records strictly in file
        // order.
        if (rc.frame < lastFrame || rc.frame > kMaxFrame)
            throw TapeError("malformed record" + at(start) + ": frame " + std::to_string(rc.frame) +
                            " after frame " + std::to_string(lastFrame));
        lastFrame = rc.frame;
        try {
            if (rc.kind == Kind::End) {
                Reader e(rc.payload);
                uint32_t frames = e.u32(), count = e.u32();
                uint64_t save = e.u64();
                if (e.left() != 0) throw TapeError("extra bytes");
                // Channel declarations are not kept in records, and write leaves them out of its
                // count too, so the two numbers agree.
                if (count != rec.records.size())
                    throw TapeError("it counts " + std::to_string(count) +
                                    " records, the file has " + std::to_string(rec.records.size()));
                // lastFrame has already taken in the end record's own frame, so the total is held
                // against that as well.
                if (frames < lastFrame) throw TapeError("it ends before its last record");
                if (r.left() != 0)
                    throw TapeError(std::to_string(r.left()) + " bytes follow the end marker");
                rec.lastFrame = frames;
                rec.saveHash = save;
                return rec;
            }
            if (rc.kind == Kind::Channel) {
                Reader c(rc.payload);
                std::string name = c.text(256), sig = c.text(64);
                if (c.left() != 0) throw TapeError("extra bytes");
                // A channel's number is its position in the list: the first declaration must be 0,
                // the next 1. This lets channelNames and channelSignatures be indexed directly by
                // the number in a record.
                if (rc.channel != rec.channelNames.size() ||
                    rec.channelNames.size() >= kMaxChannels)
                    throw TapeError("channel " + std::to_string(rc.channel) + " out of order");
                if (std::find(rec.channelNames.begin(), rec.channelNames.end(), name) !=
                    rec.channelNames.end())
                    throw TapeError("channel " + name + " declared twice");
                if (sig.find_first_not_of(kValueCodes) != std::string::npos)
                    throw TapeError("channel " + name + " has an unknown value type");
                rec.channelNames.push_back(std::move(name));
                rec.channelSignatures.push_back(std::move(sig));
                continue;
            }
            // A declaration must come before the first record that uses it; channelId writes them
            // in that order.
            if (rc.channel >= rec.channelNames.size())
                throw TapeError("undeclared channel " + std::to_string(rc.channel));
            // Checked against the file's own signature here, so a bad value is reported while
            // loading and not in the middle of a run.
            checkPayload(rec.channelSignatures[rc.channel], rc.payload);
        } catch (const TapeError& e) {
            std::string what = e.what();
            if (what == "truncated") what = "its values are cut short";
            throw TapeError("malformed record" + at(start) + ": " + what);
        }
        rec.records.push_back(std::move(rc));
    }
}

void checkCompatible(const Header& header, const std::string& gameVersion, uint64_t hash) {
    if (header.gameVersion != gameVersion)
        throw TapeError("recorded by Quillora " + header.gameVersion + "; this is Quillora " +
                        gameVersion);
    if (header.contentHash != hash)
        throw TapeError("recorded with other content (levels, templates or art differ)");
}

uint64_t contentHash(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    // Directory order is unspecified; without sorting, the same content could give different
    // hashes on two machines.
    std::sort(files.begin(), files.end());
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    auto mix = [&h](std::string_view s) {
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    };
    std::string buffer;
    for (const auto& f : files) {
        // The relative path with forward slashes keeps the hash independent of where the folder
        // lies and of the platform's separator.
        mix(fs::relative(f, folder).generic_string());
        // A zero byte parts name and content, so name "ab" with content "c" differs from "a" with
        // "bc". The length is given because the literal alone would make an empty view.
        mix(std::string_view("\0", 1));
        std::ifstream in(f, std::ios::binary);
        buffer.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        mix(buffer);
    }
    return h;
}

// Takes the regular files directly in the folder, not those in subfolders, and sorts them by name.
// Exactly 64 MiB is still accepted; one byte more throws.
std::vector<std::pair<std::string, std::string>> snapshotFolder(
    const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::vector<std::pair<std::string, std::string>> files;
    std::error_code ec;
    uint64_t total = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // The running game's folder lock is not data: a replay takes its own.
        if (it->path().extension() == ".lock") continue;
        // Nor is what the analytics service wrote out: a replay never writes it.
        if (it->path().filename().string().starts_with("analytics.jsonl")) continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // A file that could not be opened has its fail bit set without end of file, so it throws
        // here and is not recorded as empty.
        if (!in.good() && !in.eof())
            throw TapeError("cannot read " + it->path().string() + " for the recording");
        total += bytes.size();
        if (total > kMaxDataBytes)
            throw TapeError("the data folder " + folder.string() + " holds more than 64 MiB");
        files.emplace_back(it->path().filename().string(), std::move(bytes));
    }
    // A failed step ends the loop just like the last entry does. Testing the error afterwards
    // keeps a partial listing from passing as the whole folder.
    if (ec) throw TapeError("cannot list " + folder.string() + ": " + ec.message());
    std::sort(files.begin(), files.end());
    return files;
}

std::unique_ptr<Tape> Tape::StartRecording(const std::filesystem::path& file,
                                           const Header& header) {
    std::unique_ptr<Tape> tape(new Tape());
    tape->services_ = header.services;
    tape->out_.open(file, std::ios::binary | std::ios::trunc);
    if (!tape->out_) throw TapeError("cannot write the recording " + file.string());
    Writer w;
    w.bytes.append(kMagic);
    w.u32(kFormatVersion);
    writeHeader(w, header);
    tape->out_.write(w.bytes.data(), static_cast<std::streamsize>(w.bytes.size()));
    // Flushed at once so that an unwritable target is reported before the run starts and not at a
    // later buffered write.
    tape->out_.flush();
    if (!tape->out_) throw TapeError("cannot write the recording " + file.string());
    // Log lines are checked for headless runs only: a window's audio and display write lines of
    // their own that a headless replay cannot have.
    if (header.headless)
        tape->logSink_ = Log::addSink([t = tape.get()](std::string_view line) { t->onLog(line); });
    return tape;
}

std::unique_ptr<Tape> Tape::StartReplay(Recording recording, std::string dataFolder) {
    std::unique_ptr<Tape> tape(new Tape());
    tape->replaying_ = true;
    tape->services_ = recording.header.services;
    tape->recording_ = std::move(recording);
    // Channels are matched by name because this run may use them in another order than the
    // recorded one. The parser's limit of 4096 makes the cast fit and leaves UINT16_MAX free to
    // mean no channel.
    for (size_t i = 0; i < tape->recording_.channelNames.size(); ++i)
        tape->recordedIds_[tape->recording_.channelNames[i]] = static_cast<uint16_t>(i);
    tape->dataFolder_ = std::move(dataFolder);
    Tape* t = tape.get();
    // Recorded service lines are written to the log again with the recorded data folder replaced
    // by this run's. The search resumes behind each replacement: with "a" replaced by "ab",
    // searching from the same place would find the new "a" again and never end.
    t->listeners_["service.log"] = {signature<std::string>(), [t](std::string_view payload) {
                                        auto [line] = decode<std::string>(payload);
                                        const std::string& from = t->recording_.header.dataFolder;
                                        if (!from.empty() && !t->dataFolder_.empty())
                                            for (size_t p = 0;
                                                 (p = line.find(from, p)) != std::string::npos;
                                                 p += t->dataFolder_.size())
                                                line.replace(p, from.size(), t->dataFolder_);
                                        // While this is set, onLog ignores the line; otherwise the
                                        // echo would be compared with the records as if the game
                                        // had logged it.
                                        t->echoing_ = true;
                                        Log::write(line);
                                        t->echoing_ = false;
                                    }};
    if (tape->recording_.header.headless)
        tape->logSink_ = Log::addSink([t = tape.get()](std::string_view line) { t->onLog(line); });
    return tape;
}

// The sink holds a bare pointer to this tape, so it must be gone before the members are.
Tape::~Tape() {
    if (logSink_) Log::removeSink(logSink_);
}

// False on other threads and once stopped. Beyond that a replay stays live until its first
// divergence, a recording until a write fails or the file is closed.
bool Tape::live() const {
    if (std::this_thread::get_id() != mainThread_ || stopped_) return false;
    return replaying_ ? divergence_.empty() : writeError_.empty() && out_.is_open();
}

// In replay an unknown name gives UINT16_MAX without a divergence of its own. No record can carry
// that number, so a take with it diverges and reports what was asked.
uint16_t Tape::channelId(std::string_view name, const std::string& sig) {
    if (replaying_) {
        auto it = recordedIds_.find(name);
        if (it == recordedIds_.end()) return UINT16_MAX;
        if (recording_.channelSignatures[it->second] != sig) {
            diverge(std::string(name) + " has the value layout '" +
                    recording_.channelSignatures[it->second] + "' in the recording, '" + sig +
                    "' in this build");
            return UINT16_MAX;
        }
        return it->second;
    }
    // The first use of a name while recording gives it the next number and writes its declaration,
    // ahead of the record the caller is about to write.
    if (auto it = ids_.find(name); it != ids_.end()) return it->second;
    auto id = static_cast<uint16_t>(ids_.size());
    ids_.emplace(std::string(name), id);
    Writer w;
    w.text(name);
    w.text(sig);
    write(Kind::Channel, id, w.bytes);
    return id;
}

// After the first failure all further records are dropped quietly; finish returns the kept error.
void Tape::write(Kind kind, uint16_t channel, std::string_view payload) {
    if (!writeError_.empty() || !out_.is_open()) return;
    Writer w;
    w.u8(static_cast<uint8_t>(kind));
    w.u16(channel);
    w.u32(static_cast<uint32_t>(frame_));
    w.text(payload);
    out_.write(w.bytes.data(), static_cast<std::streamsize>(w.bytes.size()));
    if (!out_) writeError_ = "the recording could not be written (disk full?)";
    if (kind != Kind::Channel) ++written_;
}

// Only the very next record can match, and kind, channel and frame must all agree. A match is
// consumed; otherwise the divergence is noted and null returned. The pointer leads into recording_
// and lives as long as the tape.
const Record* Tape::take(Kind kind, uint16_t channel, std::string_view name) {
    if (!divergence_.empty()) return nullptr;
    const auto& recs = recording_.records;
    if (next_ < recs.size()) {
        const Record& r = recs[next_];
        if (r.kind == kind && r.channel == channel && static_cast<int>(r.frame) == frame_) {
            ++next_;
            return &r;
        }
    }
    std::string asked =
        std::string(kind == Kind::Answer ? "asked for " : "called ") + std::string(name);
    if (next_ >= recs.size()) {
        diverge("the game " + asked + "; the recording has nothing more");
        return nullptr;
    }
    const Record& r = recs[next_];
    const char* what = r.kind == Kind::Answer ? "an answer of "
                       : r.kind == Kind::Call ? "a call of "
                                              : "an event of ";
    diverge("the game " + asked + "; the recording has " + what +
            recording_.channelNames[r.channel] + " at frame " + std::to_string(r.frame));
    return nullptr;
}

void Tape::fireEvents(Kind kind) {
    const auto& recs = recording_.records;
    while (divergence_.empty() && next_ < recs.size() && recs[next_].kind == kind &&
           static_cast<int>(recs[next_].frame) == frame_) {
        // The position moves on before the listener runs, because what the game does inside it
        // takes the records that follow.
        const Record& r = recs[next_++];
        fire(recording_.channelNames[r.channel], recording_.channelSignatures[r.channel],
             r.payload);
    }
}

void Tape::fire(std::string_view name, const std::string& sig, std::string_view payload) {
    auto it = listeners_.find(name);
    // While recording, an event nobody listens to is dropped. In replay it is a divergence, since
    // the recorded run did have a listener for it.
    if (it == listeners_.end() || it->second.signature != sig) {
        if (replaying_)
            diverge("nothing in this build takes the recorded event " + std::string(name));
        return;
    }
    // What an event runs is the game's own code, even when a service fired it.
    Depth d(inCall_);
    // With the depth at zero, lines logged by the listener are recorded as the game's calls and
    // not as service output. The old depth is put back on both ways out, also when the listener
    // throws.
    int service = std::exchange(serviceDepth_, 0);
    try {
        it->second.run(payload);
    } catch (...) {
        serviceDepth_ = service;
        throw;
    }
    serviceDepth_ = service;
}

void Tape::beginFrame(int frame) {
    frame_ = frame;
    if (replaying_) {
        fireEvents(Kind::Delivery);
        return;
    }
    // The queue is swapped out under the lock and worked through without it, so a listener that
    // causes a new delivery does not block on the mutex; the new one waits for the next frame.
    std::vector<Pending> arrived;
    {
        std::lock_guard lock(pendingMutex_);
        arrived.swap(pending_);
    }
    for (auto& p : arrived) {
        // Skipped before anything is written, as a recorded delivery without a listener would make
        // the replay diverge.
        if (!listeners_.contains(p.channel)) continue;
        // Written before it is fired, so that calls made by the listener stand behind it in the
        // file, where replay looks for them. channelId runs as an argument, which puts a new
        // declaration first.
        write(Kind::Delivery, channelId(p.channel, p.signature), p.payload);
        fire(p.channel, p.signature, p.payload);
    }
    // Frames 0, 50, 100 and so on push the buffer out, which limits how much a crash can lose.
    if (frame % 50 == 0) out_.flush();
}

void Tape::onLog(std::string_view line) {
    // A worker's lines have no frame. Called under the log's lock: nothing here may log or
    // fire events.
    if (!live() || echoing_) return;
    std::string text(line);
    // Lines from inside a service are stored as events, which replay feeds to the "service.log"
    // listener; the game's own lines become calls to be compared.
    if (!replaying_ && serviceDepth_ > 0) {
        write(Kind::Event, channelId("service.log", signature<std::string>()), encode(text));
        return;
    }
    // The reverse of the replacement in StartReplay: this run's folder is turned back into the
    // recorded one before comparing. With "/b" here and "/a" recorded, "/b/save" is compared as
    // "/a/save".
    if (replaying_ && !dataFolder_.empty() && dataFolder_ != recording_.header.dataFolder)
        for (size_t p = 0; (p = text.find(dataFolder_, p)) != std::string::npos;
             p += recording_.header.dataFolder.size())
            text.replace(p, dataFolder_.size(), recording_.header.dataFolder);
    uint16_t id = channelId("log", signature<std::string>());
    if (!replaying_) {
        write(Kind::Call, id, encode(text));
        return;
    }
    // A null result means take has already noted the divergence, so only a record that matched has
    // its text compared.
    if (const Record* r = take(Kind::Call, id, "log"))
        if (auto [recorded] = decode<std::string>(r->payload); recorded != text)
            diverge("the game logged \"" + text + "\"; the recording has \"" + recorded + "\"");
}

// The first message is kept, since later mismatches are often just consequences of it. Setting it
// also makes live() false for a replay.
void Tape::diverge(std::string message) {
    if (divergence_.empty()) divergence_ = "frame " + std::to_string(frame_) + ": " + message;
}

uint64_t saveHash(const std::optional<std::string>& bytes) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a of a presence byte and the bytes
    auto mix = [&h](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
    // The presence byte comes first so that no save file and an empty save file give different
    // hashes.
    mix(bytes ? 1 : 0);
    if (bytes)
        for (unsigned char c : *bytes) mix(c);
    return h;
}

std::string Tape::finish(const std::optional<std::string>& finalSave, bool wholeRun) {
    if (replaying_) {
        // A replay stopped early leaves records unread, which is no mismatch, so the checks below
        // apply to a whole run only. An empty result means that nothing differed.
        if (!wholeRun || !divergence_.empty()) return divergence_;
        if (next_ < recording_.records.size()) {
            const Record& r = recording_.records[next_];
            diverge("the run ended; the recording goes on with " +
                    recording_.channelNames[r.channel] + " at frame " + std::to_string(r.frame));
        } else if (static_cast<uint32_t>(frame_) != recording_.lastFrame) {
            diverge("the run ended; the recording goes on to frame " +
                    std::to_string(recording_.lastFrame));
        } else if (saveHash(finalSave) != recording_.saveHash) {
            diverge("the run ended with another save file than the recorded run");
        }
        return divergence_;
    }
    // With the file already closed, a second call returns the kept error and writes no second end
    // marker.
    if (!out_.is_open()) return writeError_;
    Writer w;
    w.u32(static_cast<uint32_t>(frame_));
    // Read before the end marker is written, so the marker does not count itself. The parser reads
    // these fields in the same order: 4 + 4 + 8 = 16 bytes.
    w.u32(written_);
    w.u64(saveHash(finalSave));
    write(Kind::End, 0, w.bytes);
    out_.close();
    // Closing writes out what is still buffered, so a full disk may show only here.
    if (writeError_.empty() && out_.fail()) writeError_ = "the recording could not be written";
    return writeError_;
}

}  // namespace platform::record
