// The catalogue's requests to the asset service: lists, uploads, deletes.
#include "editor/assetlibrary/AssetCatalog.h"

#include "engine/core/Zorvane3DEngine.h"
#include "utils/account/ApiConfig.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/account/ResourceLoader.h"
#include "utils/net/MultipartField.h"
#include "utils/net/MyHttpClient.h"
#include "utils/net/UrlUtils.h"
#include "utils/storage/FileManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace Zorvane3D {

namespace {

std::shared_ptr<MyHttpClient> httpClientOf(Zorvane3DEngine* engine) {
  return engine ? engine->getHttpClient() : nullptr;
}

// The asset an upload sent: its request's first file part, read from the
// request's body, the one copy the upload held.
AssetCatalog::Bytes uploadedBytes(const HttpRequestData& reply) {
  if (reply.fileParts.empty()) return {};
  const auto [offset, length] = reply.fileParts.front();
  if (offset > reply.requestBody.size() || length > reply.requestBody.size() - offset) return {};
  const auto first = reply.requestBody.begin() + static_cast<std::ptrdiff_t>(offset);
  return AssetCatalog::Bytes(first, first + static_cast<std::ptrdiff_t>(length));
}

// The session token when a user is signed in; empty otherwise.
std::string activeToken() {
  const AuthenticationManager& account = AuthenticationManager::getInstance();
  return account.isAuthenticated() ? account.getSessionToken() : std::string();
}

std::string bodyOf(const std::shared_ptr<HttpRequestData>& reply) {
  return reply ? reply->responseText() : std::string();
}

int statusOf(const std::shared_ptr<HttpRequestData>& reply) { return reply ? reply->statusCode : -1; }

bool succeeded(const std::shared_ptr<HttpRequestData>& reply) { return reply && reply->success; }

// An upload or delete reply: {"success": bool, "error": text}. Returns
// false (with `parseError` set) for a body of any other shape.
bool readOutcome(const std::string& body, bool& success, std::string& error, bool& hasError, std::string& parseError) {
  try {
    const nlohmann::json root = nlohmann::json::parse(body);
    if (!root.is_object()) {
      parseError = "reply is not an object";
      return false;
    }
    success = false;
    hasError = false;
    if (const auto flag = root.find("success"); flag != root.end()) {
      if (!flag->is_boolean()) {
        parseError = "\"success\" is not a boolean";
        return false;
      }
      success = flag->get<bool>();
    }
    if (const auto text = root.find("error"); text != root.end()) {
      if (!text->is_string()) {
        parseError = "\"error\" is not a string";
        return false;
      }
      error = text->get<std::string>();
      hasError = true;
    }
    return true;
  } catch (const nlohmann::json::exception& failure) {
    parseError = failure.what();
    return false;
  }
}

}  // namespace

void AssetCatalog::fetchList() {
  if (config.localOnly) {
    listLoaded = true;
    return;
  }
  if (!config.resourceType.empty()) {
    fetchResourceList();
    return;
  }
  if (requestInFlight) {
    refetchPending = true;
    return;
  }
  const auto client = httpClientOf(engine);
  if (!client) return;
  requestInFlight = true;
  loading = true;
  std::string body = "action=" + config.listAction;
  if (const std::string token = activeToken(); !token.empty()) body += "&token=" + UrlUtils::urlEncode(token);
  const std::weak_ptr<AssetCatalog> weak = weak_from_this();
  client->httpPost(
      ApiConfig::getTexturesUrl().c_str(), body,
      [weak](std::shared_ptr<HttpRequestData> reply) {
        const auto self = weak.lock();
        if (!self) return;
        self->requestInFlight = false;
        self->loading = false;
        self->listLoaded = true;
        if (succeeded(reply)) {
          self->parseListResponse(bodyOf(reply));
        } else {
          self->log("Failed to fetch " + self->config.assetKey + ", status=" + std::to_string(statusOf(reply)));
        }
        if (self->refetchPending) {
          self->refetchPending = false;
          self->fetchList();
        }
      },
      0, true, 30000);
}

void AssetCatalog::parseStorageBlock(const nlohmann::json& root) {
  hasStorageInfo = false;
  if (!root.is_object()) return;
  const auto storage = root.find("storage");
  if (storage == root.end() || !storage->is_object()) return;
  const auto unlimited = storage->find("unlimited");
  storageUnlimited = unlimited != storage->end() && unlimited->is_boolean() && unlimited->get<bool>();
  const auto megabytes = [&](const char* key) {
    const auto value = storage->find(key);
    return value != storage->end() && value->is_number() ? value->get<float>() : 0.0f;
  };
  storageUsedMb = megabytes("used_mb");
  storageQuotaMb = megabytes("quota_mb");
  hasStorageInfo = true;
}

