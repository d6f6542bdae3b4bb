/*
 * Brings IPv4 and IPv6 socket addresses into one 16-byte form, so that endpoints taken from either
 * family can be compared directly.
 */
#include "utils/net/TcpEndpoint.h"

#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace Zorvane3D {

namespace {

constexpr unsigned char kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

}  // namespace

TcpEndpoint TcpEndpoint::ipv4(const void* bytes, int port) {
  TcpEndpoint endpoint;
  std::memcpy(endpoint.address.data(), kMappedPrefix, sizeof kMappedPrefix);
  std::memcpy(endpoint.address.data() + 12, bytes, 4);
  endpoint.port = port;
  return endpoint;
}

TcpEndpoint TcpEndpoint::ipv6(const void* bytes, int port) {
  TcpEndpoint endpoint;
  std::memcpy(endpoint.address.data(), bytes, endpoint.address.size());
  endpoint.port = port;
  return endpoint;
}

std::optional<TcpEndpoint> TcpEndpoint::of(const sockaddr_storage& socketAddress) {
  if (socketAddress.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(socketAddress);
    // The port is turned into host order, while the address bytes stay in network order.
    return ipv4(&v4.sin_addr, ntohs(v4.sin_port));
  }
  if (socketAddress.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(socketAddress);
    return ipv6(&v6.sin6_addr, ntohs(v6.sin6_port));
  }
  return std::nullopt;
}

// Also true for a mapped address from an IPv6 socket, whose 16 bytes ipv6() copies unchanged.
bool TcpEndpoint::isIpv4() const { return std::memcmp(address.data(), kMappedPrefix, sizeof kMappedPrefix) == 0; }

}  // namespace Zorvane3D
