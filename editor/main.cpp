#include <clocale>
#include <cstdio>

// The editor is not built yet: say so rather than pretend to run.
int main() {
  // Documents and generated Lua write and read numbers with "%f".
  std::setlocale(LC_NUMERIC, "C");
  std::fprintf(stderr, "zorvane3d-editor: the editor is not built yet\n");
  return 1;
}
