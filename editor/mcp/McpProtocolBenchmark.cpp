// Times ZrvMcpProtocol::handleMessage on the real catalogue: "tools/list"
// (the largest reply, about 28 KB) and "ping" (the smallest), and prints
// the microseconds per message of each, best of the rounds.
#include "editor/mcp/ZrvMcpProtocol.h"
#include "editor/mcp/ZrvMcpTools.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace Zorvane3D;

namespace {

// Adds the reply sizes to `bytes`, so each reply is used and the calls cannot be optimised away.
// `messages` must be at least 1, as the elapsed time is divided by it.
double microsecondsPerMessage(const ZrvMcpProtocol& protocol, const std::string& body, int messages,
                              std::size_t& bytes) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < messages; ++i) bytes += protocol.handleMessage(body).body.size();
  const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count() / messages;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is no number becomes 0 in atoi, and the maximum lifts that and negative counts to 1,
  // which keeps the division above valid.
  const int messages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  ZrvMcpProtocol protocol;
  protocol.configure("2.2.1", "", ZrvMcpTools::definitions(), ZrvMcpTools::resourceDefinitions(),
                     [](const std::string&, const nlohmann::json&) { return nlohmann::json::object(); },
                     [](const std::string&) { return std::string(); });
  const struct {
    const char* label;
    const char* body;
  } cases[] = {{"tools/list", R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})"},
               {"ping", R"({"jsonrpc":"2.0","id":1,"method":"ping"})"}};
  std::size_t bytes = 0;
  for (const auto& c : cases) {
    // Larger than any measured time, so the first round replaces it. Keeping the minimum drops
    // rounds slowed by other work on the machine.
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
      best = std::min(best, microsecondsPerMessage(protocol, c.body, messages, bytes));
    }
    std::printf("%-10s %d messages x %d rounds: best %.2f us per message\n", c.label, messages, rounds, best);
  }
  // Printing the total makes the sum an observable result, which is what keeps the measured work
  // in the program.
  std::printf("(%zu reply bytes in all)\n", bytes);
  return 0;
}
