#pragma once

#include "engine/engineui/VirtualKeyboard.h"

#include <imgui.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>

namespace Zorvane3D::Testing {

// Where a shown keyboard draws one of its keys, worked out from its sizes
// as a user measuring the screen would.
struct KeyboardKeyRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  ImVec2 center() const { return ImVec2(x + width * 0.5f, y + height * 0.5f); }
};

// The key `index` of row `row` of the current key set, for a keyboard
// spanning [left, left + width) at the bottom of a viewport `viewportHeight`
// high.
inline KeyboardKeyRect keyboardKeyRect(const VirtualKeyboard& keyboard, std::size_t row, std::size_t index, float left,
                                       float width, float viewportHeight) {
  using Size = VirtualKeyboard::BaseSize;
  const auto scaled = VirtualKeyboard::keyboardScaledSize;
  const bool numeric = keyboard.getLayoutKind() == VirtualKeyboard::NumericOnly;
  const float padding = scaled(Size::padding);
  const float spacing = scaled(Size::spacing);
  const float keyHeight = scaled(numeric ? Size::numericKeyHeight : Size::keyHeight);
  const auto& keys = keyboard.getCurrentLayout().at(row);
  float factors = 0.0f;
  for (const auto& key : keys) factors += key.widthFactor;
  const float unit = (width - 2.0f * padding - static_cast<float>(keys.size() - 1) * spacing) / factors;
  KeyboardKeyRect rect;
  rect.x = left + padding;
  for (std::size_t i = 0; i < index; ++i) rect.x += keys.at(i).widthFactor * unit + spacing;
  rect.y = viewportHeight - keyboard.getKeyboardHeight() + padding + scaled(Size::toolbarHeight) + spacing +
           static_cast<float>(row) * (keyHeight + spacing);
  rect.width = keys.at(index).widthFactor * unit;
  rect.height = keyHeight;
  return rect;
}

// The row and index of the key whose label (unshifted) is `label`.
inline std::pair<std::size_t, std::size_t> keyboardKeyPosition(const VirtualKeyboard& keyboard,
                                                                const std::string& label) {
  const auto& rows = keyboard.getCurrentLayout();
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (std::size_t index = 0; index < rows[row].size(); ++index) {
      if (rows[row][index].label == label) return {row, index};
    }
  }
  throw std::invalid_argument("no key labelled " + label);
}

}  // namespace Zorvane3D::Testing
