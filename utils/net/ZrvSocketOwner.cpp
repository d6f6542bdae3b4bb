#include "utils/net/ZrvSocketOwner.h"

#include <cstdint>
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

bool isPort(int port) { return port > 0 && port <= 65535; }

// Eight hex digits, exactly.
bool parseWord(const char* digits, std::uint32_t& value) {
  value = 0;
  for (int i = 0; i < 8; ++i) {
    const char c = digits[i];
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else {
      return false;
    }
    value = value << 4 | digit;
  }
  return true;
}

// "0100007F:C03A" (IPv4), or 32 hex digits and a port (IPv6), as an
// endpoint. The tables write an address as its 32-bit words, each as the
// host holds it in memory, so the bytes come back by copying the words.
std::optional<TcpEndpoint> parseEndpoint(const std::string& text) {
  const std::size_t colon = text.find(':');
  if ((colon != 8 && colon != 32) || colon + 1 >= text.size()) return std::nullopt;
  unsigned char bytes[16];
  for (std::size_t word = 0; word * 8 < colon; ++word) {
    std::uint32_t value = 0;
    if (!parseWord(text.c_str() + word * 8, value)) return std::nullopt;
    std::memcpy(bytes + word * 4, &value, sizeof value);
  }
  unsigned port = 0;
  char rest = 0;
  if (std::sscanf(text.c_str() + colon + 1, "%x%c", &port, &rest) != 1 || port > 65535) return std::nullopt;
  return colon == 8 ? TcpEndpoint::ipv4(bytes, static_cast<int>(port)) : TcpEndpoint::ipv6(bytes, static_cast<int>(port));
}

std::string readWhole(const char* path) {
  std::ifstream in(path);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One end of a socket the kernel described.
TcpEndpoint endOf(int family, const void* address, __be16 port) {
  return family == AF_INET ? TcpEndpoint::ipv4(address, ntohs(port)) : TcpEndpoint::ipv6(address, ntohs(port));
}

// The kernel's own lookup of exactly one socket by its addresses and ports
// (sock_diag), far quicker than reading the whole tables. `family` is
// AF_INET, or AF_INET6 (for an IPv4 pair: its IPv4-mapped form). The kernel
// may answer with a listener when no connection matches: only a socket with
// the very addresses and ports asked for counts. `answered` turns true when
// the kernel answered, found or not.
std::optional<uid_t> askKernel(int family, const TcpEndpoint& client, const TcpEndpoint& server, bool& answered) {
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
  message.request.id.idiag_sport = htons(static_cast<uint16_t>(client.port));
  message.request.id.idiag_dport = htons(static_cast<uint16_t>(server.port));
  message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  if (family == AF_INET) {
    std::memcpy(message.request.id.idiag_src, client.ipv4Bytes(), 4);
    std::memcpy(message.request.id.idiag_dst, server.ipv4Bytes(), 4);
  } else {
    std::memcpy(message.request.id.idiag_src, client.address.data(), client.address.size());
    std::memcpy(message.request.id.idiag_dst, server.address.data(), server.address.size());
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
        if (endOf(found->idiag_family, found->id.idiag_src, found->id.idiag_sport) == client &&
            endOf(found->idiag_family, found->id.idiag_dst, found->id.idiag_dport) == server) {
          if (auto held = heldBy(found->idiag_state, found->idiag_inode, found->idiag_uid)) owner = held;
        }
      }
    }
  }
  close(fd);
  return owner;
}

}  // namespace

std::optional<uid_t> findInTable(const std::string& table, const TcpEndpoint& client, const TcpEndpoint& server) {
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
    if (parseEndpoint(local) == client && parseEndpoint(remote) == server) {
      if (auto held = heldBy(static_cast<int>(state), inode, static_cast<uid_t>(uid))) return held;
    }
  }
  return std::nullopt;
}

std::optional<uid_t> lookup(const TcpEndpoint& client, const TcpEndpoint& server) {
  // The two ends of one connection are both IPv4 or both IPv6.
  if (!isPort(client.port) || !isPort(server.port) || client.isIpv4() != server.isIpv4()) return std::nullopt;
  bool answered = false;
  // An IPv4 pair is held by an IPv4 socket, or by an IPv6 one in the
  // IPv4-mapped form.
  if (client.isIpv4()) {
    if (auto owner = askKernel(AF_INET, client, server, answered)) return owner;
  }
  if (auto owner = askKernel(AF_INET6, client, server, answered)) return owner;
  if (answered) return std::nullopt;
  // Kernels without sock_diag: the tables, read whole.
  for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    if (auto owner = findInTable(readWhole(path), client, server)) return owner;
  }
  return std::nullopt;
}

}  // namespace Zorvane3D::ZrvSocketOwner
