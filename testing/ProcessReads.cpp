/*
 * Parses the number after the seven characters of "rchar: "; without that line the running test
 * fails and gets 0.
 */
#include "testing/ProcessReads.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace Zorvane3D::Testing {

std::uint64_t processBytesRead() {
  std::ifstream io("/proc/self/io");
  for (std::string line; std::getline(io, line);) {
    if (line.rfind("rchar: ", 0) == 0) return std::stoull(line.substr(7));
  }
  ADD_FAILURE() << "no rchar in /proc/self/io";
  return 0;
}

}  // namespace Zorvane3D::Testing