void AssetCatalog::uploadToServer(const std::string& fileName, Bytes bytes, Bytes thumbBytes,
                                  const std::string& thumbFileName, Done done) {
  const auto client = httpClientOf(engine);
  if (!client) return;
  uploading = true;
  lastMessage.clear();
  std::vector<MultipartField> parts;
  parts.push_back(MultipartField::text("action", config.uploadAction));
  parts.push_back(MultipartField::text("fileName", fileName));
  if (const std::string token = activeToken(); !token.empty()) parts.push_back(MultipartField::text("token", token));
  parts.push_back(MultipartField::file(config.uploadField, fileName, std::move(bytes), "application/octet-stream"));
  if (!thumbBytes.empty()) {
    parts.push_back(MultipartField::file("thumbData", thumbFileName.empty() ? "thumb" : thumbFileName,
                                         std::move(thumbBytes), "application/octet-stream"));
  }
  const std::weak_ptr<AssetCatalog> weak = weak_from_this();
  client->httpPostMultipart(
      ApiConfig::getTexturesUrl().c_str(), parts,
      [weak, fileName, done = std::move(done)](std::shared_ptr<HttpRequestData> reply) {
        const auto self = weak.lock();
        if (!self) return;
        self->uploading = false;
        bool accepted = false;
        if (!succeeded(reply)) {
          self->lastMessage = "Upload failed";
          self->log("Upload failed, status=" + std::to_string(statusOf(reply)));
        } else {
          bool success = false;
          bool hasError = false;
          std::string error;
          std::string parseError;
          if (!readOutcome(bodyOf(reply), success, error, hasError, parseError)) {
            self->lastMessage = "Error parsing response";
            self->log("Upload response parse error: " + parseError);
          } else if (success) {
            self->lastMessage = "Uploaded!";
            self->onUploadSuccess(fileName, uploadedBytes(*reply));
            self->fetchList();
            accepted = true;
          } else {
            self->lastMessage = hasError ? error : "Upload failed";
          }
        }
        const std::string reference = self->username.empty() ? std::string() : self->username + "/" + fileName;
        if (done) done(accepted, reference);
      },
      0, true);
}

namespace {

std::string oneDecimal(float value) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(value));
  return text;
}

}  // namespace

bool AssetCatalog::uploadFromFile(const FileData& file, Done done) {
  const bool fromPath = file.data.empty() && !file.path.empty();
  std::error_code sizeError;
  const std::uintmax_t size =
      fromPath ? std::filesystem::file_size(file.path, sizeError) : static_cast<std::uintmax_t>(file.data.size());
  if (sizeError || size == 0) {
    lastMessage = "Could not read " + file.name;
    return false;
  }
  if (hasStorageInfo && !storageUnlimited) {
    const float freeMb = storageQuotaMb - storageUsedMb;
    const float fileMb = static_cast<float>(size) * (1.0f / 1048576.0f);
    if (freeMb < fileMb) {
      lastMessage = "Not enough cloud storage: file is " + oneDecimal(fileMb) + " MB, " +
                    oneDecimal(std::max(freeMb, 0.0f)) + " MB free";
      return false;
    }
  }
  Bytes bytes;
  if (!fromPath) {
    bytes = file.data;
  } else if (!FileManager::readBinaryFile(file.path, bytes)) {
    bytes.clear();
  }
  if (bytes.empty()) {
    lastMessage = "Could not read " + file.name;
    return false;
  }
  uploadToServer(file.name, std::move(bytes), {}, "", std::move(done));
  return true;
}

void AssetCatalog::onUploadSuccess(const std::string& fileName, const Bytes& bytes) {
  if (username.empty()) return;
  const auto client = httpClientOf(engine);
  if (client && !bytes.empty()) client->updateCache(assetUrl(fileName, true), bytes);
  invalidateThumbnail(fileName);
}

void AssetCatalog::deleteAsset(const std::string& fileName, Done done) {
  if (!config.resourceType.empty()) {
    deleteResourceByName(fileName, std::move(done));
    return;
  }
  const auto client = httpClientOf(engine);
  if (!client) return;
  std::string body = "action=deleteAsset&assetType=" + UrlUtils::urlEncode(config.assetKey) +
                     "&fileName=" + UrlUtils::urlEncode(fileName);
  if (const std::string token = activeToken(); !token.empty()) body += "&token=" + UrlUtils::urlEncode(token);
  const std::weak_ptr<AssetCatalog> weak = weak_from_this();
  client->httpPost(
      ApiConfig::getTexturesUrl().c_str(), body,
      [weak, fileName, done = std::move(done)](std::shared_ptr<HttpRequestData> reply) {
        const auto self = weak.lock();
        if (!self) return;
        bool deleted = false;
        std::string message;
        if (!succeeded(reply)) {
          message = "Delete failed";
        } else {
          bool success = false;
          bool hasError = false;
          std::string error;
          std::string parseError;
          if (!readOutcome(bodyOf(reply), success, error, hasError, parseError)) {
            message = "Error parsing response";
          } else if (success) {
            self->onDeleteSuccess(fileName);
            deleted = true;
          } else {
            message = hasError ? error : "Delete failed";
          }
        }
        if (!deleted) self->lastMessage = message;
        if (done) done(deleted, message);
      },
      0, true, 30000);
}

void AssetCatalog::deleteResourceByName(const std::string& name, Done done) {
  const auto found = resourceIds.find(name);
  if (found == resourceIds.end() || found->second.empty()) {
    lastMessage = "Could not resolve cloud id for '" + name + "'";
    if (done) done(false, lastMessage);
    return;
  }
  const std::weak_ptr<AssetCatalog> weak = weak_from_this();
  ResourceLoader::getInstance().deleteResource(
      found->second, [weak, name, done = std::move(done)](bool success, const std::string&, const std::string& error) {
        const auto self = weak.lock();
        if (!self) return;
        if (success) {
          self->onDeleteSuccess(name);
          if (done) done(true, "");
          return;
        }
        self->lastMessage = error.empty() ? "Delete failed" : error;
        if (done) done(false, self->lastMessage);
      });
}

void AssetCatalog::onDeleteSuccess(const std::string& fileName) {
  if (const auto client = httpClientOf(engine)) client->removeFromCache(assetUrl(fileName, true));
  invalidateThumbnail(fileName);
  listLoaded = false;
  fetchList();
}

}  // namespace Zorvane3D
