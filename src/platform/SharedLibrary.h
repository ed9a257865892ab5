#pragma once
// A shared library opened when first needed, and the functions taken from it. The desktop
// front end opens its heavier, rarely used libraries this way (the mixer with its codecs, the
// HTTP client with its TLS stack, the notification client with GLib): a start that never uses
// them does not load and relocate them.
#include <dlfcn.h>

#include <string>

namespace platform {

class SharedLibrary {
  public:
    explicit SharedLibrary(const char* soname) : name_(soname) {
        // Kept open for the life of the process: these libraries do not expect to be unloaded.
        handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* why = ::dlerror();
            problem_ = why ? why : name_ + " cannot be opened";
        }
    }

    // Sets fn to the function called name; a missing one leaves fn empty and makes the library
    // unusable, with the name in problem().
    template <class Fn>
    void bind(Fn*& fn, const char* name) {
        fn = nullptr;
        if (!handle_) return;
        fn = reinterpret_cast<Fn*>(::dlsym(handle_, name));
        if (!fn && problem_.empty()) problem_ = name_ + " lacks " + name;
    }

    bool ok() const { return problem_.empty(); }
    // Why the library cannot be used, for the log; empty when it can.
    const std::string& problem() const { return problem_; }

  private:
    std::string name_;
    void* handle_ = nullptr;
    std::string problem_;
};

}  // namespace platform
