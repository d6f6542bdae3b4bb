// A program that makes one save through the real storage code, for the test
// that kills it mid-write. Usage: ZrvSaveKillHelper <kind> <version> <bytes>
// with kind "project" (a project document) or "persist" (a key-value store
// entry). It prints the saved file's path, then "saving" just before the
// save starts and "saved" once it returned.
#include "utils/storage/DataPersist.h"
#include "utils/storage/LocalStorage.h"
#include "utils/storage/SaveKillPayload.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace Zorvane3D;

namespace {

constexpr const char* projectId = "KillTarget";
constexpr const char* persistKey = "zrvEditor/killTarget";

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: ZrvSaveKillHelper project|persist <version> <bytes>\n", stderr);
    return 2;
  }
  const std::string kind = argv[1];
  const std::string text = Testing::saveKillPayload(std::atoi(argv[2]), std::strtoull(argv[3], nullptr, 10));
  bool saved = false;
  if (kind == "project") {
    say((std::filesystem::path(LocalStorage::getProjectPath(projectId)) / "src.xml").string());
    say("saving");
    saved = LocalStorage::writeProjectXml(projectId, text);
  } else if (kind == "persist") {
    say((DataPersist::getPersistDirectory() / persistKey).string());
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    say("saving");
    saved = DataPersist::SavePersistData(persistKey, bytes);
  } else {
    std::fputs(("unknown save kind " + kind + "\n").c_str(), stderr);
    return 2;
  }
  if (!saved) {
    std::fputs("the save failed\n", stderr);
    return 1;
  }
  say("saved");
  return 0;
}
