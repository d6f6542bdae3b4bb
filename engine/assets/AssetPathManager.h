#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace Zorvane3D {

// Where the asset references of a game document point: the asset type
// folder of each element ("models", "sounds", "textures"), the version of
// the service's asset URL scheme of a document and of each asset element,
// and the URL of each asset path (a service URL of scheme 1 or 2, or a
// "local://" URL for the user's own assets). Names and text only: no file or
// network work.
//
// An asset path is "local:" + a local asset's name, or an optional numeric
// user id and "/", optional subdirectories each followed by "/", and a file
// name ("1234567/trees/oak.obj", "oak.obj").
class AssetPathManager {
 public:
  // Both bases start with the service's production web root (ApiConfig),
  // read once here.
  AssetPathManager();

  void initializeNodeNameMapping();
  // "textures" for a node name that is not mapped.
  std::string getAssetType(const std::string& nodeName) const;
  // The first node name in key order mapped to exactly `assetType`; empty
  // when none.
  std::string getNodeNameForAssetType(const std::string& assetType) const;
  // False, with the map unchanged, for an empty or already mapped name.
  bool addNodeNameMapping(const std::string& nodeName, const std::string& assetType);
  // The mapped node names in key order, as they were at the first call in
  // the process on any instance.
  std::vector<std::string> getAllSupportedNodeNames() const;
  static const std::vector<std::string>& getAllAssetTypeDirectories();
  static std::uint64_t getAssetTypeCount();

  // The root element's "version", read leniently; 1 when it is missing or
  // unreadable (no range check).
  int getVersionFromXml(const pugi::xml_document* document) const;
  // The element's "version" when it reads as 1 or 2; otherwise the
  // document's version (with a logged warning when the element has one).
  int getAssetVersion(const pugi::xml_node& element, int documentVersion) const;

  // Version 2 when `version` is exactly 2, version 1 otherwise; "local:"
  // paths give "local://" + asset type + "/" + name in both. The asset path
  // is percent-encoded in service URLs wherever a byte cannot stand in one
  // as it is (blanks, control bytes, bytes above 0x7F, "%", "?", "#").
  // Version 2 throws std::invalid_argument for a user id below 1.
  std::string buildAssetUrl(int version, const std::string& nodeName, const std::string& assetPath) const;
  std::string buildAssetUrlV1(const std::string& nodeName, const std::string& assetPath) const;
  std::string buildAssetUrlV2(const std::string& nodeName, const std::string& assetPath) const;
  // "users/<group>/<user id>/<type>" or "system/<type>", no trailing "/".
  std::string buildV2BasePath(const std::string& nodeName, const std::string& assetPath) const;
  std::string buildV2MetaJsonUrl(const std::string& nodeName, const std::string& assetPath) const;
  std::string buildV2ThumbnailUrl(const std::string& nodeName, const std::string& assetPath) const;

  // "<user id / 1000, three digits at least>/<user id as written>". Throws
  // std::invalid_argument for an empty, unreadable or non-positive id.
  std::string userIdToPath(const std::string& userId) const;
  static std::string numberToPaddedString(std::int32_t number, std::int32_t width);
  // The first segment when it reads as a number (returned as written).
  std::string extractUserIdFromPath(const std::string& assetPath) const;
  bool hasSubdirectories(const std::string& assetPath) const;
  std::string extractSubdirectory(const std::string& assetPath) const;

  // The positional parts of a URL built by this scheme; empty when it does
  // not fit.
  std::map<std::string, std::string> parseUrl(const std::string& url, int version) const;

  // The lenient integer reading of asset texts: leading white space, one
  // optional sign, at least one digit, anything after the digits ignored;
  // nothing when there is no digit or the value leaves 32 bits.
  static std::optional<std::int32_t> readLenientInt(const std::string& text);

  const std::string& getBaseUrlV1() const { return baseUrlV1; }
  const std::string& getBaseUrlV2() const { return baseUrlV2; }

 private:
  // The path without its user id and the "/" after it.
  std::string restAfterUserId(const std::string& assetPath) const;

  std::string baseUrlV1;
  std::string baseUrlV2;
  std::map<std::string, std::string> nodeNameToAssetType;
};

}  // namespace Zorvane3D
