#pragma once

#include "engine/engineui/BaseUI.h"

#include <string>
#include <utility>

namespace Zorvane3D::Testing {

// A panel with nothing of its own, showing what the base keeps for it.
class TestPanel : public BaseUI {
 public:
  explicit TestPanel(std::string name) : BaseUI(std::move(name)) {}
  using BaseUI::getWindow;
  ImVec2 drawnSize() const { return size; }
};

}  // namespace Zorvane3D::Testing
