#pragma once

#include "engine/engineui/BaseUI.h"

#include <string>

namespace Zorvane3D {

// The About box: the editor's logo and name, the display dimmed behind it.
// The logo is loaded once; a missing one is tried once and leaves no
// picture. Main thread only.
class AboutDialog : public BaseUI {
 public:
  explicit AboutDialog(std::string name);

  void draw(const Ogre::RenderTargetViewportEvent& event) override;
  void show();

  bool isShowing() const { return isOpen; }
  // The logo's texture id; null before the first drawing and without a logo.
  ImTextureID getLogoTexture() const { return logo; }

 private:
  void drawBody();

  bool isOpen = false;
  bool openPending = false;
  int centerFramesLeft = 0;
  // The loaded logo, or the remembered failure to load it.
  void* logoTexture = nullptr;
  ImTextureID logo = nullptr;
};

}  // namespace Zorvane3D
