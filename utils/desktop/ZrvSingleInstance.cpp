/*
 * Lets one process per key run as the primary and passes the arguments of later ones to it. An
 * exclusive lock on a file decides who is primary; a local socket beside it only carries the
 * messages. The primary's listener thread checks each sender and message and fills a bounded
 * queue, which the program empties with tryPopMessage. shutdown ends the listener before it gives
 * up the lock, so that a successor never shares the socket path with it.
 */
#include "utils/desktop/ZrvSingleInstance.h"

#include "utils/core/ZrvLog.h"
#include "utils/desktop/LocalSocket.h"
#include "utils/desktop/UserRuntimeFolder.h"
#include "utils/storage/KnownFolders.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace Zorvane3D {

namespace {

using Clock = std::chrono::steady_clock;

// When the queue is full, new messages are dropped and the waiting ones stay.
constexpr std::size_t maxQueuedMessages = 256;
// Checked before each read, so a message can grow to at most 65535 + 4096 = 69631 bytes.
constexpr std::size_t messageReadLimit = 65535;
constexpr std::size_t readChunk = 4096;
// With retryPause this gives a starting primary about 2.5 seconds to open its socket.
constexpr int connectAttempts = 50;
constexpr auto busyWait = 200ms;
constexpr auto retryPause = 50ms;
constexpr auto readDeadline = 2000ms;
constexpr auto pollSlice = 5ms;
constexpr auto sendLimit = 2000ms;
// Goes into the lock and socket names: processes with different seeds would not find one another.
constexpr std::uint64_t hashSeed = 0xc70f6907;

// The listener reads socketPath and wakePipe without a lock, so both must be set before it starts
// and stay unchanged until it is joined. messages is touched only under queueMutex.
struct InstanceState {
  int lockFd = -1;
  bool primary = false;
  std::atomic<bool> running{false};
  std::unique_ptr<std::thread> listener;
  int wakePipe[2] = {-1, -1};  // a byte written here stops the listener
  std::string socketPath;
  std::mutex queueMutex;
  std::deque<std::string> messages;
};

// Never destroyed: the queue serves the whole process, and a listener that a
// program forgot to stop never meets a destroyed state at exit.
InstanceState& instanceState() {
  static InstanceState* instance = new InstanceState;
  return *instance;
}

// MurmurHash64A (the 64-bit MurmurHash2), reading blocks little-endian so the
// names do not depend on the machine.
std::uint64_t murmurHash64A(const std::string& key, std::uint64_t seed) {
  constexpr std::uint64_t m = 0xc6a4a7935bd1e995ULL;
  constexpr int r = 47;
  const auto* bytes = reinterpret_cast<const unsigned char*>(key.data());
  const std::size_t length = key.size();
  std::uint64_t h = seed ^ (static_cast<std::uint64_t>(length) * m);
  const std::size_t blocks = length / 8;
  for (std::size_t block = 0; block < blocks; ++block) {
    std::uint64_t k = 0;
    // Goes from the highest byte down, so that the first byte ends up lowest on every machine.
    for (int b = 7; b >= 0; --b) {
      k = (k << 8) | bytes[block * 8 + static_cast<std::size_t>(b)];
    }
    k *= m;
    k ^= k >> r;
    k *= m;
    h ^= k;
    h *= m;
  }
  const std::size_t tail = length & 7;
  if (tail != 0) {
    std::uint64_t k = 0;
    // With 11 bytes there is one block and a tail of 3: bytes 8 to 10, byte 8 lowest.
    for (std::size_t b = tail; b-- > 0;) {
      k = (k << 8) | bytes[blocks * 8 + b];
    }
    h ^= k;
    h *= m;
  }
  h ^= h >> r;
  h *= m;
  h ^= h >> r;
  return h;
}

bool isNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool isValueChar(char c) { return isNameChar(c) || c == '-' || c == '.'; }

// Accepts name=value pairs joined by "&". A value may be empty, a name may not; the empty message
// is valid.
bool isValidMessage(const std::string& message) {
  std::size_t start = 0;
  while (start < message.size()) {
    std::size_t end = message.find('&', start);
    if (end == std::string::npos) {
      end = message.size();
    }
    const std::size_t equals = message.find('=', start);
    // The search for "=" does not stop at the end of the pair. In "a&b=1" the pair ends at 1 but
    // the sign is at 3, so the message is refused.
    if (equals == std::string::npos || equals == start || equals >= end) {
      return false;
    }
    for (std::size_t i = start; i < equals; ++i) {
      if (!isNameChar(message[i])) return false;
    }
    for (std::size_t i = equals + 1; i < end; ++i) {
      if (!isValueChar(message[i])) return false;  // also a second "=" in the pair
    }
    start = end + 1;  // one trailing "&" ends the loop here
  }
  return true;
}

// Reads until the client closes, the size limit is passed, two seconds have
// gone by, or the listener is told to stop.
std::string readMessage(int fd, const std::atomic<bool>& running) {
  std::string message;
  const auto deadline = Clock::now() + readDeadline;
  char buffer[readChunk];
  while (message.size() <= messageReadLimit && running) {
    // Rounded up, so that a last fraction of a millisecond still waits 1 ms instead of counting as
    // zero.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left <= 0ms) {
      break;
    }
    pollfd request{fd, POLLIN, 0};
    // Waits in short slices, so that a client that sends nothing delays shutdown by about 5 ms,
    // not by the full two seconds.
    const int ready = ::poll(&request, 1, static_cast<int>(std::min(left, std::chrono::milliseconds(pollSlice)).count()));
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready < 0) {
      break;
    }
    if (ready == 0) {
      continue;
    }
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;  // closed: everything is read
    }
    message.append(buffer, static_cast<std::size_t>(got));
  }
  return message;
}

