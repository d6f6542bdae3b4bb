// Times whole MCP round trips as the bridge makes them (one connection per
// request) against a running endpoint: "ping", answered on the server
// thread, and a tool call that runs as a main-thread job (send_input), with the job pump
// at 60 frames a second as the editor's frame loop runs it. Prints the
// median and 99th percentile in milliseconds of each, and the microseconds
// one socket-owner lookup takes.
#include "editor/mcp/McpHttpTestClient.h"
#include "editor/mcp/ZrvMcpServer.h"
#include "utils/net/ZrvSocketOwner.h"

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(fraction * (values.size() - 1) + 0.5));
  return values[at];
}

// Milliseconds of each of `count` round trips of `body`; false when one fails.
bool roundTrips(int port, const std::string& body, int count, std::vector<double>& times) {
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    const auto reply = mcpRequest(port, body);
    if (!reply || reply->status != 200) return false;
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return true;
}

void report(const char* label, const std::vector<double>& times) {
  std::printf("%-16s %5zu round trips: median %.3f ms, 99th percentile %.3f ms\n", label, times.size(),
              percentile(times, 0.5), percentile(times, 0.99));
}

}  // namespace

int main(int argc, char** argv) {
  const int pings = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  const int calls = argc > 2 ? std::max(1, std::atoi(argv[2])) : 500;
  ZrvMcpServer server(nullptr, nullptr);
  int port = 0;
  for (int attempt = 0; attempt < 10 && port == 0; ++attempt) {
    const int candidate = freeLoopbackPort();
    if (server.start(candidate)) port = candidate;
  }
  if (port == 0) {
    std::fprintf(stderr, "cannot start the endpoint: %s\n", server.lastError().c_str());
    return 1;
  }
  std::atomic<bool> running{true};
  std::thread frames([&] {
    auto next = Clock::now();
    while (running) {
      server.dispatcher.pump();
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
    }
  });

  std::vector<double> pingTimes;
  std::vector<double> callTimes;
  const bool ok =
      roundTrips(port, R"({"jsonrpc":"2.0","id":1,"method":"ping"})", pings, pingTimes) &&
      // A main-thread tool that answers without an engine (this program has
      // none): send_input without a type.
      roundTrips(port, R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"send_input","arguments":{}}})",
                 calls, callTimes);

  // One lookup of a live connection's owner, as every request makes.
  const int fd = connectLoopback(port);
  sockaddr_storage local{};
  sockaddr_storage remote{};
  socklen_t length = sizeof local;
  getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
  length = sizeof remote;
  getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &length);
  const std::optional<TcpEndpoint> clientEnd = TcpEndpoint::of(local);
  const std::optional<TcpEndpoint> serverEnd = TcpEndpoint::of(remote);
  const int lookups = 2000;
  const auto start = Clock::now();
  bool found = clientEnd && serverEnd;
  for (int i = 0; found && i < lookups; ++i) found = ZrvSocketOwner::lookup(*clientEnd, *serverEnd).has_value();
  const double lookupMicros = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / lookups;
  close(fd);

  running = false;
  frames.join();
  server.dispatcher.shutdown();
  server.stop();
  if (!ok || !found) {
    std::fprintf(stderr, "a round trip or a lookup failed\n");
    return 1;
  }
  report("ping", pingTimes);
  report("main-thread call", callTimes);
  std::printf("socket-owner lookup: %.1f us (%d lookups)\n", lookupMicros, lookups);
  return 0;
}
