#pragma once

#include <string>

namespace Zorvane3D::Testing {

// A block's code inside its protected call, as the generator writes it;
// `id` is the element's id, "nil" for one without.
inline std::string inBlock(const std::string& id, const std::string& code) {
  return "_zrv_runBlock(" + id + ", function()\n" + code + "end)\n";
}

// The coroutine form's block of a top-level element without an id whose
// code is the one line `line`: its protected call, then its yield.
inline std::string yieldedBlock(const std::string& line) {
  return inBlock("nil", line + "\n") + "\ncoroutine.yield()\n";
}

}  // namespace Zorvane3D::Testing
