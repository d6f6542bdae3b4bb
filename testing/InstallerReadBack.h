#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// What an NSIS installer (or the uninstaller inside it, as 7z extracts it)
// will say when it runs, read from its own bytes: the strings of its
// header. Only installers compressed as one solid LZMA stream are read, as
// the export's script template asks.
struct NsisStrings {
  // Every string of the header's string table in UTF-8, in table order.
  // Language strings are put in place; the variables and folders the
  // export's template uses are written as a script writes them ("$INSTDIR",
  // "$SMPROGRAMS", "$DESKTOP", "$LOCALAPPDATA"), others as "$[var N]" and
  // "$[shell 0xNNNN]".
  std::vector<std::string> strings;
  // The first language's strings by NSIS's numbers, resolved the same way
  // (empty where the installer uses none).
  std::vector<std::string> languageStrings;
};

// NSIS's number of the language string "^Name", the installer's name.
constexpr std::size_t kNsisNameString = 2;

// Empty, with `error` saying why, when `program` is not such an installer.
std::optional<NsisStrings> readNsisStrings(const std::filesystem::path& program, std::string& error);

// The StringFileInfo values of a Windows program's version resource, key to
// value, as wrestool extracts the resource (run in the program's folder);
// empty when there is none.
std::map<std::string, std::string> versionResourceStrings(const std::filesystem::path& program);

// What icotool lists of an icon file, one line per frame, without the
// file's name; empty when it cannot read it.
std::string iconListing(const std::filesystem::path& ico);

// The same of a Windows program's first icon group, as wrestool extracts it.
std::string programIconListing(const std::filesystem::path& program);

}  // namespace Zorvane3D::Testing
