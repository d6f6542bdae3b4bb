#include "editor/attributes/ColorInput.h"

#include <imgui.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Zorvane3D {

namespace {

// A 0..1 component as a byte, truncated (ImGui's numbers are whole bytes
// over 255, which come back exactly).
int byteOf(float component) { return static_cast<int>(std::clamp(component, 0.0f, 1.0f) * 255.0f); }

}  // namespace

void ColorInput::render(const std::string& name, pugi::xml_attribute, pugi::xml_node& command,
                        const pugi::xml_node& schemaAttribute) {
  const std::string text = getAttributeValue(command, name, schemaAttribute);
  // "0x" is optional; parsing stops at the first non-hexadecimal digit.
  const unsigned long packed = std::strtoul(text.c_str(), nullptr, 16);
  float colour[3] = {static_cast<float>((packed >> 16) & 0xFF) / 255.0f,
                     static_cast<float>((packed >> 8) & 0xFF) / 255.0f, static_cast<float>(packed & 0xFF) / 255.0f};
  // Without a value the game uses no colour at all (a material stays
  // uncoloured, a label without a background): only the swatch, whose
  // picker sets one, and what it means.
  const bool unset = text.empty();
  const bool changed = ImGui::ColorEdit3(("##" + name).c_str(), colour, unset ? ImGuiColorEditFlags_NoInputs : 0);
  // A colour typed digit by digit, or dragged in the picker, is one step.
  holdStepWhileEditing();
  if (unset) {
    ImGui::SameLine();
    ImGui::TextDisabled("Not set");
  }
  if (!changed) return;
  char written[16];
  std::snprintf(written, sizeof written, "0x%02X%02X%02X", byteOf(colour[0]), byteOf(colour[1]), byteOf(colour[2]));
  // Black is a colour like any other: it is written, and reaches the game.
  setValueAndUpdateLua("color", name, command, written, schemaAttribute, nullptr);
}

}  // namespace Zorvane3D
