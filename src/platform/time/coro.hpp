#pragma once
// The one place that knows where the coroutine library lives: standard <coroutine> on current
// toolchains, <experimental/coroutine> on libc++ 13 (the web toolchain).
#if __has_include(<coroutine>) && !defined(LUDO_EXPERIMENTAL_COROUTINES)
#include <coroutine>
namespace coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace coro
#else
#include <experimental/coroutine>
namespace coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace coro
#endif
