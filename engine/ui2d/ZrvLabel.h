#pragma once

#include "engine/ui2d/ZrvLabelBase.h"

#include <string>
#include <vector>

struct lua_State;

namespace Zorvane3D {

// Plain text on the 2D canvas: one or more lines, each shaped (Arabic
// letters joined) and put into display order before it is drawn.
class ZrvLabel : public ZrvLabelBase {
 public:
  ZrvLabel() = default;

  void draw(const Ogre::RenderTargetViewportEvent& event) override;
  void init() {}
  // One line of UTF-8 text in display order, Arabic letters in their
  // joined forms.
  static std::string processRTLText(const std::string& line);
  static void initLua(lua_State* L);

 private:
  // The text's lines in display order, prepared afresh in every frame so a
  // script's change shows in the next one.
  std::vector<std::string> preparedLines() const;
};

}  // namespace Zorvane3D
