#include "testing/LoopbackPorts.h"

#include <arpa/inet.h>
#include <cerrno>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Zorvane3D::Testing;

namespace {

// errno of binding a new socket to `address`:`port` (0 when it could),
// with SO_REUSEADDR set as servers set it.
int bindError(in_addr_t address, int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<uint16_t>(port));
  at.sin_addr.s_addr = htonl(address);
  const int error = bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 ? 0 : errno;
  close(fd);
  return error;
}

}  // namespace

// A service that is down stays down: its port refuses, and no server
// started meanwhile can take it, on loopback or on every address.
TEST(RefusingPort, refusesEveryConnectionAndNoOtherSocketCanTakeItsPort) {
  const RefusingPort down;
  ASSERT_GT(down.port, 0);
  EXPECT_EQ(down.url(), "http://127.0.0.1:" + std::to_string(down.port));
  for (int attempt = 0; attempt < 3; ++attempt) EXPECT_EQ(connectLoopback(down.port), -1);
  EXPECT_EQ(bindError(INADDR_LOOPBACK, down.port), EADDRINUSE);
  EXPECT_EQ(bindError(INADDR_ANY, down.port), EADDRINUSE);
}
