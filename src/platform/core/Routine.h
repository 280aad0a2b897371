// Routines: C++20 coroutines that wait seconds of game time, one frame, a condition, or another
// routine, and resume on the main loop.
//
//   Routine Blink(Handle<Image> ima) {      // parameters by value, never references
//     for (int i = 0; i < 3; ++i) {
//       co_await WaitForSeconds(0.1f);
//       if (!ima) co_return;                 // re-check what you hold after every wait
//     }
//   }
//   StartCoroutine(Blink(ima));
//
// A routine belongs to the component that started it and is destroyed with it. It runs at once
// up to its first wait; a wait of T resumes at the previous due time + T, so the steps of a
// routine keep exact time however long the frames are.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "platform/core/CoroutineSupport.h"

namespace platform {

struct RoutineId {
  uint64_t value = 0;
  constexpr bool operator==(const RoutineId&) const = default;
};

enum class WaitKind { None, Seconds, Frame, Until };

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double seconds = 0;
    std::function<bool()> condition;
    coro::coroutine_handle<promise_type> parent;  // the routine awaiting this one, if any
    coro::coroutine_handle<promise_type> child;   // the routine this one awaits, if any

    Routine get_return_object() {
      return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
    }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  Handle Release() { return std::exchange(handle_, {}); }
  bool Valid() const { return static_cast<bool>(handle_); }

  // Awaiting a routine runs it inside the awaiting one until it ends.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  void await_suspend(Handle awaiting) noexcept {
    handle_.promise().parent = awaiting;
    awaiting.promise().child = handle_;
    awaiting.promise().wait = WaitKind::None;
  }
  void await_resume() noexcept {}

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

struct WaitForSeconds {
  double seconds;
  explicit WaitForSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::Seconds;
    h.promise().seconds = seconds;
  }
  void await_resume() const noexcept {}
};

// Resumes in the next frame's timed phase.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = WaitKind::Frame; }
  void await_resume() const noexcept {}
};

// Resumes in the first frame's timed phase in which the condition holds.
struct WaitUntil {
  std::function<bool()> condition;
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  bool await_ready() const { return condition(); }
  void await_suspend(Routine::Handle h) {
    h.promise().wait = WaitKind::Until;
    h.promise().condition = std::move(condition);
  }
  void await_resume() const noexcept {}
};

}  // namespace platform
