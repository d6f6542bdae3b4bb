/*
 * Turns an element name and an asset path into a URL, and splits such URLs back into parts. The
 * element name selects a type folder through the map filled at construction, and the version
 * selects the scheme. Scheme 1 appends the path as it is, while scheme 2 first takes a leading
 * user id off and files the asset under that user or under "system". The id helpers must agree on
 * where the id ends, since one builds the folder and another cuts the rest. Encoding comes last,
 * over the whole joined path.
 */
#include "engine/assets/AssetPathManager.h"

#include "utils/account/ApiConfig.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/AssetNames.h"
#include "utils/net/UrlUtils.h"

#include <pugixml.hpp>

#include <stdexcept>

namespace Zorvane3D {

namespace {

constexpr std::string_view kLocalPrefix = "local:";

std::string fileNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string stemOf(const std::string& fileName) {
  const auto dot = fileName.rfind('.');
  return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

// Doubled, leading and trailing slashes leave no segment: "users//42/" gives "users" and "42".
std::vector<std::string> nonEmptySegments(const std::string& text) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  // With no slash left, end becomes the text's size and start one more, which ends the loop; an
  // empty text passes once and adds nothing.
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) segments.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return segments;
}

}  // namespace

AssetPathManager::AssetPathManager()
    : baseUrlV1(ApiConfig::prodApiBaseUrl + "/editor/"), baseUrlV2(ApiConfig::prodApiBaseUrl + "/assets/") {
  initializeNodeNameMapping();
}

void AssetPathManager::initializeNodeNameMapping() {
  for (const AssetNames::NodeAssetType& entry : AssetNames::nodeAssetTypes()) {
    // Assignment overwrites, so a second call puts the table's own names back to their types and
    // leaves other added names alone.
    nodeNameToAssetType[entry.nodeName] = entry.assetType;
  }
}

std::string AssetPathManager::getAssetType(const std::string& nodeName) const {
  const auto found = nodeNameToAssetType.find(nodeName);
  return found == nodeNameToAssetType.end() ? "textures" : found->second;
}

std::string AssetPathManager::getNodeNameForAssetType(const std::string& assetType) const {
  for (const auto& [nodeName, type] : nodeNameToAssetType) {
    if (type == assetType) return nodeName;
  }
  return {};
}

bool AssetPathManager::addNodeNameMapping(const std::string& nodeName, const std::string& assetType) {
  if (nodeName.empty()) return false;
  // emplace does not replace an existing entry, and its flag tells whether the name was new.
  return nodeNameToAssetType.emplace(nodeName, assetType).second;
}

std::vector<std::string> AssetPathManager::getAllSupportedNodeNames() const {
  // Captured from the map of the first caller, once for the process.
  static const std::vector<std::string> nodeNames = [this] {
    std::vector<std::string> names;
    for (const auto& entry : nodeNameToAssetType) names.push_back(entry.first);
    return names;
  }();
  return nodeNames;
}

const std::vector<std::string>& AssetPathManager::getAllAssetTypeDirectories() {
  static const std::vector<std::string> allDirectories = {"models", "sounds", "textures"};
  return allDirectories;
}

std::uint64_t AssetPathManager::getAssetTypeCount() { return getAllAssetTypeDirectories().size(); }

std::optional<std::int32_t> AssetPathManager::readLenientInt(const std::string& text) {
  try {
    return std::stoi(text);
  } catch (const std::logic_error&) {
    return std::nullopt;
  }
}

int AssetPathManager::getVersionFromXml(const pugi::xml_document* document) const {
  if (!document) return 1;
  // pugixml gives a null node for a missing root and a null attribute on it, so an empty document
  // ends in the default as well.
  const pugi::xml_attribute version = document->first_child().attribute("version");
  if (!version) return 1;
  return readLenientInt(version.value()).value_or(1);
}

int AssetPathManager::getAssetVersion(const pugi::xml_node& element, int documentVersion) const {
  const pugi::xml_attribute version = element.attribute("version");
  if (!version) return documentVersion;
  const std::optional<std::int32_t> value = readLenientInt(version.value());
  if (value && (*value == 1 || *value == 2)) return *value;
  // "Invalid" means a number other than 1 or 2, such as "3"; "Cannot parse" means that no number
  // was read, as for "x" or an empty value.
  ZrvLog::message(std::string("AssetPathManager: Warning - ") + (value ? "Invalid" : "Cannot parse") + " version '" +
                  ZrvLog::printable(version.value()) + "' in asset node '" + element.name() +
                  "', using document default: " + std::to_string(documentVersion));
  return documentVersion;
}

std::string AssetPathManager::buildAssetUrl(int version, const std::string& nodeName,
                                            const std::string& assetPath) const {
  // The prefix is matched with its case and before the version is looked at. What follows it is
  // not percent-encoded.
  if (assetPath.compare(0, kLocalPrefix.size(), kLocalPrefix) == 0) {
    return "local://" + getAssetType(nodeName) + "/" + assetPath.substr(kLocalPrefix.size());
  }
  return version == 2 ? buildAssetUrlV2(nodeName, assetPath) : buildAssetUrlV1(nodeName, assetPath);
}

std::string AssetPathManager::buildAssetUrlV1(const std::string& nodeName, const std::string& assetPath) const {
  return baseUrlV1 + UrlUtils::pathEncode(getAssetType(nodeName) + "/" + assetPath);
}

