// The interface as outside agents read it: a tree of panels and widgets, and
// click targets, from the tracker's records and ImGui's window list.
#include "engine/engineui/ZrvImguiUiTracker.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace Zorvane3D {

struct ZrvImguiUiTracker::BuildContext {
  ImGuiContext* context = nullptr;
  ImVec2 displaySize;
  std::unordered_map<ImGuiID, std::vector<const ItemRecord*>> itemsByWindow;  // drawn items, in record order
  std::unordered_map<ImGuiID, int> clippedCountByWindow;
  bool includeHidden = false;
  bool interactiveOnly = false;
};

namespace {

using Record = ZrvImguiUiTracker::ItemRecord;

bool sameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(x) == lower(y);
         });
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool hasArea(const ImRect& rect) { return rect.Min.x < rect.Max.x && rect.Min.y < rect.Max.y; }

ImRect rectOf(const Record& record) { return ImRect(record.rectMin, record.rectMax); }

std::array<float, 4> boundsOf(const ImRect& rect) { return {rect.Min.x, rect.Min.y, rect.Max.x, rect.Max.y}; }

ImRect windowRect(const ImGuiWindow& window) {
  return ImRect(window.Pos.x, window.Pos.y, window.Pos.x + window.Size.x, window.Pos.y + window.Size.y);
}

// What of `rect` can be seen on the display, inside `clip`: empty when
// nothing can.
ImRect visiblePart(ImRect rect, const ImRect& clip, ImVec2 display) {
  rect.ClipWithFull(clip);
  rect.ClipWithFull(ImRect(ImVec2(0, 0), display));
  return rect;
}

// Clicks go to the middle of what can be seen, so a control half scrolled
// away is still hit; with nothing seen, to the middle of the whole.
ImVec2 aimAt(const ImRect& whole, const ImRect& seen) { return hasArea(seen) ? seen.GetCenter() : whole.GetCenter(); }

// Records and windows seen in the frame ImGui ended last, or in the one it
// is drawing, are current; anything older is gone from the screen.
bool seenLastFrame(int frame, const ImGuiContext& context) { return frame >= context.FrameCountEnded; }

bool isDrawn(const Record& record) { return record.hasInfo && hasArea(rectOf(record)); }

// The first record `matches` accepts that was seen last frame, else the
// first it accepts: a control that is gone gives way to one on screen.
template <typename Matches>
const Record* bestMatch(const std::vector<Record>& records, const ImGuiContext& context, Matches&& matches) {
  const Record* gone = nullptr;
  for (const Record& record : records) {
    if (!matches(record)) continue;
    if (seenLastFrame(record.lastSeenFrame, context)) return &record;
    if (!gone) gone = &record;
  }
  return gone;
}

const char* kindOf(int statusFlags) {
  if (statusFlags & ZrvImguiUiTracker::kStatusInputable) return "input";
  if (statusFlags & ZrvImguiUiTracker::kStatusCheckable) return "checkbox";
  if (statusFlags & ZrvImguiUiTracker::kStatusOpenable) return "openable";
  return "button";
}

bool isChild(const ImGuiWindow& window) { return (window.Flags & ImGuiWindowFlags_ChildWindow) != 0; }

// Windows agents are shown: named ones, without tooltips, ImGui's implicit
// debug window and its internal "##" windows (popups excepted).
bool isListed(const ImGuiWindow& window, bool includeHidden, const ImGuiContext& context) {
  const char* name = window.Name;
  if (!name || !name[0] || (window.Flags & ImGuiWindowFlags_Tooltip)) return false;
  if (std::strncmp(name, "Debug##Default", 14) == 0) return false;
  if (std::strncmp(name, "##", 2) == 0 && !(window.Flags & ImGuiWindowFlags_Popup)) return false;
  return includeHidden || seenLastFrame(window.LastFrameActive, context);
}

// The name a user sees. ImGui names a child window "parent/name_XXXXXXXX";
// only there are the path and the id suffix taken off, so a top-level
// "Import/Export" keeps its whole name.
std::string windowDisplayName(const char* windowName, bool child) {
  if (!windowName) return {};
  std::string_view text(windowName);
  if (child) {
    if (const auto slash = text.rfind('/'); slash != std::string_view::npos) text.remove_prefix(slash + 1);
  }
  text = text.substr(0, text.find("##"));
  if (child && text.size() > 8 && text[text.size() - 9] == '_' &&
      std::all_of(text.end() - 8, text.end(), isHexDigit)) {
    text.remove_suffix(9);
  }
  return text.empty() ? std::string("(child)") : std::string(text);
}

std::string displayNameOf(const ImGuiWindow& window) { return windowDisplayName(window.Name, isChild(window)); }

