#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <sys/socket.h>

namespace Zorvane3D {

// One end of a TCP connection: its address and port, as the socket calls
// give them. An IPv4 address is held in its IPv4-mapped IPv6 form
// (::ffff:a.b.c.d), the form in which an IPv6 socket holds the same
// connection, so that one comparison covers a socket of either family.
struct TcpEndpoint {
  std::array<unsigned char, 16> address{};  // network byte order
  int port = 0;

  // An IPv4 address of 4 bytes, or an IPv6 address of 16, in network byte
  // order.
  static TcpEndpoint ipv4(const void* bytes, int port);
  static TcpEndpoint ipv6(const void* bytes, int port);
  // From what accept() or getsockname() filled in; nothing for a family
  // other than AF_INET and AF_INET6.
  static std::optional<TcpEndpoint> of(const sockaddr_storage& socketAddress);

  // IPv4, or IPv4-mapped: the address's last 4 bytes are the IPv4 one.
  bool isIpv4() const;
  const unsigned char* ipv4Bytes() const { return address.data() + 12; }

  bool operator==(const TcpEndpoint&) const = default;
};

}  // namespace Zorvane3D
