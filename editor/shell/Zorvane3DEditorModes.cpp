// Edit mode and game mode, the Scene and Source tabs, undo and redo, and
// the user messages.
#include "editor/shell/Zorvane3DEditor.h"

#include "editor/attributes/AttributesEditor.h"
#include "editor/blocks/ScriptFaults.h"
#include "editor/chrome/AllUI.h"
#include "editor/chrome/SourceEditor.h"
#include "editor/chrome/ToastNotification.h"
#include "editor/chrome/Workflow.h"
#include "editor/dialogs/ErrorDialog.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "utils/core/ZrvLog.h"

#include <pugixml.hpp>

#include <utility>

namespace Zorvane3D {

void Zorvane3DEditor::play() {
  if (allUI) allUI->attributesEditor->close();
  // The new game meets its errors itself; those of the last one (kept
  // through Stop) go.
  if (scriptFaults) scriptFaults->clearRunFaults();
  ZrvRuntime::play();
  sceneEditable = false;
}

void Zorvane3DEditor::stop(std::function<void()> onStopped) {
  // The rebuild starts from the document's first level: the level that was
  // current is applied again once the scene is back, when it still exists.
  const std::string level = getCurLevel();
  ZrvRuntime::stop([this, level, onStopped = std::move(onStopped)] {
    enterLevelIfKnown(level);
    if (onStopped) onStopped();
  });
  sceneEditable = true;
  refresh();
}

void Zorvane3DEditor::clear() {
  // A reload in place that keeps the shown element keeps the panel, so a
  // field being typed in keeps its text and the keyboard.
  if (allUI && !std::exchange(panelKeptThroughReload, false)) allUI->attributesEditor->close();
  ZrvRuntime::clear();
}

void Zorvane3DEditor::refresh() {
  pugi::xml_document* document = getSourceXml();
  if (!allUI || !document) return;
  pugi::xml_node top = document->document_element();
  allUI->workflow->loadXml(top);
}

bool Zorvane3DEditor::onTabChange(const std::string& tab) {
  if (tab == "Scene") {
    if (!allUI) return true;
    // The text is the master while Source is in front: it becomes the
    // project. A text that does not load keeps Source in front and the
    // scene not editable.
    if (!loadSourceText()) return false;
    sceneEditable = true;
    return true;
  }
  if (tab == "Source") {
    sceneEditable = false;
    if (allUI) allUI->attributesEditor->close();
    setSourceText(getSourceXmlString(false, true));
  }
  return true;
}

void Zorvane3DEditor::setSourceText(const std::string& text) {
  if (allUI) allUI->sourceEditor->showDocument(text);
}

bool Zorvane3DEditor::doUndo() { return sourceFiles && !isRunning() && sourceFiles->undo(); }

bool Zorvane3DEditor::doRedo() { return sourceFiles && !isRunning() && sourceFiles->redo(); }

SourceEditor* Zorvane3DEditor::sourceInFront() const { return isSourceInFront() ? allUI->sourceEditor.get() : nullptr; }

bool Zorvane3DEditor::undoShown() {
  // A paste into the Source tab in front goes first: it is not in the
  // document's history, and the text it replaced may be the whole game.
  if (SourceEditor* source = sourceInFront(); source && source->canUndoPaste()) return source->undoPaste();
  return doUndo();
}

bool Zorvane3DEditor::redoShown() {
  if (SourceEditor* source = sourceInFront(); source && source->canRedoPaste()) return source->redoPaste();
  return doRedo();
}

bool Zorvane3DEditor::canUndoShown() const {
  const SourceEditor* source = sourceInFront();
  return (source && source->canUndoPaste()) || (sourceFiles && sourceFiles->canUndo());
}

bool Zorvane3DEditor::canRedoShown() const {
  const SourceEditor* source = sourceInFront();
  return (source && source->canRedoPaste()) || (sourceFiles && sourceFiles->canRedo());
}

void Zorvane3DEditor::onMenuSetGizmoType(int type) {
  // The gizmo falls back to Move for an object that cannot rotate or scale.
  if (gizmo) gizmo->setGizmoType(static_cast<GizmoType>(type));
}

void Zorvane3DEditor::showToast(const std::string& message, float seconds) {
  if (allUI) allUI->toastNotification->show(message, seconds);
}

std::uint64_t Zorvane3DEditor::showWorkToast(const std::string& message) {
  return allUI ? allUI->toastNotification->showWhileWorking(message) : 0;
}

void Zorvane3DEditor::endWorkToast(std::uint64_t ticket) {
  if (allUI) allUI->toastNotification->endWork(ticket);
}

// Until the editor has its error dialog, the log is where refusals go.
void Zorvane3DEditor::showErrorMessage(const std::string& message) {
  // Logged too, so the log (and the agents reading it) keeps what the user saw.
  ZrvLog::message("Error: " + message);
  if (allUI && allUI->errorDialog) allUI->errorDialog->show(message);
}

}  // namespace Zorvane3D