std::string AssetPathManager::buildAssetUrlV2(const std::string& nodeName, const std::string& assetPath) const {
  // The base path already holds the user id, so the id is cut from the rest: for a Model,
  // "1234567/trees/oak.obj" becomes "users/1234/1234567/models/trees/oak.obj".
  return baseUrlV2 + UrlUtils::pathEncode(buildV2BasePath(nodeName, assetPath) + "/" + restAfterUserId(assetPath));
}

std::string AssetPathManager::buildV2BasePath(const std::string& nodeName, const std::string& assetPath) const {
  const std::string assetType = getAssetType(nodeName);
  const std::string userId = extractUserIdFromPath(assetPath);
  if (userId.empty()) return "system/" + assetType;
  try {
    return "users/" + userIdToPath(userId) + "/" + assetType;
  } catch (const std::invalid_argument& e) {
    // Rethrown as the same type, so callers catch one kind of exception and the message also names
    // the id.
    throw std::invalid_argument("Failed to build user asset path for user ID '" + userId + "': " + e.what());
  }
}

std::string AssetPathManager::buildV2MetaJsonUrl(const std::string& nodeName, const std::string& assetPath) const {
  std::string path = buildV2BasePath(nodeName, assetPath);
  const std::string subdirectory = extractSubdirectory(assetPath);
  if (!subdirectory.empty()) path += "/" + subdirectory;
  return baseUrlV2 + UrlUtils::pathEncode(path + "/meta.json");
}

std::string AssetPathManager::buildV2ThumbnailUrl(const std::string& nodeName, const std::string& assetPath) const {
  // Just the last extension is dropped and subdirectories are left out: "42/trees/oak.tar.gz"
  // gives the stem "oak.tar".
  const std::string stem = stemOf(fileNameOf(restAfterUserId(assetPath)));
  return baseUrlV2 + UrlUtils::pathEncode(buildV2BasePath(nodeName, assetPath) + "/thumbs/" + stem + ".png");
}

std::string AssetPathManager::userIdToPath(const std::string& userId) const {
  if (userId.empty()) throw std::invalid_argument("User ID cannot be empty");
  int value = 0;
  try {
    value = std::stoi(userId);
  } catch (const std::out_of_range& e) {
    // Overflow is turned into invalid_argument; text without a number already throws that type
    // from std::stoi and passes through.
    throw std::invalid_argument("Failed to parse user ID '" + userId + "': " + e.what());
  }
  if (value < 1) throw std::invalid_argument("User ID must be a positive integer, got: " + userId);
  // Integer division groups ids by thousands: 1234567 gives "1234/1234567" and 42 gives "000/42".
  // The id is appended as written, so "007" keeps its zeros.
  return numberToPaddedString(value / 1000, 3) + "/" + userId;
}

std::string AssetPathManager::numberToPaddedString(std::int32_t number, std::int32_t width) {
  std::string text = std::to_string(number);
  // The size check comes first because the subtraction is unsigned and would wrap for a text
  // longer than the width.
  if (width > 0 && text.size() < static_cast<std::size_t>(width)) text.insert(0, width - text.size(), '0');
  return text;
}

std::string AssetPathManager::extractUserIdFromPath(const std::string& assetPath) const {
  const auto slash = assetPath.find('/');
  if (slash == std::string::npos) return {};
  std::string segment = assetPath.substr(0, slash);
  // The segment is returned unnormalised, since its length is what restAfterUserId cuts off.
  return readLenientInt(segment) ? segment : std::string();
}

std::string AssetPathManager::restAfterUserId(const std::string& assetPath) const {
  const std::string userId = extractUserIdFromPath(assetPath);
  // An id is found only in front of a slash, so that slash is there to be skipped with it.
  return userId.empty() ? assetPath : assetPath.substr(userId.size() + 1);
}

bool AssetPathManager::hasSubdirectories(const std::string& assetPath) const {
  return restAfterUserId(assetPath).find('/') != std::string::npos;
}

std::string AssetPathManager::extractSubdirectory(const std::string& assetPath) const {
  const std::string rest = restAfterUserId(assetPath);
  const auto slash = rest.find('/');
  return slash == std::string::npos ? std::string() : rest.substr(0, slash);
}

std::map<std::string, std::string> AssetPathManager::parseUrl(const std::string& url, int version) const {
  std::map<std::string, std::string> parts;
  // As in buildAssetUrl, a version other than 2 means the first scheme.
  const std::string& base = version == 2 ? baseUrlV2 : baseUrlV1;
  if (url.empty() || url.compare(0, base.size(), base) != 0) return parts;
  const std::vector<std::string> segments = nonEmptySegments(url.substr(base.size()));
  // Positions past the end add no key, so a short URL gives fewer entries and no empty values.
  const auto put = [&](const char* key, std::size_t position) {
    if (segments.size() > position) parts[key] = segments[position];
  };
  if (version != 2) {
    put("assetType", 0);
    put("filename", 1);
    return parts;
  }
  if (segments.size() < 2) return parts;
  if (segments[0] == "system") {
    parts["type"] = "system";
    put("assetType", 1);
    put("subdirectory", 2);
    put("filename", 3);
  } else if (segments[0] == "users" && segments.size() >= 4) {
    parts["type"] = "user";
    put("group", 1);
    put("userId", 2);
    put("assetType", 3);
    put("subdirectory", 4);
    put("filename", 5);
  }
  return parts;
}

}  // namespace Zorvane3D
