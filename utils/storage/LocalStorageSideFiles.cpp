// The side files an import brings beside a model in the local store, and
// the record of them that the asset's delete and the listing read.
#include "utils/storage/LocalStorage.h"

#include "utils/core/ZrvLog.h"
#include "utils/storage/AssetFolderFile.h"
#include "utils/storage/AtomicFileWriter.h"
#include "utils/storage/SideFileRecords.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

using Placement = LocalStorage::SideFilePlacement;
using Outcome = LocalStorage::SideFileOutcome;

constexpr const char* kOwner = "LocalStorage::importSideFiles";

// What stands under a side file's name in the store.
enum class Standing { Free, Same, Other };

Standing standingAt(const fs::path& target, const fs::path& source, const std::vector<std::uint8_t>& bytes) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(target, ec);
  if (ec || !fs::exists(status)) return Standing::Free;
  if (fs::is_symlink(status)) {
    std::error_code followed;
    // A link whose file has gone stands for nothing: it is replaced.
    if (!fs::exists(fs::status(target, followed))) return Standing::Free;
    if (fs::equivalent(target, source, followed) && !followed) return Standing::Same;
  }
  std::vector<std::uint8_t> there;
  const bool read = AssetFolderFile::read(target.parent_path().string(), target.filename().string(), there,
                                          AssetFolderFile::Links::FollowLast,
                                          LocalStorage::kMaxImportBytes) == AssetFolderFile::Outcome::Read;
  return read && there == bytes ? Standing::Same : Standing::Other;
}

// A link to the user's file, or (when none can be made, or none is asked
// for) a copy of what `read` reads of it; "" or why it failed.
std::string place(const fs::path& source, const fs::path& target, bool link,
                  const std::function<bool(std::vector<std::uint8_t>&)>& read) {
  std::error_code ec;
  // Never written through a link into the file it points to.
  if (fs::is_symlink(fs::symlink_status(target, ec))) fs::remove(target, ec);
  if (link) {
    std::error_code linked;
    fs::create_symlink(fs::absolute(source, linked), target, linked);
    if (!linked) return "";
    ZrvLog::message(std::string(kOwner) + ": symlink failed (" + linked.message() + "), copying instead.");
  }
  std::vector<std::uint8_t> bytes;
  if (!read(bytes)) return "it cannot be read again";
  std::string error;
  return AtomicFileWriter::write(target, bytes.data(), bytes.size(), error) ? "" : error;
}

void logUnrecorded(const std::string& assetName, const std::string& error) {
  ZrvLog::message(std::string(kOwner) + ": cannot record the side files of " + ZrvLog::printable(assetName) + ": " +
                  error);
}

}  // namespace

std::vector<LocalStorage::SideFileOutcome> LocalStorage::importSideFiles(const std::string& type,
                                                                         const std::string& assetName,
                                                                         const std::string& sourceFolder,
                                                                         const std::vector<std::string>& names,
                                                                         bool link) {
  std::vector<Outcome> outcomes;
  std::set<std::string> seen;
  for (const std::string& name : names) {
    if (seen.insert(name).second) outcomes.push_back({name, Placement::Missing, ""});
  }
  const std::string typeFolder = isStorableAssetName(assetName) ? getAssetsPath(type) : std::string();
  if (typeFolder.empty()) {
    for (Outcome& outcome : outcomes) outcome = {outcome.name, Placement::Failed, "there is no local asset store for it"};
    return outcomes;
  }
  const fs::path folder(typeFolder);
  const SideFileRecords records(folder);
  const std::optional<std::set<std::string>> recordedElsewhere = records.namedByAllBut(assetName);

  // What each file is and where it would go, before anything is written;
  // only one file's bytes are held at a time.
  std::vector<bool> recordedShared(outcomes.size(), false);
  const auto recordedNames = [&] {
    std::vector<std::string> recorded;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      if (outcomes[i].placement == Placement::Placed || recordedShared[i]) recorded.push_back(outcomes[i].name);
    }
    return recorded;
  };
  const auto readSource = [&](const std::string& name, std::vector<std::uint8_t>& bytes) {
    return AssetFolderFile::read(sourceFolder, name, bytes, AssetFolderFile::Links::FollowLast, kMaxImportBytes);
  };
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    Outcome& outcome = outcomes[i];
    if (!SideFileRecords::recordable(outcome.name)) {
      outcome = {outcome.name, Placement::Refused, "it is no plain asset file name"};
      continue;
    }
    std::vector<std::uint8_t> bytes;
    switch (readSource(outcome.name, bytes)) {
      case AssetFolderFile::Outcome::Missing:
        continue;
      case AssetFolderFile::Outcome::Refused:
        outcome = {outcome.name, Placement::Refused,
                   "it is no regular file within the " + std::to_string(kMaxImportBytes >> 20) + " MB import limit"};
        continue;
      case AssetFolderFile::Outcome::Read:
        break;
    }
    switch (standingAt(folder / outcome.name, fs::path(sourceFolder) / outcome.name, bytes)) {
      case Standing::Free:
        outcome.placement = Placement::Placed;
        break;
      case Standing::Same:
        outcome.placement = Placement::Shared;
        // Only what another import brought is this one's too; a file that
        // stands on its own is never this asset's to delete.
        recordedShared[i] = recordedElsewhere && recordedElsewhere->count(outcome.name);
        break;
      case Standing::Other:
        outcome.placement = Placement::Kept;
        break;
    }
  }

  std::string error;
  if (!records.write(assetName, recordedNames(), error)) {
    logUnrecorded(assetName, error);
    for (Outcome& outcome : outcomes) {
      if (outcome.placement == Placement::Placed) {
        outcome = {outcome.name, Placement::Failed, "the store cannot record it (" + error + ")"};
      }
    }
    return outcomes;
  }
  bool unplaced = false;
  for (Outcome& outcome : outcomes) {
    if (outcome.placement != Placement::Placed) continue;
    const std::string failure =
        place(fs::path(sourceFolder) / outcome.name, folder / outcome.name, link, [&](std::vector<std::uint8_t>& bytes) {
          return readSource(outcome.name, bytes) == AssetFolderFile::Outcome::Read;
        });
    if (failure.empty()) continue;
    ZrvLog::message(std::string(kOwner) + ": cannot place " + ZrvLog::printable(outcome.name) + ": " + failure);
    outcome = {outcome.name, Placement::Failed, failure};
    unplaced = true;
  }
  // A record naming a file that is not there only keeps nothing alive.
  if (unplaced && !records.write(assetName, recordedNames(), error)) logUnrecorded(assetName, error);
  return outcomes;
}

std::vector<std::string> LocalStorage::recordedSideFiles(const std::string& type, const std::string& assetName) {
  const std::string folder = getAssetsPath(type);
  return folder.empty() ? std::vector<std::string>() : SideFileRecords(folder).of(assetName);
}

}  // namespace Zorvane3D
