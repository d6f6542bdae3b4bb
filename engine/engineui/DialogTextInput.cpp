#include "engine/engineui/DialogTextInput.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/engineui/MobileInput.h"

#include <algorithm>
#include <cstring>

namespace Zorvane3D {

namespace {

constexpr float kDefaultWidth = 400.0f;

}  // namespace

DialogTextInput::DialogTextInput(std::size_t size)
    : bufferSize(std::max<std::size_t>(size, 1)), buffer(std::make_unique<char[]>(bufferSize)) {}

void DialogTextInput::setText(const std::string& text) { MobileInput::storeText(buffer.get(), bufferSize, text); }

void DialogTextInput::clear() { std::memset(buffer.get(), 0, bufferSize); }

bool DialogTextInput::draw(const char* label, ImGuiInputTextFlags flags, float width) {
  // The usual width never reaches past the window's edge: a narrow dialog
  // would scroll sideways, its start out of sight.
  const float room = std::max(1.0f, ImGui::GetContentRegionAvail().x);
  ImGui::PushItemWidth(width == 0.0f ? std::min(kDefaultWidth, room) : width);
  // The keyboard's binding stores its text as setText does.
  const bool changed = MobileInput::inputText(Zorvane3DEngine::getEngine(), label, buffer.get(), bufferSize, nullptr,
                                              nullptr, false, flags, lifetime);
  focused = ImGui::IsItemFocused();
  ImGui::PopItemWidth();
  return changed;
}

}  // namespace Zorvane3D
