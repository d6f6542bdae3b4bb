// The 2D pass: everything 2D the engine shows is one Dear ImGui frame,
// opened just before OGRE renders the window's viewport. Also the engine's
// reaction to a window resize, and the 2D objects it holds itself (the 2D
// gizmo and the video player published to scripts).
#include "engine/core/Zorvane3DEngine.h"

#include "engine/app/ImGuiPixelSpace.h"
#include "engine/app/ZrvEvent.h"
#include "engine/camera/ZrvEditViewFrustum.h"
#include "engine/camera/ZrvGameCameraController.h"
#include "engine/engineui/AllEngineUI.h"
#include "engine/engineui/BaseUI.h"
#include "engine/input/ZrvSyntheticInput.h"
#include "engine/multiplayer/ZrvMultiplayer.h"
#include "engine/script/binding/LuaBinding.h"
#include "engine/ui2d/GameMobileControls.h"
#include "engine/ui2d/ZrvBase2D.h"
#include "engine/ui2d/ZrvGizmo2D.h"
#include "engine/ui2d/ZrvVideo.h"
#include "utils/core/ZrvGuarded.h"
#include "utils/core/ZrvLog.h"
#include "engine/shaders/ZrvShaderManager.h"

#include <OgreViewport.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <exception>

namespace Zorvane3D {

void Zorvane3DEngine::preViewportUpdate(const Ogre::RenderTargetViewportEvent& event) {
  guarded("preViewportUpdate", [&] {
    ZrvAppContext::preViewportUpdate(event);
    // Viewports without overlays (captures, for one) get no 2D pass.
    if (event.source && event.source->getOverlaysEnabled()) {
      draw2D(event);
      centreViewOnFreeRegion(*event.source);
    }
  });
}

void Zorvane3DEngine::centreViewOnFreeRegion(const Ogre::Viewport& viewport) {
  // Only the window's own view: the panels cover it and nothing else.
  if (!camera || viewport.getCamera() != camera) return;
  // A game played in the editor is seen, as its 2D screen is, between the
  // bars that stay; in the player nothing covers it.
  const ZrvFreeRegion free = viewInsets.covered(running);
  const bool covered = free.left > 0.0f || free.top > 0.0f || free.right > 0.0f || free.bottom > 0.0f;
  ZrvEditViewFrustum::apply(*camera, static_cast<float>(viewport.getActualWidth()),
                            static_cast<float>(viewport.getActualHeight()), free, covered);
}

void Zorvane3DEngine::draw2D(const Ogre::RenderTargetViewportEvent& event) {
  const bool drawn = guarded("draw2D", [&] {
    // No ImGui (its overlay failed to come up): nothing can be drawn.
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (!context) return;
    endUndrawnImGuiFrame();
    ImGuiPixelSpace::newFrame();
    draw2DObjects(event);
    updateJoystick(event);
    // While a game runs, paused or not.
    if (running && gameCameraController) gameCameraController->drawMouseLockMessage();
    if (running) ZrvMultiplayer::getInstance()->drawLogin();
    // Over the game's 2D objects; a failure leaves the pass going.
    if (engineUI && !guarded("draw engine UI", [&] { engineUI->draw(event); })) BaseUI::recoverImGuiStack();
    if (syntheticInput) syntheticInput->drawMarkers();
    if (mobileControls) mobileControls->updateGameMobileControls(event);
  });
  if (!drawn) BaseUI::recoverImGuiStack();
}

void Zorvane3DEngine::drawOverlay(const Ogre::RenderTargetViewportEvent& event) {
  const ImGuiContext* context = ImGui::GetCurrentContext();
  if (!engineUI || !context || !context->WithinFrameScope) return;
  if (!guarded("drawOverlay", [&] { engineUI->drawLast(event); })) BaseUI::recoverImGuiStack();
}

void Zorvane3DEngine::endUndrawnImGuiFrame() {
  ImGuiContext* context = ImGui::GetCurrentContext();
  if (context && context->WithinFrameScope) ImGui::EndFrame();
}

void Zorvane3DEngine::draw2DObjects(const Ogre::RenderTargetViewportEvent& event) {
  if (!show2D && !running) return;
  guarded("draw2DObjects", [&] {
    shownLevel = curLevel;
    // A copy: an object may add or remove 2D objects while it draws.
    const std::vector<std::shared_ptr<ZrvBase2D>> objects = objectList2D;
    for (const auto& object : objects) {
      if (!object || !object->isShown()) continue;
      try {
        object->updateViewport(event);
        object->draw(event);
      } catch (const std::exception& error) {
        ZrvLog::error("draw2DObjects item", error.what());
        BaseUI::recoverImGuiStack();
      } catch (...) {
        ZrvLog::unknownError("draw2DObjects item");
        BaseUI::recoverImGuiStack();
      }
    }
    // Over every object it may be moving.
    if (gizmo2D) {
      gizmo2D->updateViewport(event);
      gizmo2D->draw(event);
    }
  });
}

void Zorvane3DEngine::setupGizmo2D() {
  gizmo2D = std::make_shared<ZrvGizmo2D>();
  gizmo2D->setEnable(!running);
}

void Zorvane3DEngine::bindVideoPlayerLua() {
  lua_State* L = lua.get();
  if (!L) return;
  if (!videoPlayer) {
    videoPlayer = std::make_shared<ZrvVideo>();
    videoPlayer->init();
  }
  LuaTable globals = LuaTable::globals(L);
  if (const LuaValue engineTable = globals.get<LuaValue>("engine"); engineTable.type() == LuaType::Table) {
    engineTable.as<LuaTable>().set("videoplayer", videoPlayer);
  }
  globals.set("videoplayer", videoPlayer);
}

void Zorvane3DEngine::windowResized(Ogre::RenderWindow* window) {
  guarded("windowResized", [&] {
    ZrvAppContext::windowResized(window);
    fireEvents(ZrvEventEnum::WindowResized, std::make_shared<ZrvEvent>(ZrvEventEnum::WindowResized));
    ZrvShaderManager::getInstance()->onViewportResized();
  });
}

}  // namespace Zorvane3D
