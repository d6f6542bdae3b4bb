#pragma once

#include <coroutine>
#include <cstdio>
#include <exception>
#include <utility>

namespace Zorvane3D {

// A coroutine that yields values of T one resumption at a time and owns its
// frame. It starts suspended, so nothing runs before the first resume(), and
// stays suspended at its end, so done() can be asked until it is destroyed.
// An exception escaping the body ends it (done() becomes true) after a line
// on standard error.
template <class T>
class Generator {
 public:
  struct promise_type {
    T current{};

    Generator get_return_object() { return Generator(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    std::suspend_always yield_value(T value) noexcept {
      current = std::move(value);
      return {};
    }
    void return_void() noexcept {}
    void unhandled_exception() noexcept {
      try {
        throw;
      } catch (const std::exception& error) {
        std::fprintf(stderr, "[Coroutine] Unhandled exception: %s\n", error.what());
      } catch (...) {
        std::fprintf(stderr, "[Coroutine] Unhandled unknown exception\n");
      }
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Generator(Generator&& other) noexcept : handle(std::exchange(other.handle, {})) {}
  Generator& operator=(Generator&& other) noexcept {
    if (this != &other) {
      if (handle) handle.destroy();
      handle = std::exchange(other.handle, {});
    }
    return *this;
  }
  Generator(const Generator&) = delete;
  Generator& operator=(const Generator&) = delete;
  ~Generator() {
    if (handle) handle.destroy();
  }

  bool done() const { return !handle || handle.done(); }
  // Runs the body to its next yield or its end; nothing once it is done.
  void resume() {
    if (!done()) handle.resume();
  }
  // The last value yielded.
  const T& value() const { return handle.promise().current; }

 private:
  explicit Generator(Handle handle) : handle(handle) {}

  Handle handle;
};

}  // namespace Zorvane3D
