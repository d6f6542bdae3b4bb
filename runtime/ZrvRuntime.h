#pragma once

#include "engine/core/Zorvane3DEngine.h"

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D {

struct HttpRequestData;

// The engine of a program that runs compiled games: the player and the
// editor stand on it. A load goes from a published-game id (or a package a
// host holds) through download, extraction and the asset step to the
// game's Lua text and its start-up coroutine, with the loader showing
// progress; each stage's outcome reaches the virtual hooks below.
//
// Loads are numbered with the engine's reloads: a newer load, or a reload
// of the engine's own, makes every late reply and callback of an older one
// a no-op.
class ZrvRuntime : public Zorvane3DEngine {
 public:
  explicit ZrvRuntime(const std::string& name);

  // Hooks, in slot order.
  std::string getProjectId() const override { return resourceId; }
  // Fetches the package of userId/resourceId from the service.
  virtual void downloadGamePackage();
  // Logs, then fails the load at "download".
  virtual void onDownloadFailed(const std::string& error);
  virtual void onGameLoaded() {}
  // Logs, keeps the stage and the reason (until the next load), clears
  // `loading` and hides the loader.
  virtual void onLoadFailed(const std::string& stage, const std::string& message);
  // Logs and goes on with the extracted package.
  virtual void onVersionMismatch(std::int32_t packageVersion);

  void setup() override;
  void setGamePid(const std::string& pid) { gamePid = pid; }
  // Takes the id's halves when it parses; keeps the earlier ones when not.
  void parsePid(const std::string& pid);
  void loadGameByPid();
  // A package a subclass fetched for the current load.
  void onPackageDownloaded(const std::vector<std::uint8_t>& bytes);
  void extractZipAndLoadAssets(const std::vector<std::uint8_t>& bytes);
  // Plays a package the host carries, its assets answered from `assetsPath`
  // (an exported game's media folder): the service's asset URLs and, from
  // now on, the "local:" assets and their side files.
  void loadEmbeddedPackage(const std::vector<std::uint8_t>& bytes, const std::string& assetsPath);
  void onAssetsLoaded();
  void executeBytecodeAndStartCoroutine();
  // Rewind: the accepted package again, without a download.
  void restartFromBytecode();
  void setAssetLoadingProgress(double fraction);

  // The number of the load under way (0 before the first), for a
  // subclass's own requests: a reply for a number no longer current is
  // dropped.
  std::uint64_t currentLoadNumber() const { return loadTicket ? loadTicket->generation : 0; }
  bool isCurrentLoad(std::uint64_t number) const { return number != 0 && number == scriptReloadGeneration; }

  const std::string& getGamePid() const { return gamePid; }
  const std::string& getUserId() const { return userId; }
  const std::string& getResourceId() const { return resourceId; }
  std::int32_t getYieldCount() const { return yieldCount; }
  std::int32_t getCompilerVersion() const { return compilerVersion; }
  bool isLoading() const { return loading; }
  bool hasBytecode() const { return !bytecode.empty(); }
  // Why the last load did not reach the game: its stage ("download",
  // "compilation", "extract", "execute"; "pid" for an id that names no
  // game) and reason; both empty while a load runs or after one succeeded.
  const std::string& getLoadFailureStage() const { return loadFailureStage; }
  const std::string& getLoadFailure() const { return loadFailure; }

 protected:
  // What a failed request of a load reports: "HTTP " + status (with the
  // client's own reason when it has one), or "no response".
  static std::string replyError(const std::shared_ptr<HttpRequestData>& reply);

  std::string gamePid;
  std::string userId;
  std::string resourceId;
  // The Lua text of the last package accepted, and what came with it.
  std::string bytecode;
  pugi::xml_document assetsDocument;
  std::int32_t yieldCount = 0;
  std::int32_t compilerVersion = 0;
  bool loading = false;
  bool versionMismatchHandled = false;
  bool embeddedPackage = false;
  std::string loadFailureStage;
  std::string loadFailure;

 private:
  // Numbers a new load, shows the loader at 0.
  void beginLoad();
  // The asset step; `fresh` empties the asset loader's tables first.
  void loadAssets(bool fresh);
  bool isCurrent(const std::shared_ptr<ScriptLoadTicket>& ticket) const {
    return ticket && isCurrentReload(*ticket);
  }
  void extractPackage(const std::vector<std::uint8_t>& bytes);

  std::shared_ptr<ScriptLoadTicket> loadTicket;
};

}  // namespace Zorvane3D
