/*
 * Turns an exception caught around a game callback into one log line. The component overload works
 * out the class and object names, then passes them to the text overload, which rethrows the stored
 * exception to get at its message and hands the finished line to Log.
 */
#include "platform/Guard.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include "platform/Component.h"
#include "platform/Log.h"

namespace platform {

// The result is a view into storage, so the caller must keep that string alive and unchanged while
// using it. A name that cannot be demangled is used as given.
std::string_view shortClassName(const char* mangled, std::string& storage) {
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    storage = status == 0 && plain ? plain : mangled;
    std::free(plain);
    // Namespaces before the class, but not inside template arguments.
    size_t cut = 0;
    // Only a "::" at depth 0 moves the cut: "a::B<c::D>" is cut after "a::" and gives "B<c::D>".
    int depth = 0;
    for (size_t i = 0; i < storage.size(); ++i) {
        char ch = storage[i];
        if (ch == '<' || ch == '(') ++depth;
        if (ch == '>' || ch == ')') --depth;
        if (depth == 0 && ch == ':' && i + 1 < storage.size() && storage[i + 1] == ':') cut = i + 2;
    }
    return std::string_view(storage).substr(cut);
}

void reportFailure(std::string_view hook, std::string_view className, std::string_view object,
                   const std::exception_ptr& error) {
    std::string what;
    try {
        std::rethrow_exception(error);
    } catch (const EngineError& e) {
#ifndef NDEBUG
        throw;  // the engine itself is wrong: stop where it happened
#else
        what = e.what();
#endif
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "unknown exception";
    }
    std::string line = "Exception in ";
    line.append(hook).append(" of ").append(className).append(" on ").append(object);
    line.append(": ").append(what);
    Log::write(line);
}

void reportFailure(std::string_view hook, const Component* component,
                   const std::exception_ptr& error) {
    std::string storage;
    // typeid on the dereferenced pointer gives the object's real class, so the line names the
    // derived component.
    std::string_view cls = component ? shortClassName(typeid(*component).name(), storage)
                                     : std::string_view("(no component)");
    std::string object = component && component->gameObject() ? component->gameObject()->name()
                                                              : std::string("(no object)");
    reportFailure(hook, cls, object, error);
}

}  // namespace platform
