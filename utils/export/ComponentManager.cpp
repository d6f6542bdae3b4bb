/*
 * Finds an export tool already on the system or in the cache, and otherwise downloads and installs
 * it. A request by name tries Debian's package first, then fetches the manifest, whose version and
 * digest go on to ensureTool(); that reuses an install with a matching record or passes the
 * archive's address to installVersionedZip(). The reply is checked, unpacked beside the target
 * folder, renamed into place and then marked with its version record. The later lookups go by that
 * record alone. Between steps the callbacks carry what is needed as captured copies; the one piece
 * of shared state is the replaceable Debian lookup.
 */
#include "utils/export/ComponentManager.h"

#include "utils/account/ApiConfig.h"
#include "utils/core/ZrvLog.h"
#include "utils/desktop/VersionCompare.h"
#include "utils/export/SystemTools.h"
#include "utils/net/MyHttpClient.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/ZipExtractor.h"

#include <mbedtls/sha256.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <utility>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

// The tools must run here: the manifest and archives of this platform.
constexpr const char* kToolsPlatform = "linux";
constexpr const char* kVersionRecord = ComponentManager::kVersionRecord;
// A version record is a few bytes; anything larger is not one of ours.
constexpr std::uint64_t kMaxVersionRecordBytes = 4096;

void logComponents(const std::string& message) { ZrvLog::message("ComponentManager: " + message); }

// Built on the first call, so it can be set even while other static objects are still being
// initialized. It starts out empty, which means SystemTools::debian() is used.
ComponentManager::DebianLookup& debianLookup() {
  static ComponentManager::DebianLookup lookup;
  return lookup;
}

// Empty without a cache root: nothing is looked for or installed then.
std::string inCacheRoot(const std::string& relative) { return FileManager::getCacheSubpath("Zorvane3D", relative); }

std::string manifestUrl() { return ApiConfig::getUpdatesBaseUrl() + "/" + kToolsPlatform + "/tools.json"; }

// For "abc" and "1.2" this ends in "/linux/tools/v1.2/abc.zip". Both parts go in without escaping,
// so they must have passed isPlainToolName() first, as ensureTool() sees to.
std::string archiveUrl(const std::string& name, const std::string& version) {
  return ApiConfig::getUpdatesBaseUrl() + "/" + kToolsPlatform + "/tools/v" + version + "/" + name + ".zip";
}

// Tool names and versions become a folder and a URL path: letters, digits
// and ".-_+" only, so neither can step out of the cache or change the URL.
bool isPlainToolName(const std::string& text) {
  // "." and ".." consist of allowed characters and would pass the loop below, yet as a folder name
  // they mean the current or the parent folder, so they are refused by name.
  if (text.empty() || text.size() > 64 || text == "." || text == "..") return false;
  for (char c : text) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                         c == '-' || c == '_' || c == '+';
    if (!allowed) return false;
  }
  return true;
}

// The string member `key` of a JSON object; empty when absent. Throws for
// a value that is not an object or a member that is not a string.
std::string stringMember(const nlohmann::json& object, const char* key, const char* what) {
  // Needed because find() on a JSON value that is not an object just reports "not found"; an array
  // would then pass for an object without the member.
  if (!object.is_object()) throw std::runtime_error(std::string("the ") + what + " is not an object");
  const auto it = object.find(key);
  return it == object.end() ? std::string() : it->get<std::string>();
}

// "missing" covers a record that is absent, too large or cannot be read from disk, and callers
// pass over it silently. "unreadable" means the text was read but is not a valid record, and
// callers log the reason.
enum class Record { missing, unreadable, read };

