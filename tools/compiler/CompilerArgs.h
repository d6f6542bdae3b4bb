#pragma once

#include <string>

namespace Zorvane3D {

// The compiler's command line, parsed.
struct CompilerArgs {
  std::string inputPath;
  std::string outputPath;
  // Empty: no assets document is written.
  std::string assetsOutputPath;
  // Empty: no metadata file is written.
  std::string metaOutputPath;
  // Relative to the working folder.
  std::string mediaPath = "Media";
  bool validateSchemaOnly = false;
};

// Writes the usage text to standard error.
void printUsage(const char* programName);

// Reads the arguments from the second on; a later option overrides an
// earlier one. Returns false after printing the reason and the usage text.
bool parseArgs(int argc, char** argv, CompilerArgs& args);

}  // namespace Zorvane3D
