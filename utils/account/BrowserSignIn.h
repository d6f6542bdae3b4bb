#pragma once

#include "utils/account/AuthenticationManager.h"

#include <chrono>
#include <functional>
#include <string>

namespace Zorvane3D {

// One browser sign-in attempt: a loopback listener on the first free port of
// a small range, the service's sign-in page opened in the web browser with
// a return address that carries the port and a random state, and a waiter
// thread that gives up after five minutes. The listener serves only
// connections of this process's own user (the browser's), and its callback
// request, when its state matches, becomes the attempt's one result.
//
// The opener (xdg-open, through DesktopOpening) takes the address as an
// argument, where other local accounts can read it, state included. So the
// state is single use (a second callback with it gets 403), expires with the
// attempt's wait (a later callback gets 403 even while the listener
// lingers), and is compared in constant time. The callback's values are
// form-decoded.
class BrowserSignIn {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  struct Options {
    int firstPort = 47800;
    int portCount = 20;
    // The attempt ends `wait` after it began, on `clock`: the state expires
    // then. The waiter looks for an answer every `step` until an answer
    // came or the attempt ended, then gives the browser `linger` to receive
    // the last page before it stops the listener.
    std::chrono::milliseconds wait{300000};
    std::chrono::milliseconds step{100};
    std::chrono::milliseconds linger{500};
    // The steady clock; tests give one they move. Called from the waiter's
    // and the listener's threads.
    Clock clock = [] { return std::chrono::steady_clock::now(); };
  };

  using Opener = std::function<bool(const std::string& url)>;
  using Delivery = std::function<void(AuthenticationManager::GoogleLoginResult result)>;

  BrowserSignIn() = delete;

  // Returns at once. When the attempt cannot start, `callback` is called
  // before the return; otherwise exactly one result goes to `deliver`, from
  // the listener's thread or the waiter's.
  static void begin(const Options& options, AuthenticationManager::Callback callback, const Opener& open,
                    Delivery deliver);
};

}  // namespace Zorvane3D
