#include "utils/net/ZrvSocketOwner.h"

#include "testing/LoopbackPorts.h"
#include "testing/OtherUser.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>


using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The local port of a connected socket.
int clientPortOf(int fd) {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  return getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 ? ntohs(local.sin_port) : 0;
}

}  // namespace

TEST(SocketOwner, findsTheClientEndOfAHeldConnectionInTheTable) {
  // Client port 0xC350 (50000) to server port 0xBF46 (48966): the server's
  // own end (local 48966) must never be taken for the client's.
  const std::string header =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
  const std::string serverEnd =
      "   0: 0100007F:BF46 0100007F:C350 01 00000000:00000000 00:00000000 00000000     0        0 1 1 0\n";
  const auto clientEnd = [](const char* uid, const char* local = "0100007F", const char* remote = "0100007F",
                            const char* state = "01", const char* inode = "2") {
    return std::string("   1: ") + local + ":C350 " + remote + ":BF46 " + state +
           " 00000000:00000000 00:00000000 00000000  " + uid + "        0 " + inode + " 1 0\n";
  };
  const char* v4 = "0100007F";
  const struct {
    std::string table;
    std::optional<uid_t> owner;
  } cases[] = {
      {header + serverEnd + clientEnd("1000"), 1000},
      {header + clientEnd("0"), 0},
      {header + clientEnd("65534"), 65534},
      {header + serverEnd, std::nullopt},
      {"", std::nullopt},
      {header + clientEnd("1000", "0200007F"), std::nullopt},
      {header + clientEnd("1000", "0000000000000000FFFF00000100007F", "0000000000000000FFFF00000100007F"), 1000},
      {header + "   1: 0100007F:C350 0100007F:BF46 01 garbage\n", std::nullopt},
      // Half-closed, by the client (FIN_WAIT1, FIN_WAIT2, CLOSING, the
      // state a client that shut its sending side is in) or by the server
      // first (CLOSE_WAIT, LAST_ACK), while its process holds it.
      {header + clientEnd("1000", v4, v4, "04"), 1000},
      {header + clientEnd("1000", v4, v4, "05"), 1000},
      {header + clientEnd("1000", v4, v4, "0B"), 1000},
      {header + clientEnd("1000", v4, v4, "08"), 1000},
      {header + clientEnd("1000", v4, v4, "09"), 1000},
      // A socket its process closed: an orphan with no inode listed under
      // uid 0, or in time-wait. Nobody's, not root's.
      {header + clientEnd("0", v4, v4, "05", "0"), std::nullopt},
      {header + clientEnd("0", v4, v4, "04", "0"), std::nullopt},
      {header + "   1: 0100007F:C350 0100007F:BF46 06 00000000:00000000 03:00000000 00000000     0        0 0 3 0\n",
       std::nullopt},
      // Neither a handshake nor a listener is a client's connection.
      {header + clientEnd("1000", v4, v4, "02"), std::nullopt},
      {header + clientEnd("1000", v4, v4, "0A"), std::nullopt},
      {header + clientEnd("1000", v4, v4, "07"), std::nullopt},
      // A closed socket's row beside the held one of the same ports.
      {header + clientEnd("0", v4, v4, "06", "0") + clientEnd("1000"), 1000},
  };
  for (const auto& c : cases) EXPECT_EQ(ZrvSocketOwner::findInTable(c.table, 50000, 48966), c.owner) << c.table;
  EXPECT_EQ(ZrvSocketOwner::findInTable(header + clientEnd("1000"), 50001, 48966), std::nullopt);
}

TEST(SocketOwner, theKernelNamesTheHolderOfAnOpenOrHalfClosedConnectionOnly) {
  enum class Then { keepOpen, shutSending, close };
  const struct {
    const char* name;
    Then then;
    std::optional<uid_t> owner;
  } cases[] = {
      {"open", Then::keepOpen, geteuid()},
      {"sending side shut", Then::shutSending, geteuid()},
      // Listed under uid 0 with no inode: not taken for root's, which this
      // test runs as in CI.
      {"closed", Then::close, std::nullopt},
  };
  for (const auto& c : cases) {
    ListeningPort server;
    const int fd = connectLoopback(server.port);
    ASSERT_GE(fd, 0) << c.name;
    const int clientPort = clientPortOf(fd);
    if (c.then == Then::shutSending) {
      ASSERT_EQ(shutdown(fd, SHUT_WR), 0);
    }
    if (c.then == Then::close) close(fd);
    EXPECT_EQ(ZrvSocketOwner::lookup(clientPort, server.port), c.owner) << c.name;
    if (c.then != Then::close) close(fd);
  }
  // Unknown or impossible ports find nothing.
  ListeningPort server;
  EXPECT_EQ(ZrvSocketOwner::lookup(freeLoopbackPort(), server.port), std::nullopt);
  EXPECT_EQ(ZrvSocketOwner::lookup(0, server.port), std::nullopt);
  EXPECT_EQ(ZrvSocketOwner::lookup(70000, server.port), std::nullopt);
}

TEST(SocketOwner, anotherAccountsHalfClosedConnectionIsNamedAsItsOwn) {
  ASSERT_TRUE(canBecomeOtherUser()) << kNeedsRoot;
  ListeningPort server;
  int portPipe[2];
  int holdPipe[2];
  ASSERT_EQ(pipe(portPipe), 0);
  ASSERT_EQ(pipe(holdPipe), 0);
  const int serverPort = server.port;
  const pid_t child = forkAsOtherUser();
  if (child == 0) {
    close(portPipe[0]);
    close(holdPipe[1]);
    const int fd = connectLoopback(serverPort);
    const int clientPort = fd < 0 ? 0 : clientPortOf(fd);
    if (fd >= 0) shutdown(fd, SHUT_WR);
    (void)!write(portPipe[1], &clientPort, sizeof clientPort);
    // Held until the parent has looked.
    char done = 0;
    (void)!read(holdPipe[0], &done, 1);
    _exit(0);
  }
  close(portPipe[1]);
  close(holdPipe[0]);
  int clientPort = 0;
  ASSERT_EQ(read(portPipe[0], &clientPort, sizeof clientPort), static_cast<ssize_t>(sizeof clientPort));
  close(portPipe[0]);
  ASSERT_NE(clientPort, 0) << "the other account connected";
  EXPECT_EQ(ZrvSocketOwner::lookup(clientPort, serverPort), std::optional<uid_t>(kOtherUser));
  close(holdPipe[1]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}
