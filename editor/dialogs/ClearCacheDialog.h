#pragma once

#include "engine/engineui/BaseUI.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Zorvane3D {

// Shows the sizes of the downloaded-asset cache and of the saved data and
// lets the user tick which to clear; "Clear" hands the choice to the owner,
// which deletes. Main thread only.
class ClearCacheDialog : public BaseUI {
 public:
  explicit ClearCacheDialog(std::string name);

  void draw(const Ogre::RenderTargetViewportEvent& event) override;
  // Measures both folders and opens with both boxes unticked.
  void show();
  // (clear the asset cache, clear the saved data)
  void setOnClear(std::function<void(bool, bool)> action) { onClear = std::move(action); }

  // "0.5 KB", "1.0 MB", "1.00 GB".
  static std::string formatSize(std::uint64_t bytes);

  bool isShowing() const { return isOpen; }

 private:
  void drawBody();

  bool isOpen = false;
  bool openPending = false;
  int centerFramesLeft = 0;
  bool clearAssets = false;
  bool clearSavedData = false;
  std::uint64_t assetsCacheBytes = 0;
  std::uint64_t savedDataBytes = 0;
  std::function<void(bool, bool)> onClear;
};

}  // namespace Zorvane3D
