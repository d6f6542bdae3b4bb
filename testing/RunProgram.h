#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

struct ProgramRun {
  // -1 when the program could not start or did not exit normally.
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs `program` (a full path) with `arguments` in `folder` and waits for it;
// its standard output and error are captured through files in `folder`.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& folder);

}  // namespace Zorvane3D::Testing
