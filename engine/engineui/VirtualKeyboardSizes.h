#pragma once

// The on-screen keyboard's sizes before scaling (VirtualKeyboard::
// keyboardScaledSize): shared by its height and its drawing.
namespace Zorvane3D::VirtualKeyboardSizes {

constexpr float keyHeight = 67.2f;
constexpr float numericKeyHeight = 54.6f;
// Between keys and between rows.
constexpr float spacing = 8.0f;
// On each side of the window.
constexpr float padding = 6.0f;
constexpr float toolbarHeight = 36.0f;
constexpr float extraHeight = 10.0f;
constexpr float keyRounding = 5.0f;
constexpr float labelSize = 42.0f;
constexpr float numericLabelSize = 40.0f;
constexpr float longLabelSize = 32.0f;
constexpr float popupSide = 60.0f;
// Between the pop-up and the key below it.
constexpr float popupGap = 10.0f;
constexpr float popupRounding = 10.0f;
constexpr float toolbarRounding = 4.0f;

}  // namespace Zorvane3D::VirtualKeyboardSizes
