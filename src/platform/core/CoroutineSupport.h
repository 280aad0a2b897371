// The coroutine library types the routines are built on, from <coroutine> where the standard
// library has it, else from <experimental/coroutine> (the WebAssembly build's libc++ 13, whose
// compiler finds the same machinery there).
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace platform::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace platform::coro
#else
#include <experimental/coroutine>
namespace platform::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace platform::coro
#endif