void copyScroll(const ImGuiWindow& window, ZrvUiComponent& node) {
  if (window.ScrollMax.x <= 0 && window.ScrollMax.y <= 0) return;
  node.hasScroll = true;
  node.scroll = {window.Scroll.x, window.Scroll.y, window.ScrollMax.x, window.ScrollMax.y};
}

// Cuts `tree` to `limit` nodes, keeping the shallowest (breadth first, in
// order), so an agent still sees every panel of a crowded screen. Returns
// how many nodes were cut.
std::size_t keepShallowest(std::vector<ZrvUiComponent>& tree, std::size_t limit) {
  std::vector<ZrvUiComponent*> order;
  std::vector<std::size_t> firstChild;  // where each node's children start in `order`
  for (ZrvUiComponent& node : tree) order.push_back(&node);
  for (std::size_t i = 0; i < order.size(); ++i) {
    firstChild.push_back(order.size());
    for (ZrvUiComponent& child : order[i]->children) order.push_back(&child);
  }
  if (order.size() <= limit) return 0;
  // A node's children are a run of `order` after it, and the nodes cut are
  // all past `limit`, so each kept node loses a tail of its children.
  for (std::size_t i = 0; i < limit; ++i) {
    std::vector<ZrvUiComponent>& children = order[i]->children;
    const std::size_t keep = firstChild[i] >= limit ? 0 : std::min(children.size(), limit - firstChild[i]);
    children.erase(children.begin() + static_cast<std::ptrdiff_t>(keep), children.end());
  }
  tree.erase(tree.begin() + static_cast<std::ptrdiff_t>(std::min(tree.size(), limit)), tree.end());
  return order.size() - limit;
}

}  // namespace

std::vector<ZrvUiComponent> ZrvImguiUiTracker::buildTree(const std::string& name, ImGuiID id, bool rooted, int depth,
                                                         bool includeHidden, bool interactiveOnly) {
  treeOmitted = 0;
  ImGuiContext* current = ImGui::GetCurrentContext();
  if (!current) return {};
  BuildContext context;
  context.context = current;
  context.displaySize = current->IO.DisplaySize;
  context.includeHidden = includeHidden;
  context.interactiveOnly = interactiveOnly;
  for (const ItemRecord& record : records) {
    if (record.hasInfo) {
      if (isDrawn(record)) context.itemsByWindow[record.windowId].push_back(&record);
      continue;
    }
    if (rectOf(record).Overlaps(ImRect(record.clipMin, record.clipMax))) continue;
    // Controls past a panel's fold, added but clipped before ImGui drew them.
    const ImGuiWindow* window = ImGui::FindWindowByID(record.windowId);
    if (window && record.id == window->MoveId) continue;
    ++context.clippedCountByWindow[record.windowId];
  }

  std::vector<ZrvUiComponent> tree;
  if (rooted) {
    tree = buildRootedTree(name, id, depth, context);
  } else {
    // While a modal is open only it and what it opened can be used.
    ImGuiWindow* modal = ImGui::GetTopMostAndVisiblePopupModal();
    for (ImGuiWindow* window : current->Windows) {
      if (isChild(*window) || !isListed(*window, includeHidden, *current)) continue;
      if (modal && window->RootWindow != modal && !ImGui::IsWindowWithinBeginStackOf(window, modal)) continue;
      bool hasContent = false;
      ZrvUiComponent node = buildWindowNode(window, depth, hasContent, context);
      if (!interactiveOnly || hasContent) tree.push_back(std::move(node));
    }
  }
  treeOmitted = keepShallowest(tree, kMaxTreeNodes);
  return tree;
}

std::vector<ZrvUiComponent> ZrvImguiUiTracker::buildRootedTree(const std::string& name, ImGuiID id, int depth,
                                                               BuildContext& context) const {
  std::vector<ZrvUiComponent> tree;
  for (ImGuiWindow* window : context.context->Windows) {
    if (!isListed(*window, context.includeHidden, *context.context)) continue;
    if (name.empty() ? window->ID != id : !sameIgnoringAsciiCase(displayNameOf(*window), name)) continue;
    bool hasContent = false;
    tree.push_back(buildWindowNode(window, depth, hasContent, context));
    return tree;
  }
  const ItemRecord* record = bestMatch(records, *context.context, [&](const ItemRecord& candidate) {
    return isDrawn(candidate) && (name.empty() ? candidate.id == id : sameIgnoringAsciiCase(candidate.label, name));
  });
  if (record) tree.push_back(buildWidgetNode(*record, nullptr, context));
  return tree;
}

