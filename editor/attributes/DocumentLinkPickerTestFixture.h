#pragma once

// The pickers that link a command to other blocks of the document (fogs,
// lights, shaders, materials), drawn as the panel's registry builds them,
// with a stand-in for the shell's createBlock that appends the element.

#include "editor/attributes/PickerPopupTestFixture.h"

#include <map>
#include <optional>

namespace Zorvane3D::Testing {

class DocumentLinkPickerTest : public PickerPopupTest {
 protected:
  void SetUp() override {
    PickerPopupTest::SetUp();
    // The shell's createBlock: appends the element to the document and
    // answers its id, unless the test gives another answer.
    panel->setCreateBlockCallback([this](const std::string& command, const std::map<std::string, std::string>& with) {
      created.push_back(command + " " + with.at("name"));
      if (answer) return *answer;
      pugi::xml_node parent = root();
      pugi::xml_node element = store->appendChild(parent, command.c_str());
      for (const auto& [key, value] : with) store->setAttribute(element, key.c_str(), value);
      store->assignNewIds(element);
      store->updateNodeGuid(element, false);
      return std::to_string(idOf(element));
    });
  }
  void TearDown() override {
    store->setHistoryEnabled(false);
    store->clearHistoryState();
    store->setOnSnapshotApplied(nullptr);
    PickerPopupTest::TearDown();
  }

  // The rows of the list `list` (arrows left out); checked ones in brackets.
  Names rows(const char* list) {
    Names names;
    for (std::string& label : listed(list)) {
      if (label.rfind("Move ", 0) != 0) names.push_back(std::move(label));
    }
    return names;
  }
  std::string valueOf(const std::string& element, const std::string& attribute) {
    return named(element).attribute(attribute.c_str()).value();
  }
  bool hasAttribute(const std::string& element, const std::string& attribute) {
    return !named(element).attribute(attribute.c_str()).empty();
  }
  // Undo on, so that one step can be undone.
  void recordHistory() {
    store->setOnSnapshotApplied([this](const std::string& xml) { store->updateSourceFile(xml); });
    store->setHistoryEnabled(true);
    store->resetHistory();
  }
  // The record of the arrow "Move <name> <way>" as last drawn.
  const ZrvImguiUiTracker::ItemRecord* arrow(const std::string& name, const std::string& way) {
    return drawn("Move " + name + " " + way);
  }

  std::vector<std::string> created;
  std::optional<std::string> answer;
};


}  // namespace Zorvane3D::Testing
