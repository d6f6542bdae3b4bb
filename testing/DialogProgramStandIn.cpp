/*
 * Writes a small shell script in place of a desktop program and reads back the arguments it
 * recorded. The two meet through the file that ZRV_FAKE_ARGS names when the script runs.
 */
#include "testing/DialogProgramStandIn.h"

#include <fstream>

namespace Zorvane3D::Testing {

void installDialogStandIn(const std::filesystem::path& folder, const std::string& program) {
  const std::filesystem::path script = folder / program;
  // The temporary stream closes with this statement, so the script is complete before it is made
  // executable.
  std::ofstream(script) << "#!/bin/sh\n"
                           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$ZRV_FAKE_ARGS\"\n"
                           "printf '%s\\n' \"$ZRV_FAKE_CHOICE\"\n"
                           "exit \"$ZRV_FAKE_EXIT\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

std::vector<std::string> dialogStandInArguments(const std::filesystem::path& argumentsFile) {
  std::ifstream file(argumentsFile);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

}  // namespace Zorvane3D::Testing
