/*
 * Records what a WebSocket client reports and drives its poll() from the test's own thread. A test
 * connects through WebSocketEvents, then uses pollUntil() to wait for an event or pollFor() to let
 * a span pass, and compares the record.
 */
#pragma once

#include "utils/net/MyWebSocketClient.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Zorvane3D::Testing {

// Everything a WebSocket client's callbacks reported, in order.
struct WebSocketEvents {
  std::vector<std::string> order;
  std::vector<std::pair<std::string, bool>> messages;
  std::optional<std::pair<int, std::string>> closed;
  std::string error;

  // The callbacks hold this, so the object must stay in place and outlive their last call. Nothing
  // is cleared here: a second connect adds to the old record.
  void connect(MyWebSocketClient& client, const std::string& url) {
    client.connect(
        url, [this] { order.push_back("open"); },
        [this](const std::string& message, bool binary) {
          order.push_back("message");
          messages.emplace_back(message, binary);
        },
        [this](int code, const std::string& reason) {
          order.push_back("close");
          closed = std::make_pair(code, reason);
        },
        [this](const std::string& text) {
          order.push_back("error");
          error = text;
        });
  }
  // Looks at the first event alone, so it stays true after a close or an error.
  bool opened() const { return !order.empty() && order.front() == "open"; }
};

// Asks done() before the clock, so a condition met by the last poll still counts.
inline bool pollUntil(MyWebSocketClient& client, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    client.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Never ends early, which suits checking that something does not happen.
inline void pollFor(MyWebSocketClient& client, std::chrono::milliseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) {
    client.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace Zorvane3D::Testing