// Waits for a client; false once shutdown has asked the listener to stop.
bool awaitClient(int listenFd, int wakeFd) {
  pollfd watched[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
  while (::poll(watched, 2, -1) < 0) {
    if (errno != EINTR) {
      std::this_thread::sleep_for(pollSlice);
    }
  }
  // The wake byte wins when a client is waiting at the same moment.
  return (watched[1].revents & POLLIN) == 0;
}

void listenLoop() {
  InstanceState& s = instanceState();
  const int listenFd = LocalSocket::listenAt(s.socketPath);
  if (listenFd < 0) {
    ZrvLog::error("ZrvSingleInstance::listen", s.socketPath + ": " + std::strerror(errno));
    return;
  }
  while (s.running && awaitClient(listenFd, s.wakePipe[0])) {
    const int client = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      // These errors are passing ones, such as a client that left between poll and accept, and
      // need no pause.
      if (errno != EAGAIN && errno != EINTR && errno != ECONNABORTED) {
        std::this_thread::sleep_for(pollSlice);  // out of descriptors, for instance: try again shortly
      }
      continue;
    }
    unsigned peerUid = 0;
    if (!LocalSocket::peerIsCurrentUser(client, peerUid)) {
      ::close(client);
      ZrvLog::message("ZrvSingleInstance: refused a connection from user " + std::to_string(peerUid));
      continue;
    }
    std::string message = readMessage(client, s.running);
    if (!isValidMessage(message)) {
      // Still queued, as an empty message: the program learns that another start was tried, but
      // gets no arguments from it.
      message.clear();
    }
    {
      std::lock_guard lock(s.queueMutex);
      if (s.messages.size() < maxQueuedMessages) {
        s.messages.push_back(std::move(message));
      }
    }
    ::close(client);
  }
  ::close(listenFd);
  ::unlink(s.socketPath.c_str());
}

// Connects even when the payload is empty, because the connection alone queues an empty message at
// the primary. A failed send is logged and not tried again.
void forwardPayload(const std::string& socketPath, const std::string& payload) {
  for (int attempt = 0; attempt < connectAttempts; ++attempt) {
    int error = 0;
    const int fd = LocalSocket::connectTo(socketPath, busyWait, error);
    if (fd >= 0) {
      if (!payload.empty() && !LocalSocket::sendAll(fd, payload, sendLimit)) {
        ZrvLog::error("ZrvSingleInstance::acquireOrForward", std::string("sending the payload: ") + std::strerror(errno));
      }
      ::close(fd);
      return;
    }
    if (error != EAGAIN) {
      std::this_thread::sleep_for(retryPause);  // no listener yet; the busy case has waited already
    }
  }
  ZrvLog::message("ZrvSingleInstance: the running instance did not answer; its arguments were not delivered");
}

}  // namespace

std::string ZrvSingleInstance::executableKey() {
  const auto executable = KnownFolders::executable();
  return executable ? executable->string() : std::string();
}

std::string ZrvSingleInstance::instanceId(const std::string& key) {
  // 16 hexadecimal digits and the closing zero; padding keeps the length the same for small
  // hashes.
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, murmurHash64A(key, hashSeed));
  return text;
}

