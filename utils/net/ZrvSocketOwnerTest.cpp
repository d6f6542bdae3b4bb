/*
 * Checks which user id ZrvSocketOwner reports for the client end of a TCP connection. The first
 * two tests hand findInTable tables written here in the form of Linux's /proc/net/tcp and tcp6, so
 * states and addresses can be combined freely. The other three make real loopback connections and
 * ask lookup. In both halves an empty optional means that nobody is named, which differs from uid
 * 0. The tests with a second account assert canBecomeOtherUser first and keep that account's
 * connection open until the lookups are done.
 */
#include "utils/net/ZrvSocketOwner.h"

#include "testing/FramesUntil.h"
#include "testing/LoopbackPorts.h"
#include "testing/OtherUser.h"
#include "testing/OtherUserConnections.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>


using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;

namespace {

// A numeric IPv4 or IPv6 address and a port.
TcpEndpoint endpoint(const char* address, int port) {
  unsigned char bytes[16];
  if (inet_pton(AF_INET, address, bytes) == 1) return TcpEndpoint::ipv4(bytes, port);
  EXPECT_EQ(inet_pton(AF_INET6, address, bytes), 1) << address;
  return TcpEndpoint::ipv6(bytes, port);
}

TcpEndpoint loopback(int port) { return endpoint("127.0.0.1", port); }

}  // namespace

TEST(SocketOwner, findsTheClientEndOfAHeldConnectionInTheTable) {
  // Client port 0xC350 (50000) to server port 0xBF46 (48966): the server's
  // own end (local 48966) must never be taken for the client's.
  const std::string header =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
  const std::string serverEnd =
      "   0: 0100007F:BF46 0100007F:C350 01 00000000:00000000 00:00000000 00000000     0        0 1 1 0\n";
  // Builds the client's row with one or more fields varied. The default inode "2" stands for a
  // socket a process still holds; the orphan cases pass "0" instead.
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
  for (const auto& c : cases) {
    EXPECT_EQ(ZrvSocketOwner::findInTable(c.table, loopback(50000), loopback(48966)), c.owner) << c.table;
  }
  // Port 50001 is C351, one off from the row's C350, so the same table gives nothing.
  EXPECT_EQ(ZrvSocketOwner::findInTable(header + clientEnd("1000"), loopback(50001), loopback(48966)), std::nullopt);
}

// Two clients can use the same port at different loopback addresses towards one server. Ports
// alone would then fit both rows, and the first one found would name the wrong account.
TEST(SocketOwner, aTableRowCountsForItsWholeAddressPairOnly) {
  const std::string header =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
  const auto row = [](const std::string& local, const std::string& remote, const char* uid, const char* state = "01") {
    return "   0: " + local + " " + remote + " " + state + " 00000000:00000000 00:00000000 00000000  " + uid +
           "        0 7 1 0\n";
  };
  // Connections to port 48966 (BF46) from port 50000 (C350): the owner's
  // (uid 1000) from 127.0.0.1, in CLOSE_WAIT, and another account's from
  // 127.0.0.2 on the same port.
  const std::string v4 = header + row("0100007F:C350", "0100007F:BF46", "1000", "08") +
                         row("0200007F:C350", "0100007F:BF46", "65534");
  // The same held by IPv6 sockets in the IPv4-mapped form, and one over ::1.
  const std::string mapped = "0000000000000000FFFF0000";
  // An IPv6 address is printed as four 32-bit words, each in the machine's byte order. The mapped
  // prefix is therefore 00000000 00000000 FFFF0000, followed by the IPv4 word, and ::1 ends in
  // 01000000. Three different uids show which row was taken.
  const std::string v6 = header + row(mapped + "0100007F:C350", mapped + "0100007F:BF46", "1000") +
                         row(mapped + "0200007F:C350", mapped + "0100007F:BF46", "65534") +
                         row("00000000000000000000000001000000:C350", "00000000000000000000000001000000:BF46", "1001");
  // Addresses of another length, or not in hex.
  const std::string bad = header + row("100007F:C350", "0100007F:BF46", "1000") +
                          row("0100007G:C350", "0100007F:BF46", "1000") +
                          row("0100007F0:C350", "0100007F:BF46", "1000");
  const struct {
    const char* what;
    // A reference to one of the strings above, which outlive this array.
    const std::string& table;
    TcpEndpoint client;
    TcpEndpoint server;
    std::optional<uid_t> owner;
  } cases[] = {
      {"the owner", v4, endpoint("127.0.0.1", 50000), loopback(48966), 1000},
      {"another address", v4, endpoint("127.0.0.2", 50000), loopback(48966), 65534},
      {"an address nobody holds", v4, endpoint("127.0.0.3", 50000), loopback(48966), std::nullopt},
      {"another server address", v4, endpoint("127.0.0.2", 50000), endpoint("127.0.0.2", 48966), std::nullopt},
      {"mapped, the owner", v6, endpoint("127.0.0.1", 50000), loopback(48966), 1000},
      {"mapped, another address", v6, endpoint("::ffff:127.0.0.2", 50000), loopback(48966), 65534},
      {"IPv6 loopback", v6, endpoint("::1", 50000), endpoint("::1", 48966), 1001},
      {"IPv6 loopback to an IPv4 server", v6, endpoint("::1", 50000), loopback(48966), std::nullopt},
      {"malformed addresses", bad, endpoint("127.0.0.1", 50000), loopback(48966), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ZrvSocketOwner::findInTable(c.table, c.client, c.server), c.owner) << c.what;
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
    // The test calls no accept: the kernel completes the handshake for the listen queue, so the
    // client end is established as soon as connect returns.
    ListeningPort server;
    const int fd = connectLoopback(server.port);
    ASSERT_GE(fd, 0) << c.name;
    // Read while the descriptor is open; after the close below there would be no socket to ask for
    // its port.
    const int clientPort = localPortOf(fd);
    if (c.then == Then::shutSending) {
      // Sends a FIN but keeps the descriptor, so the socket is half-closed and still belongs to
      // this process.
      ASSERT_EQ(shutdown(fd, SHUT_WR), 0);
    }
    if (c.then == Then::close) close(fd);
    EXPECT_EQ(ZrvSocketOwner::lookup(loopback(clientPort), loopback(server.port)), c.owner) << c.name;
    // The other two cases must hold their socket until after the lookup, or they would turn into
    // the "closed" case.
    if (c.then != Then::close) close(fd);
  }
  // Unknown or impossible ports find nothing.
  ListeningPort server;
  EXPECT_EQ(ZrvSocketOwner::lookup(loopback(freeLoopbackPort()), loopback(server.port)), std::nullopt);
  EXPECT_EQ(ZrvSocketOwner::lookup(loopback(0), loopback(server.port)), std::nullopt);
  // 70000 does not fit in 16 bits; cut down to them it would become port 4464 and might meet a
  // real connection.
  EXPECT_EQ(ZrvSocketOwner::lookup(loopback(70000), loopback(server.port)), std::nullopt);
}

