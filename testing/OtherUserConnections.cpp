#include "testing/OtherUserConnections.h"

#include "testing/OtherUser.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace Zorvane3D::Testing {

namespace {

constexpr std::size_t kReplyBytes = 512;

// A reply that is a 403 head and nothing after it.
bool bare403(const char* reply, std::size_t length) {
  static const char status[] = "HTTP/1.1 403 ";
  if (length < sizeof status - 1 || std::memcmp(reply, status, sizeof status - 1) != 0) return false;
  const void* end = memmem(reply, length, "\r\n\r\n", 4);
  return end && static_cast<const char*>(end) + 4 == reply + length;
}

// The child's part, after the fork: system calls only, into what the
// parent made.
[[noreturn]] void holdConnections(const sockaddr_in& server, const std::vector<sockaddr_in>& sources,
                                  const std::string& head, std::vector<int>& fds,
                                  std::vector<std::array<char, kReplyBytes>>& replies,
                                  std::vector<std::size_t>& lengths, int ready, int result) {
  const int yes = 1;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    fds[i] = socket(AF_INET, SOCK_STREAM, 0);
    // A connection of an earlier run from the same address and port may
    // still be in time-wait.
    setsockopt(fds[i], SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (bind(fds[i], reinterpret_cast<const sockaddr*>(&sources[i]), sizeof sources[i]) != 0 ||
        connect(fds[i], reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) {
      _exit(3);
    }
    send(fds[i], head.data(), head.size(), MSG_NOSIGNAL);
  }
  (void)!write(ready, "r", 1);
  int refused = 0;
  std::size_t open = fds.size();
  for (int round = 0; open > 0 && round < 600; ++round) {
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i] < 0) continue;
      char scratch[kReplyBytes];
      char* into = lengths[i] < kReplyBytes ? replies[i].data() + lengths[i] : scratch;
      const std::size_t room = lengths[i] < kReplyBytes ? kReplyBytes - lengths[i] : sizeof scratch;
      const ssize_t n = recv(fds[i], into, room, MSG_DONTWAIT);
      if (n > 0) {
        // More than a bare status ever needs: it cannot be one.
        lengths[i] = into == scratch ? kReplyBytes + 1 : lengths[i] + static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        send(fds[i], "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        continue;
      }
      if (lengths[i] <= kReplyBytes && bare403(replies[i].data(), lengths[i])) ++refused;
      close(fds[i]);
      fds[i] = -1;
      --open;
    }
    usleep(100000);
  }
  if (open == 0) (void)!write(result, &refused, sizeof refused);
  _exit(0);
}

}  // namespace

OtherUserConnections::OtherUserConnections(int serverPort, const std::vector<std::string>& sources, int clientPort,
                                           const std::string& head) {
  // Everything the child uses is made before the fork.
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(static_cast<uint16_t>(serverPort));
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::vector<sockaddr_in> from(sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    from[i].sin_family = AF_INET;
    from[i].sin_port = htons(static_cast<uint16_t>(clientPort));
    if (inet_pton(AF_INET, sources[i].c_str(), &from[i].sin_addr) != 1) return;
  }
  std::vector<int> fds(sources.size(), -1);
  std::vector<std::array<char, kReplyBytes>> replies(sources.size());
  std::vector<std::size_t> lengths(sources.size(), 0);
  int readyPipe[2];
  int resultPipe[2];
  if (pipe(readyPipe) != 0) return;
  if (pipe(resultPipe) != 0) {
    close(readyPipe[0]);
    close(readyPipe[1]);
    return;
  }
  child_ = forkAsOtherUser();
  if (child_ == 0) {
    close(readyPipe[0]);
    close(resultPipe[0]);
    holdConnections(server, from, head, fds, replies, lengths, readyPipe[1], resultPipe[1]);
  }
  close(readyPipe[1]);
  close(resultPipe[1]);
  ready_ = readyPipe[0];
  result_ = resultPipe[0];
}

OtherUserConnections::~OtherUserConnections() {
  if (child_ > 0) {
    kill(child_, SIGKILL);
    int status = 0;
    waitpid(child_, &status, 0);
  }
  if (ready_ >= 0) close(ready_);
  if (result_ >= 0) close(result_);
}

namespace {

// Reads `size` bytes that the child writes at once, waiting up to `limit`;
// false when it ended or was silent.
bool readFromChild(int fd, void* into, std::size_t size, std::chrono::milliseconds limit) {
  pollfd waiting{fd, POLLIN, 0};
  return fd >= 0 && poll(&waiting, 1, static_cast<int>(limit.count())) == 1 &&
         read(fd, into, size) == static_cast<ssize_t>(size);
}

}  // namespace

bool OtherUserConnections::made(std::chrono::milliseconds limit) {
  char signal = 0;
  return readFromChild(ready_, &signal, sizeof signal, limit);
}

std::optional<int> OtherUserConnections::refused(std::chrono::milliseconds limit) {
  int count = 0;
  if (!readFromChild(result_, &count, sizeof count, limit)) return std::nullopt;
  return count;
}

std::vector<std::string> OtherUserConnections::loopbackAddresses(int count) {
  std::vector<std::string> addresses;
  for (int i = 0; i < count && i < 254; ++i) addresses.push_back("127.0.0." + std::to_string(i + 2));
  return addresses;
}

}  // namespace Zorvane3D::Testing
