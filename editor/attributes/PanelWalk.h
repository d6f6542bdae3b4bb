#pragma once

// Looking through the properties panel as a user does, for tests that run
// the real panel: every closed group opened with a click on its header,
// the scrolling region scrolled down page by page to its end; a row's
// checkbox, text field and remove button found by the row's caption.

#include "engine/engineui/ZrvImguiUiTracker.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

namespace Zorvane3D::Testing {

// The middle of a recorded item.
inline ImVec2 recordCentre(const ZrvImguiUiTracker::ItemRecord& record) {
  return ImVec2((record.rectMin.x + record.rectMax.x) / 2, (record.rectMin.y + record.rectMax.y) / 2);
}

// The panel's scrolling region, drawn last frame; null when it was not.
inline ImGuiWindow* attributesRegion() {
  for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    if (window->Active && std::strstr(window->Name, "AttributesScroll")) return window;
  }
  return nullptr;
}

// A closed group header of the region that shows on screen (a closed combo
// is openable too, but has no label).
inline std::optional<ImVec2> closedGroupIn(const ImGuiWindow& region) {
  for (const auto& record : ZrvImguiUiTracker::instance()->getRecords()) {
    if (record.lastSeenFrame != ImGui::GetFrameCount() || record.windowId != region.ID) continue;
    if (record.label.empty()) continue;
    if (!(record.statusFlags & ZrvImguiUiTracker::kStatusOpenable) ||
        (record.statusFlags & ZrvImguiUiTracker::kStatusOpened)) {
      continue;
    }
    const ImVec2 centre = recordCentre(record);
    if (centre.y > region.InnerClipRect.Min.y && centre.y < region.InnerClipRect.Max.y) return centre;
  }
  return std::nullopt;
}

// The item right of the caption `caption` on its row, drawn last frame in
// the region, nearest the caption among those `accepts` takes; null when
// there is none.
inline const ZrvImguiUiTracker::ItemRecord* nearestRightOf(
    const ImGuiWindow& region, const ZrvImguiUiTracker::ItemRecord& caption,
    const std::function<bool(const ZrvImguiUiTracker::ItemRecord&)>& accepts) {
  const ZrvImguiUiTracker::ItemRecord* nearest = nullptr;
  for (const auto& record : ZrvImguiUiTracker::instance()->getRecords()) {
    if (record.lastSeenFrame != ImGui::GetFrameCount() || record.windowId != region.ID) continue;
    if (record.rectMax.y < caption.rectMin.y || record.rectMin.y > caption.rectMax.y) continue;
    if (record.rectMin.x < caption.rectMax.x || !accepts(record)) continue;
    if (!nearest || record.rectMin.x < nearest->rectMin.x) nearest = &record;
  }
  return nearest;
}

// The caption drawn last frame in the region that is one of `captions`;
// null when none is. A field labelled so (a colour's "B") is no caption.
inline const ZrvImguiUiTracker::ItemRecord* captionIn(const ImGuiWindow& region,
                                                      std::initializer_list<std::string> captions) {
  const ZrvImguiUiTracker::ItemRecord* caption = nullptr;
  for (const auto& record : ZrvImguiUiTracker::instance()->getRecords()) {
    if (record.lastSeenFrame == ImGui::GetFrameCount() && record.windowId == region.ID &&
        !(record.statusFlags & ZrvImguiUiTracker::kStatusInputable) &&
        std::find(captions.begin(), captions.end(), record.label) != captions.end()) {
      caption = &record;
    }
  }
  return caption;
}

// The checkbox on the row whose caption, drawn last frame in the region,
// is one of `captions`, as a user finds it: the first right of the
// caption. Null when there is none.
inline const ZrvImguiUiTracker::ItemRecord* checkboxOf(const ImGuiWindow& region,
                                                       std::initializer_list<std::string> captions) {
  const ZrvImguiUiTracker::ItemRecord* caption = captionIn(region, captions);
  if (!caption) return nullptr;
  return nearestRightOf(region, *caption, [](const auto& record) {
    return (record.statusFlags & ZrvImguiUiTracker::kStatusCheckable) != 0;
  });
}

// The centre of that checkbox.
inline std::optional<ImVec2> checkboxBeside(const ImGuiWindow& region, std::initializer_list<std::string> captions) {
  const ZrvImguiUiTracker::ItemRecord* box = checkboxOf(region, captions);
  if (!box) return std::nullopt;
  return recordCentre(*box);
}

// The text field on the row whose caption, drawn last frame in the
// region, is one of `captions`: the first right of the caption that takes
// typing. Null when there is none.
inline const ZrvImguiUiTracker::ItemRecord* fieldOf(const ImGuiWindow& region,
                                                    std::initializer_list<std::string> captions) {
  const ZrvImguiUiTracker::ItemRecord* caption = captionIn(region, captions);
  if (!caption) return nullptr;
  return nearestRightOf(region, *caption, [](const auto& record) {
    return (record.statusFlags & ZrvImguiUiTracker::kStatusInputable) != 0;
  });
}

// The remove button "x" of the checkbox row captioned by one of `captions`,
// as drawn last frame in the region: the first labelled item right of the
// caption (the checkbox has no label; the next column starts with its
// caption). Null when the row shows none there.
inline const ZrvImguiUiTracker::ItemRecord* removeButtonBeside(const ImGuiWindow& region,
                                                               std::initializer_list<std::string> captions) {
  const ZrvImguiUiTracker::ItemRecord* caption = captionIn(region, captions);
  if (!caption) return nullptr;
  const ZrvImguiUiTracker::ItemRecord* next =
      nearestRightOf(region, *caption, [](const auto& record) { return !record.label.empty(); });
  return next && next->label == "x" ? next : nullptr;
}

// Walks the shown panel: `frame` draws one frame, `click` clicks a header
// (and lets the click take effect), `look` sees each frame drawn on the
// way. The groups opened, or -1 (with a failure) when the panel is not
// drawn or does not come to its end.
inline int walkAttributesPanel(const std::function<void()>& frame, const std::function<void(ImVec2)>& click,
                               const std::function<void()>& look) {
  int opened = 0;
  for (int step = 0; step < 200; ++step) {
    frame();
    ImGuiWindow* region = attributesRegion();
    if (!region) {
      ADD_FAILURE() << "the properties panel is not drawn";
      return -1;
    }
    look();
    // A region drawn for the first time knows its content only a frame
    // later.
    if (region->Appearing) continue;
    if (const std::optional<ImVec2> header = closedGroupIn(*region)) {
      click(*header);
      ++opened;
      continue;
    }
    if (region->Scroll.y >= region->ScrollMax.y) return opened;
    ImGui::SetScrollY(region, std::min(region->ScrollMax.y, region->Scroll.y + region->InnerRect.GetHeight() / 2));
  }
  ADD_FAILURE() << "the panel did not come to its end";
  return -1;
}

}  // namespace Zorvane3D::Testing
