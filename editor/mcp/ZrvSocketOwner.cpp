/*
 * Finds the user id behind the client end of a local TCP connection by reading the kernel's socket
 * tables as text. The lookup tries the IPv4 table and then the IPv6 one, and the first matching
 * row ends the search. A table that cannot be opened reads as empty text and so simply yields no
 * match. Nothing is kept between calls.
 */
#include "editor/mcp/ZrvSocketOwner.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace Zorvane3D::ZrvSocketOwner {

namespace {

// 127.0.0.1 as the tables write it: the address's bytes in host order.
constexpr const char* kLoopbackV4 = "0100007F";
// The address is printed as four 32-bit words, each in host order, so on a little-endian machine
// the ::ffff: word appears as FFFF0000.
constexpr const char* kLoopbackMapped = "0000000000000000FFFF00000100007F";

bool isLoopback(const std::string& address) { return address == kLoopbackV4 || address == kLoopbackMapped; }

// "0100007F:C03A" into its address and port.
bool splitEndpoint(const std::string& text, std::string& address, int& port) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon + 1 >= text.size()) return false;
  address = text.substr(0, colon);
  unsigned value = 0;
  char rest = 0;
  // The extra %c catches trailing characters: only a port that ends the text gives exactly one
  // conversion. "C03A" becomes 49210.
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

}  // namespace

std::optional<uid_t> findInTable(const std::string& table, int clientPort, int serverPort) {
  std::istringstream lines(table);
  std::string line;
  std::getline(lines, line);  // the column titles
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits;
    long long uid = -1;
    // The two queue sizes share one colon-joined field, as do the timer values, which makes the
    // uid the eighth field. Short or unreadable rows are skipped.
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid) || uid < 0) continue;
    std::string localAddress, remoteAddress;
    int localPort = 0;
    int remotePort = 0;
    if (!splitEndpoint(local, localAddress, localPort) || !splitEndpoint(remote, remoteAddress, remotePort)) continue;
    // Both ends of a loopback connection have a row. For client 49210 and server 8080, only the
    // client's row has 49210 as its local port; the server's has them swapped.
    if (localPort == clientPort && remotePort == serverPort && isLoopback(localAddress) && isLoopback(remoteAddress)) {
      return static_cast<uid_t>(uid);
    }
  }
  return std::nullopt;
}

std::optional<uid_t> lookup(int clientPort, int serverPort) {
  if (clientPort <= 0 || serverPort <= 0) return std::nullopt;
  for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    if (auto owner = findInTable(readWhole(path), clientPort, serverPort)) return owner;
  }
  return std::nullopt;
}

}  // namespace Zorvane3D::ZrvSocketOwner
