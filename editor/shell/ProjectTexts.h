// What the editor's project operations share: the empty document, the
// thumbnail size, the local-assets refusals and the texts of refused or
// late work.
#pragma once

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

}  // namespace Zorvane3D::ProjectTexts
