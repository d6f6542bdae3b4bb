/*
 * Gives the settings key of a window side and reads that key as a bool, with true as the fallback;
 * a value outside Side yields "showBottomBar".
 */
#include "editor/chrome/PanelVisibility.h"

#include "editor/shell/EditorSettings.h"

namespace Zorvane3D::PanelVisibility {

const char* settingKey(Side side) {
  switch (side) {
    case Side::Bottom:
      return "showBottomBar";
    case Side::Top:
      return "showTopBar";
    case Side::Left:
      return "showLeftBar";
    case Side::Right:
      return "showRightBar";
  }
  return "showBottomBar";
}

bool shown(Side side) { return EditorSettings::getInstance().getBool(settingKey(side), true); }

}  // namespace Zorvane3D::PanelVisibility