// The version a root's record names.
Record readVersionRecord(const std::string& root, std::string& version, std::string& error) {
  const std::string path = root + "/" + kVersionRecord;
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  std::string text;
  // The size is checked before the file is read, so an oversized file is never loaded into memory.
  if (ec || size > kMaxVersionRecordBytes || !FileManager::readTextFile(path, text)) return Record::missing;
  try {
    // An object without a "version" member still counts as read and gives an empty version, so
    // callers have to handle that case themselves.
    version = stringMember(nlohmann::json::parse(text), "version", "version record");
    return Record::read;
  } catch (const std::exception& e) {
    error = ZrvLog::printable(e.what());
    return Record::unreadable;
  }
}

// A path that does not exist is no error for remove_all(). Other failures are dropped here and can
// show up in the step that next needs the path, such as the rename.
void removeQuietly(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

// The manifest path's failures also say which Debian package brings the tool.
ComponentManager::Done withPackageHint(const std::string& name, ComponentManager::Done done) {
  const std::string packages = SystemTools::debianPackages(name);
  // An empty callback is returned as it is. Wrapping it would give a callable that looks set,
  // passes the "if (done)" tests and throws when it calls the empty one.
  if (!done || packages.empty()) return done;
  // The number of packages is read from the text: "a" gives "package a." and "a and b" gives
  // "packages a and b.".
  const std::string noun = packages.find(" and ") == std::string::npos ? "package " : "packages ";
  return [done, hint = " Or install the Debian " + noun + packages + "."](bool success, const std::string& text) {
    // On success the text is the installed folder's path, so the hint may be added to failures
    // only.
    done(success, success ? text : text + hint);
  };
}

void onManifest(const std::shared_ptr<HttpRequestData>& reply, const std::string& name,
                const std::shared_ptr<MyHttpClient>& client, const ComponentManager::Progress& progress,
                const ComponentManager::Done& done) {
  if (!reply || !reply->success || reply->responseBody.empty()) {
    if (done) {
      done(false, "Couldn't reach the tools service (HTTP " + std::to_string(reply ? reply->statusCode : 0) +
                      "). An internet connection is required the first time.");
    }
    return;
  }
  std::string version;
  std::string sha256;
  bool hasEntry = false;
  try {
    const nlohmann::json manifest = nlohmann::json::parse(reply->responseText());
    // One version holds for the whole manifest, while digests are kept per tool, as in {"version":
    // "1.2", "tools": {"abc": {"sha256": "..."}}}.
    version = stringMember(manifest, "version", "manifest");
    const auto tools = manifest.find("tools");
    if (tools != manifest.end() && tools->is_object()) {
      const auto entry = tools->find(name);
      if (entry != tools->end()) {
        sha256 = stringMember(*entry, "sha256", "tool entry");
        hasEntry = true;
      }
    }
  } catch (const std::exception& e) {
    logComponents("failed to parse tools manifest: " + ZrvLog::printable(e.what()));
    hasEntry = false;
  }
  // A manifest that does not parse, a tool it does not list and an entry without a version or
  // digest end in the same sentence for the user; just the parse error is logged.
  if (!hasEntry || version.empty() || sha256.empty()) {
    if (done) done(false, "The tools service has no entry for " + name + ".");
    return;
  }
  ComponentManager::ensureTool(name, version, sha256, client, progress, done);
}

void onComponentDownloaded(const std::shared_ptr<HttpRequestData>& reply, const std::string& root,
                           const std::string& version, const std::string& sha256, const std::string& displayName,
                           const ComponentManager::Progress& progress, const ComponentManager::Done& done,
                           const ComponentManager::DownloadFailure& downloadFailure) {
  const auto fail = [&done](const std::string& error) {
    if (done) done(false, error);
  };
  if (!reply || !reply->success || reply->responseBody.empty()) {
    const std::int32_t status = reply ? reply->statusCode : 0;
    const std::string message = downloadFailure ? downloadFailure(status)
                                                : "Failed to download " + displayName + " (HTTP " +
                                                      std::to_string(status) +
                                                      "). An internet connection is required the first time.";
    logComponents(message);
    fail(message);
    return;
  }
  // The digests are compared as text and sha256Hex() writes lower case, so the expected one must
  // be lower case too. If the digest cannot be computed, the empty result differs from the
  // expected text and the archive is refused.
  if (!sha256.empty() && ComponentManager::sha256Hex(reply->responseBody) != sha256) {
    logComponents(displayName + " checksum mismatch \xE2\x80\x94 refusing to install");
    fail("Downloaded " + displayName + " failed its integrity check.");
    return;
  }
  if (progress) progress(0.9f, "Extracting " + displayName);

  // Both temporary paths sit next to the root, as in "v1.2.tmp.zip" and "v1.2.tmp.dir" for "v1.2".
  // Sharing the parent folder keeps the rename below within one file system.
  const std::string zipPath = root + ".tmp.zip";
  const std::string tmpDir = root + ".tmp.dir";
  // Clears what an interrupted install may have left, so that old files cannot mix with the newly
  // unpacked ones.
  removeQuietly(zipPath);
  removeQuietly(tmpDir);
  if (!FileManager::writeBinaryFile(zipPath, reply->responseBody)) {
    fail("Failed to write " + displayName + " to disk.");
    return;
  }
  if (!FileManager::createDirectories(tmpDir)) {
    removeQuietly(zipPath);
    fail("Failed to create a temporary extraction directory.");
    return;
  }
  std::string reason;
  const bool extracted = ZipExtractor::extract(zipPath, tmpDir, ZipExtractLimits(), reason);
  // The archive is of no use after the extraction, whichever way it went, so it is removed before
  // the result is looked at.
  removeQuietly(zipPath);
  if (!extracted) {
    removeQuietly(tmpDir);
    logComponents("failed to extract " + displayName + ": " + reason);
    fail("Failed to extract " + displayName + ".");
    return;
  }
  // The old install goes first because a folder cannot be renamed onto one that still has
  // contents. It goes this late so that a failed download, check or extraction leaves it
  // untouched.
  removeQuietly(root);
  std::error_code ec;
  fs::rename(tmpDir, root, ec);
  if (ec) {
    removeQuietly(tmpDir);
    logComponents("rename into place failed: " + ec.message());
    fail("Failed to install " + displayName + ".");
    return;
  }
  // Written last, into the folder already in place. A failure here still counts as an install, but
  // without the record isInstalledVersionCurrent() says no and the next ensureTool() downloads
  // again.
  if (!FileManager::writeTextFile(root + "/" + kVersionRecord, nlohmann::json{{"version", version}}.dump())) {
    logComponents("warning: failed to write version.json (" + displayName + " still usable)");
  }
  logComponents(displayName + " installed at " + root);
  if (progress) progress(1.0f, displayName + " ready");
  if (done) done(true, root);
}

// The leading digits of a version component ("10rc2" gives "10").
std::string leadingDigits(const std::string& component) {
  std::size_t end = 0;
  while (end < component.size() && component[end] >= '0' && component[end] <= '9') ++end;
  return component.substr(0, end);
}

// Keeps empty components and returns at least one: "1.2" gives "1" and "2", "1." gives "1" and "",
// and an empty text gives a single "".
std::vector<std::string> splitVersion(const std::string& version) {
  std::vector<std::string> components;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = version.find('.', start);
    // For "10.2" the first dot is at 2, so substr(0, 2) gives "10" and the search goes on at 3;
    // with no further dot the rest, "2", is the last component.
    components.push_back(version.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) return components;
    start = dot + 1;
  }
}

}  // namespace

