// What the editor's project operations share: the empty document, the
// thumbnail size, the local-assets refusals, the texts of refused or late
// work and what the save and leave questions say was kept.
#pragma once

#include "editor/shell/KeptWork.h"
#include "utils/storage/SaveOutcome.h"

#include <filesystem>
#include <optional>
#include <string>

namespace Zorvane3D::ProjectTexts {

inline constexpr const char* kEmptyDocument = "<Quillmoor3D>\n</Quillmoor3D>";
inline constexpr int kThumbnailWidth = 200;
inline constexpr int kThumbnailHeight = 130;
inline constexpr const char* kLocalAssetsError =
    "Project uses local assets, so it can only be saved locally. Use 'Save As' and choose Local.";
inline constexpr const char* kLocalAssetsHeadless =
    "Project uses local assets — it can only be saved locally, not to the cloud. Use save_project_as with a local "
    "target.";

// A load refused while an agent's synthetic input drives the editor.
inline constexpr const char* kAgentLoadRefusal = "Blocked agent-driven UI action: load project";
// A reply that came after another project was opened.
inline constexpr const char* kProjectChangedMeanwhile =
    "Another project was opened meanwhile \xe2\x80\x94 that reply changed nothing.";
inline constexpr const char* kProjectChangedHeadless =
    "The open project changed before this operation finished \xe2\x80\x94 nothing was applied to it.";
// A save by an agent's tool while the Source tab holds text that does not
// load, for the reason `refusal` ("Invalid XML at line 3, column 9: ...").
inline std::string sourceTextRefused(const std::string& refusal) {
  return "The Source tab holds text that does not load (" + refusal + "): nothing was saved. Ask the user to fix it.";
}
// A project load that waits for the start-up's recovery question.
inline constexpr const char* kWaitsForRecoveryAnswer =
    "The user is being asked whether to load an auto-saved project; this waits for the answer.";

// A local save that wrote nothing: why, when a write failed.
inline std::string localSaveFailed(const SaveOutcome& outcome) {
  return outcome.saidAfter("Local save failed");
}

// The folder of an autosave's file, as the questions name it.
inline std::string keptForRecovery(const std::string& file) {
  return "kept in " + std::filesystem::path(file).parent_path().string();
}

// An older autosave that stands when the newest could not be written.
inline std::string olderAutoSave(const KeptWork::Older& older) { return "the auto-save of " + older.when; }

// Where the autosave of the work was kept, or why it could not be and
// which older one still keeps it: what leaving the project without saving
// comes to. `kept` is none while autosave is off.
//
// File > Exit and the window's close with unsaved work.
inline std::string exitQuestion(const std::optional<KeptWork>& kept) {
  if (kept && kept->newest.written) {
    return "You have unsaved changes.\n\nExit anyway? You'll be able to recover them the next time you open the "
           "editor (the auto-save is " + keptForRecovery(kept->newest.path) + ").";
  }
  if (kept && kept->older && kept->older->holdsAll) {
    return "You have unsaved changes.\n\nExit anyway? You'll be able to recover them the next time you open the "
           "editor (" + olderAutoSave(*kept->older) + " holds them, " + keptForRecovery(kept->older->path) +
           "). A newer auto-save cannot be written (" + kept->newest.failure() + ").";
  }
  if (kept && kept->older) {
    const std::string older = olderAutoSave(*kept->older);
    return "You have unsaved changes.\n\nThe changes made since " + older +
           " will be lost: they cannot be kept for recovery: " + kept->newest.failure() +
           ".\n\nExit anyway? You'll be able to recover " + older + " the next time you open the editor (it is " +
           keptForRecovery(kept->older->path) + ").";
  }
  if (kept) {
    return "You have unsaved changes that will be lost.\n\nThey cannot be kept for recovery: " +
           kept->newest.failure() + ".\n\nExit anyway?";
  }
  return "You have unsaved changes that will be lost.\n\nExit anyway?";
}

// What "Don't Save" of the leave question (Close, New, Open...) comes to.
inline std::string dontSaveConsequence(const std::optional<KeptWork>& kept) {
  if (kept && kept->newest.written) {
    return "\n\nDon't Save sets them aside: File > Recover Last Auto Save brings them back (" +
           keptForRecovery(kept->newest.path) + ").";
  }
  if (kept && kept->older && kept->older->holdsAll) {
    return "\n\nDon't Save sets them aside: File > Recover Last Auto Save brings them back (" +
           olderAutoSave(*kept->older) + " holds them, " + keptForRecovery(kept->older->path) +
           "). A newer auto-save cannot be written (" + kept->newest.failure() + ").";
  }
  if (kept && kept->older) {
    return "\n\nDon't Save sets " + olderAutoSave(*kept->older) +
           " aside: File > Recover Last Auto Save brings it back (" + keptForRecovery(kept->older->path) +
           "). The changes made since then will be lost: they cannot be kept for recovery (" +
           kept->newest.failure() + ").";
  }
  if (kept) return "\n\nDon't Save loses them: they cannot be kept for recovery (" + kept->newest.failure() + ").";
  return "\n\nDon't Save loses them (auto-save is off).";
}

}  // namespace Zorvane3D::ProjectTexts
