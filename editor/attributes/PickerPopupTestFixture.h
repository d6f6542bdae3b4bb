#pragma once

// Pickers of the panel's registry over the shipped schema, used as a user
// does: rows drawn in the test's frames, popups opened, entries read back
// from what was drawn and clicked.

#include "editor/attributes/AttributesPanelTestFixture.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Zorvane3D::Testing {

class PickerPopupTest : public AttributesPanelTest {
 protected:
  using AttributesPanelTest::AttributesPanelTest;
  using Names = std::vector<std::string>;

  // The element named `name` anywhere in the document.
  pugi::xml_node named(const std::string& name) {
    return root().select_node(("//*[@name='" + name + "']").c_str()).node();
  }
  // The row of `element`'s attribute `attribute` as the panel's registry
  // draws it for `schema` (attribute text without the name), the element
  // found again every frame.
  std::function<void()> row(const std::string& element, const std::string& attribute, const std::string& schema) {
    const pugi::xml_node entry = schemaAttribute("name=\"" + attribute + "\" " + schema);
    AttributeRendererBase* renderer = panel->dispatchFor(entry);
    EXPECT_NE(renderer, nullptr) << schema;
    return [this, renderer, element, attribute, entry] {
      pugi::xml_node command = named(element);
      renderer->render(attribute, command.attribute(attribute.c_str()), command, entry);
    };
  }
  // The last frame's record of a drawn control by label; the lowest of
  // several.
  const ZrvImguiUiTracker::ItemRecord* drawn(const std::string& label) {
    const ZrvImguiUiTracker::ItemRecord* lowest = nullptr;
    for (const auto& record : tracker.getRecords()) {
      if (record.label != label || record.lastSeenFrame != ImGui::GetFrameCount()) continue;
      if (!lowest || record.rectMin.y > lowest->rectMin.y) lowest = &record;
    }
    return lowest;
  }
  // Clicks the control, then draws one more frame: a popup that the click
  // closed is gone from it.
  void press(const std::string& label, const std::function<void()>& body) {
    frame(body);
    const auto* record = drawn(label);
    ASSERT_NE(record, nullptr) << label;
    clickAt(ImVec2((record->rectMin.x + record->rectMax.x) / 2, (record->rectMin.y + record->rectMax.y) / 2), body);
    frame(body);
  }
  // Opens the popup; it is laid out in the frame after the one it appears in.
  void open(const std::function<void()>& body) {
    press("...", body);
    frame(body);
  }
  // The entries drawn in the last frame in the child window `list`, in
  // order; the current one in brackets.
  Names listed(const char* list) {
    std::vector<std::pair<float, std::string>> shown;
    const std::string suffix = std::string("/") + list;
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (!window->Active || !std::strstr(window->Name, suffix.c_str())) continue;
      for (const auto& record : tracker.getRecords()) {
        if (record.windowId != window->ID || record.lastSeenFrame != ImGui::GetFrameCount()) continue;
        const bool marked = record.statusFlags & ZrvImguiUiTracker::kStatusChecked;
        shown.emplace_back(record.rectMin.y, marked ? "[" + record.label + "]" : record.label);
      }
    }
    std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Names names;
    for (auto& [top, label] : shown) names.push_back(std::move(label));
    return names;
  }
  void escape(const std::function<void()>& body) { pressKey(ImGuiKey_Escape, body); }
  // Types `text` into the open popup's search field (the lowest field).
  void search(const std::string& text, const std::function<void()>& body) {
    frame(body);
    clickAt(lowestField(), body);
    typeText(text, body);
  }
  bool isOpen(const std::string& key) {
    const auto& states = *panel->getContext().pickerOpenStates;
    return states.contains(key) && states.at(key);
  }
};

}  // namespace Zorvane3D::Testing
