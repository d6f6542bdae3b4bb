/*
 * Lays out and draws a filled rectangle and binds it to Lua. The size setters, init and draw meet
 * in updateRect, which turns canvas units into pixels and hands the size to placeBox; draw then
 * fills the resulting rect.
 */
#include "engine/ui2d/ZrvRectangle.h"

#include "engine/lighting/ColorUtils.h"
#include "engine/ui2d/Common2DMembers.h"

#include <imgui.h>

namespace Zorvane3D {

void ZrvRectangle::setRectWidth(float value) {
  rectWidth = value;
  updateRect();
}

void ZrvRectangle::setRectHeight(float value) {
  rectHeight = value;
  updateRect();
}

// Scale and canvas factor are applied here and not stored in the size: a width of 100 at scale 1
// becomes 50 pixels on a 640 pixel wide viewport.
void ZrvRectangle::updateRect() {
  placeBox(rectWidth * scaleX * unitX(), rectHeight * scaleY * unitY());
}

void ZrvRectangle::draw(const Ogre::RenderTargetViewportEvent& /*event*/) {
  if (!visible) return;
  // Laid out again before drawing, so the box follows a viewport that changed since the last
  // setter call.
  updateRect();
  ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(rect.left, rect.top),
                                                ImVec2(rect.left + rect.width, rect.top + rect.height),
                                                colorToImU32(color, alpha), 0.0f, 0);
}

// Returns a normalised text, not the one assigned: "#abc" reads back as "0x000ABC".
std::string ZrvRectangle::getColor() const { return ColorUtils::uint32ToColorString(color); }

void ZrvRectangle::initLua(lua_State* L) {
  LuaClass<ZrvRectangle> type(L, "ZrvRectangle");
  type.factories([] { return std::make_shared<ZrvRectangle>(); }).bases<ZrvBox2D, ZrvBase2D>();
  type.method("init", &ZrvRectangle::init)
      .method("addToScene", [](ZrvRectangle& rectangle) { rectangle.addToScene(nullptr); })
      .method("getNode", &pushNode<ZrvRectangle>);
  bindCommon2DMembers(type);
  type.property("rectWidth", &ZrvRectangle::getRectWidth, &ZrvRectangle::setRectWidth)
      .property("rectHeight", &ZrvRectangle::getRectHeight, &ZrvRectangle::setRectHeight)
      .property("color", &ZrvRectangle::getColor, &ZrvRectangle::setColor);
}

}  // namespace Zorvane3D
