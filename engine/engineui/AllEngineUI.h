#pragma once

#include "engine/engineui/BaseUI.h"

#include <memory>
#include <string>

namespace Zorvane3D {

class Loader;
class VirtualKeyboard;

// The root of the engine's own interface, apart from the host's panels:
// the loading overlay, drawn in the engine's 2D pass, and the on-screen
// keyboard, drawn last, over the host's panels. Made by the engine at
// set-up; building it touches no ImGui.
class AllEngineUI : public BaseUI {
 public:
  explicit AllEngineUI(std::string name);
  ~AllEngineUI() override;

  // The loading overlay.
  void draw(const Ogre::RenderTargetViewportEvent& event) override;
  // The on-screen keyboard.
  void drawLast(const Ogre::RenderTargetViewportEvent& event);

  const std::shared_ptr<Loader>& getLoader() const { return loader; }
  const std::shared_ptr<VirtualKeyboard>& getVirtualKeyboard() const { return virtualKeyboard; }

 private:
  std::shared_ptr<Loader> loader;
  std::shared_ptr<VirtualKeyboard> virtualKeyboard;
};

}  // namespace Zorvane3D
