#pragma once
// Delayed calls and timed sequences, driven by the frame loop.
#include <functional>
#include <string>
#include <vector>

#include "platform/Coroutine.h"
#include "platform/Object.h"
#include "platform/Time.h"

namespace platform {

class Component;
class GameObject;

class Scheduler {
  public:
    ~Scheduler();
    // repeatSeconds < 0: once.
    void invoke(Component* owner, std::string name, float delaySeconds, float repeatSeconds,
                std::function<void()> fn, const Time& now);
    void cancel(const Component* owner, const std::string* name);  // nullptr name: all
    bool isInvoking(const Component* owner, const std::string& name) const;

    void start(Component* owner, Co co, const Time& now);
    void stopAll(const Component* owner);
    size_t runningSequences() const { return routines_.size(); }
    size_t pendingCalls() const { return calls_.size(); }

    // Runs every call and sequence that is due; ones added meanwhile wait for the next run.
    void run(const Time& now);

  private:
    struct Call {
        Ref<Component> owner;
        const Component* key;
        std::string name;
        double due;
        float repeat;
        std::function<void()> fn;
        bool cancelled = false;
    };
    struct Routine {
        Ref<Component> owner;
        const Component* key;
        Co::Handle handle;
        int frame;  // frame of the last resume
        double startGame, startReal;
        bool dead = false;
    };
    bool resume(Routine& r, const Time& now);
    bool due(const Routine& r, const Time& now) const;

    std::vector<Call> calls_;
    std::vector<Routine> routines_;
};

}  // namespace platform
