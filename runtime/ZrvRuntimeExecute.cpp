// From an accepted package to a playing game: the asset step, the game's
// document and Lua text, the start-up coroutine; and Rewind.
#include "runtime/ZrvRuntime.h"

#include "engine/assets/AssetLoader.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/script/CodeRunner.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/XmlUtils.h"

namespace Zorvane3D {

void ZrvRuntime::loadAssets(bool fresh) {
  // The game before goes first, or its objects would outlive the reload.
  tearDownForReload();
  const std::shared_ptr<AssetLoader> loader = getAssetLoader();
  if (!loader || !assetsDocument.first_child()) {
    onAssetsLoaded();
    return;
  }
  if (fresh) loader->Clear();
  loader->LoadXmlAssets(
      &assetsDocument,
      [this, ticket = loadTicket] {
        if (isCurrent(ticket)) onAssetsLoaded();
      },
      [this, ticket = loadTicket](double fraction) {
        if (isCurrent(ticket)) setAssetLoadingProgress(fraction);
      },
      3);
}

void ZrvRuntime::onAssetsLoaded() {
  ZrvLog::message("ZrvRuntime: Assets loaded, running bytecode...");
  if (assetsDocument.first_child()) {
    if (const std::shared_ptr<MaterialManager> materials = getMaterialManager()) {
      materials->loadColorMaterials(&assetsDocument, true);
    }
    // The engine's document store holds the game that runs.
    setXmlSourceString(XmlUtils::getXmlString(assetsDocument));
  }
  initGameMode();
  resetLuaState();
  executeBytecodeAndStartCoroutine();
}

void ZrvRuntime::executeBytecodeAndStartCoroutine() {
  const std::shared_ptr<CodeRunner> runner = getCodeRunner();
  if (!runner) {
    onLoadFailed("execute", "CodeRunner not available");
    return;
  }
  if (!runner->runBytecode(bytecode.data(), bytecode.size(), "=game")) {
    onLoadFailed("execute", "Failed to execute bytecode");
    return;
  }
  setPlayStatus(Starting);
  setRunning(true);
  runner->startCoroutineExecution(
      yieldCount,
      [this, ticket = loadTicket] {
        if (!isCurrent(ticket)) return;
        ZrvLog::message("ZrvRuntime: Game loaded and running!");
        loading = false;
        startLoadedGame(true);
        ticket->finish();
        onGameLoaded();
      },
      [this, ticket = loadTicket](float fraction) {
        if (isCurrent(ticket)) setCodeBlocksProgress(fraction);
      },
      30);
}

void ZrvRuntime::restartFromBytecode() {
  if (bytecode.empty()) {
    loadGameByPid();
    return;
  }
  stop({});
  if (const std::shared_ptr<ZrvKeyboard> keys = getKeyboard()) keys->clearKeys();
  // Numbered now: the edit-mode reload that stop queued is stale before it
  // runs, and, with this load in flight, dropping it leaves the loader up.
  beginLoad();
  deferAction([this, ticket = loadTicket] {
    if (!isCurrent(ticket)) return;
    setLoaderProgress(0.0);
    showLoader(true);
    loadAssets(false);
  });
}

}  // namespace Zorvane3D
