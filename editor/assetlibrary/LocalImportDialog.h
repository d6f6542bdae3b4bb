#pragma once

#include "editor/assetlibrary/PreviewTexture.h"
#include "engine/engineui/BaseUI.h"
#include "utils/desktop/FileData.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Zorvane3D {

// One use of the local import dialog, built by its owner for each opening.
struct LocalImportConfig {
  using Receiver = std::function<void(const FileData&)>;
  using Picker = std::function<void(Receiver)>;
  // What is said of a chosen file under its row: why it is refused (Import
  // stays disabled), or a note.
  struct Remarks {
    std::string refusal;
    std::string note;
  };

  std::string title;               // the title bar's words, "Import local Model"
  std::string popupId;             // the popup's ImGui id, kept whatever its title reads
  std::string primaryLabel;        // "Model"
  std::string primaryButtonLabel;  // "Choose Model"
  Picker pickPrimary;              // opens a chooser that delivers to its receiver
  bool hasSecondary = false;
  std::string secondaryLabel;
  std::string secondaryButtonLabel;
  Picker pickSecondary;
  // 0: no preview; 1: the primary file as a picture; 2: the secondary one.
  std::int32_t previewSource = 0;
  // Judges a primary file that is not previewed once it is chosen (within
  // the import limit); none: only its size is judged.
  std::function<Remarks(const FileData&)> checkPrimary;
  // Where the link-or-copy choice is remembered ("1" or "0"); empty: not kept.
  std::string preferenceKey;
  std::function<void(const FileData&)> onConfirm;
  std::function<void()> onCancel;
};

// The one modal through which a file from disk enters the local asset
// store: the user picks the file, optionally a thumbnail, sees a preview,
// chooses link or copy and imports. The dialog imports nothing itself: its
// owner's `onConfirm` does. Exactly one of `onConfirm` and `onCancel` runs
// for each opening that ends; a dialog displaced by another modal waits and
// runs neither. A chosen file is checked before anything reads it
// (ChosenFileCheck), then by the owner's checkPrimary (a model by the model
// import): one that is refused says why under its row and keeps Import
// disabled. The preview texture lives only while the dialog shows.
// Main thread only.
class LocalImportDialog {
 public:
  LocalImportDialog();
  ~LocalImportDialog();
  LocalImportDialog(const LocalImportDialog&) = delete;
  LocalImportDialog& operator=(const LocalImportDialog&) = delete;

  // The dialog's title for an asset type, as the button that opens it reads
  // without its "...": "Import local Model".
  static std::string titleFor(const std::string& typeName);
  // The popup's window name, "<title>###<popupId>": ImGui, tests and the UI
  // item recorder know it by "###" + its id alone.
  static std::string windowName(const LocalImportConfig& config);

  // Starts an opening; an earlier configuration is dropped uncalled.
  void show(LocalImportConfig config);
  // Every frame, inside the owner's ImGui pass.
  void draw();

  void browsePrimary();
  void browseSecondary();
  void confirm();
  void cancel();
  // Replaces the preview with the picture in `bytes`, its format from the
  // file name's extension. A picture over ImageResampler's limits, or whose
  // size cannot be read, leaves none. A chosen file never reaches it
  // unchecked (ChosenFileCheck).
  void loadPreviewFromBytes(const std::vector<std::uint8_t>& bytes, const std::string& fileName);
  // A chosen model as the model import judges it (LocalModelImport::inspect):
  // a file that is no model is refused, and the note says what comes with
  // it and what it names that is not beside it.
  static LocalImportConfig::Remarks modelRemarks(const FileData& file);
  // A chosen video: a file whose first bytes are no video container is
  // refused (ChosenFileCheck::videoRefusal).
  static LocalImportConfig::Remarks videoRemarks(const FileData& file);
  void releasePreview();
  void clearSecondary();
  void resetState();

  bool isShowing() const { return isOpen || openPending; }
  // Why the chosen file is not imported, drawn under its row; "" when it is.
  const std::string& getPrimaryRefusal() const { return primaryRefusal; }
  const std::string& getSecondaryRefusal() const { return secondaryRefusal; }
  const std::string& getPrimaryNote() const { return primaryNote; }
  bool getUseSymlink() const { return useSymlink; }
  const std::string& getPreviewTextureName() const { return preview.textureName(); }
  ImTextureID getPreviewTexture() const { return preview.texture(); }

 private:
  void drawBody();
  void receive(const FileData& file, bool primary);
  void checkPreviewed(bool primary);
  void loadPreference();
  void savePreference();

  LocalImportConfig config;
  bool openPending = false;
  bool isOpen = false;
  std::string primaryPath;
  std::vector<std::uint8_t> primaryData;
  std::string primaryName;
  std::string secondaryPath;
  std::vector<std::uint8_t> secondaryData;
  std::string secondaryName;
  std::string primaryRefusal;
  std::string secondaryRefusal;
  // What checkPrimary said of the chosen file besides a refusal.
  std::string primaryNote;
  // Said of a previewed asset picture that is imported but too large to draw
  // (a thumbnail that large is refused).
  std::string previewNote;
  bool useSymlink = false;
  PreviewTexture preview;
};

}  // namespace Zorvane3D
