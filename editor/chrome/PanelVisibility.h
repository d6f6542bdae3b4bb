#pragma once

namespace Zorvane3D::PanelVisibility {

// The four sides of the editor's window that the View menu shows and hides,
// remembered in the editor's settings: the bottom bar, the top bar (its
// title and account row; the menu always stays), the palette with the
// workflow panel, and the properties panel.
enum class Side { Bottom, Top, Left, Right };

// The setting that holds a side ("showBottomBar", "showTopBar",
// "showLeftBar", "showRightBar"); each is shown by default.
const char* settingKey(Side side);
bool shown(Side side);

}  // namespace Zorvane3D::PanelVisibility
