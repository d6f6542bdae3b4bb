// The editor's frame hooks, window-close hook and key and mouse handlers.
#include "editor/shell/Zorvane3DEditor.h"

#include "editor/blocks/Block.h"
#include "editor/blocks/ContextMenu.h"
#include "editor/chrome/AllUI.h"
#include "editor/chrome/Workflow.h"
#include "engine/camera/ZrvEditorCameraController.h"
#include "engine/document/ZrvSourceFiles.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/account/ResourceLoader.h"
#include "utils/ai/AIChatService.h"
#include "engine/engineui/BaseUI.h"
#include "engine/input/ImGuiCapture.h"
#include "utils/core/ZrvGuarded.h"
#include "utils/core/ZrvLog.h"
#include "utils/desktop/FileDialogUtils.h"
#include "utils/desktop/ZrvAutoUpdater.h"
#include "utils/desktop/ZrvSingleInstance.h"

#include <OgreRenderTargetListener.h>
#include <OgreViewport.h>

#include <utility>

namespace Zorvane3D {

namespace {

constexpr int kKeyEscape = 27;
// SDL's modifier bits: Shift, Ctrl and GUI (Windows or Command), left and right.
constexpr unsigned kShift = 0x0001 | 0x0002;
constexpr unsigned kCtrlOrGui = 0x0040 | 0x0080 | 0x0400 | 0x0800;

enum class Shortcut { None, Undo, Redo, Escape };

// The editor's shortcuts that act on the document. While a text field has
// keyboard focus none of them does: undo, redo, copy, paste, cut, delete,
// select-all and the gizmo's keys go to the field (through the engine's
// handlers, which keep them from the game and the gizmo too). Nor does the
// Escape that cancels a dialog: it lets go of nothing in the scene.
Shortcut shortcutOf(const OgreBites::KeyboardEvent& evt) {
  if (ImGuiCapture::keyTaken(evt.keysym.sym)) return Shortcut::None;
  if (evt.keysym.sym == kKeyEscape) return Shortcut::Escape;
  const unsigned modifiers = evt.keysym.mod;
  if (!(modifiers & kCtrlOrGui)) return Shortcut::None;
  // Letters match in either case.
  const int letter = evt.keysym.sym & ~0x20;
  if (letter == 'Y') return Shortcut::Redo;
  if (letter == 'Z') return (modifiers & kShift) ? Shortcut::Redo : Shortcut::Undo;
  return Shortcut::None;
}

}  // namespace

bool Zorvane3DEditor::frameRenderingQueued(const Ogre::FrameEvent& evt) {
  bool keepRendering = true;
  const bool ran = guarded("frameRenderingQueued", [&] {
    if (relaunchCountdown >= 0) {
      const int value = relaunchCountdown--;
      if (value == 0) {
        // The new editor retries a busy port only briefly, and this one
        // would hold it until its close ends: the port is let go first.
        const int mcpPort = mcp.isRunning() ? mcp.port() : 0;
        mcp.stop();
        if (startRelaunchedEditor(relaunchArgs)) {
          requestQuit();
        } else {
          if (mcpPort != 0 && !mcp.start(mcpPort)) {
            ZrvLog::message("Relaunch failed: the MCP server could not listen again: " + mcp.lastError());
          }
          // Quitting now would lose unsaved work: this editor stays the
          // one that later launches are handed to.
          const bool holds = ZrvSingleInstance::acquireOrForward("", instanceKey);
          ZrvLog::message(holds ? "Relaunch failed: the new editor could not start; this one runs on"
                                : "Relaunch failed: the new editor could not start; this one runs on, and another "
                                  "editor took the instance meanwhile");
        }
      }
    }
    // No context menu while the editor camera is paused (a dialog holds
    // the view).
    if (!isStopping && allUI && cameraController) allUI->contextMenu->setIsPaused(cameraController->getPaused());
    // Agents' jobs run before the frame step; not in the first frame after
    // a standby wake-up, which only warms up.
    if (!standby.consumeWarmupFrame()) mcp.pumpMainThread();
    keepSourceTextInAutoSave();
    updateScriptFaults();
    keepRendering = Zorvane3DEngine::frameRenderingQueued(evt);
  });
  return ran ? keepRendering : true;
}

bool Zorvane3DEditor::startRelaunchedEditor(const std::vector<std::string>& args) {
  return ZrvSingleInstance::relaunchAsNewPrimary(args);
}

void Zorvane3DEditor::preViewportUpdate(const Ogre::RenderTargetViewportEvent& evt) {
  if (isStopping) return;
  guarded("preViewportUpdate", [&] { Zorvane3DEngine::preViewportUpdate(evt); });
  if (!guarded("drawUI", [&] { drawUI(evt); })) BaseUI::recoverImGuiStack();
  // The engine UI's last layer (the on-screen keyboard) lies over the panels.
  drawOverlay(evt);
}

void Zorvane3DEditor::drawUI(const Ogre::RenderTargetViewportEvent& evt) {
  // Off-screen captures (thumbnails) switch overlays off and show no
  // editor UI.
  if (!evt.source || !evt.source->getOverlaysEnabled() || !allUI) return;
  allUI->contextMenu->setEnabled(sceneEditable && !allUI->workflow->isDraggingBlock());
  allUI->draw(evt);
}

void Zorvane3DEditor::onClose() {
  // First: a waiting agent request is released before anything it may
  // touch goes.
  mcp.stop();
  Zorvane3DEngine::onClose();
  // The block tree's statics hold the workflow panel and blocks: they let
  // go first, so the panels go with the root.
  Block::resetClassState();
  // Panels free OGRE textures as they go, so they go before OGRE's root.
  allUI.reset();
  ZrvAutoUpdater::setNotifier({});
  FileDialogUtils::setUnavailableListener({});
  // The services are the process's; the engine's client goes with the engine.
  AuthenticationManager::getInstance().init(nullptr);
  ResourceLoader::getInstance().init(nullptr);
  AIChatService::getInstance().init(nullptr);
}

bool Zorvane3DEditor::keyPressed(const OgreBites::KeyboardEvent& evt) {
  bool handled = true;
  guarded("keyPressed", [&] {
    const Shortcut shortcut = shortcutOf(evt);
    if (evt.keysym.sym == kKeyEscape && !evt.repeat) escapeTaken = shortcut != Shortcut::Escape;
    if (shortcut == Shortcut::None || shortcut == Shortcut::Escape) {
      handled = Zorvane3DEngine::keyPressed(evt);
      return;
    }
    // Consumed even during play, so the game never sees a half shortcut.
    if (shortcut == Shortcut::Undo) {
      undoShown();
    } else {
      redoShown();
    }
  });
  return handled;
}

bool Zorvane3DEditor::keyReleased(const OgreBites::KeyboardEvent& evt) {
  bool handled = true;
  guarded("keyReleased", [&] {
    const bool taken = evt.keysym.sym == kKeyEscape && std::exchange(escapeTaken, false);
    if (shortcutOf(evt) == Shortcut::Escape && !taken) {
      // A game's Escape is the game's: what the edit view selected stays.
      if (isRunning()) {
        clearSelectedObjects();
      } else {
        deselectAll();
      }
      if (allUI) allUI->contextMenu->setIsOpen(false);
    }
    handled = Zorvane3DEngine::keyReleased(evt);
  });
  return handled;
}

bool Zorvane3DEditor::mouseReleased(const OgreBites::MouseButtonEvent& evt) {
  const bool handled = Zorvane3DEngine::mouseReleased(evt);
  if (!isRunning() && evt.button == OgreBites::BUTTON_RIGHT && allUI && allUI->contextMenu->getMode() == 0) {
    updateSceneContextMenuFlags();
  }
  return handled;
}

}  // namespace Zorvane3D
