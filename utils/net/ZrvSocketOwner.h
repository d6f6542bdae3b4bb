#pragma once

#include <optional>
#include <string>

#include <sys/types.h>

namespace Zorvane3D {

// Who owns the client end of a loopback TCP connection, from the kernel's
// socket tables, so that a local server can tell its own user's clients
// from another account's. The client end is the row whose local port is the
// client's and whose remote port is the server's, both on 127.0.0.1 (or its
// IPv4-mapped IPv6 form), while a process still holds it: open, or
// half-closed by either side (a client that sent its request and shut its
// sending side waits in FIN_WAIT1 or FIN_WAIT2 for the answer). A socket its
// process has closed has no owner any more: the tables list it under uid 0
// with no inode, in time-wait or as an orphan, whoever made it.
namespace ZrvSocketOwner {

// From the kernel's socket lookup (sock_diag), else from /proc/net/tcp and
// /proc/net/tcp6; nothing when no held socket matches or none can be asked.
std::optional<uid_t> lookup(int clientPort, int serverPort);

// The same search over the text of one table.
std::optional<uid_t> findInTable(const std::string& table, int clientPort, int serverPort);

}  // namespace ZrvSocketOwner

}  // namespace Zorvane3D