void ComponentManager::setDebianLookup(DebianLookup lookup) { debianLookup() = std::move(lookup); }

void ComponentManager::ensureToolFromManifest(const std::string& name, std::shared_ptr<MyHttpClient> client,
                                              Progress progress, Done done) {
  const SystemTools::Location system = debianLookup() ? debianLookup()(name) : SystemTools::debian(name);
  if (system.found()) {
    logComponents(name + " found in Debian's packages at " + system.folder);
    if (progress) {
      progress(0.0f, "Checking for " + name);
      progress(1.0f, name + " ready");
    }
    if (done) done(true, system.folder);
    return;
  }
  // Comes after the Debian branch, where no hint is needed, and before the client check, so that
  // this failure and the later ones carry it.
  done = withPackageHint(name, std::move(done));
  if (!client) {
    if (done) done(false, "HTTP client not initialized.");
    return;
  }
  const std::string url = manifestUrl();
  logComponents("fetching tools manifest: " + url);
  if (progress) progress(0.0f, "Checking for " + name);
  // The callback holds the shared pointer because the same client is needed again for the archive
  // once the manifest is in.
  client->httpGet(
      url.c_str(),
      [name, client, progress, done](std::shared_ptr<HttpRequestData> reply) {
        onManifest(reply, name, client, progress, done);
      },
      false, 2, false, false, {});
}

