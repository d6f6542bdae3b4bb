#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Zorvane3D {

// The export's dump callback. Lua does not check binary chunks, and a
// crafted one escapes the VM, so game packages carry Lua text, which the
// runtime loads in text mode only: this reads the compiler's Lua file,
// checks that it compiles as text (a binary chunk fails), and appends its
// bytes unchanged. False, with a log line, when the file cannot be read,
// does not compile, or is larger than a package's "bin.dat" may be.
bool luaFileToBytecode(const std::string& luaPath, std::vector<std::uint8_t>& bytecode);

}  // namespace Zorvane3D
