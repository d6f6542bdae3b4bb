#include "engine/engineui/RecordedWidgets.h"

#include "engine/engineui/ZrvImguiUiTracker.h"

#include <imgui_internal.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace Zorvane3D::RecordedWidgets {

namespace {

using Tracker = ZrvImguiUiTracker;

// What a call submits: one item, which reports the id ImGui gives its label,
// or a group (a number field with its step buttons, a multi-line field),
// which reports no id of its own.
enum class Submits { Item, Group };

int noStatus(bool /*result*/) { return 0; }

const FieldName* innermostFieldName = nullptr;

// The name a field scope gives an item of `label` with `status`, or null
// when the item keeps its own label.
const std::string* scopedName(const char* label, int status) {
  const bool showsNoText = label[0] == '\0' || (label[0] == '#' && label[1] == '#');
  return showsNoText && (status & Tracker::kStatusInputable) ? FieldName::current() : nullptr;
}

// The item ImGui just submitted in `window`. A call that went on to begin a
// popup (an open combo or menu) left the popup current; ImGui keeps the
// item's data aside for the popup's End.
const ImGuiLastItemData& submittedItem(ImGuiWindow* window) {
  ImGuiContext& g = *GImGui;
  return g.CurrentWindow == window ? g.LastItemData : g.CurrentWindowStack.back().ParentLastItemDataBackup;
}

// Adds `item` of `window` under `id`, then, when it was drawn (it overlaps
// its window's clip rectangle, ImGui's IsItemVisible asked of the item's own
// window), gives `info` ImGui's status flags to record its label with.
template <typename Info>
void record(Tracker& tracker, ImGuiWindow* window, ImGuiID id, const ImGuiLastItemData& item, Info&& info) {
  tracker.addItem(id, window->ID, item.Rect.Min, item.Rect.Max, window->ClipRect.Min, window->ClipRect.Max,
                  (item.InFlags & ImGuiItemFlags_Disabled) == 0, ImGui::GetFrameCount());
  if (window->ClipRect.Overlaps(item.Rect)) info(item.StatusFlags);
}

// Runs `submit`, the ImGui call for the item `label` names in the current
// window, and while armed records what it submitted, with the tracker's
// status bits `statusOf(result)`. A window that skips its items submits
// nothing, and an item's id is checked, so a call that submitted nothing
// (a hidden header, a tab outside a tab bar) never records the item before
// it. A group is recorded under the id its label has in the window.
template <typename Submit, typename StatusOf>
bool recorded(const char* label, Submits kind, Submit&& submit, StatusOf&& statusOf) {
  Tracker& tracker = *Tracker::instance();
  if (!tracker.armed) return submit();
  ImGuiWindow* window = ImGui::GetCurrentWindowRead();
  if (window->SkipItems) return submit();
  const ImGuiID id = window->GetIDNoKeepAlive(label);
  const bool result = submit();
  const ImGuiLastItemData& item = submittedItem(window);
  if (kind == Submits::Item && item.ID != id) return result;
  record(tracker, window, id, item, [&](int status) {
    const int flags = status | statusOf(result);
    if (const std::string* name = scopedName(label, flags)) {
      tracker.setItemText(id, *name, flags);
    } else {
      tracker.setItemInfo(id, label, flags);
    }
  });
  return result;
}

int openableStatus(bool open) {
  return Tracker::kStatusOpenable | (open ? Tracker::kStatusOpened : 0);
}

int checkableStatus(bool checked) {
  return Tracker::kStatusCheckable | (checked ? Tracker::kStatusChecked : 0);
}

int inputableStatus(bool /*edited*/) { return Tracker::kStatusInputable; }

// A leaf is never opened or closed, so it is not Openable (ImGui reports it
// open).
auto treeStatus(ImGuiTreeNodeFlags flags) {
  return [flags](bool open) {
    return ((flags & ImGuiTreeNodeFlags_Leaf) ? 0 : Tracker::kStatusOpenable) | (open ? Tracker::kStatusOpened : 0);
  };
}

// Grows the edited string as ImGui asks, so the field edits the whole text.
int growString(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* edited = static_cast<std::string*>(data->UserData);
    edited->resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = edited->data();
  }
  return 0;
}

