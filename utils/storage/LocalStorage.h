#pragma once

#include "utils/storage/SaveOutcome.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Zorvane3D {

// One project of the local store, as listed.
struct LocalProjectInfo {
  std::string id;             // the project folder's name
  std::string xmlPath;        // its src.xml
  std::string thumbnailPath;  // its thumbnail.jpg, or empty when there is none
};

// Projects and assets kept in the user's documents folder (Zorvane3D/Projects
// and Zorvane3D/Assets/<type>), so games can be made without the web service.
// Ids, types and names are joined below the store's folders and must stay
// there: empty, rooted or ".." values are refused. Folders that cannot be
// created raise std::filesystem::filesystem_error.
class LocalStorage {
 public:
  LocalStorage() = delete;

  static bool isFeatureAvailable();
  static std::string getRootPath();
  // The store's folder made, or the folder that cannot be made and why.
  static SaveOutcome makeRootPath();

  // Projects: one folder per id holding src.xml and thumbnail.jpg.
  static std::string getProjectsPath();
  static std::string getProjectPath(const std::string& id);
  static bool projectExists(const std::string& id);
  static bool readProjectXml(const std::string& id, std::string& xml);
  static bool writeProjectXml(const std::string& id, const std::string& xml);
  // The same, with the file written or what could not be and why.
  static SaveOutcome saveProjectXml(const std::string& id, const std::string& xml);
  static bool writeProjectThumbnail(const std::string& id, const std::vector<std::uint8_t>& jpeg);
  // Folders with a src.xml, sorted by id byte by byte.
  static std::vector<LocalProjectInfo> listLocalProjects();

  // Assets: the files of one type, with thumbnails in the type's "thumbs".
  // A name an asset can be stored under: one plain name (no folder, drive,
  // "local:" or NUL) with an asset extension.
  static bool isStorableAssetName(const std::string& name);
  static std::string getAssetsPath(const std::string& type);
  // The same folder made, or the folder that cannot be made and why.
  static SaveOutcome makeAssetsPath(const std::string& type);
  static std::string getAssetFilePath(const std::string& type, const std::string& name);
  // What the editor reads of a local asset (or a thumbnail) to show it:
  // imports are links to the user's own files, possibly gigabytes each, and
  // a picture larger than this is not read to be drawn.
  static constexpr std::size_t kMaxDisplayBytes = std::size_t{32} << 20;
  // The largest file that an import takes from the user's disk, through the
  // import dialog or the agents' import tool.
  static constexpr std::uintmax_t kMaxImportBytes = std::uintmax_t{100} << 20;

  // The whole asset; one larger than `maxBytes` is not read (false).
  static bool readLocalAsset(const std::string& type, const std::string& name, std::vector<std::uint8_t>& bytes,
                             std::size_t maxBytes = SIZE_MAX);
  // At most the asset's first `count` bytes, to tell what it is.
  static bool readLocalAssetHead(const std::string& type, const std::string& name, std::size_t count,
                                 std::vector<std::uint8_t>& bytes);
  static std::string getAssetThumbsPath(const std::string& type);
  // A thumbnail is stored under the asset's whole name (car.fbx and car.obj
  // each have their own), whatever picture format it holds.
  static std::string getAssetThumbnailFilePath(const std::string& type, const std::string& name);
  static bool writeLocalAssetThumbnail(const std::string& type, const std::string& name,
                                       const std::vector<std::uint8_t>& bytes);
  // The thumbnail named like the asset, else one an older editor stored
  // under the asset's stem and a picture's extension, unless that name is
  // another asset's own; at most kMaxDisplayBytes.
  static bool readLocalAssetThumbnail(const std::string& type, const std::string& name,
                                      std::vector<std::uint8_t>& bytes);
  // Copies the image unchanged as the asset's thumbnail (its whole name).
  static bool importThumbnailFromPath(const std::string& type, const std::string& assetName,
                                      const std::string& imagePath);
  // Beside the program first ("<type>/<name>" in the current folder), then the store.
  static std::string resolveLocalMediaPath(const std::string& type, const std::string& name);
  // Removes the asset (a link itself, never its target) and its thumbnail;
  // an older stem-named one only when no other asset shares the stem. Its
  // recorded side files go with it unless another asset's record names them.
  static bool deleteLocalAsset(const std::string& type, const std::string& name);
  // Adds an asset under a free name ("tree (2).png" when tree.png is taken)
  // as a link to sourcePath, a copy of it, or the given bytes, in that order
  // of preference; `bytes` may be null. Returns the final name, or empty.
  static std::string importAsset(const std::string& type, const std::string& sourcePath, const std::string& name,
                                 const std::vector<std::uint8_t>* bytes, bool link);
  // Writes the asset under exactly this name, replacing a file of that name
  // only once the new bytes are complete: a failed write keeps the old one.
  // Returns the file's path, or empty for a refused name or a failed write.
  static std::string writeLocalAsset(const std::string& type, const std::string& name,
                                     const std::vector<std::uint8_t>& bytes);
  // The same, with the file written or what could not be and why.
  static SaveOutcome saveLocalAsset(const std::string& type, const std::string& name,
                                    const std::vector<std::uint8_t>& bytes);
  // The type's asset files, sorted; side files a record names are left out.
  static std::vector<std::string> listLocalAssets(const std::string& type);

  // A model's side files (its material libraries, buffers, pictures) stand
  // beside it under their own names, where the engine looks for them. The
  // store records, per asset, the side files its import brought, in the
  // type's "sidefiles" folder that no listing shows: deleting the asset
  // deletes those that no other asset's record names, and the listing
  // leaves every recorded one out.
  enum class SideFilePlacement {
    Placed,   // linked or copied under its name
    Shared,   // the same file stood there already: the same bytes, or a link to it
    Kept,     // a different file stands under its name and stays
    Missing,  // not in the source folder
    Refused,  // no plain asset file name, or no regular file within the import limit
    Failed,   // not placed, or not recorded (`reason` says why)
  };
  struct SideFileOutcome {
    std::string name;
    SideFilePlacement placement = SideFilePlacement::Missing;
    std::string reason;
  };
  // Brings the files `names` (bare names, each taken once) from
  // `sourceFolder` beside the asset `assetName`, linked when `link` (copied
  // where a link cannot be made), else copied. The record is written, whole
  // or not at all, before any file is placed: when it cannot be, nothing is
  // placed. A file shared with one that no record names (an asset of its
  // own) is not recorded, so this asset's delete never takes it.
  static std::vector<SideFileOutcome> importSideFiles(const std::string& type, const std::string& assetName,
                                                      const std::string& sourceFolder,
                                                      const std::vector<std::string>& names, bool link);
  // The side files the asset's record names, in the order it brought them.
  static std::vector<std::string> recordedSideFiles(const std::string& type, const std::string& assetName);
};

}  // namespace Zorvane3D