// The child connects as the other account, shuts its sending side, reports its port through
// portPipe and then blocks on holdPipe. The parent looks the connection up in the meantime and
// releases the child afterwards.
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
    // The child must drop its copy of this write end: the parent's signal is the end of file,
    // which does not come while a writer is left, and waitpid would then hang.
    close(holdPipe[1]);
    const int fd = connectLoopback(serverPort);
    // Port 0 tells the parent that the connection failed.
    const int clientPort = fd < 0 ? 0 : localPortOf(fd);
    if (fd >= 0) shutdown(fd, SHUT_WR);
    (void)!write(portPipe[1], &clientPort, sizeof clientPort);
    // Held until the parent has looked.
    char done = 0;
    (void)!read(holdPipe[0], &done, 1);
    // _exit leaves without running the test program's exit handlers or flushing its copied output
    // buffers a second time.
    _exit(0);
  }
  // With the parent's write end closed, a child that dies early makes the read below return short
  // instead of blocking.
  close(portPipe[1]);
  close(holdPipe[0]);
  int clientPort = 0;
  ASSERT_EQ(read(portPipe[0], &clientPort, sizeof clientPort), static_cast<ssize_t>(sizeof clientPort));
  close(portPipe[0]);
  ASSERT_NE(clientPort, 0) << "the other account connected";
  EXPECT_EQ(ZrvSocketOwner::lookup(loopback(clientPort), loopback(serverPort)), std::optional<uid_t>(kOtherUser));
  // Closing the last write end ends the child's read, and with it the hold on the connection.
  close(holdPipe[1]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(SocketOwner, theKernelTellsAnotherAccountsConnectionFromAnotherAddressOnTheOwnersPortApart) {
  ASSERT_TRUE(canBecomeOtherUser()) << kNeedsRoot;
  // The second round repeats the lookups with the owner's connection in CLOSE_WAIT, where the
  // server has closed first.
  for (const bool serverClosed : {false, true}) {
    ListeningPort server;
    const int owner = connectLoopback(server.port);
    ASSERT_GE(owner, 0);
    const int ownerPort = localPortOf(owner);
    if (serverClosed) {
      // Accepting and closing at once sends the server's FIN. The state is waited for, since the
      // FIN takes effect on the owner's end on its own time.
      close(accept(server.fd, nullptr, nullptr));
      ASSERT_TRUE(waitForTcpState(owner, TCP_CLOSE_WAIT, scaled(10s)));
    }
    // Another account at 127.0.0.2 on the owner's client port.
    OtherUserConnections other(server.port, {"127.0.0.2"}, ownerPort, "");
    // The lookups start once the other account's connection exists, so that both rows with the
    // same client port are present together.
    ASSERT_TRUE(other.made(scaled(30s))) << serverClosed;
    const TcpEndpoint to = loopback(server.port);
    EXPECT_EQ(ZrvSocketOwner::lookup(endpoint("127.0.0.2", ownerPort), to), std::optional<uid_t>(kOtherUser))
        << serverClosed;
    EXPECT_EQ(ZrvSocketOwner::lookup(loopback(ownerPort), to), std::optional<uid_t>(geteuid())) << serverClosed;
    EXPECT_EQ(ZrvSocketOwner::lookup(endpoint("127.0.0.3", ownerPort), to), std::nullopt) << serverClosed;
    // The client address is right here but the server address is not, so the row must not count.
    EXPECT_EQ(ZrvSocketOwner::lookup(endpoint("127.0.0.2", ownerPort), endpoint("127.0.0.2", server.port)),
              std::nullopt)
        << serverClosed;
    close(owner);
  }
}
