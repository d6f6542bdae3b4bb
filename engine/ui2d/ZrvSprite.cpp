/*
 * Moves and draws a textured quad straight into ImGui's background list, with no ImGui window of
 * its own. The owner calls update to step the position and draw to show it, and draw leaves the
 * press state in pressed for the owner to read later.
 */
#include "engine/ui2d/ZrvSprite.h"

#include "engine/input/TouchTracker.h"

#include <utility>

namespace Zorvane3D {

ZrvSprite::ZrvSprite(std::string name, ImTextureID texture, int textureWidth, int textureHeight, ImVec2 position,
                     ImVec2 size, ImVec2 velocity, ImVec4 color, ImVec2 uv0, ImVec2 uv1)
    : name(std::move(name)),
      position(position),
      size(size),
      velocity(velocity),
      texture(texture),
      textureWidth(textureWidth),
      textureHeight(textureHeight),
      uv0(uv0),
      uv1(uv1),
      color(color) {}

void ZrvSprite::enableMouse(bool on) {
  if (on) {
    flags &= ~ImGuiWindowFlags_NoMouseInputs;
  } else {
    flags |= ImGuiWindowFlags_NoMouseInputs;
  }
}

void ZrvSprite::enableMove(bool on) {
  if (on) {
    flags &= ~ImGuiWindowFlags_NoMove;
  } else {
    flags |= ImGuiWindowFlags_NoMove;
  }
}

// The velocity is a step per call, not per second, so the speed follows how often the owner calls
// this.
void ZrvSprite::update() {
  position.x += velocity.x;
  position.y += velocity.y;
}

void ZrvSprite::draw() {
  const ImVec2 end(position.x + size.x, position.y + size.y);
  // A sprite without an image (its file failed to load) still tracks presses.
  if (texture) {
    ImGui::GetBackgroundDrawList()->AddImage(texture, position, end, uv0, uv1, ImGui::ColorConvertFloat4ToU32(color));
  }
  const ImGuiIO& io = ImGui::GetIO();
  const ImVec2 mouse = io.MousePos;
  // Both edges count: at x 10 with width 50, mouse x 60 still presses and 61 does not.
  const bool mouseOn = io.MouseDown[0] && mouse.x >= position.x && mouse.x <= end.x && mouse.y >= position.y &&
                       mouse.y <= end.y;
  pressed = mouseOn || TouchTracker::getInstance()->isTouchInRect(position, size);
}

}  // namespace Zorvane3D
