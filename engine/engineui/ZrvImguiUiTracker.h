#pragma once

#include <imgui.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct ImGuiWindow;

namespace Zorvane3D {

// One node of the interface tree outside agents read: a panel (an ImGui
// window, child windows included) with its widgets and child panels, or a
// widget. Bounds are left, top, right, bottom in window pixels.
struct ZrvUiComponent {
  bool isPanel = false;
  std::string name;  // a panel's display name, a widget's label
  ImGuiID id = 0;
  bool interactive = false;  // widgets only
  std::string type;          // "window", or "input", "checkbox", "openable", "button"
  std::array<float, 4> screenBounds{};
  // Panel: drawn last frame, not collapsed or hidden, and on screen. Widget:
  // seen last frame with a part on screen and inside its clip rectangle.
  bool visible = false;
  bool onScreen = false;
  bool enabled = true;   // widget: not greyed out when last submitted
  bool checked = false;  // widget: a ticked box or an item shown checked
  bool hasScroll = false;
  std::array<float, 4> scroll{};  // x, y, maximum x, maximum y
  int clippedInteractiveCount = 0;  // panel: items added but never drawn
  std::vector<ZrvUiComponent> children;  // widgets, then child panels
};

// While a capture is armed, records the ImGui items that the recorded widgets
// (RecordedWidgets.h) submit, one record per item id, so that outside agents
// can read the interface and aim clicks at its controls. One per process,
// main thread only. Labels are kept, never the text of a field.
class ZrvImguiUiTracker {
 public:
  // Kind and state of an item, beside ImGui's own status flags, at the bits
  // ImGui's test engine uses (ImGui 1.86 defines them only under its test
  // engine, and Inputable not at all).
  static constexpr int kStatusOpenable = 1 << 20;
  static constexpr int kStatusOpened = 1 << 21;
  static constexpr int kStatusCheckable = 1 << 22;
  static constexpr int kStatusChecked = 1 << 23;
  static constexpr int kStatusInputable = 1 << 24;

  // Agents read every record, so a capture is bounded: ids past the limit
  // are counted, not kept, and labels are cut on a character boundary.
  static constexpr std::size_t kMaxRecords = 20000;
  static constexpr std::size_t kMaxLabelBytes = 256;

  struct ItemRecord {
    ImGuiID id = 0;
    ImGuiID windowId = 0;  // the innermost window, a child window's own id
    ImVec2 rectMin;
    ImVec2 rectMax;
    ImVec2 clipMin;  // the window's clip rectangle when the item was added
    ImVec2 clipMax;
    std::string label;  // valid UTF-8
    int statusFlags = 0;
    bool hasInfo = false;  // drawn at least once: label and flags are set
    bool enabled = false;  // not under ImGui's disabled flag when last added
    int lastSeenFrame = 0;  // ImGui frame count when last added
  };

  // A tree handed to agents keeps at most this many nodes, shallow ones first.
  static constexpr std::size_t kMaxTreeNodes = 5000;

  // Where a control is, so that a click can be aimed at it.
  struct UiTarget {
    bool found = false;
    bool isWindow = false;
    bool isInput = false;
    bool visible = false;  // seen last frame with a part on screen and unclipped
    bool enabled = false;
    bool checked = false;
    ImVec2 center;  // middle of the visible part, else of the bounds
    std::array<float, 4> bounds{};  // the whole rectangle
    std::string label;
  };

  static ZrvImguiUiTracker* instance();

  // Drops every record (their storage stays) and the dropped count, then arms.
  void arm();
  // Armed only: the item's window and rectangles, every frame it is submitted.
  void addItem(ImGuiID id, ImGuiID windowId, ImVec2 rectMin, ImVec2 rectMax, ImVec2 clipMin, ImVec2 clipMax,
               bool enabled, int frame);
  // Armed only, for a drawn item: an ImGui label, kept up to its first "##".
  void setItemInfo(ImGuiID id, const char* label, int statusFlags);
  // Armed only, for a drawn item: text kept as drawn ("##" included).
  void setItemText(ImGuiID id, std::string_view text, int statusFlags);
  // The id's record, appended when new; null when the capture is full.
  ItemRecord* findOrCreateRecord(ImGuiID id);

  // In the order their ids were first seen since the last arm().
  const std::vector<ItemRecord>& getRecords() const { return records; }
  // The most items one frame since the last arm() found no room for.
  std::size_t getDroppedRecords() const { return droppedRecords; }

  // What is on screen, from the records and ImGui's windows: the top-level
  // panels, or when `rooted` the one panel or widget named `name` (by `id`
  // when `name` is empty). `depth` counts levels below those, negative for
  // all. Never more than kMaxTreeNodes nodes; lastTreeOmitted() tells how
  // many the last call left out.
  std::vector<ZrvUiComponent> buildTree(const std::string& name, ImGuiID id, bool rooted, int depth,
                                        bool includeHidden, bool interactiveOnly);
  std::size_t lastTreeOmitted() const { return treeOmitted; }
  // A drawn control by label (ASCII case ignored) or id, else, with
  // `includeWindows`, a window by display name or id.
  UiTarget findTarget(const std::string& name, ImGuiID id, bool byId, bool includeWindows) const;

  // A capture is running. The agent tools clear it when they have read it;
  // the records stay until the next arm().
  bool armed = false;

 private:
  ZrvImguiUiTracker() = default;

  struct BuildContext;

  void countDropped(int frame);
  std::vector<ZrvUiComponent> buildRootedTree(const std::string& name, ImGuiID id, int depth,
                                              BuildContext& context) const;
  ZrvUiComponent buildWindowNode(ImGuiWindow* window, int depth, bool& hasContent, BuildContext& context) const;
  ZrvUiComponent buildWidgetNode(const ItemRecord& record, ImGuiWindow* window, const BuildContext& context) const;

  std::vector<ItemRecord> records;
  std::unordered_map<ImGuiID, std::size_t> indexById;  // positions: appending moves records
  std::size_t droppedRecords = 0;
  std::size_t droppedInFrame = 0;
  int dropFrame = -1;
  std::size_t treeOmitted = 0;
};

}  // namespace Zorvane3D
