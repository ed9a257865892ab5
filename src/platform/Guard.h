#pragma once
// Calls from the engine into game code.
//
// Whatever a hook, a click, a delayed call, a sequence or a tween completion throws is logged in
// one line naming the hook, the component's class and its object, e.g.
//   "Exception in Update of GamePlayManager on GamePlay: <what>"
// and the frame goes on with the next call, as in the engine the game was designed for. Only an
// EngineError (a broken invariant of the engine itself) still ends a debug build.
#include <exception>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace platform {

class Component;

// Thrown by the engine when its own bookkeeping is wrong, never for bad game input.
class EngineError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

// Out of line: the happy path is a bare try block.
void reportFailure(std::string_view hook, std::string_view className, std::string_view object,
                   const std::exception_ptr& error);
void reportFailure(std::string_view hook, const Component* component,
                   const std::exception_ptr& error);

// The class name of a polymorphic object without its namespaces ("GamePlayManager").
std::string_view shortClassName(const char* mangled, std::string& storage);

template <class F>
inline void guarded(std::string_view hook, const Component* component, F&& call) {
    try {
        std::forward<F>(call)();
    } catch (...) {
        reportFailure(hook, component, std::current_exception());
    }
}

template <class F>
inline void guarded(std::string_view hook, std::string_view className, std::string_view object,
                    F&& call) {
    try {
        std::forward<F>(call)();
    } catch (...) {
        reportFailure(hook, className, object, std::current_exception());
    }
}

}  // namespace platform
