// The script update pipeline: every reload of the game document, from the
// teardown through assets, generation and execution to the on-ready
// actions, with the loader's progress and the count of loads in flight.
#include "engine/core/Zorvane3DEngine.h"

#include "engine/assets/AssetLoader.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/AllEngineUI.h"
#include "engine/engineui/Loader.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/script/CodeRunner.h"
#include "engine/ui2d/GameMobileControls.h"
#include "utils/core/ZrvLog.h"
#include "utils/net/MyHttpClient.h"
#include "engine/shaders/ZrvShaderManager.h"

#include <SDL_mouse.h>

namespace Zorvane3D {

Zorvane3DEngine::ScriptLoadTicket::ScriptLoadTicket(std::int32_t* counter, std::uint64_t reloadGeneration,
                                                    std::function<void()> abandoned)
    : inFlightCounter(counter), generation(reloadGeneration), onAbandoned(std::move(abandoned)) {}

Zorvane3DEngine::ScriptLoadTicket::~ScriptLoadTicket() { abandon(); }

void Zorvane3DEngine::ScriptLoadTicket::abandon() {
  if (finished) return;
  finish();
  if (onAbandoned) onAbandoned();
}

void Zorvane3DEngine::ScriptLoadTicket::finish() {
  if (finished) return;
  finished = true;
  if (inFlightCounter) --*inFlightCounter;
}

void Zorvane3DEngine::updateScript(bool play, std::function<void()> onLoaded, bool show,
                                   std::function<void()> onDropped) {
  if (show) {
    setLoaderProgress(0.0);
    showLoader(true);
  }
  auto ticket = newReloadTicket(std::move(onDropped));
  // Two frame ends away: the loader is drawn before the heavy work starts.
  deferAction([this, play, onLoaded = std::move(onLoaded), ticket = std::move(ticket)]() mutable {
    executeUpdateScript(play, std::move(onLoaded), std::move(ticket));
  });
}

std::shared_ptr<Zorvane3DEngine::ScriptLoadTicket> Zorvane3DEngine::newReloadTicket(std::function<void()> onDropped) {
  ++scriptLoadsInFlight;
  // A reload dropped on the way (stop, restart, a newer reload, a failed
  // generation) hides the loader once no other load is left, and tells the
  // one who asked for it.
  return std::make_shared<ScriptLoadTicket>(&scriptLoadsInFlight, ++scriptReloadGeneration,
                                            [this, onDropped = std::move(onDropped)] {
                                              if (scriptLoadsInFlight == 0) showLoader(false);
                                              if (onDropped) onDropped();
                                            });
}

void Zorvane3DEngine::tearDownForReload() {
  clear();
  // Drops a running pipeline's callbacks and gives Lua a fresh state.
  if (codeRunner) codeRunner->stop();
  if (materialManager) {
    materialManager->cleanGameMaterials();
    materialManager->clearLightPickers();
  }
  ZrvLightManager::getInstance()->clear();
}

void Zorvane3DEngine::executeUpdateScript(bool play, std::function<void()> onLoaded,
                                          std::shared_ptr<ScriptLoadTicket> ticket) {
  // A newer reload was asked for since: it does all of this itself.
  if (!ticket || !isCurrentReload(*ticket)) return;
  auto progress = [this](double value) { assetLoaderProgressCallback(value); };
  tearDownForReload();
  if (assetLoader) assetLoader->Clear();
  pugi::xml_document* document = sourceFiles ? sourceFiles->getMainSourceFile() : nullptr;
  auto assetsLoaded = [this, play, onLoaded = std::move(onLoaded), ticket]() {
    onScriptAssetsLoaded(play, onLoaded, ticket);
  };
  if (assetLoader) {
    assetLoader->LoadXmlAssets(document, std::move(assetsLoaded), std::move(progress), 3);
  } else {
    assetsLoaded();
  }
}

void Zorvane3DEngine::onScriptAssetsLoaded(bool play, std::function<void()> onLoaded,
                                           std::shared_ptr<ScriptLoadTicket> ticket) {
  // Assets of an older reload arriving late start no second pipeline.
  if (!isCurrentReload(*ticket)) return;
  ZrvLog::message("Inside LoadXmlAssets callback.");
  if (!scriptParser || !codeRunner) {
    ZrvLog::message(!scriptParser ? "Error: scriptParser is null." : "Error: codeRunner is null.");
    showLoader(false);
    ticket->abandon();
    return;
  }
  codeRunner->setLevelFilter(curLevel);
  pugi::xml_document* document = sourceFiles ? sourceFiles->getMainSourceFile() : nullptr;
  if (materialManager) materialManager->loadColorMaterials(document, true);
  codeRunner->startFullPipeline(
      document,
      [this, play, onLoaded = std::move(onLoaded), ticket] { onScriptPipelineComplete(play, onLoaded, ticket); },
      [this](float value) { setLoaderProgress(static_cast<double>(value) * 0.67 + 0.33); },
      [this, play] { setRunning(play); }, 30);
}

void Zorvane3DEngine::onScriptPipelineComplete(bool play, const std::function<void()>& onLoaded,
                                               const std::shared_ptr<ScriptLoadTicket>& ticket) {
  // A stop or a newer reload asked for meanwhile decides the state now.
  if (!isCurrentReload(*ticket)) return;
  startLoadedGame(play);
  ticket->finish();
  if (onLoaded) onLoaded();
}

void Zorvane3DEngine::startLoadedGame(bool play) {
  if (play) {
    playStatus = Playing;
    if (mobileControls) mobileControls->addGameMobileControls();
  }
  // A game whose objects carry no level has none to enter.
  if (!curLevel.empty()) setLevel(std::string(curLevel));
  ZrvLightManager::getInstance()->updateLightingState();
  runOnReadyActions();
  ZrvShaderManager::getInstance()->refreshScreenShaderActivation();
  showLoader(false);
}

void Zorvane3DEngine::assetLoaderProgressCallback(double progress) { setLoaderProgress(0.33 * progress); }

std::shared_ptr<Loader> Zorvane3DEngine::getLoader() const { return engineUI ? engineUI->getLoader() : nullptr; }

std::shared_ptr<VirtualKeyboard> Zorvane3DEngine::getVirtualKeyboard() const {
  return engineUI ? engineUI->getVirtualKeyboard() : nullptr;
}

void Zorvane3DEngine::showLoader(bool show) {
  if (engineUI) engineUI->getLoader()->showLoader(show);
}

void Zorvane3DEngine::setLoaderProgress(double progress) {
  if (engineUI) engineUI->getLoader()->setProgress(static_cast<float>(progress));
}

void Zorvane3DEngine::setCodeBlocksProgress(float progress) { setLoaderProgress(0.5 + 0.5 * progress); }

void Zorvane3DEngine::setCodeBlocksLogging(bool enabled) {
  codeBlocksLogging = enabled;
  if (codeRunner) codeRunner->setCodeBlocksLogging(enabled);
}

void Zorvane3DEngine::setAssetLoader(std::shared_ptr<AssetLoader> value) { assetLoader = std::move(value); }

void Zorvane3DEngine::updateLoadingCursor() {
  if (httpClient && httpClient->hasLocalFileMapping()) return;
  if (httpClient && httpClient->hasActiveRequests()) {
    if (busyCursorShown) return;
    busyCursorShown = true;
    if (!waitCursor) waitCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAITARROW);
    if (waitCursor) SDL_SetCursor(waitCursor);
  } else if (busyCursorShown) {
    busyCursorShown = false;
    if (!arrowCursor) arrowCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (arrowCursor) SDL_SetCursor(arrowCursor);
  }
}

void Zorvane3DEngine::freeCursors() {
  if (waitCursor) SDL_FreeCursor(waitCursor);
  if (arrowCursor) SDL_FreeCursor(arrowCursor);
  waitCursor = nullptr;
  arrowCursor = nullptr;
}

}  // namespace Zorvane3D