ZrvUiComponent ZrvImguiUiTracker::buildWindowNode(ImGuiWindow* window, int depth, bool& hasContent,
                                                  BuildContext& context) const {
  ZrvUiComponent node;
  node.isPanel = true;
  node.name = displayNameOf(*window);
  node.id = window->ID;
  node.type = "window";
  const ImRect bounds = windowRect(*window);
  node.screenBounds = boundsOf(bounds);
  node.onScreen = bounds.Overlaps(ImRect(ImVec2(0, 0), context.displaySize));
  node.visible = seenLastFrame(window->LastFrameActive, *context.context) && !window->Collapsed && !window->Hidden &&
                 node.onScreen;
  copyScroll(*window, node);
  const auto clipped = context.clippedCountByWindow.find(window->ID);
  if (clipped != context.clippedCountByWindow.end()) node.clippedInteractiveCount = clipped->second;

  const auto items = context.itemsByWindow.find(window->ID);
  const bool hasWidgets = items != context.itemsByWindow.end() && !items->second.empty();
  hasContent = hasWidgets;
  if (depth == 0) return node;
  if (hasWidgets) {
    node.children.reserve(items->second.size());
    for (const ItemRecord* record : items->second) node.children.push_back(buildWidgetNode(*record, window, context));
  }
  const int childDepth = depth < 0 ? depth : depth - 1;
  for (ImGuiWindow* child : context.context->Windows) {
    if (child->ParentWindow != window || !isChild(*child) ||
        !isListed(*child, context.includeHidden, *context.context)) {
      continue;
    }
    bool childHasContent = false;
    ZrvUiComponent childNode = buildWindowNode(child, childDepth, childHasContent, context);
    if (context.interactiveOnly && !childHasContent) continue;
    hasContent = hasContent || childHasContent;
    node.children.push_back(std::move(childNode));
  }
  return node;
}

ZrvUiComponent ZrvImguiUiTracker::buildWidgetNode(const ItemRecord& record, ImGuiWindow* window,
                                                  const BuildContext& context) const {
  ZrvUiComponent node;
  node.name = record.label;
  node.id = record.id;
  node.interactive = true;
  node.type = kindOf(record.statusFlags);
  const ImRect rect = rectOf(record);
  node.screenBounds = boundsOf(rect);
  node.onScreen = rect.Overlaps(ImRect(ImVec2(0, 0), context.displaySize));
  node.visible = seenLastFrame(record.lastSeenFrame, *context.context) &&
                 hasArea(visiblePart(rect, ImRect(record.clipMin, record.clipMax), context.displaySize));
  node.enabled = record.enabled;
  node.checked = (record.statusFlags & kStatusChecked) != 0;
  if (!window) window = ImGui::FindWindowByID(record.windowId);
  if (window) copyScroll(*window, node);
  return node;
}

ZrvImguiUiTracker::UiTarget ZrvImguiUiTracker::findTarget(const std::string& name, ImGuiID id, bool byId,
                                                          bool includeWindows) const {
  UiTarget target;
  const ImGuiContext* context = ImGui::GetCurrentContext();
  // An empty name would pick whatever unnamed control came first.
  if (!context || (!byId && name.empty())) return target;
  const ImVec2 display = context->IO.DisplaySize;
  const ItemRecord* record = bestMatch(records, *context, [&](const ItemRecord& candidate) {
    return isDrawn(candidate) && (byId ? candidate.id == id : sameIgnoringAsciiCase(candidate.label, name));
  });
  if (record) {
    const ImRect rect = rectOf(*record);
    const ImRect seen = visiblePart(rect, ImRect(record->clipMin, record->clipMax), display);
    target.found = true;
    target.isInput = (record->statusFlags & kStatusInputable) != 0;
    target.visible = seenLastFrame(record->lastSeenFrame, *context) && hasArea(seen);
    target.enabled = record->enabled;
    target.checked = (record->statusFlags & kStatusChecked) != 0;
    target.center = aimAt(rect, seen);
    target.bounds = boundsOf(rect);
    target.label = record->label;
    return target;
  }
  if (!includeWindows) return target;
  for (const ImGuiWindow* window : context->Windows) {
    if (!isListed(*window, false, *context)) continue;
    const std::string displayName = displayNameOf(*window);
    if (byId ? window->ID != id : !sameIgnoringAsciiCase(displayName, name)) continue;
    const ImRect rect = windowRect(*window);
    const ImRect seen = visiblePart(rect, rect, display);
    target.found = true;
    target.isWindow = true;
    target.visible = hasArea(seen);
    target.enabled = true;
    target.center = aimAt(rect, seen);
    target.bounds = boundsOf(rect);
    target.label = displayName;
    return target;
  }
  return target;
}

}  // namespace Zorvane3D
