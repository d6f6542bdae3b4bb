#include "editor/attributes/ColorInput.h"

#include "editor/attributes/AttributeContext.h"
#include "engine/engineui/MobileInput.h"
#include "engine/engineui/RecordedWidgets.h"

#include <imgui.h>
#include <pugixml.hpp>

namespace Zorvane3D {

namespace {

const char* const kChannelCaptions[3] = {"R", "G", "B"};

}  // namespace

void ColorInput::render(const std::string& name, pugi::xml_attribute, pugi::xml_node& command,
                        const pugi::xml_node& schemaAttribute) {
  const std::string text = getAttributeValue(command, name, schemaAttribute);
  const ColorChannels::Channels channels = ColorChannels::parse(text);
  float colour[3];
  for (int n = 0; n < 3; ++n) colour[n] = static_cast<float>(channels[n]) / 255.0f;
  // The swatch alone: the channels are typed into fields of this input's
  // own, which take the keyboard at a click (ImGui's take it only at a
  // double or Ctrl click).
  const bool picked = ImGui::ColorEdit3(("##" + name).c_str(), colour, ImGuiColorEditFlags_NoInputs);
  // A colour dragged in the picker is one step.
  holdStepWhileEditing();
  if (picked) writeColour(ColorChannels::fromComponents(colour), name, command, schemaAttribute);
  const ImGuiStyle& style = ImGui::GetStyle();
  const float spacing = style.ItemInnerSpacing.x;
  const float captionWidth = ImGui::CalcTextSize("G").x;
  // Three fields with their captions in the room left, each wide enough
  // for "255"; in a narrower cell they go below the swatch.
  const auto fieldWidth = [&] {
    return (ImGui::GetContentRegionAvail().x - 3.0f * (spacing + captionWidth) - 2.0f * spacing) / 3.0f;
  };
  // Without a value the game uses no colour at all (a material stays
  // uncoloured, a label without a background): the swatch says what that
  // means, and empty fields below it take a colour typed over black.
  const bool unset = text.empty();
  if (unset) {
    ImGui::SameLine();
    ImGui::TextDisabled("Not set");
  } else {
    ImGui::SameLine(0.0f, spacing);
    if (fieldWidth() < ImGui::CalcTextSize("255").x + 2.0f * style.FramePadding.x) ImGui::NewLine();
  }
  const float field = fieldWidth();
  ImGui::PushItemWidth(field > 1.0f ? field : 1.0f);
  for (int n = 0; n < 3; ++n) {
    if (n > 0) ImGui::SameLine(0.0f, spacing);
    channelField(n, unset ? std::string() : ColorChannels::channelText(channels[n]), name, command, schemaAttribute);
  }
  ImGui::PopItemWidth();
}

void ColorInput::channelField(int n, const std::string& shown, const std::string& name, pugi::xml_node& command,
                              const pugi::xml_node& schemaAttribute) {
  const std::string label = std::string(kChannelCaptions[n]) + "##" + name;
  std::string text = shown;
  if (isMobileMode()) {
    ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0.2f, 0.2f, 0.2f, 1.0f));
    RecordedWidgets::inputText(label.c_str(), text, ImGuiInputTextFlags_ReadOnly | ImGuiInputTextFlags_NoUndoRedo);
    ImGui::PopStyleColor();
    MobileInput::openKeyboardOnTap(
        context ? context->engine : nullptr, label.c_str(), text,
        laterWrite(command,
                   [n, name, schemaAttribute](AttributeRendererBase& renderer, pugi::xml_node& element,
                                              const std::string& typed) {
                     static_cast<ColorInput&>(renderer).writeTypedChannel(n, typed, name, element, schemaAttribute);
                   }),
        true);
    return;
  }
  // A click selects the whole number: what is typed replaces it.
  const bool edited = RecordedWidgets::inputText(
      label.c_str(), text, ImGuiInputTextFlags_AutoSelectAll | ImGuiInputTextFlags_CharsDecimal);
  // The three numbers typed one after the other, with pauses, are one step
  // per field.
  holdStepWhileEditing();
  if (edited) writeTypedChannel(n, text, name, command, schemaAttribute);
}

void ColorInput::writeTypedChannel(int n, const std::string& typed, const std::string& name, pugi::xml_node& command,
                                   const pugi::xml_node& schemaAttribute) {
  const std::optional<int> value = ColorChannels::typedChannel(typed);
  if (!value) return;
  ColorChannels::Channels channels = ColorChannels::parse(getAttributeValue(command, name, schemaAttribute));
  channels[n] = *value;
  writeColour(channels, name, command, schemaAttribute);
}

void ColorInput::writeColour(const ColorChannels::Channels& channels, const std::string& name,
                             pugi::xml_node& command, const pugi::xml_node& schemaAttribute) {
  const std::string text = ColorChannels::format(channels);
  // An active field reports a change on every frame its text differs from
  // what it is given (a number typed past 255, held at 255): written once.
  const pugi::xml_attribute current = command.attribute(name.c_str());
  if (current && text == current.value()) return;
  // Black is a colour like any other: it is written, and reaches the game.
  setValueAndUpdateLua("color", name, command, text, schemaAttribute, nullptr);
}

}  // namespace Zorvane3D
