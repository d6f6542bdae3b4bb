/*
 * Picks the port from the arguments and ZRV_MCP_PORT, then runs the bridge, whose result becomes
 * the exit code.
 */
#include "tools/mcp-bridge/McpBridge.h"

#include <clocale>
#include <cstdlib>

int main(int argc, char** argv) {
  std::setlocale(LC_NUMERIC, "C");
  const int port = Zorvane3D::McpBridge::resolvePort(argc, argv, std::getenv("ZRV_MCP_PORT"));
  return Zorvane3D::McpBridge::run(port);
}
