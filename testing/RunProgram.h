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

// The entry names of a ZIP archive in archive order, as Debian's unzip
// lists them (run in the archive's folder); none when it cannot read it.
std::vector<std::string> unzipListing(const std::filesystem::path& archive);

// The entry paths of any archive 7z reads (an NSIS installer among them), in
// its order, from `7z l -slt` (run in the archive's folder); none when it
// cannot read it.
std::vector<std::string> sevenZipListing(const std::filesystem::path& archive);

}  // namespace Zorvane3D::Testing
