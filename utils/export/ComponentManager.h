#pragma once

#include "utils/export/SystemTools.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D {

class MyHttpClient;

// Installs the outside tools an export runs (and, through
// installVersionedZip, the export templates) on demand: the service's tools
// manifest names the version and the SHA-256 digest of each tool's archive;
// the archive is downloaded, checked, unpacked by the safe extractor into
// the cache root's "tools/<name>/v<version>" and marked with a
// "version.json" record. Debian's own package of a tool, when installed,
// comes first (see SystemTools). Nothing is kept in memory; installs report
// through their callbacks from the HTTP client's poll.
class ComponentManager {
 public:
  // (fraction 0.0 to 1.0, status text)
  using Progress = std::function<void(float fraction, const std::string& status)>;
  // (success, installed folder or one sentence)
  using Done = std::function<void(bool success, const std::string& text)>;
  using DebianLookup = std::function<SystemTools::Location(const std::string& tool)>;

  // The record an install writes at the top of its root: the install's
  // bookkeeping, never part of what the tool or template holds.
  static constexpr const char* kVersionRecord = "version.json";

  ComponentManager() = delete;

  // Where an install finds Debian's programs of a tool, taken instead of a
  // download: SystemTools::debian unless replaced; an empty lookup restores
  // it. Tests hide a Debian tool with it to reach the download.
  static void setDebianLookup(DebianLookup lookup);

  static void ensureToolFromManifest(const std::string& name, std::shared_ptr<MyHttpClient> client, Progress progress,
                                     Done done);
  static void ensureTool(const std::string& name, const std::string& version, const std::string& sha256,
                         std::shared_ptr<MyHttpClient> client, Progress progress, Done done);
  // The sentence of a failed download from its HTTP status (0: no answer).
  using DownloadFailure = std::function<std::string(std::int32_t status)>;

  // An empty `sha256` skips the digest check (templates carry none). A
  // failed download ends with "Failed to download <displayName> (HTTP n).
  // ..." unless `downloadFailure` gives the sentence.
  static void installVersionedZip(const std::string& url, const std::string& root, const std::string& version,
                                  const std::string& sha256, const std::string& displayName,
                                  std::shared_ptr<MyHttpClient> client, Progress progress, Done done,
                                  DownloadFailure downloadFailure = {});

  // The root of the newest installed version of a tool by its record, or
  // empty. Reads only small version records.
  static std::string findInstalledToolRoot(const std::string& name);
  static bool isInstalledVersionCurrent(const std::string& root, const std::string& version);
  static std::string getToolRoot(const std::string& name, const std::string& version);
  // 64 lower-case hex digits; empty when the digest cannot be computed.
  static std::string sha256Hex(const std::vector<unsigned char>& bytes);

  // Orders two versions by their "."-separated components, each taken as
  // the number its leading digits form (of any length; none counts as 0),
  // missing components counting as 0: negative, zero or positive.
  static int compareVersions(const std::string& a, const std::string& b);
};

}  // namespace Zorvane3D
