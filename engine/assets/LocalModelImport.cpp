#include "engine/assets/LocalModelImport.h"

#include "engine/models/ModelCompanionName.h"
#include "engine/models/ModelNamedFiles.h"
#include "engine/models/ModelSideFiles.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/AssetFolderFile.h"
#include "utils/storage/ChosenFileCheck.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"

#include <cstring>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

using SidePlacement = LocalStorage::SideFilePlacement;

constexpr const char* kImportOwner = "LocalModelImport";
constexpr const char* kUnreadableModel = "Cannot be read";
// A name from a file is shownText at most this long, and at most this many
// notes are said of one model: the file could name thousands.
constexpr std::size_t kShownNameBytes = 120;
constexpr std::size_t kMostNotes = 8;

// Outside text as it is shownText: control bytes escaped, cut short (never
// inside a UTF-8 character).
std::string shownText(const std::string& text) {
  std::string printable = ZrvLog::printable(text);
  if (printable.size() <= kShownNameBytes) return printable;
  std::size_t cut = kShownNameBytes;
  while (cut > 0 && (static_cast<unsigned char>(printable[cut]) & 0xC0) == 0x80) --cut;
  return printable.substr(0, cut) + "...";
}

// "a", "a and b", "a, b and c".
std::string joinedNames(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += shownText(names[i]);
  }
  return text;
}

// OGRE's binary mesh: its header chunk's id in either byte order, then the
// serializer's version line.
bool isOgreMesh(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kVersion[] = "[MeshSerializer_";
  const std::size_t length = std::strlen(kVersion);
  return bytes.size() > 2 + length && ((bytes[0] == 0x00 && bytes[1] == 0x10) || (bytes[0] == 0x10 && bytes[1] == 0x00)) &&
         std::memcmp(bytes.data() + 2, kVersion, length) == 0;
}

// The chosen model file, read and judged.
struct ChosenModel {
  // As the store keeps it: its extension says how the engine reads it.
  std::string name;
  // Where the files it names are looked for; empty for bytes without a file.
  std::string folder;
  std::vector<std::uint8_t> bytes;
  std::string refusal;
  std::vector<NamedSideFile> named;
};

// Reads the file as a chosen file is read: a regular one only, never
// waited on, within the import limit.
std::string readModelFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::error_code ec;
  const fs::path file = fs::absolute(path, ec);
  const fs::file_status status = ec ? fs::file_status() : fs::status(file, ec);
  const std::uintmax_t size = ec || !fs::is_regular_file(status) ? 0 : fs::file_size(file, ec);
  if (ec || !fs::is_regular_file(status)) return kUnreadableModel;
  if (std::string refusal = ChosenFileCheck::sizeRefusal(size); !refusal.empty()) return refusal;
  return AssetFolderFile::read(file.parent_path().string(), file.filename().string(), bytes,
                               AssetFolderFile::Links::FollowLast,
                               LocalStorage::kMaxImportBytes) == AssetFolderFile::Outcome::Read
             ? ""
             : kUnreadableModel;
}

// Why the bytes cannot be the model the name says; the files it names.
std::string contentRefusal(ChosenModel& model) {
  if (model.bytes.empty()) return "Empty file";
  const std::string extension = FileManager::getFileExtension(model.name);
  // An animation draws nothing by itself and names nothing.
  if (extension == "md5anim") return "";
  // OGRE reads its own meshes, not the model importer.
  if (extension == "mesh") return isOgreMesh(model.bytes) ? "" : "Not an OGRE mesh file";
  ModelCompanions beside;
  if (!model.folder.empty()) {
    // The importer is served the files beside it within the import limit.
    beside = std::make_shared<ModelSideFiles>(
                 kImportOwner, model.name,
                 [folder = model.folder](const std::string& name, std::vector<std::uint8_t>& bytes) {
                   return AssetFolderFile::read(folder, name, bytes, AssetFolderFile::Links::FollowLast,
                                                LocalStorage::kMaxImportBytes);
                 })
                 ->importerCompanions();
  }
  ModelNamedFiles named = listModelNamedFiles(model.name, model.bytes, beside);
  model.named = std::move(named.files);
  if (!named.reading) return "Not a model that can be read: " + shownText(named.reading.reason);
  if (named.reading.data->drawableMeshes == 0) return "No mesh with a face to draw";
  return "";
}

ChosenModel chosenModel(const std::string& path, const std::string& name, const std::vector<std::uint8_t>* bytes) {
  ChosenModel model;
  model.name = name.empty() ? fs::path(path).filename().string() : name;
  if (!path.empty()) {
    std::error_code ec;
    model.folder = fs::absolute(path, ec).parent_path().string();
    model.refusal = readModelFile(path, model.bytes);
  } else if (bytes) {
    model.bytes = *bytes;
    model.refusal = ChosenFileCheck::sizeRefusal(model.bytes.size());
  } else {
    model.refusal = kUnreadableModel;
  }
  if (model.refusal.empty()) model.refusal = contentRefusal(model);
  if (!model.refusal.empty()) {
    ZrvLog::message(std::string(kImportOwner) + ": Not taking " + ZrvLog::printable(model.name) + " as a model: " +
                    model.refusal);
  }
  return model;
}

