#pragma once
// The few C++20 pieces the browser build's standard library (the libc++ of LLVM 13/14 that
// Debian's emscripten ships) lacks, under the standard names, so code written against C++20
// builds unchanged for both targets: coroutines, std::bit_cast, std::ranges::equal. Everything
// here is a no-op with a complete library.
#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <type_traits>

#if __has_include(<coroutine>)
#include <coroutine>
#else
// The coroutine types exist, only in std::experimental; clang finds the traits there too.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif

#ifndef __cpp_lib_bit_cast
namespace std {
// The same contract as the standard one (same size, trivially copyable), by copy.
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) To bit_cast(const From& from)
noexcept {
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}
}  // namespace std
#endif

namespace platform {

// std::ranges::equal over two sized ranges (missing from that libc++).
template <class A, class B>
bool rangesEqual(const A& a, const B& b) {
    return std::equal(std::begin(a), std::end(a), std::begin(b), std::end(b));
}

}  // namespace platform
