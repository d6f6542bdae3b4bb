// What the editor's project operations share: the empty document, the
// thumbnail size and the local-assets refusals.
#pragma once

namespace Zorvane3D::ProjectTexts {

inline constexpr const char* kEmptyDocument = "<Quillmoor3D>\n</Quillmoor3D>";
inline constexpr int kThumbnailWidth = 200;
inline constexpr int kThumbnailHeight = 130;
inline constexpr const char* kLocalAssetsError =
    "Project uses local assets, so it can only be saved locally. Use 'Save As' and choose Local.";
inline constexpr const char* kLocalAssetsHeadless =
    "Project uses local assets — it can only be saved locally, not to the cloud. Use save_project_as with a local "
    "target.";

}  // namespace Zorvane3D::ProjectTexts
