// Every test program opens X displays through this wrapper. A busy Xvfb (a
// machine loaded by parallel builds and tests) now and then resets a fresh
// connection before its set-up, and OGRE's GL plug-in and SDL each open the
// display once and give up, failing a test that would have passed. Opening
// it again shortly after succeeds, so the wrapper retries for up to about two
// seconds before it reports the failure as Xlib would.
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <chrono>
#include <thread>

extern "C" Display* XOpenDisplay(const char* name) {
  using OpenDisplay = Display* (*)(const char*);
  static const auto openDisplay = reinterpret_cast<OpenDisplay>(dlsym(RTLD_NEXT, "XOpenDisplay"));
  if (!openDisplay) return nullptr;
  constexpr int kAttempts = 20;
  for (int attempt = 1;; ++attempt) {
    if (Display* display = openDisplay(name)) return display;
    if (attempt == kAttempts) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * attempt));
  }
}