// True means that the caller should go on running, false that another process holds the lock and
// the caller's arguments were offered to it.
bool ZrvSingleInstance::acquireOrForward(const std::string& payload, const std::string& key) {
  const std::string usedKey = key.empty() ? executableKey() : key;
  if (usedKey.empty()) {
    return true;
  }
  const auto folder = UserRuntimeFolder::path();
  if (!folder) {
    ZrvLog::message("ZrvSingleInstance: no private runtime folder; running without the single-instance lock");
    return true;
  }
  InstanceState& s = instanceState();
  const std::string name = "Zorvane3D_SI_" + instanceId(usedKey);
  s.socketPath = (*folder / (name + ".sock")).string();
  const fs::path lockPath = *folder / (name + ".lock");

  // The lock belongs to the open file, not to the process, so a child that inherited the
  // descriptor would keep it held; O_CLOEXEC prevents that. O_NOFOLLOW refuses a symbolic link in
  // place of the lock file.
  s.lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (s.lockFd < 0) {
    ZrvLog::error("ZrvSingleInstance::acquireOrForward", lockPath.string() + ": " + std::strerror(errno));
  } else if (::flock(s.lockFd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    forwardPayload(s.socketPath, payload);
    return false;
  }
  // Any other outcome, a failure included, makes this process the primary.
  s.primary = true;
  // Set before the thread starts, or listenLoop could see false and leave at once.
  s.running = true;
  if (::pipe2(s.wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    // Without the pipe a waiting listener could not be woken, so none is started; the process
    // still stays primary.
    ZrvLog::error("ZrvSingleInstance::acquireOrForward", std::string("no listener: ") + std::strerror(errno));
    return true;
  }
  s.listener = std::make_unique<std::thread>(listenLoop);
  return true;
}

// The order of keys sets the order of the pairs, and empty values are left out: keys mcp and
// display with only display = 2 give "display=2". Nothing is escaped, so one character that
// isValueChar refuses, such as a slash, makes the receiver blank the whole message.
std::string ZrvSingleInstance::buildPayload(const std::map<std::string, std::string>& values,
                                            const std::vector<std::string>& keys) {
  std::string payload;
  for (const std::string& name : keys) {
    const auto found = values.find(name);
    if (found == values.end() || found->second.empty()) {
      continue;
    }
    if (!payload.empty()) {
      payload += '&';
    }
    payload += name + '=' + found->second;
  }
  return payload;
}

// Leaves out unchanged when the queue is empty. An empty text with a true result is a real
// message.
bool ZrvSingleInstance::tryPopMessage(std::string& out) {
  InstanceState& s = instanceState();
  std::lock_guard lock(s.queueMutex);
  if (s.messages.empty()) {
    return false;
  }
  out = std::move(s.messages.front());
  s.messages.pop_front();
  return true;
}

bool ZrvSingleInstance::hasQueuedMessage() {
  InstanceState& s = instanceState();
  std::lock_guard lock(s.queueMutex);
  return !s.messages.empty();
}

bool ZrvSingleInstance::relaunchSelf(const std::vector<std::string>& args) {
  const auto executable = KnownFolders::executable();
  if (!executable) {
    return false;
  }
  std::vector<std::string> words{executable->string()};
  words.insert(words.end(), args.begin(), args.end());
  // Holds pointers into words, so words must not change until the spawn is done.
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  pid_t child = 0;
  // posix_spawn returns the error number itself, so errno is not consulted.
  const int result = ::posix_spawn(&child, words.front().c_str(), nullptr, nullptr, argv.data(), environ);
  if (result != 0) {
    ZrvLog::error("ZrvSingleInstance::relaunchSelf", std::strerror(result));
    return false;
  }
  return true;
}

bool ZrvSingleInstance::relaunchAsNewPrimary(const std::vector<std::string>& args) {
  // Must come first: while this process holds the lock, the new one would forward its arguments
  // here and not become primary. If the spawn then fails, this process runs on without the lock.
  shutdown();
  return relaunchSelf(args);
}

// Can be called repeatedly, also when nothing was acquired. Messages already queued can still be
// popped afterwards.
void ZrvSingleInstance::shutdown() {
  InstanceState& s = instanceState();
  if (s.primary) {
    s.running = false;
    if (s.listener) {
      // The listener may be in a poll without a time limit, where clearing running alone would not
      // reach it.
      const char wake = 1;
      while (::write(s.wakePipe[1], &wake, 1) < 0 && errno == EINTR) {
      }
      s.listener->join();
      s.listener.reset();
    }
    // Closed only after the join, since the listener polls the read end.
    for (int& fd : s.wakePipe) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
    s.primary = false;
  }
  // Released last: the listener removes the socket file as it ends, and with the lock already free
  // that could be the file of a new primary.
  if (s.lockFd >= 0) {
    ::close(s.lockFd);
    s.lockFd = -1;
  }
}

}  // namespace Zorvane3D
