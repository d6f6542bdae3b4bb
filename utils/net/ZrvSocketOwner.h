#pragma once

#include "utils/net/TcpEndpoint.h"

#include <optional>
#include <string>

#include <sys/types.h>

namespace Zorvane3D {

// Who owns the client end of a TCP connection to a local server, from the
// kernel's socket tables, so that the server can tell its own user's
// clients from another account's. The owner is the user the kernel
// recorded when the socket was made, the account of the process that made
// it; a socket handed to another process keeps it. The client end is the one socket whose
// local address and port are the client's and whose remote address and
// port are the server's, all four as the server's accept saw them: every
// address of 127/8 reaches a server on 127.0.0.1, so a client port alone
// names the user's socket at 127.0.0.1 and another account's at 127.0.0.2
// alike. An IPv4 pair is also found in its IPv4-mapped form, held by an
// IPv6 socket. The socket counts while a process still holds it: open, or
// half-closed by either side (a client that sent its request and shut its
// sending side waits in FIN_WAIT1 or FIN_WAIT2 for the answer). A socket its
// process has closed has no owner any more: the tables list it under uid 0
// with no inode, in time-wait or as an orphan, whoever made it.
namespace ZrvSocketOwner {

// From the kernel's socket lookup (sock_diag), else from /proc/net/tcp and
// /proc/net/tcp6; nothing when no held socket matches or none can be asked.
std::optional<uid_t> lookup(const TcpEndpoint& client, const TcpEndpoint& server);

// The same search over the text of one table.
std::optional<uid_t> findInTable(const std::string& table, const TcpEndpoint& client, const TcpEndpoint& server);

}  // namespace ZrvSocketOwner

}  // namespace Zorvane3D
