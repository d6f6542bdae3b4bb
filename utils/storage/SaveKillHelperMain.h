#pragma once

#include "utils/storage/SaveKillPayload.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// One kind of save of a save-kill helper: the file it writes, the save, and
// the reading back of what it saved (false without a saved file). A save
// that first prepares its input says "saving" itself when the save proper
// starts.
struct SaveKillKind {
  const char* name;
  std::function<std::string()> file;
  std::function<bool(const std::string&)> save;
  std::function<bool(std::string&)> read;
  bool saysSaving = true;
};

inline void saveKillSay(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// The helpers' main: <kind> <version> <bytes> saves that version's payload;
// <kind> read <bytes> prints the version found, "none" or "torn".
inline int runSaveKillHelper(int argc, char** argv, const std::vector<SaveKillKind>& kinds) {
  if (argc != 4) {
    std::fputs("usage: <helper> <kind> <version>|read <bytes>\n", stderr);
    return 2;
  }
  const SaveKillKind* kind = nullptr;
  for (const SaveKillKind& known : kinds) kind = std::strcmp(known.name, argv[1]) == 0 ? &known : kind;
  if (!kind) {
    std::fputs((std::string("unknown save kind ") + argv[1] + "\n").c_str(), stderr);
    return 2;
  }
  const std::size_t bytes = std::strtoull(argv[3], nullptr, 10);
  if (std::strcmp(argv[2], "read") == 0) {
    std::string text;
    if (!kind->read(text)) {
      saveKillSay("none");
    } else {
      const int version = saveKillVersionOf(text, bytes);
      saveKillSay(version < 0 ? "torn" : std::to_string(version));
    }
    return 0;
  }
  const std::string text = saveKillPayload(std::atoi(argv[2]), bytes);
  saveKillSay(kind->file());
  if (kind->saysSaving) saveKillSay("saving");
  if (!kind->save(text)) {
    std::fputs("the save failed\n", stderr);
    return 1;
  }
  saveKillSay("saved");
  return 0;
}

}  // namespace Zorvane3D::Testing
