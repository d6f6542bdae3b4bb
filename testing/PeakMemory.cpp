/*
 * Both readings parse /proc/self/status afresh, so nothing is cached between a reset and a
 * reading.
 */
#include "testing/PeakMemory.h"

#include <fstream>
#include <sstream>
#include <string>

namespace Zorvane3D::Testing {

namespace {

// A "Name:   1234 kB" line of /proc/self/status, in bytes; 0 when absent.
std::size_t statusField(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(name + ":", 0) != 0) continue;
    // Extraction skips the padding and stops at the unit: "VmRSS:   1234 kB" gives 1234, returned
    // as 1263616 bytes.
    std::istringstream fields(line.substr(name.size() + 1));
    std::size_t kib = 0;
    fields >> kib;
    return kib * 1024;
  }
  return 0;
}

}  // namespace

bool PeakMemory::reset() {
  std::ofstream clear("/proc/self/clear_refs");
  // Writing 5 sets VmHWM back to the present VmRSS; the flush makes a refused write show in the
  // stream's state.
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

std::size_t PeakMemory::currentBytes() { return statusField("VmRSS"); }

std::size_t PeakMemory::peakBytes() { return statusField("VmHWM"); }

}  // namespace Zorvane3D::Testing
