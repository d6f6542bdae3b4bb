#pragma once

#include <imgui.h>

#include <cstddef>
#include <string>
#include <string_view>

// ImGui's widgets as panels and 2D objects draw them, recorded in
// ZrvImguiUiTracker while a capture is armed: each calls ImGui, then records
// the item it submitted (id, window, rectangle, clip rectangle, enabled, and
// for a drawn item its label and status). Disarmed, each costs one test of
// `armed` beyond ImGui's call. Arguments and results are ImGui's.
namespace Zorvane3D::RecordedWidgets {

bool button(const char* label, const ImVec2& size = ImVec2(0, 0));
bool invisibleButton(const char* strId, const ImVec2& size, ImGuiButtonFlags flags = 0);
// An image button with an id of its own (later ImGui versions' form): the
// frame padding is the style's.
bool imageButton(const char* strId, ImTextureID texture, const ImVec2& size, const ImVec2& uv0 = ImVec2(0, 0),
                 const ImVec2& uv1 = ImVec2(1, 1), const ImVec4& background = ImVec4(0, 0, 0, 0),
                 const ImVec4& tint = ImVec4(1, 1, 1, 1));
bool checkbox(const char* label, bool* value);
bool radioButton(const char* label, bool active);
bool selectable(const char* label, bool selected = false, ImGuiSelectableFlags flags = 0,
                const ImVec2& size = ImVec2(0, 0));
// ImGui::TreeNodeEx: when it returns true the caller calls ImGui::TreePop.
bool treeNode(const char* label, ImGuiTreeNodeFlags flags = 0);
bool collapsingHeader(const char* label, ImGuiTreeNodeFlags flags = 0);
bool collapsingHeader(const char* label, bool* visible, ImGuiTreeNodeFlags flags = 0);
// ImGui::BeginTabItem: when it returns true the caller calls ImGui::EndTabItem.
bool tabItem(const char* label, bool* open = nullptr, ImGuiTabItemFlags flags = 0);
// When these return true the caller calls ImGui::EndCombo or ImGui::EndMenu.
bool beginCombo(const char* label, const char* preview, ImGuiComboFlags flags = 0);
bool beginMenu(const char* label, bool enabled = true);
bool menuItem(const char* label, const char* shortcut = nullptr, bool selected = false, bool enabled = true);
bool menuItem(const char* label, const char* shortcut, bool* selected, bool enabled = true);
bool inputText(const char* label, char* buffer, std::size_t size, ImGuiInputTextFlags flags = 0,
               ImGuiInputTextCallback callback = nullptr, void* userData = nullptr);
// Edits the whole string, growing it as the user types.
bool inputText(const char* label, std::string& text, ImGuiInputTextFlags flags = 0);
bool inputTextWithHint(const char* label, const char* hint, char* buffer, std::size_t size,
                       ImGuiInputTextFlags flags = 0, ImGuiInputTextCallback callback = nullptr,
                       void* userData = nullptr);
bool inputTextMultiline(const char* label, char* buffer, std::size_t size, const ImVec2& boxSize = ImVec2(0, 0),
                        ImGuiInputTextFlags flags = 0, ImGuiInputTextCallback callback = nullptr,
                        void* userData = nullptr);
// ImGui's InputInt, except that a typed number past an int's range is held
// at the range's nearest end, never wrapped.
bool inputInt(const char* label, int* value, int step = 1, int stepFast = 100, ImGuiInputTextFlags flags = 0);

// ImGui::TextUnformatted of `drawn` (which may hold line breaks), which has
// no id of its own: recorded under the id `strId` names in the window, with
// `label` as its text (a caption drawn over several lines is recorded
// whole), so agents and tests find it and read where it was drawn.
void textItem(const char* strId, std::string_view drawn, std::string_view label);

// While one lives, a text or number field whose ImGui label shows no text
// ("##id") is recorded under the scope's name:
// the caption a panel draws beside it, so agents reach the field by what
// the user reads. The innermost scope names; main thread only.
class FieldName {
 public:
  explicit FieldName(std::string name);
  ~FieldName();
  FieldName(const FieldName&) = delete;
  FieldName& operator=(const FieldName&) = delete;
  // The innermost living scope's name; null outside every scope.
  static const std::string* current();

 private:
  std::string name;
  const FieldName* outer;
};

// For any other item, right after the ImGui call that submitted it: records
// it under `label` (an ImGui label, kept up to its first "##") with
// `statusFlags` (ImGui's and the tracker's status bits). Nothing is recorded
// when the window skipped the item or the last item has no id.
void recordLastItem(const char* label, int statusFlags);
// The same for an item whose text is drawn by hand: the text is its label
// exactly as drawn, "##" included.
void recordLastItemText(std::string_view text, int statusFlags);
// A part of the current window drawn by hand from `min` to `max` (screen
// pixels) that has no item of its own, such as a card with its texts: it
// becomes an item without behaviour under `strId`, recorded with `text`
// as its label.
void drawnRegion(const char* strId, std::string_view text, const ImVec2& min, const ImVec2& max);

}  // namespace Zorvane3D::RecordedWidgets
