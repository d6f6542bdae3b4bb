/*
 * Draws a label as separate lines of text, scaled to the viewport and clipped to it. Each draw
 * prepares the lines afresh, measures them as one block, places the block and stores its bounds
 * for hit tests, then draws line by line. Measuring and drawing share one size and stretch, so the
 * stored bounds match the text on screen.
 */
#include "engine/ui2d/ZrvLabel.h"

#include "engine/ui2d/Common2DMembers.h"

#include <imgui.h>

#include <algorithm>
#include <sstream>

namespace Zorvane3D {

std::vector<std::string> ZrvLabel::preparedLines() const {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  // An empty line between two others is kept and takes up its height, but a line break at the very
  // end adds no line.
  for (std::string line; std::getline(stream, line);) lines.push_back(processRTLText(line));
  return lines;
}

void ZrvLabel::draw(const Ogre::RenderTargetViewportEvent& /*event*/) {
  if (!visible || text.empty()) return;
  const std::vector<std::string> prepared = preparedLines();
  float sx = 0.0f;
  float sy = 0.0f;
  calculateScaleFactors(sx, sy);
  // With fontSize 20 and scaleY 1 on a 720-pixel-high landscape view this gives 24 pixels; very
  // small text stops at 8.
  const float size = std::max(1.2f * fontSize * scaleY * sy, 8.0f);
  const float vertical = scaleY * sy;
  // The font size carries only the vertical scale, so the width needs the ratio of the two. A zero
  // vertical scale would divide by zero and falls back to 1.
  const float stretch = vertical == 0.0f ? 1.0f : scaleX * sx / vertical;
  ImFont* font = getScaledFont(size);
  Size block{0.0f, static_cast<float>(prepared.size()) * size};
  for (const std::string& line : prepared) {
    block.width = std::max(block.width, calculateTextSize(font, size, stretch, line).width);
  }
  const Point corner =
      calculateTextPosition(convertXToScreen(x), convertYToScreen(y), block, stretch, autoCenter, pivotX, pivotY);
  updateCachedBounds(corner.x, corner.y, block.width, block.height);

  ImDrawList* list = ImGui::GetBackgroundDrawList();
  list->PushClipRect(ImVec2(viewport.left, viewport.top),
                     ImVec2(viewport.left + viewport.width, viewport.top + viewport.height), true);
  const float offset = 2.0f * std::max(sx, sy);
  const std::uint32_t shadowColour = colorToImU32(0x000000, 0.7f * alpha);
  const std::uint32_t textColour = colorToImU32(color, alpha);
  float top = corner.y;
  for (const std::string& line : prepared) {
    // The shadow comes first so that the text covers it.
    if (shadow) drawStretchedText(list, font, size, stretch, {corner.x + offset, top + offset}, shadowColour, line);
    drawStretchedText(list, font, size, stretch, {corner.x, top}, textColour, line);
    top += size;
  }
  list->PopClipRect();
}

void ZrvLabel::initLua(lua_State* L) {
  LuaClass<ZrvLabel> type(L, "ZrvLabel");
  type.factories([] { return std::make_shared<ZrvLabel>(); }).bases<ZrvLabelBase, ZrvBase2D>();
  type.method("init", &ZrvLabel::init)
      .method("addToScene", [](ZrvLabel& label) { label.addToScene(); })
      .method("getNode", &pushNode<ZrvLabel>);
  bindCommon2DMembers(type);
  bindLabelTextMembers(type);
}

}  // namespace Zorvane3D
