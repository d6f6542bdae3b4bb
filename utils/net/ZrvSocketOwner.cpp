#include "utils/net/ZrvSocketOwner.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace Zorvane3D::ZrvSocketOwner {

namespace {

// 127.0.0.1 as the tables write it: the address's bytes in host order.
constexpr const char* kLoopbackV4 = "0100007F";
constexpr const char* kLoopbackMapped = "0000000000000000FFFF00000100007F";

// A connection a process may still hold, by the kernel's numbers of the
// states (written in hex in its tables): open, or half-closed by either side
// up to the last ack. Not time-wait, whose socket no process holds, nor the
// handshake's states or a listener's.
constexpr int kLiveStates[] = {TCP_ESTABLISHED, TCP_FIN_WAIT1, TCP_FIN_WAIT2,
                               TCP_CLOSE_WAIT,  TCP_LAST_ACK,  TCP_CLOSING};

bool isLive(int state) {
  for (const int live : kLiveStates) {
    if (state == live) return true;
  }
  return false;
}

// A held socket's owner. A socket its process closed keeps its row for a
// while (an orphan, or in time-wait) with no inode and uid 0: it is nobody's,
// and must not pass for root's.
std::optional<uid_t> heldBy(int state, unsigned long long inode, uid_t uid) {
  if (!isLive(state) || inode == 0) return std::nullopt;
  return uid;
}

bool isLoopback(const std::string& address) { return address == kLoopbackV4 || address == kLoopbackMapped; }

// "0100007F:C03A" into its address and port.
bool splitEndpoint(const std::string& text, std::string& address, int& port) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon + 1 >= text.size()) return false;
  address = text.substr(0, colon);
  unsigned value = 0;
  char rest = 0;
  if (std::sscanf(text.c_str() + colon + 1, "%x%c", &value, &rest) != 1 || value > 65535) return false;
  port = static_cast<int>(value);
  return true;
}

std::string readWhole(const char* path) {
  std::ifstream in(path);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The kernel's own lookup of exactly one socket by its addresses and ports
// (sock_diag), far quicker than reading the whole tables. `family` is
// AF_INET, or AF_INET6 for the IPv4-mapped form. `answered` turns true
// when the kernel answered, found or not.
std::optional<uid_t> askKernel(int family, int clientPort, int serverPort, bool& answered) {
  const int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) return std::nullopt;
  timeval limit{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } message{};
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST;
  message.request.sdiag_family = static_cast<__u8>(family);
  message.request.sdiag_protocol = IPPROTO_TCP;
  for (const int live : kLiveStates) message.request.idiag_states |= 1u << live;
  message.request.id.idiag_sport = htons(static_cast<uint16_t>(clientPort));
  message.request.id.idiag_dport = htons(static_cast<uint16_t>(serverPort));
  message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  const uint32_t loopback = htonl(INADDR_LOOPBACK);
  if (family == AF_INET) {
    message.request.id.idiag_src[0] = loopback;
    message.request.id.idiag_dst[0] = loopback;
  } else {
    message.request.id.idiag_src[2] = message.request.id.idiag_dst[2] = htonl(0xffff);
    message.request.id.idiag_src[3] = message.request.id.idiag_dst[3] = loopback;
  }
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  std::optional<uid_t> owner;
  if (sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) ==
      static_cast<ssize_t>(sizeof message)) {
    alignas(nlmsghdr) char buffer[8192];
    const ssize_t length = recv(fd, buffer, sizeof buffer, 0);
    if (length > 0) {
      answered = true;
      auto* header = reinterpret_cast<nlmsghdr*>(buffer);
      int remaining = static_cast<int>(length);
      for (; NLMSG_OK(header, remaining); header = NLMSG_NEXT(header, remaining)) {
        if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
            header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) {
          continue;
        }
        const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
        if (ntohs(found->id.idiag_sport) == clientPort && ntohs(found->id.idiag_dport) == serverPort) {
          if (auto held = heldBy(found->idiag_state, found->idiag_inode, found->idiag_uid)) owner = held;
        }
      }
    }
  }
  close(fd);
  return owner;
}

}  // namespace

std::optional<uid_t> findInTable(const std::string& table, int clientPort, int serverPort) {
  std::istringstream lines(table);
  std::string line;
  std::getline(lines, line);  // the column titles
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, stateText, queues, timer, retransmits, timeout;
    long long uid = -1;
    unsigned long long inode = 0;
    if (!(fields >> slot >> local >> remote >> stateText >> queues >> timer >> retransmits >> uid >> timeout >> inode) ||
        uid < 0) {
      continue;
    }
    unsigned state = 0;
    char rest = 0;
    if (std::sscanf(stateText.c_str(), "%x%c", &state, &rest) != 1) continue;
    std::string localAddress, remoteAddress;
    int localPort = 0;
    int remotePort = 0;
    if (!splitEndpoint(local, localAddress, localPort) || !splitEndpoint(remote, remoteAddress, remotePort)) continue;
    if (localPort == clientPort && remotePort == serverPort && isLoopback(localAddress) && isLoopback(remoteAddress)) {
      if (auto held = heldBy(static_cast<int>(state), inode, static_cast<uid_t>(uid))) return held;
    }
  }
  return std::nullopt;
}

std::optional<uid_t> lookup(int clientPort, int serverPort) {
  if (clientPort <= 0 || serverPort <= 0 || clientPort > 65535 || serverPort > 65535) return std::nullopt;
  bool answered = false;
  for (const int family : {AF_INET, AF_INET6}) {
    if (auto owner = askKernel(family, clientPort, serverPort, answered)) return owner;
  }
  if (answered) return std::nullopt;
  // Kernels without sock_diag: the tables, read whole.
  for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    if (auto owner = findInTable(readWhole(path), clientPort, serverPort)) return owner;
  }
  return std::nullopt;
}

}  // namespace Zorvane3D::ZrvSocketOwner