// Records the last item of the current window, when it has an id and is not
// the window's title bar (what Begin leaves as the last item).
template <typename Info>
void recordLast(Info&& info) {
  Tracker& tracker = *Tracker::instance();
  if (!tracker.armed) return;
  ImGuiWindow* window = ImGui::GetCurrentWindowRead();
  const ImGuiLastItemData& item = GImGui->LastItemData;
  if (window->SkipItems || item.ID == 0 || item.ID == window->MoveId) return;
  record(tracker, window, item.ID, item, [&](int status) { info(tracker, item.ID, status); });
}

}  // namespace

bool button(const char* label, const ImVec2& size) {
  return recorded(label, Submits::Item, [&] { return ImGui::Button(label, size); }, noStatus);
}

bool invisibleButton(const char* strId, const ImVec2& size, ImGuiButtonFlags flags) {
  return recorded(strId, Submits::Item, [&] { return ImGui::InvisibleButton(strId, size, flags); }, noStatus);
}

bool imageButton(const char* strId, ImTextureID texture, const ImVec2& size, const ImVec2& uv0, const ImVec2& uv1,
                 const ImVec4& background, const ImVec4& tint) {
  return recorded(
      strId, Submits::Item,
      [&] {
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        if (window->SkipItems) return false;
        return ImGui::ImageButtonEx(window->GetID(strId), texture, size, uv0, uv1, ImGui::GetStyle().FramePadding,
                                    background, tint);
      },
      noStatus);
}

bool checkbox(const char* label, bool* value) {
  return recorded(label, Submits::Item, [&] { return ImGui::Checkbox(label, value); },
                  [&](bool) { return checkableStatus(*value); });
}

bool radioButton(const char* label, bool active) {
  return recorded(label, Submits::Item, [&] { return ImGui::RadioButton(label, active); },
                  [&](bool) { return checkableStatus(active); });
}

bool selectable(const char* label, bool selected, ImGuiSelectableFlags flags, const ImVec2& size) {
  return recorded(label, Submits::Item, [&] { return ImGui::Selectable(label, selected, flags, size); }, noStatus);
}

bool treeNode(const char* label, ImGuiTreeNodeFlags flags) {
  return recorded(label, Submits::Item, [&] { return ImGui::TreeNodeEx(label, flags); }, treeStatus(flags));
}

bool collapsingHeader(const char* label, ImGuiTreeNodeFlags flags) {
  return recorded(label, Submits::Item, [&] { return ImGui::CollapsingHeader(label, flags); }, treeStatus(flags));
}

bool collapsingHeader(const char* label, bool* visible, ImGuiTreeNodeFlags flags) {
  return recorded(label, Submits::Item, [&] { return ImGui::CollapsingHeader(label, visible, flags); },
                  treeStatus(flags));
}

bool tabItem(const char* label, bool* open, ImGuiTabItemFlags flags) {
  return recorded(label, Submits::Item, [&] { return ImGui::BeginTabItem(label, open, flags); }, noStatus);
}

bool beginCombo(const char* label, const char* preview, ImGuiComboFlags flags) {
  return recorded(label, Submits::Item, [&] { return ImGui::BeginCombo(label, preview, flags); }, openableStatus);
}

bool beginMenu(const char* label, bool enabled) {
  return recorded(label, Submits::Item, [&] { return ImGui::BeginMenu(label, enabled); }, openableStatus);
}

bool menuItem(const char* label, const char* shortcut, bool selected, bool enabled) {
  return recorded(label, Submits::Item, [&] { return ImGui::MenuItem(label, shortcut, selected, enabled); },
                  [&](bool) { return checkableStatus(selected); });
}

bool menuItem(const char* label, const char* shortcut, bool* selected, bool enabled) {
  return recorded(label, Submits::Item, [&] { return ImGui::MenuItem(label, shortcut, selected, enabled); },
                  [&](bool) { return checkableStatus(selected && *selected); });
}

