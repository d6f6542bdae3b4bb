#include <clocale>
#include <cstdio>

// The script compiler is not built yet: say so rather than pretend to run.
int main() {
  // Documents and generated Lua write and read numbers with "%f".
  std::setlocale(LC_NUMERIC, "C");
  std::fprintf(stderr, "ZrvCompiler: the script compiler is not built yet\n");
  return 1;
}
