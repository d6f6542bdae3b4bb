#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// Connections that another local account (kOtherUser, testing/OtherUser.h)
// makes to a server on 127.0.0.1 and holds, from a child: one from each
// source address, each bound to `clientPort` (0: a port of the kernel's
// choosing), each sending `head` and then one byte more every 100 ms for as
// long as the server keeps it open, a minute at most. Every address of
// 127/8 reaches 127.0.0.1 and can bind a port that a connection from
// another address uses, so a test gives it the client port of one of the
// owner's connections. Needs root, as forkAsOtherUser does.
class OtherUserConnections {
 public:
  OtherUserConnections(int serverPort, const std::vector<std::string>& sources, int clientPort,
                       const std::string& head);
  // Ends the child and its connections.
  ~OtherUserConnections();
  OtherUserConnections(const OtherUserConnections&) = delete;
  OtherUserConnections& operator=(const OtherUserConnections&) = delete;

  // Waits up to `limit` for the child to have made every connection and
  // sent every head; false when one failed or the child could not become
  // the other account.
  bool made(std::chrono::milliseconds limit);
  // Once every connection has ended, how many the server ended with a bare
  // 403 (a status line and headers, no body); nothing when they have not
  // all ended within `limit`.
  std::optional<int> refused(std::chrono::milliseconds limit);

  // 127.0.0.2, 127.0.0.3 and on: `count` addresses, at most 254.
  static std::vector<std::string> loopbackAddresses(int count);

 private:
  pid_t child_ = -1;
  int ready_ = -1;
  int result_ = -1;
};

}  // namespace Zorvane3D::Testing