void ComponentManager::ensureTool(const std::string& name, const std::string& version, const std::string& sha256,
                                  std::shared_ptr<MyHttpClient> client, Progress progress, Done done) {
  // installVersionedZip() takes an empty digest to mean "do not check", so a tool without one has
  // to be stopped here.
  if (sha256.empty()) {
    if (done) done(false, name + " is missing its integrity hash.");
    return;
  }
  // Both checks must come before getToolRoot() and archiveUrl(), which put the two texts into a
  // path and a URL as they are.
  if (!isPlainToolName(name) || !isPlainToolName(version)) {
    logComponents("refusing tool " + ZrvLog::printable(name) + " version " + ZrvLog::printable(version) +
           ": not a plain name");
    if (done) done(false, "The tools service has no entry for " + name + ".");
    return;
  }
  const std::string root = getToolRoot(name, version);
  // Goes by the record alone; the installed files are not hashed again. No request is made on this
  // path, so it works without a client.
  if (isInstalledVersionCurrent(root, version)) {
    logComponents(name + " up to date (v" + version + ") at " + root);
    if (progress) progress(1.0f, name + " ready");
    if (done) done(true, root);
    return;
  }
  installVersionedZip(archiveUrl(name, version), root, version, sha256, name, std::move(client), std::move(progress),
                      std::move(done));
}

void ComponentManager::installVersionedZip(const std::string& url, const std::string& root, const std::string& version,
                                           const std::string& sha256, const std::string& displayName,
                                           std::shared_ptr<MyHttpClient> client, Progress progress, Done done,
                                           DownloadFailure downloadFailure) {
  if (!client) {
    if (done) done(false, "HTTP client not initialized.");
    return;
  }
  // The install replaces `root` and its temporary neighbours: only ever a
  // folder of the cache root, never one a missing root would stand for.
  if (!FileManager::isStrictlyInside(FileManager::getCachePath("Zorvane3D"), root)) {
    if (done) done(false, "No folder to install " + displayName + " in: the program's data folder cannot be made.");
    return;
  }
  logComponents("downloading " + displayName + ": " + url);
  if (progress) progress(0.0f, "Downloading " + displayName);
  HttpProgressCallback onTransfer;
  if (progress) {
    // Scales the download to the first 0.9 of the bar and leaves the rest to the extraction: 50 of
    // 100 bytes report 0.45, and 120 of 100 would give 1.08 but are held at 0.9. A total of 0
    // reports nothing, which also avoids dividing by zero.
    onTransfer = [progress, displayName](std::uint64_t received, std::uint64_t total) {
      if (total == 0) return;
      // A server that sends more than it announced must not fill the bar
      // past the download's share.
      const float fraction = std::min(static_cast<float>(received) / static_cast<float>(total) * 0.9f, 0.9f);
      progress(fraction, "Downloading " + displayName);
    };
  }
  client->httpGet(
      url.c_str(),
      [root, version, sha256, displayName, progress, done,
       downloadFailure = std::move(downloadFailure)](std::shared_ptr<HttpRequestData> reply) {
        onComponentDownloaded(reply, root, version, sha256, displayName, progress, done, downloadFailure);
      },
      false, 3, false, false, onTransfer);
}

