// What the running instance receives from a second launch: bytes on its
// Unix socket, read by its listener thread and queued for the frame loop.
// The input goes over the real socket; what comes out of the queue must be
// the input when it is a well-formed payload and the empty message when not.
#include "tools/fuzz/FuzzRegistry.h"
#include "utils/desktop/LocalSocket.h"
#include "utils/desktop/UserRuntimeFolder.h"
#include "utils/desktop/ZrvSingleInstance.h"

#include <unistd.h>

#include <chrono>
#include <thread>

namespace Zorvane3D::Fuzz {

namespace {

using namespace std::chrono_literals;

constexpr const char* kKey = "ZrvFuzz single instance";
// The listener reads this much of a message, plus what its last read brings.
constexpr std::size_t kReadLimit = 65535;
// Longer than the listener's own read deadline.
constexpr auto kDeliveryWait = 5s;

bool isNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The payload form the class promises: "name=value" pairs joined by "&",
// names of letters, digits and "_", values of those and "-" and ".".
bool isWellFormed(std::string_view payload) {
  std::size_t start = 0;
  while (start < payload.size()) {
    std::size_t end = payload.find('&', start);
    if (end == std::string_view::npos) end = payload.size();
    const std::string_view pair = payload.substr(start, end - start);
    const auto equals = pair.find('=');
    if (equals == std::string_view::npos || equals == 0) return false;
    for (std::size_t i = 0; i < pair.size(); ++i) {
      const char c = pair[i];
      if (i == equals) continue;
      if (!isNameChar(c) && (i < equals || (c != '-' && c != '.'))) return false;
    }
    start = end + 1;
  }
  return true;
}

class SingleInstanceTarget final : public FuzzTarget {
 public:
  SingleInstanceTarget() {
    if (!ZrvSingleInstance::acquireOrForward("", kKey)) {
      throw std::runtime_error("another process holds the fuzzer's single-instance lock");
    }
    const auto folder = UserRuntimeFolder::path();
    if (!folder) throw std::runtime_error("no private runtime folder");
    socketPath = (*folder / ("Zorvane3D_SI_" + ZrvSingleInstance::instanceId(kKey) + ".sock")).string();
    std::string stale;
    while (ZrvSingleInstance::tryPopMessage(stale)) {
    }
  }

  ~SingleInstanceTarget() override { ZrvSingleInstance::shutdown(); }

  void run(std::string_view input) override {
    send(std::string(input));
    const auto deadline = std::chrono::steady_clock::now() + kDeliveryWait;
    std::string message;
    while (!ZrvSingleInstance::tryPopMessage(message)) {
      if (std::chrono::steady_clock::now() > deadline) throw FuzzFailure("the message never reached the queue");
      std::this_thread::sleep_for(50us);
    }
    if (input.size() > kReadLimit) {
      // The listener cuts what passes its read limit: a prefix or nothing.
      if (message.empty() || (input.substr(0, message.size()) == message && isWellFormed(message))) return;
      throw FuzzFailure("a message past the read limit arrived as something else than a prefix");
    }
    const std::string expected = isWellFormed(input) ? std::string(input) : std::string();
    if (message != expected) throw FuzzFailure("the queue holds \"" + message + "\", not \"" + expected + "\"");
  }

 private:
  void send(const std::string& payload) {
    // The listener thread may not be listening yet on the first input.
    const auto deadline = std::chrono::steady_clock::now() + kDeliveryWait;
    for (;;) {
      int error = 0;
      const int fd = LocalSocket::connectTo(socketPath, 200ms, error);
      if (fd >= 0) {
        const bool sent = LocalSocket::sendAll(fd, payload, 2000ms);
        ::close(fd);
        if (!sent) throw std::runtime_error("cannot write to the single-instance socket");
        return;
      }
      if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("no single-instance listener");
      std::this_thread::sleep_for(1ms);
    }
  }

  std::string socketPath;
};

}  // namespace

FuzzTargetInfo singleInstanceTarget() {
  return {"single-instance",
          {"&", "=", "open=", "file=", "project=", "level=", "_", "-", ".", "..", "%00", std::string("\0", 1), "\n",
           "=&", "&&"},
          [] { return std::make_unique<SingleInstanceTarget>(); }};
}

}  // namespace Zorvane3D::Fuzz
