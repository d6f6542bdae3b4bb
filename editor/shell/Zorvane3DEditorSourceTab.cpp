// The Source tab's text as part of the project: while it differs from the
// document the project counts as changed, the actions that save or leave
// the project take it in first, the autosave keeps it, and a document
// replaced under it is shown there (asking first when the text would go).
#include "editor/shell/Zorvane3DEditor.h"

#include "editor/chrome/AllUI.h"
#include "editor/chrome/SourceEditor.h"
#include "editor/chrome/Tabs.h"
#include "editor/dialogs/ConfirmDialog.h"
#include "engine/document/ZrvSourceFiles.h"

#include <cstring>
#include <optional>

namespace Zorvane3D {

namespace {

constexpr const char* kSourceTab = "Source";

}  // namespace

bool Zorvane3DEditor::isSourceInFront() const {
  return allUI && allUI->tabs && std::strcmp(allUI->tabs->getActiveTab(), kSourceTab) == 0;
}

bool Zorvane3DEditor::hasUnappliedSourceText() const {
  return isSourceInFront() && allUI->sourceEditor->hasUnappliedText();
}

bool Zorvane3DEditor::loadSourceText() {
  SourceEditor& view = *allUI->sourceEditor;
  const bool changed = view.hasUnappliedText();
  loadingSourceText = true;
  const bool loaded = replaceDocument(view.getText(), false);
  loadingSourceText = false;
  // Text that does not load stays in the view, the error shown and, when
  // it does not parse, its place in view.
  if (!loaded) {
    if (loadParseFailure) view.showPlace(loadParseFailure->offset);
    return false;
  }
  view.markApplied();
  // The crash copy holds what was typed, as it holds every other change.
  if (changed && sourceFiles) sourceFiles->saveAutoBackup();
  return true;
}

bool Zorvane3DEditor::applySourceText() { return !hasUnappliedSourceText() || loadSourceText(); }

std::optional<XmlParseFailure> Zorvane3DEditor::unparsedSourceText() {
  if (!hasUnappliedSourceText()) return std::nullopt;
  return ZrvSourceFiles::findParseFailure(allUI->sourceEditor->getText());
}

void Zorvane3DEditor::showDocumentInSource() {
  if (allUI) allUI->sourceEditor->showDocument(getSourceXmlString(false, true));
}

void Zorvane3DEditor::discardSourceText() {
  if (hasUnappliedSourceText()) showDocumentInSource();
}

void Zorvane3DEditor::onDocumentReplacedUnderSource(ProjectSession::Replacement replacement) {
  // The text going in is the replacement itself.
  if (loadingSourceText || !isSourceInFront()) return;
  if (!allUI->sourceEditor->hasUnappliedText()) {
    showDocumentInSource();
    return;
  }
  const std::string message =
      replacement == ProjectSession::Replacement::Project
          ? "Another project was opened while the Source tab held text you have not applied.\n\nShow the new "
            "project? Your text will be discarded. Cancel keeps your text: going back to Scene makes it this "
            "project's document."
          : "The game was changed while the Source tab held text you have not applied.\n\nShow the changed game? "
            "Your text will be discarded. Cancel keeps your text: going back to Scene makes it the game's document.";
  allUI->sourceQuestionDialog->show(
      "Source tab", message,
      [this] {
        if (isSourceInFront()) showDocumentInSource();
      },
      "Show Document");
}

void Zorvane3DEditor::keepSourceTextInAutoSave() {
  if (!isSourceInFront() || !sourceFiles) return;
  const SourceEditor& view = *allUI->sourceEditor;
  const double now = ZrvSourceFiles::nowSeconds();
  if (view.editCount() != sourceEditsSeen) {
    sourceEditsSeen = view.editCount();
    sourceEditTime = now;
    sourceEditsAutoSaved = false;
    return;
  }
  // Once the typing has settled, as the document's own edits do.
  if (sourceEditsAutoSaved || now - sourceEditTime < ZrvSourceFiles::kSettleSeconds) return;
  sourceEditsAutoSaved = true;
  if (!view.hasUnappliedText()) return;
  // Text that does not parse could not be recovered: the last text that
  // did stays the crash copy.
  const std::string text = view.getText();
  if (ZrvSourceFiles::isXmlSourceStringValid(text)) sourceFiles->saveAutoBackupText(text);
}

}  // namespace Zorvane3D
