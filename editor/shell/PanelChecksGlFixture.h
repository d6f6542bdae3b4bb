#pragma once

// The editor under real X input with its MCP server, for what the checks
// of the game say about fields of the properties panel: the game set as an
// agent sets it, get_logs' critical lines counted, and a field found beside
// its caption.

#include "editor/assetlibrary/ModelImportGlFixture.h"
#include "editor/attributes/AttributesEditor.h"
#include "editor/chrome/AllUI.h"

#include <OgreLogManager.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>

namespace Zorvane3D::Testing {

class PanelChecksGlTest : public ModelImportGlTest {
 protected:
  void SetUp() override {
    ModelImportGlTest::SetUp();
    if (HasFatalFailure()) return;
    // As the MCP controller attaches it: get_logs reads the engine's log.
    Ogre::LogManager::getSingleton().getDefaultLog()->addListener(&server->logs);
  }
  void TearDown() override {
    if (server) Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(&server->logs);
    ModelImportGlTest::TearDown();
  }

  // The game the agent sets, loaded once the object `waitFor` is there.
  void setGame(const char* xml, const char* waitFor) {
    const nlohmann::json set = agentCall("set_game_xml", {{"xml", xml}});
    ASSERT_FALSE(set.value("isError", false)) << textOf(set);
    ASSERT_TRUE(framesUntil([&] { return !editor->reloading() && editor->getModelByName(waitFor); }));
  }
  int idOf(const char* path) { return editor->getSourceXml()->select_node(path).node().attribute("id").as_int(-1); }
  // get_logs' critical lines that hold `text`.
  int criticalLinesWith(const std::string& text) {
    const std::string logs = textOf(agentCall("get_logs", {{"minLevel", "critical"}, {"maxLines", 500}}));
    int count = 0;
    std::istringstream lines(logs);
    for (std::string line; std::getline(lines, line);) count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
  }
  // The first item right of the caption `caption` on its row, as the last
  // frame drew it (an input field, named after its caption, or a picker
  // row, which carries no label): its rectangle.
  bool itemBeside(const std::string& caption, ImRect& item) {
    const auto& records = tracker.getRecords();
    const auto inputable = [](const auto& record) { return (record.statusFlags & ZrvImguiUiTracker::kStatusInputable) != 0; };
    const auto label = std::find_if(records.begin(), records.end(), [&](const auto& record) {
      return record.label == caption && !inputable(record) && record.lastSeenFrame == ImGui::GetFrameCount();
    });
    if (label == records.end()) return false;
    const float row = (label->rectMin.y + label->rectMax.y) / 2;
    for (const auto& record : records) {
      if ((record.label.empty() || inputable(record)) && record.lastSeenFrame == ImGui::GetFrameCount() &&
          record.rectMin.x > label->rectMax.x && record.rectMin.y <= row && row <= record.rectMax.y) {
        item = ImRect(record.rectMin, record.rectMax);
        return true;
      }
    }
    return false;
  }
  // The user selects the block at `path`, filters the panel to `caption`,
  // clicks into the field beside it and selects its whole text.
  void clickIntoFieldOf(const char* path, const std::string& caption) {
    editor->selectBlockByXmlId(idOf(path), true);
    editor->allUI->attributesEditor->setSearchText(caption);
    ImVec2 field;
    ASSERT_TRUE(fieldBeside(caption, field)) << "no " << caption << " field";
    ASSERT_NO_FATAL_FAILURE(realClickAt(field));
    x.chord({"Control_L", "a"});
  }
  // The centre of the field beside `caption`, once the panel draws it.
  bool fieldBeside(const std::string& caption, ImVec2& centre) {
    ImRect item;
    if (!framesUntil([&] { return itemBeside(caption, item); })) return false;
    centre = item.GetCenter();
    return true;
  }
};

}  // namespace Zorvane3D::Testing
