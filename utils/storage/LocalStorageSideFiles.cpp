// The side files an import brings into a model's own folder in the local
// store.
#include "utils/storage/LocalStorage.h"

#include "utils/core/ZrvLog.h"
#include "utils/storage/AssetFolderFile.h"
#include "utils/storage/AtomicFileWriter.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/SideFilePath.h"
#include "utils/storage/SideFileRefusal.h"

#include <cstdlib>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

using Placement = LocalStorage::SideFilePlacement;
using Outcome = LocalStorage::SideFileOutcome;

// Prefix of the log messages here, so that those from the helpers also name the public call they
// belong to.
constexpr const char* kOwner = "LocalStorage::importSideFiles";

// A path the store keeps a file under: one SideFilePath gives and
// sideFileRefusal takes.
bool isKeptPath(const std::string& path) {
  // The path must come back from SideFilePath unchanged. One that would have to be rewritten is
  // refused, because the caller uses the name as given for both the source and the target.
  const auto kept = SideFilePath::of(path);
  return kept && *kept == path && !sideFileRefusal(path);
}

// A fresh folder beside `target` to fill before it takes the target's
// place; empty, with `error` set, when none can be made.
fs::path stagingFolderFor(const fs::path& target, std::string& error) {
  // mkdtemp fills in the six X characters in place, which is why the pattern is a writable string
  // and is returned afterwards. A sibling folder is on the same file system as a rule, so the
  // later rename can move it as a whole. mkdtemp makes no parent folders: if the target's parent
  // is absent, this fails.
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) {
    error = "cannot make a folder beside " + target.string();
    return {};
  }
  return pattern;
}

// A link to the user's file, or (when none can be made, or none is asked
// for) a copy of its bytes; "" or why it failed.
std::string place(const fs::path& source, const fs::path& target, bool link, const std::vector<std::uint8_t>& bytes) {
  std::error_code ec;
  // A name may hold subfolders, and these have to exist inside the staging folder before a link or
  // file can be made in them.
  fs::create_directories(target.parent_path(), ec);
  if (ec) return "cannot make " + target.parent_path().string() + ": " + ec.message();
  if (link) {
    std::error_code linked;
    // The target is made absolute because a relative one would be resolved from the link's folder.
    // A failure here is not final: it is logged and the bytes are written instead.
    fs::create_symlink(fs::absolute(source, linked), target, linked);
    if (!linked) return "";
    ZrvLog::message(std::string(kOwner) + ": symlink failed (" + linked.message() + "), copying instead.");
  }
  std::string error;
  return AtomicFileWriter::write(target, bytes.data(), bytes.size(), error) ? "" : error;
}

// Changes only the outcomes marked Placed, for when the folder holding those files is about to be
// dropped. Missing, Refused and earlier Failed entries keep their own reasons.
void failPlaced(std::vector<Outcome>& outcomes, const std::string& reason) {
  for (Outcome& outcome : outcomes) {
    if (outcome.placement == Placement::Placed) outcome = {outcome.name, Placement::Failed, reason};
  }
}

}  // namespace

// Empty when the name cannot be stored or the type has no assets folder. It only works out the
// path and creates nothing, and importSideFiles takes an empty result as having no place to write.
std::string LocalStorage::getSideFilesPath(const std::string& type, const std::string& assetName) {
  if (!isStorableAssetName(assetName)) return {};
  const std::string folder = getAssetsPath(type);
  return folder.empty() ? std::string() : (fs::path(folder) / SideFilePath::folderOf(assetName)).string();
}

// Fills a staging folder first and swaps it in at the end, so the asset's existing folder stays
// untouched while files are read and placed. The result has one outcome per distinct path, in the
// order first given.
std::vector<LocalStorage::SideFileOutcome> LocalStorage::importSideFiles(const std::string& type,
                                                                         const std::string& assetName,
                                                                         const std::string& sourceFolder,
                                                                         const std::vector<std::string>& paths,
                                                                         bool link) {
  std::vector<Outcome> outcomes;
  std::set<std::string> seen;
  for (const std::string& path : paths) {
    // Duplicates are dropped here: the paths a, b, a give two outcomes, a and b. Each starts as
    // Missing, so the Missing case below has nothing to set.
    if (seen.insert(path).second) outcomes.push_back({path, Placement::Missing, ""});
  }
  const fs::path own = getSideFilesPath(type, assetName);
  if (own.empty()) {
    for (Outcome& outcome : outcomes) outcome = {outcome.name, Placement::Failed, "there is no local asset store for it"};
    return outcomes;
  }
  std::string error;
  const fs::path staging = stagingFolderFor(own, error);
  if (staging.empty()) {
    ZrvLog::message(std::string(kOwner) + ": cannot keep the side files of " + ZrvLog::printable(assetName) + ": " +
                    error);
    for (Outcome& outcome : outcomes) outcome = {outcome.name, Placement::Failed, error};
    return outcomes;
  }
  // Only one file's bytes are held at a time.
  for (Outcome& outcome : outcomes) {
    if (!isKeptPath(outcome.name)) {
      outcome = {outcome.name, Placement::Refused, "it is no path the store keeps a file under"};
      continue;
    }
    std::vector<std::uint8_t> bytes;
    // The bytes are read even when a link is wanted. That decides Missing or Refused before
    // anything is placed, and provides the content if linking fails. The continue statements go on
    // to the next path, while the break leaves only the switch.
    switch (AssetFolderFile::read(sourceFolder, outcome.name, bytes, AssetFolderFile::Links::FollowLast,
                                  kMaxImportBytes)) {
      case AssetFolderFile::Outcome::Missing:
        continue;
      case AssetFolderFile::Outcome::Refused:
        outcome = {outcome.name, Placement::Refused,
                   "it is no regular file within the " + std::to_string(kMaxImportBytes >> 20) + " MB import limit"};
        continue;
      case AssetFolderFile::Outcome::Read:
        break;
    }
    const std::string failure = place(fs::path(sourceFolder) / outcome.name, staging / outcome.name, link, bytes);
    if (failure.empty()) {
      outcome.placement = Placement::Placed;
    } else {
      // A file that cannot be placed does not end the import; the remaining paths are still tried.
      ZrvLog::message(std::string(kOwner) + ": cannot place " + ZrvLog::printable(outcome.name) + ": " + failure);
      outcome = {outcome.name, Placement::Failed, failure};
    }
  }
  // What an earlier asset of this name left is not this one's.
  std::error_code ec;
  // mkdtemp creates the folder for its owner alone (0700). This widens it to 0755 so that others
  // can read the finished folder.
  fs::permissions(staging, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec, ec);
  // error is still empty at this point, because making the staging folder succeeded and place()
  // keeps its own text. The old folder must go first, since a rename cannot replace a directory
  // that has content. This runs even if no file was placed, and an empty folder then takes the old
  // one's place.
  if (FileManager::removeTree(own.string(), error)) {
    fs::rename(staging, own, ec);
    if (ec) error = ec.message();
  }
  if (!error.empty()) {
    const std::string reason = "the store cannot put its folder in place (" + error + ")";
    ZrvLog::message(std::string(kOwner) + ": cannot keep the side files of " + ZrvLog::printable(assetName) + ": " +
                    own.string() + ": " + error);
    // The placed files exist only in the staging folder, which is removed next, so they can no
    // longer be reported as Placed.
    failPlaced(outcomes, reason);
    // A separate code, since trouble while cleaning up does not change the outcomes.
    std::error_code ignored;
    fs::remove_all(staging, ignored);
  }
  return outcomes;
}

}  // namespace Zorvane3D
