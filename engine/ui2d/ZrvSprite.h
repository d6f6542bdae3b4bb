#pragma once

#include <imgui.h>

#include <string>

namespace Zorvane3D {

// One textured quad of an on-screen control (a joystick's base or knob, a
// picture, a game button). Its owner sets the fields and calls draw once per
// frame; draw also records whether the left mouse button or a touch holds
// the quad, which the owner reads in the next frame.
struct ZrvSprite {
  // ImGui window flags a sprite starts with: no title bar, resize, move,
  // scroll bar, background or mouse input.
  static constexpr int kDefaultFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                       ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMouseInputs;

  ZrvSprite(std::string name, ImTextureID texture, int textureWidth, int textureHeight, ImVec2 position, ImVec2 size,
            ImVec2 velocity, ImVec4 color, ImVec2 uv0, ImVec2 uv1);

  void enableMouse(bool on);
  void enableMove(bool on);
  void update();
  // Draws into ImGui's background list and refreshes pressed; needs a frame.
  void draw();

  std::string name;
  ImVec2 position;
  ImVec2 size;
  ImVec2 velocity;
  ImTextureID texture = nullptr;
  int textureWidth = 0;
  int textureHeight = 0;
  bool pressed = false;
  ImVec2 uv0;
  ImVec2 uv1;
  ImVec4 color;
  int flags = kDefaultFlags;
};

}  // namespace Zorvane3D
