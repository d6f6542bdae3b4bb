// The text inputs every attribute renderer shares: a field over a caller
// buffer, the attribute field and text area that write what is typed, and
// the touch record that lets the panel open the on-screen keyboard.
#include "editor/attributes/AttributeRendererBase.h"

#include "editor/attributes/AttributeContext.h"
#include "editor/attributes/PendingKeyboardOpen.h"
#include "editor/blocks/ScriptFaults.h"
#include "engine/engineui/MobileInput.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/ItemTooltip.h"

#include <imgui.h>
#include <pugixml.hpp>

#include <cstring>
#include <memory>
#include <utility>

namespace Zorvane3D {

namespace {

// A touch platform's fields only show their text; the keyboard edits it.
constexpr ImGuiInputTextFlags kMobileReadOnly = ImGuiInputTextFlags_ReadOnly | ImGuiInputTextFlags_NoUndoRedo;
const ImVec4 kMobileFrame(0.2f, 0.2f, 0.2f, 1.0f);
constexpr int kTextAreaLines = 4;

// Whether `text` differs from what the document holds: an active field
// reports its text as changed on every frame that the value it is given
// differs from it (a number shown with two decimals, say).
bool changesDocument(const pugi::xml_node& command, const std::string& name, const std::string& text) {
  const pugi::xml_attribute current = command.attribute(name.c_str());
  return text.empty() ? static_cast<bool>(current) : !current || text != current.value();
}

// An edited text reaches the document: a cleared field removes the
// attribute.
void writeEdit(AttributeRendererBase& renderer, const std::string& name, pugi::xml_node& command,
               const pugi::xml_node& schemaAttribute, const std::string& type, const std::string& text) {
  if (text.empty()) {
    renderer.removeAttributeAndSyncLive(command, name, schemaAttribute);
  } else {
    renderer.setValueAndUpdateLua(type, name, command, text, schemaAttribute, nullptr);
  }
}

}  // namespace

bool AttributeRendererBase::inputText(const char* label, char* buffer, std::size_t bufferSize,
                                      std::function<void(const std::string&)> onChange, const char* hint,
                                      bool numericOnly) {
  return MobileInput::inputText(context ? context->engine : nullptr, label, buffer, bufferSize, std::move(onChange),
                                hint, numericOnly, 0, lifetime);
}

bool AttributeRendererBase::attributeInputText(const std::string& name, const std::string& value,
                                               pugi::xml_node& command, const pugi::xml_node& schemaAttribute,
                                               const std::string& type, bool numericOnly, const char* idSuffix) {
  // The field edits the whole value, however long: its buffer grows with it.
  std::string text = value;
  const std::string id = "##" + name + (idSuffix ? idSuffix : "");
  if (isMobileMode()) {
    ImGui::PushStyleColor(ImGuiCol_FrameBg, kMobileFrame);
    RecordedWidgets::inputText(id.c_str(), text, kMobileReadOnly);
    markFault(command, name);
    trackMobileInputTouch(name, value, command, schemaAttribute, type, numericOnly);
    ImGui::PopStyleColor();
    return false;
  }
  // A click into a number field selects all of it: what is typed replaces
  // the number instead of running on after it.
  const bool edited =
      RecordedWidgets::inputText(id.c_str(), text, numericOnly ? ImGuiInputTextFlags_AutoSelectAll : 0);
  markFault(command, name);
  const bool changes = edited && changesDocument(command, name, text);
  noteEditing(id, changes && text.empty());
  if (!changes) return false;
  writeEdit(*this, name, command, schemaAttribute, type, text);
  return true;
}

bool AttributeRendererBase::attributeInputTextMultiline(const std::string& name, const std::string& value,
                                                        pugi::xml_node& command,
                                                        const pugi::xml_node& schemaAttribute,
                                                        const std::string& type) {
  if (value.size() >= kMaxTextAreaBytes) {
    ImGui::TextColored(ImVec4(1.0f, 0.3f, 0.3f, 1.0f), "Text too large to edit (%zu bytes)", value.size());
    return false;
  }
  // One buffer for every text area, refilled from the value each frame.
  static const std::unique_ptr<char[]> buffer(new char[kMaxTextAreaBytes]());
  std::memcpy(buffer.get(), value.c_str(), value.size() + 1);
  // ImGui 1.86 child regions cannot be resized by the user: a fixed height.
  const float height = ImGui::GetTextLineHeight() * kTextAreaLines + ImGui::GetStyle().FramePadding.y * 2.0f;
  ImGui::BeginChild(("##child_" + name).c_str(), ImVec2(-1.0f, height), true, 0);
  const std::string id = "##" + name;
  const bool edited = RecordedWidgets::inputTextMultiline(id.c_str(), buffer.get(), kMaxTextAreaBytes,
                                                          ImVec2(-1.0f, -1.0f), ImGuiInputTextFlags_AllowTabInput);
  markFault(command, name);
  const bool changed = edited && changesDocument(command, name, buffer.get());
  noteEditing(id, changed && buffer[0] == '\0');
  if (changed) writeEdit(*this, name, command, schemaAttribute, type, buffer.get());
  ImGui::EndChild();
  return changed;
}

void AttributeRendererBase::markFault(const pugi::xml_node& command, const std::string& name) const {
  if (!context || !context->scriptFaults) return;
  const ScriptFaults::Fault* fault = context->scriptFaults->find(command);
  if (!fault || fault->attribute != name) return;
  ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), ScriptFaults::kColour,
                                      ImGui::GetStyle().FrameRounding, 0, 2.0f * scaledSize(1.0f));
  if (ImGui::IsItemHovered()) showTooltip(fault->message);
}

void AttributeRendererBase::trackMobileInputTouch(const std::string& name, const std::string& value,
                                                  pugi::xml_node& command, const pugi::xml_node& schemaAttribute,
                                                  const std::string& type, bool numericOnly) {
  if (!ImGui::IsItemHovered() || !ImGui::GetIO().MouseClicked[0]) return;
  PendingKeyboardOpen& record = getPendingKeyboardOpen();
  record.pending = true;
  record.touchMoved = false;
  record.attributeName = name;
  record.currentValue = value;
  record.attributeType = type;
  record.numericOnly = numericOnly;
  record.touchStart = ImGui::GetIO().MousePos;
  record.maxTouchDistance = 0.0f;
  record.itemTop = ImGui::GetItemRectMin().y;
  record.onSubmit = laterWrite(command, [name, schemaAttribute, type](AttributeRendererBase& renderer,
                                                                      pugi::xml_node& element,
                                                                      const std::string& text) {
    writeEdit(renderer, name, element, schemaAttribute, type, text);
  });
}

}  // namespace Zorvane3D
