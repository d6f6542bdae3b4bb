#include "engine/ui2d/ZrvRectangle.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/ColorUtils.h"
#include "engine/ui2d/Common2DMembers.h"

#include <imgui.h>

namespace Zorvane3D {

void ZrvRectangle::setX(float value) {
  x = value;
  updateRect();
}

void ZrvRectangle::setY(float value) {
  y = value;
  updateRect();
}

void ZrvRectangle::setScaleX(float value) {
  scaleX = value;
  updateRect();
}

void ZrvRectangle::setScaleY(float value) {
  scaleY = value;
  updateRect();
}

void ZrvRectangle::setPivotX(float value) {
  pivotX = value;
  updateRect();
}

void ZrvRectangle::setPivotY(float value) {
  pivotY = value;
  updateRect();
}

void ZrvRectangle::setRealX(float value) {
  x = convertRealXTo1280(value);
  updateRect();
}

void ZrvRectangle::setRealY(float value) {
  y = convertRealYTo720(value);
  updateRect();
}

void ZrvRectangle::setRectWidth(float value) {
  rectWidth = value;
  updateRect();
}

void ZrvRectangle::setRectHeight(float value) {
  rectHeight = value;
  updateRect();
}

// The divisors stay 1280 x 720 in portrait mode too: only the position
// follows the swapped canvas.
void ZrvRectangle::updateRect() {
  const float unitX = viewport.width / 1280.0f;
  const float unitY = viewport.height / 720.0f;
  rect.left = convertXToScreen(x) - pivotX * scaleX * unitX;
  rect.top = convertYToScreen(y) - pivotY * scaleY * unitY;
  rect.width = rectWidth * scaleX * unitX;
  rect.height = rectHeight * scaleY * unitY;
  updateCachedBounds(rect.left, rect.top, rect.width, rect.height);
}

void ZrvRectangle::draw(const Ogre::RenderTargetViewportEvent& /*event*/) {
  if (!visible) return;
  updateRect();
  ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(rect.left, rect.top),
                                                ImVec2(rect.left + rect.width, rect.top + rect.height),
                                                colorToImU32(color, alpha), 0.0f, 0);
}

bool ZrvRectangle::isPointInside(float px, float py) { return visible && isPointInsideCachedBounds(px, py); }

std::string ZrvRectangle::getColor() const { return ColorUtils::uint32ToColorString(color); }

void ZrvRectangle::addToScene(ZrvBase2D* parentObject) {
  if (Zorvane3DEngine* live = liveEngine()) live->add2DObject(this, parentObject);
}

void ZrvRectangle::initLua(lua_State* L) {
  LuaClass<ZrvRectangle> type(L, "ZrvRectangle");
  type.factories([] { return std::make_shared<ZrvRectangle>(); }).bases<ZrvBase2D>();
  type.method("init", &ZrvRectangle::init)
      .method("addToScene", [](ZrvRectangle& rectangle) { rectangle.addToScene(nullptr); })
      .method("getNode", &pushNode<ZrvRectangle>);
  bindCommon2DMembers(type);
  type.property("rectWidth", &ZrvRectangle::getRectWidth, &ZrvRectangle::setRectWidth)
      .property("rectHeight", &ZrvRectangle::getRectHeight, &ZrvRectangle::setRectHeight)
      .property("color", &ZrvRectangle::getColor, &ZrvRectangle::setColor);
}

}  // namespace Zorvane3D
