#pragma once

#include <chrono>
#include <string>

namespace Zorvane3D {

// Unix-domain stream sockets on a file path, as the single-instance channel
// uses them. Descriptors are close-on-exec; failures leave errno set.
class LocalSocket {
 public:
  LocalSocket() = delete;

  // Listens at `path` with mode 0600, replacing a socket left there by a
  // process that ended; the descriptor does not block (poll before accept).
  // -1 on failure.
  static int listenAt(const std::string& path);
  // Connects to `path`. When the listener's backlog is full the call waits up
  // to `busyWait` (more than zero) for room. -1 on failure with the reason in
  // `error` (EAGAIN: still busy).
  static int connectTo(const std::string& path, std::chrono::milliseconds busyWait, int& error);
  // Whether the process at the other end runs as this process's user.
  static bool peerIsCurrentUser(int fd, unsigned& peerUid);
  // Writes everything, giving up when the peer stalls for `limit`; never raises SIGPIPE.
  static bool sendAll(int fd, const std::string& bytes, std::chrono::milliseconds limit);
};

}  // namespace Zorvane3D
