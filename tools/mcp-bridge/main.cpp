#include <clocale>
#include <cstdio>

// The MCP stdio bridge is not built yet: say so rather than pretend to run.
int main() {
  std::setlocale(LC_NUMERIC, "C");
  std::fprintf(stderr, "zrv-mcp: the MCP stdio bridge is not built yet\n");
  return 1;
}