std::string ComponentManager::findInstalledToolRoot(const std::string& name) {
  if (!isPlainToolName(name)) return "";
  const fs::path base = inCacheRoot("tools/" + name);
  std::error_code ec;
  if (base.empty() || !fs::exists(base, ec)) return "";
  std::string best;
  std::string bestVersion;
  // The error code variant does not throw. An error while listing ends the loop, and the best
  // version found up to then is returned.
  for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    // symlink_status() does not follow links, so a link to a folder is skipped like a plain file.
    if (!fs::is_directory(it->symlink_status(typeError)) || typeError) continue;
    const std::string folder = it->path().string();
    std::string version;
    std::string error;
    switch (readVersionRecord(folder, version, error)) {
      case Record::missing:
        continue;
      case Record::unreadable:
        logComponents("skipping unreadable tool version.json: " + error);
        continue;
      case Record::read:
        break;
    }
    if (version.empty()) continue;
    // The recorded version decides, not the folder's name, and by number: 1.10 beats 1.9. Since
    // the comparison is strict, the first folder met stays when two versions are equal.
    if (best.empty() || compareVersions(version, bestVersion) > 0) {
      best = folder;
      bestVersion = version;
    }
  }
  return best;
}

bool ComponentManager::isInstalledVersionCurrent(const std::string& root, const std::string& version) {
  if (!FileManager::fileSystemFileExists(root)) return false;
  std::string recorded;
  std::string error;
  switch (readVersionRecord(root, recorded, error)) {
    case Record::missing:
      return false;
    case Record::unreadable:
      logComponents("failed to parse version.json: " + error);
      return false;
    case Record::read:
      break;
  }
  // Compares exact text, unlike compareVersions(): a record of "1.2" is not current for "1.2.0",
  // though the two rank as equal there.
  return recorded == version;
}

// For "abc" and "1.2" the folder is "tools/abc/v1.2" in the cache root. The arguments are not
// checked here; that is up to the caller.
std::string ComponentManager::getToolRoot(const std::string& name, const std::string& version) {
  return inCacheRoot("tools/" + name + "/v" + version);
}

std::string ComponentManager::sha256Hex(const std::vector<unsigned char>& bytes) {
  unsigned char digest[32];
  // The last argument, 0, selects SHA-256 rather than SHA-224, and the digest then fills the 32
  // bytes.
  if (mbedtls_sha256_ret(bytes.data(), bytes.size(), digest, 0) != 0) return "";
  static const char* const kHex = "0123456789abcdef";
  std::string text;
  text.reserve(64);
  for (unsigned char byte : digest) {
    // The high half of the byte comes first, so 0xa3 becomes "a3"; 32 bytes give the 64 digits
    // reserved above.
    text += kHex[byte >> 4];
    text += kHex[byte & 0x0f];
  }
  return text;
}

int ComponentManager::compareVersions(const std::string& a, const std::string& b) {
  const std::vector<std::string> x = splitVersion(a);
  const std::vector<std::string> y = splitVersion(b);
  // Runs to the longer version's end, and the first difference decides. For "1.10rc2" and "1.9"
  // the first components tie, then "10" against "9" makes the first one newer. "1.2" and "1.2.0"
  // tie throughout, as the absent third component counts as 0.
  for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
    const std::string left = i < x.size() ? leadingDigits(x[i]) : "";
    const std::string right = i < y.size() ? leadingDigits(y[i]) : "";
    const int order = VersionCompare::compareDigits(left, right);
    if (order != 0) return order;
  }
  return 0;
}

}  // namespace Zorvane3D