// What is said of a file the model names that does not come with it.
std::string noteOf(const std::string& model, const NamedSideFile& file, const std::string& bare,
                   SidePlacement placement, const std::string& reason) {
  const std::string notComing = shownText(bare) + " does not come with " + shownText(model) + ": ";
  switch (placement) {
    case SidePlacement::Missing:
      return shownText(file.namedBy) + " names " + shownText(file.name) +
             ", which is not beside it: the model shows without it";
    case SidePlacement::Kept:
      return notComing + "a different file of that name is in your models, and the one there is kept";
    case SidePlacement::Refused:
    case SidePlacement::Failed:
      return notComing + reason;
    case SidePlacement::Placed:
    case SidePlacement::Shared:
      break;
  }
  return "";
}

// The model's named files by their bare names, those that may be looked
// for; a note for each that may not.
class NamedByBareName {
 public:
  NamedByBareName(const std::vector<NamedSideFile>& named, std::vector<std::string>& notes) {
    for (const NamedSideFile& file : named) {
      if (const auto reason = sideFileRefusal(file.name)) {
        notes.push_back(shownText(file.namedBy) + " names " + shownText(file.name) + ", which does not come with it: " +
                        *reason);
        continue;
      }
      const std::string bare = *companionResourceName(file.name);
      if (files.emplace(bare, file).second) bareNames.push_back(bare);
    }
  }
  const std::vector<std::string>& names() const { return bareNames; }
  const NamedSideFile& file(const std::string& bare) const { return files.at(bare); }

 private:
  std::map<std::string, NamedSideFile> files;
  std::vector<std::string> bareNames;
};

// At most kMostNotes of them, then how many more there are.
void capNotes(std::vector<std::string>& notes) {
  if (notes.size() <= kMostNotes) return;
  const std::size_t more = notes.size() - kMostNotes;
  notes.resize(kMostNotes);
  notes.push_back("and " + std::to_string(more) + " more files it names do not come with it");
}

}  // namespace

std::string LocalImportOutcome::withBrought() const { return brought.empty() ? "" : " with " + joinedNames(brought); }

LocalModelImport::Inspection LocalModelImport::inspect(const std::string& path, const std::string& name) {
  const ChosenModel model = chosenModel(path, name, nullptr);
  Inspection inspection;
  inspection.refusal = model.refusal;
  if (!model.refusal.empty()) return inspection;
  std::vector<std::string> notes;
  const NamedByBareName named(model.named, notes);
  std::vector<std::string> beside;
  for (const std::string& bare : named.names()) {
    std::vector<std::uint8_t> nothing;
    switch (AssetFolderFile::readHead(model.folder, bare, 0, nothing, AssetFolderFile::Links::FollowLast)) {
      case AssetFolderFile::Outcome::Read:
        beside.push_back(bare);
        break;
      case AssetFolderFile::Outcome::Missing:
        notes.push_back(noteOf(model.name, named.file(bare), bare, SidePlacement::Missing, ""));
        break;
      case AssetFolderFile::Outcome::Refused:
        notes.push_back(noteOf(model.name, named.file(bare), bare, SidePlacement::Refused, "it is no regular file"));
        break;
    }
  }
  capNotes(notes);
  if (!beside.empty()) notes.insert(notes.begin(), "Comes with " + joinedNames(beside) + ".");
  for (const std::string& note : notes) inspection.note += (inspection.note.empty() ? "" : "\n") + note;
  return inspection;
}

LocalImportOutcome LocalModelImport::import(const std::string& sourcePath, const std::string& name,
                                            const std::vector<std::uint8_t>* bytes, bool link) {
  LocalImportOutcome outcome;
  const std::string wanted = name.empty() ? fs::path(sourcePath).filename().string() : name;
  // A name the store refuses fails the import as it stands, unread.
  if (!LocalStorage::isStorableAssetName(wanted)) return outcome;
  ChosenModel model = chosenModel(sourcePath, wanted, bytes);
  if (!model.refusal.empty()) {
    outcome.refusal = model.refusal;
    return outcome;
  }
  // A copy is of the bytes that were judged.
  const bool linked = link && !sourcePath.empty();
  outcome.stored =
      LocalStorage::importAsset("models", linked ? sourcePath : std::string(), wanted, &model.bytes, linked);
  if (outcome.stored.empty()) return outcome;

  const NamedByBareName named(model.named, outcome.notes);
  std::vector<LocalStorage::SideFileOutcome> sides;
  if (model.folder.empty()) {
    for (const std::string& bare : named.names()) sides.push_back({bare, SidePlacement::Missing, ""});
  } else if (!named.names().empty()) {
    sides = LocalStorage::importSideFiles("models", outcome.stored, model.folder, named.names(), linked);
  }
  for (const LocalStorage::SideFileOutcome& side : sides) {
    if (side.placement == SidePlacement::Placed || side.placement == SidePlacement::Shared) {
      outcome.brought.push_back(side.name);
    } else {
      outcome.notes.push_back(noteOf(model.name, named.file(side.name), side.name, side.placement, side.reason));
    }
  }
  capNotes(outcome.notes);
  return outcome;
}

}  // namespace Zorvane3D
