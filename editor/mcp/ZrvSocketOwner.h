#pragma once

#include <optional>
#include <string>

#include <sys/types.h>

namespace Zorvane3D {

// Who owns the client end of a loopback TCP connection, from the kernel's
// socket tables: a request may only drive the editor when it comes from
// the editor's own user. The client end is the row whose local port is the
// client's and whose remote port is the server's, both on 127.0.0.1 (or
// its IPv4-mapped IPv6 form), and only while it is established: a closed
// socket in time-wait is listed under uid 0.
namespace ZrvSocketOwner {

// From the kernel's socket lookup (sock_diag), else from /proc/net/tcp and
// /proc/net/tcp6; nothing when no socket matches or none can be asked.
std::optional<uid_t> lookup(int clientPort, int serverPort);

// The same search over the text of one table.
std::optional<uid_t> findInTable(const std::string& table, int clientPort, int serverPort);

}  // namespace ZrvSocketOwner

}  // namespace Zorvane3D
