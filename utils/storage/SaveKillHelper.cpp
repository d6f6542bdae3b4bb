// A program that makes one save through the real storage code, for the test
// that kills it mid-write. Usage: ZrvSaveKillHelper <kind> <version> <bytes>
// with kind "project" (a project document), "saveas" (a project document in
// a folder of its own, as Save As writes it), "persist" (a key-value store
// entry) or "export" (an export's output archive, zipped from its folder). It prints the saved file's path, then "saving" just before the
// save starts and "saved" once it returned. With "read" for the version it
// prints the version whose whole payload is saved, "none" without a saved
// file, or "torn".
#include "utils/export/ExportStaging.h"
#include "utils/storage/DataPersist.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"
#include "utils/storage/SaveKillHelperMain.h"
#include "utils/storage/ZipReader.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

constexpr const char* projectId = "KillTarget";
constexpr const char* saveAsId = "KillTargetCopy";
constexpr const char* persistKey = "zrvEditor/killTarget";
constexpr const char* exportedFile = "game.txt";

std::filesystem::path exportFolder() { return std::filesystem::path(LocalStorage::getRootPath()) / "ExportWork"; }
std::filesystem::path exportArchive() {
  return std::filesystem::path(LocalStorage::getRootPath()) / "Exports" / "KillTarget-web.zip";
}

// The folder is filled before the save starts; the save is the archive.
bool exportArchiveOf(const std::string& text) {
  std::filesystem::create_directories(exportFolder());
  if (!FileManager::writeBinaryFile((exportFolder() / exportedFile).string(),
                                    std::vector<std::uint8_t>(text.begin(), text.end()))) {
    return false;
  }
  saveKillSay("saving");
  std::string error;
  return ExportStaging::zipTree(exportFolder().string(), exportArchive().string(), error);
}

bool readExportArchive(std::string& text) {
  std::vector<std::uint8_t> bytes;
  if (!FileManager::readBinaryFile(exportArchive().string(), bytes)) return false;
  ZipReader archive(bytes.data(), bytes.size());
  if (archive.isOpen()) archive.read(exportedFile, 1u << 30, text);
  return true;
}

const std::vector<SaveKillKind> kinds{
    {"project", [] { return (std::filesystem::path(LocalStorage::getProjectPath(projectId)) / "src.xml").string(); },
     [](const std::string& text) { return LocalStorage::writeProjectXml(projectId, text); },
     [](std::string& text) { return LocalStorage::readProjectXml(projectId, text); }},
    {"saveas", [] { return (std::filesystem::path(LocalStorage::getProjectPath(saveAsId)) / "src.xml").string(); },
     [](const std::string& text) { return LocalStorage::writeProjectXml(saveAsId, text); },
     [](std::string& text) { return LocalStorage::readProjectXml(saveAsId, text); }},
    {"persist", [] { return (DataPersist::getPersistDirectory() / persistKey).string(); },
     [](const std::string& text) {
       return DataPersist::SavePersistData(persistKey, std::vector<std::uint8_t>(text.begin(), text.end()));
     },
     [](std::string& text) { return DataPersist::LoadPersistText(persistKey, text); }},
    {"export", [] { return exportArchive().string(); }, exportArchiveOf, readExportArchive, false},
};

}  // namespace

int main(int argc, char** argv) { return runSaveKillHelper(argc, argv, kinds); }
