// The asset tools: imports into the local asset store, its listing, and the
// signed-in user's cloud asset lists as an operation of the slot.
#include "editor/mcp/ZrvMcpTools.h"

#include "editor/mcp/McpArguments.h"
#include "editor/mcp/McpJson.h"
#include "editor/mcp/OperationTicket.h"
#include "engine/assets/AssetLoader.h"
#include "engine/assets/LocalModelImport.h"
#include "engine/core/Zorvane3DEngine.h"
#include "utils/account/ApiConfig.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/net/MyHttpClient.h"
#include "utils/net/ServiceReach.h"
#include "utils/net/UrlUtils.h"
#include "utils/storage/ChosenFileCheck.h"
#include "utils/storage/LocalStorage.h"
#include "utils/storage/ZrvAssetFormats.h"

#include <cstdint>
#include <fstream>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace Zorvane3D {

using nlohmann::json;

namespace {

const char* const kListedTypes[] = {"models", "textures", "sounds"};

struct CloudList {
  const char* assetType;
  const char* action;
  const char* listKey;
};

const CloudList kCloudLists[] = {
    {"models", "getModels", "my_models"},
    {"textures", "getTextures", "my_textures"},
    {"sounds", "getSounds", "my_sounds"},
};

// Only a regular file is read: a pipe or a device could block the editor or
// never end. One answer for every refusal, so an agent cannot learn from it
// which paths exist.
bool importableSource(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::status(path, ec)) || ec) return false;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec || size > LocalStorage::kMaxImportBytes) return false;
  return std::ifstream(path, std::ios::binary).is_open();
}

std::string unreadableText(const std::string& path) {
  return "sourcePath is not a readable file within the " + std::to_string(LocalStorage::kMaxImportBytes >> 20) +
         "MB import limit: " + path;
}

std::string joined(const std::vector<std::string>& texts) {
  std::string result;
  for (const std::string& text : texts) result += (result.empty() ? "" : " ") + text;
  return result;
}

std::string refusedText(const std::string& name, const std::string& refusal) {
  return "'" + name + "' is not imported, nothing was written: " + refusal;
}

std::string existsText(const std::string& name) {
  return "An asset named '" + name + "' already exists (reference local:" + name +
         "). Pass overwrite:true to replace it.";
}

// The JSON library's own reason for refusing a text that is no JSON.
std::string parseErrorOf(const std::string& text) {
  try {
    [[maybe_unused]] const json parsed = json::parse(text);
  } catch (const json::exception& error) {
    return error.what();
  }
  return "not JSON";
}

// The reply's list under `listKey` (empty when it has none), as the slot's
// result; a reply that is no JSON object fails with the parser's reason.
void finishCloudList(OperationTicket& ticket, const HttpRequestData* reply, const std::string& listKey) {
  if (reply && ServiceReach::unanswered(reply)) {
    ticket.finish(false, ServiceReach::unreachedBy(reply));
    return;
  }
  if (reply == nullptr || !reply->success) {
    ticket.finish(false, "Request failed (status " + std::to_string(reply ? reply->statusCode : -1) + ")");
    return;
  }
  const std::string body(reply->responseBody.begin(), reply->responseBody.end());
  json parsed;
  switch (McpJson::parse(body, parsed)) {
    case McpJson::ParseStatus::tooDeep:
      ticket.finish(false, "Bad response: nested deeper than " + std::to_string(McpJson::kMaxDepth) + " levels");
      return;
    case McpJson::ParseStatus::syntax:
      ticket.finish(false, "Bad response: " + parseErrorOf(body));
      return;
    case McpJson::ParseStatus::ok:
      break;
  }
  try {
    json list = parsed.value(listKey, json::array());
    ticket.finish(true, McpJson::write(json{{listKey, std::move(list)}}, 2));
  } catch (const json::exception& error) {
    ticket.finish(false, std::string("Bad response: ") + error.what());
  }
}

}  // namespace

json ZrvMcpTools::listLocalAssets(const json& arguments) {
  const std::string assetType = arguments.value("assetType", std::string());
  json listing = json::object();
  for (const char* type : kListedTypes) {
    if (!assetType.empty() && assetType != type) continue;
    json kept = json::array();
    for (const std::string& name : LocalStorage::listLocalAssets(type)) {
      if (ZrvAssetFormats::isExtensionAllowed(type, name)) kept.push_back(name);
    }
    listing[type] = std::move(kept);
  }
  if (listing.empty()) {
    return errorResult("Unknown assetType \xe2\x80\x94 use models | textures | sounds (or omit for all).");
  }
  listing["note"] = "Reference a file in game XML as local:<fileName>.";
  return textResult(McpJson::write(listing, 2));
}

