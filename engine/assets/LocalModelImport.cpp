#include "engine/assets/LocalModelImport.h"

#include "engine/models/ModelImport.h"
#include "engine/models/ModelNamedFiles.h"
#include "engine/models/ModelSideFiles.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/AssetFolderFile.h"
#include "utils/storage/ChosenFileCheck.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"
#include "utils/storage/SideFilePath.h"
#include "utils/storage/SideFileRefusal.h"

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
std::string noteOf(const std::string& model, const NamedSideFile& file, const std::string& path,
                   SidePlacement placement, const std::string& reason) {
  switch (placement) {
    case SidePlacement::Missing:
      return shownText(file.namedBy) + " names " + shownText(file.name) +
             ", which is not beside it: the model shows without it";
    case SidePlacement::Refused:
    case SidePlacement::Failed:
      return shownText(path) + " does not come with " + shownText(model) + ": " + reason;
    case SidePlacement::Placed:
      break;
  }
  return "";
}

// The model's named files by the paths they name beside it, those that
// may be looked for; a note for each that may not.
class NamedByPath {
 public:
  NamedByPath(const std::vector<NamedSideFile>& named, std::vector<std::string>& notes) {
    for (const NamedSideFile& file : named) {
      if (const auto reason = sideFileRefusal(file.name)) {
        notes.push_back(shownText(file.namedBy) + " names " + shownText(file.name) + ", which does not come with it: " +
                        *reason);
        continue;
      }
      const std::string path = *SideFilePath::of(file.name);
      if (files.emplace(path, file).second) ordered.push_back(path);
    }
  }
  const std::vector<std::string>& paths() const { return ordered; }
  const NamedSideFile& file(const std::string& path) const { return files.at(path); }

 private:
  std::map<std::string, NamedSideFile> files;
  std::vector<std::string> ordered;
};

// What is said of each picture the model shows that cannot be: those that
// are not beside it are told already, as files that did not come.
void notePictures(const ChosenModel& model, const std::string& folder, std::vector<std::string>& notes) {
  // An animation and an OGRE mesh are not the importer's to read.
  const std::string extension = FileManager::getFileExtension(model.name);
  if (extension == "md5anim" || extension == "mesh") return;
  ModelCompanions served;
  if (!folder.empty()) {
    served = ModelSideFiles::inFolders(kImportOwner, model.name,
                                       {{folder, AssetFolderFile::Links::FollowLast, SideFileFolder::Layout::ByPath}})
                 ->importerCompanions();
  }
  const ModelImport shown = importModelFile(model.name, ModelImportPurpose::Mesh, model.bytes, served);
  if (!shown) return;
  for (const ModelPicture& picture : shown.data->pictures) {
    if (picture.skipped.empty() || picture.skipped == kModelPictureNotBeside) continue;
    const std::string which = !picture.reference.empty() && picture.reference.front() == '*'
                                  ? "its picture inside it (" + shownText(picture.reference) + ")"
                                  : shownText(picture.reference);
    notes.push_back(shownText(model.name) + " shows without " + which + ": " + shownText(picture.skipped));
  }
}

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
  const NamedByPath named(model.named, notes);
  std::vector<std::string> beside;
  for (const std::string& path : named.paths()) {
    std::vector<std::uint8_t> nothing;
    switch (AssetFolderFile::readHead(model.folder, path, 0, nothing, AssetFolderFile::Links::FollowLast)) {
      case AssetFolderFile::Outcome::Read:
        beside.push_back(path);
        break;
      case AssetFolderFile::Outcome::Missing:
        notes.push_back(noteOf(model.name, named.file(path), path, SidePlacement::Missing, ""));
        break;
      case AssetFolderFile::Outcome::Refused:
        notes.push_back(noteOf(model.name, named.file(path), path, SidePlacement::Refused, "it is no regular file"));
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

  const NamedByPath named(model.named, outcome.notes);
  std::vector<LocalStorage::SideFileOutcome> sides;
  if (!named.paths().empty()) {
    // Without a folder to bring them from, the model's own folder is still
    // made, empty: it shows without them, never with another's files.
    sides = LocalStorage::importSideFiles("models", outcome.stored, model.folder,
                                          model.folder.empty() ? std::vector<std::string>() : named.paths(), linked);
    if (model.folder.empty()) {
      for (const std::string& path : named.paths()) sides.push_back({path, SidePlacement::Missing, ""});
    }
  }
  for (const LocalStorage::SideFileOutcome& side : sides) {
    if (side.placement == SidePlacement::Placed) {
      outcome.brought.push_back(side.name);
    } else {
      outcome.notes.push_back(noteOf(model.name, named.file(side.name), side.name, side.placement, side.reason));
    }
  }
  notePictures(model, named.paths().empty() ? "" : LocalStorage::getSideFilesPath("models", outcome.stored),
               outcome.notes);
  capNotes(outcome.notes);
  return outcome;
}

}  // namespace Zorvane3D