bool inputText(const char* label, char* buffer, std::size_t size, ImGuiInputTextFlags flags,
               ImGuiInputTextCallback callback, void* userData) {
  return recorded(label, Submits::Item,
                  [&] { return ImGui::InputText(label, buffer, size, flags, callback, userData); }, inputableStatus);
}

bool inputText(const char* label, std::string& text, ImGuiInputTextFlags flags) {
  return inputText(label, text.data(), text.capacity() + 1, flags | ImGuiInputTextFlags_CallbackResize, growString,
                   &text);
}

bool inputTextWithHint(const char* label, const char* hint, char* buffer, std::size_t size,
                       ImGuiInputTextFlags flags, ImGuiInputTextCallback callback, void* userData) {
  return recorded(label, Submits::Item,
                  [&] { return ImGui::InputTextWithHint(label, hint, buffer, size, flags, callback, userData); },
                  inputableStatus);
}

bool inputTextMultiline(const char* label, char* buffer, std::size_t size, const ImVec2& boxSize,
                        ImGuiInputTextFlags flags, ImGuiInputTextCallback callback, void* userData) {
  return recorded(
      label, Submits::Group,
      [&] { return ImGui::InputTextMultiline(label, buffer, size, boxSize, flags, callback, userData); },
      inputableStatus);
}

bool inputInt(const char* label, int* value, int step, int stepFast, ImGuiInputTextFlags flags) {
  // ImGui reads a typed int with sscanf, which wraps a number past the
  // range; read as 64 bits, it is held at the range's ends instead.
  const auto editWide = [&] {
    long long wide = *value;
    const long long wideStep = step;
    const long long wideFastStep = stepFast;
    const bool edited = ImGui::InputScalar(label, ImGuiDataType_S64, &wide, step > 0 ? &wideStep : nullptr,
                                           stepFast > 0 ? &wideFastStep : nullptr,
                                           (flags & ImGuiInputTextFlags_CharsHexadecimal) ? "%08llX" : "%lld", flags);
    const int held = static_cast<int>(std::clamp<long long>(wide, std::numeric_limits<int>::min(),
                                                            std::numeric_limits<int>::max()));
    const bool changed = edited && held != *value;
    *value = held;
    return changed;
  };
  // Step buttons put the field in a group.
  return recorded(label, step > 0 ? Submits::Group : Submits::Item, editWide, inputableStatus);
}

void textItem(const char* strId, std::string_view drawn, std::string_view label) {
  Tracker& tracker = *Tracker::instance();
  ImGuiWindow* window = ImGui::GetCurrentWindowRead();
  const bool recording = tracker.armed && !window->SkipItems;
  ImGui::TextUnformatted(drawn.data(), drawn.data() + drawn.size());
  if (!recording) return;
  const ImGuiID id = window->GetIDNoKeepAlive(strId);
  record(tracker, window, id, submittedItem(window), [&](int status) { tracker.setItemText(id, label, status); });
}

FieldName::FieldName(std::string name) : name(std::move(name)), outer(innermostFieldName) {
  innermostFieldName = this;
}

FieldName::~FieldName() { innermostFieldName = outer; }

const std::string* FieldName::current() { return innermostFieldName ? &innermostFieldName->name : nullptr; }

void recordLastItem(const char* label, int statusFlags) {
  recordLast([&](Tracker& tracker, ImGuiID id, int status) { tracker.setItemInfo(id, label, status | statusFlags); });
}

void recordLastItemText(std::string_view text, int statusFlags) {
  recordLast([&](Tracker& tracker, ImGuiID id, int status) { tracker.setItemText(id, text, status | statusFlags); });
}

void drawnRegion(const char* strId, std::string_view text, const ImVec2& min, const ImVec2& max) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  // Out of keyboard navigation: there is nothing to activate.
  ImGui::ItemAdd(ImRect(min, max), window->GetID(strId), nullptr, ImGuiItemFlags_NoNav);
  recordLastItemText(text, 0);
}

}  // namespace Zorvane3D::RecordedWidgets
