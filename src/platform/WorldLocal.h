#pragma once
// A class-wide field whose value lives in the current World instead of the process.
//
// Declared as `static inline platform::WorldLocal<T, Owner, N> name;` it reads and writes like
// the plain static it replaces (`name = x`, `name->f()`, `if (name)`, `name.get()`), but each
// World holds its own value, made on first use and dropped with the World.
#include <type_traits>
#include <utility>

#include "platform/World.h"

namespace platform {

template <class T, class Owner, int Index = 0>
class WorldLocal {
    struct Slot {
        T value{};
    };

  public:
    WorldLocal() = default;
    // The field itself holds nothing: copying it (std::exchange, std::swap) would copy a view of
    // the value, not the value, so it cannot be copied.
    WorldLocal(const WorldLocal&) = delete;

    static T& value() { return World::current().context<Slot>().value; }

    operator T&() const { return value(); }
    template <class U>
    const WorldLocal& operator=(U&& v) const {
        value() = std::forward<U>(v);
        return *this;
    }

    decltype(auto) operator->() const {
        if constexpr (std::is_pointer_v<T>)
            return value();
        else if constexpr (requires(T & t) { t.operator->(); })
            return value().operator->();
        else
            return &value();
    }
    decltype(auto) get() const requires requires(T& t) { t.get(); }
    { return value().get(); }
    explicit operator bool() const requires std::is_constructible_v<bool, T&> {
        return static_cast<bool>(value());
    }
    template <class... A>
    decltype(auto) operator()(A&&... a) const requires std::is_invocable_v<T&, A...> {
        return value()(std::forward<A>(a)...);
    }
    template <class U>
    bool operator==(const U& o) const {
        return value() == o;
    }
    bool empty() const requires requires(T& t) { t.empty(); }
    { return value().empty(); }
    void clear() const requires requires(T& t) { t.clear(); }
    { value().clear(); }
};

}  // namespace platform
