#pragma once

#include "engine/engineui/BaseUI.h"

#include <memory>
#include <string>

namespace Zorvane3D {

class Loader;

// The root of the engine's own interface, apart from the host's panels:
// the loading overlay, drawn in the engine's 2D pass. Made by the engine
// at set-up; building it touches no ImGui.
class AllEngineUI : public BaseUI {
 public:
  explicit AllEngineUI(std::string name);
  ~AllEngineUI() override;

  // The loading overlay.
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  const std::shared_ptr<Loader>& getLoader() const { return loader; }

 private:
  std::shared_ptr<Loader> loader;
};

}  // namespace Zorvane3D
