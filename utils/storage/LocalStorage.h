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
  // The same, with the file written or what could not be and why. A
  // project folder this call made is removed again when the write fails.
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
  // own folder of side files goes with it (links in it themselves), and
  // its recorded flat side files unless another asset's record names them.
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

  // A model's side files (its material libraries, buffers, pictures) are
  // kept in a folder of the model's own beside it (SideFilePath::folderOf:
  // "crate.obj.files"), under the paths the model gives them, where the
  // engine looks for them: two models' files of one name are two files, and
  // each goes with its own model's delete. No listing shows the folder.
  // Models imported before kept theirs flat beside them, recorded in the
  // type's "sidefiles" folder (SideFileRecords): the listing still hides
  // those, and a delete still takes the ones no other record names.
  enum class SideFilePlacement {
    Placed,   // linked or copied under its path
    Missing,  // not in the source folder
    Refused,  // no path the store keeps, or no regular file within the import limit
    Failed,   // not placed (`reason` says why)
  };
  struct SideFileOutcome {
    std::string name;
    SideFilePlacement placement = SideFilePlacement::Missing;
    std::string reason;
  };
  // Brings the files `paths` (as SideFilePath gives them, each taken once)
  // from under the same paths in `sourceFolder` into the asset's own
  // folder, linked when `link` (copied where a link cannot be made), else
  // copied. The folder is filled aside and put in place whole, replacing
  // one an earlier asset of that name left; when it cannot be, nothing is
  // placed. It is made even when no file comes: the model then shows
  // without them, never with another's files of those names.
  static std::vector<SideFileOutcome> importSideFiles(const std::string& type, const std::string& assetName,
                                                      const std::string& sourceFolder,
                                                      const std::vector<std::string>& paths, bool link);
  // The asset's own folder of side files, whether it exists or not; empty
  // for a name no asset may have.
  static std::string getSideFilesPath(const std::string& type, const std::string& assetName);
};

}  // namespace Zorvane3D