json ZrvMcpTools::importAsset(const json& arguments) {
  const std::string sourcePath = arguments.value("sourcePath", std::string());
  const std::string assetType = arguments.value("assetType", std::string());
  const std::vector<std::string>& extensions = ZrvAssetFormats::allowedExtensionsFor(assetType);
  if (sourcePath.empty() || extensions.empty()) {
    return errorResult("import_asset requires 'sourcePath' and 'assetType' (models | textures | sounds).");
  }
  // Nothing is looked up before every argument passed: an absolute path,
  // and a source that is a file of the type by its own name (a renamed
  // copy of any file the user can read would carry it out of the machine).
  if (!fs::path(sourcePath).is_absolute()) return errorResult("sourcePath must be an absolute path: " + sourcePath);
  const std::string sourceName = fs::path(sourcePath).filename().string();
  if (!ZrvAssetFormats::isExtensionAllowed(assetType, sourceName)) {
    return errorResult("Unsupported " + assetType + " extension for '" + sourceName + "'. Allowed: " + joined(extensions));
  }
  std::string name = arguments.value("name", std::string());
  if (name.empty()) name = sourceName;
  // The store takes one plain name only; anything else is said here rather
  // than as a failed copy.
  if (!LocalStorage::isStorableAssetName(name)) return errorResult("Invalid target name: " + name);
  if (!ZrvAssetFormats::isExtensionAllowed(assetType, name)) {
    return errorResult("Unsupported " + assetType + " extension for '" + name + "'. Allowed: " + joined(extensions));
  }
  if (!importableSource(sourcePath)) return errorResult(unreadableText(sourcePath));
  if (assetType == "videos") {
    const std::string refusal = ChosenFileCheck::videoRefusal(sourcePath, {});
    if (!refusal.empty()) return errorResult(refusedText(name, refusal));
  }

  const bool model = assetType == "models";
  const std::string destination = LocalStorage::getAssetFilePath(assetType, name);
  std::error_code ec;
  const fs::file_status existing = fs::symlink_status(destination, ec);
  if (fs::exists(existing)) {
    // Overwriting replaces a file or a link (never what the link points
    // to); a folder or anything else there stays. A model that is refused
    // replaces nothing, and a model replaced takes its side files along.
    const bool replaceable = fs::is_regular_file(existing) || fs::is_symlink(existing);
    if (!replaceable || !arguments.value("overwrite", false)) return errorResult(existsText(name));
    if (model) {
      const std::string refusal = LocalModelImport::inspect(sourcePath, name).refusal;
      if (!refusal.empty()) return errorResult(refusedText(name, refusal));
    }
    if (!model || !LocalStorage::deleteLocalAsset(assetType, name)) fs::remove(destination, ec);
    // The editor would go on showing the old one from its cached copy.
    if (const std::shared_ptr<AssetLoader> loader = engine ? engine->getAssetLoader() : nullptr) {
      loader->forgetLocalAsset(assetType, name);
    }
  }
  json reply = json::object();
  std::string stored;
  if (model) {
    const LocalImportOutcome outcome = LocalModelImport::import(sourcePath, name, nullptr, false);
    if (!outcome.refusal.empty()) return errorResult(refusedText(name, outcome.refusal));
    stored = outcome.stored;
    reply["sideFiles"] = outcome.brought;
    reply["warnings"] = outcome.notes;
  } else {
    stored = LocalStorage::importAsset(assetType, sourcePath, name, nullptr, false);
  }
  if (stored.empty()) {
    return errorResult("Import failed \xe2\x80\x94 could not copy the file into the local sandbox.");
  }
  const std::string thumbnailPath = arguments.value("thumbnailPath", std::string());
  if (!thumbnailPath.empty() && fs::path(thumbnailPath).is_absolute() &&
      ZrvAssetFormats::isExtensionAllowed("textures", fs::path(thumbnailPath).filename().string()) &&
      importableSource(thumbnailPath)) {
    LocalStorage::importThumbnailFromPath(assetType, stored, thumbnailPath);
  }
  reply["imported"] = stored;
  reply["reference"] = "local:" + stored;
  reply["note"] =
      "Use the reference value as the XML attribute. Projects with local assets play/export on this machine only.";
  return textResult(McpJson::write(reply, 2));
}

json ZrvMcpTools::listUserAssets(const json& arguments) {
  const std::string assetType = arguments.value("assetType", std::string());
  const CloudList* list = nullptr;
  for (const CloudList& candidate : kCloudLists) {
    if (assetType == candidate.assetType) list = &candidate;
  }
  if (list == nullptr) return errorResult("list_user_assets requires assetType models | textures | sounds.");
  AuthenticationManager& account = AuthenticationManager::getInstance();
  if (!account.isAuthenticated()) {
    return errorResult("Not logged in \xe2\x80\x94 cloud assets need the user to log in first.");
  }
  const std::shared_ptr<MyHttpClient> client = engine ? engine->getHttpClient() : nullptr;
  if (!client) return errorResult("No HTTP client available.");
  json refusal;
  if (!beginOperation("list_user_assets", refusal)) return refusal;
  auto ticket = operationTicket();

  const std::string body =
      std::string("action=") + list->action + "&token=" + UrlUtils::urlEncode(account.getSessionToken());
  client->httpPost(
      ApiConfig::getTexturesUrl().c_str(), body,
      [ticket, listKey = std::string(list->listKey)](std::shared_ptr<HttpRequestData> reply) {
        finishCloudList(*ticket, reply.get(), listKey);
      },
      0, true, McpArguments::clampToInt(userAssetsTimeout.count()));
  return textResult("Fetching your cloud " + assetType + " \xe2\x80\x94 poll get_operation_status.");
}

}  // namespace Zorvane3D
