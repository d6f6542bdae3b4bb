// The screen tools against the whole editor: its real panels in the UI
// tree and in a window capture, and a block selected by node id.
#include "editor/mcp/ZrvMcpServer.h"

#include "editor/shell/EditorGlTestFixture.h"
#include "testing/GlTestWindow.h"
#include "utils/net/Base64.h"
#include "utils/storage/StbImagePrivate.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <future>
#include <memory>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using nlohmann::json;

namespace {

// Asks the agent tools through agentCall and compares each answer with what the running editor
// shows: its UI tree, its window pixels, its selected block. The screenshot test reads one spot
// twice, straight from the window and from the returned JPEG, with pixelOf and distance bridging
// the two. The editor is shared state within a test, so play mode is put back after use and the
// order of selections matters.
class McpEditorToolsGlTest : public EditorAgentGlTest {
 protected:
  // Red, green and blue of a JPEG item at a window point, scaled to the
  // picture.
  static std::array<int, 3> pixelOf(const json& item, ImVec2 at, ImVec2 window) {
    const std::vector<unsigned char> bytes = base64_decode(item.value("data", ""));
    int width = 0, height = 0, channels = 0;
    // The last argument forces three channels, so the stride of 3 below holds whatever the JPEG
    // stores.
    stbi_uc* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 3);
    // No real colour has negative parts, so -1 marks a picture that did not decode.
    if (pixels == nullptr) return {-1, -1, -1};
    // A picture 640 wide of a 1280 wide window maps x 100 to 50. The point must lie inside the
    // window: at its full width x would be one past the last column.
    const int x = static_cast<int>(at.x * width / window.x);
    const int y = static_cast<int>(at.y * height / window.y);
    const stbi_uc* p = pixels + (static_cast<std::size_t>(y) * width + x) * 3;
    const std::array<int, 3> rgb{p[0], p[1], p[2]};
    stbi_image_free(pixels);
    return rgb;
  }
  // Sum over the three channels, 0 to 765: {10, 20, 30} against {13, 18, 30} gives 5.
  static int distance(const std::array<int, 3>& a, const std::array<int, 3>& b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
  }
};

}  // namespace

TEST_F(McpEditorToolsGlTest, theEditorsPanelsAreListedInEditModeOnly) {
  const json result = agentCall("get_editor_ui", {{"depth", 0}});
  ASSERT_FALSE(result.value("isError", false)) << textOf(result);
  const json tree = json::parse(textOf(result));
  // Without this an empty list would let the loop below pass unchecked.
  ASSERT_GT(tree["componentCount"].get<int>(), 0);
  for (const json& panel : tree["components"]) {
    EXPECT_EQ(panel["kind"], "panel");
    EXPECT_EQ(panel["id"].get<std::string>().size(), 10u);
    EXPECT_FALSE(panel.contains("children")) << panel["name"];
  }
  EXPECT_FALSE(tracker.armed);
  // The upper-case filter still finds the panel named "Workflow".
  const std::string workflow = textOf(agentCall("get_editor_ui", {{"name", "WORKFLOW"}, {"depth", 1}}));
  EXPECT_NE(workflow.find("\"name\": \"Workflow\""), std::string::npos) << workflow.substr(0, 400);

  editor->setPlaying(true);
  editor->setPlayStatus(Playing);
  EXPECT_EQ(textOf(agentCall("get_editor_ui", json::object())).rfind("The editor UI is tracked in edit mode only", 0),
            0u);
  EXPECT_FALSE(tracker.armed);
  editor->setPlaying(false);
  editor->setPlayStatus(Stopped);
}

TEST_F(McpEditorToolsGlTest, onlyTheWindowCaptureShowsTheEditorPanels) {
  // Targets are recorded while frames are drawn, so the tracker is armed before the two frames and
  // asked after them.
  tracker.arm();
  frames(2);
  const ZrvImguiUiTracker::UiTarget tab = tracker.findTarget("Workflow", 0, false, false);
  ASSERT_TRUE(tab.visible);
  // Beside the tab's label, on the panel's own background.
  const ImVec2 spot(tab.bounds[0] + 2, tab.bounds[3] + 40);
  const Ogre::ColourValue shown = GlTestWindow::pixelOf(*editor->getWindow(), static_cast<unsigned>(spot.x),
                                                        static_cast<unsigned>(spot.y));
  // Ogre's channels run from 0 to 1: 0.5 becomes 127.
  const std::array<int, 3> panel{static_cast<int>(shown.r * 255), static_cast<int>(shown.g * 255),
                                 static_cast<int>(shown.b * 255)};
  const ImVec2 window(1280, 720);
  const json withPanels = agentCall("get_screenshot", {{"includeOverlay", true}});
  const json sceneOnly = agentCall("get_screenshot", json::object());
  // JPEG is lossy, so 40 over three channels, about 13 each, still counts as the same colour.
  EXPECT_LT(distance(pixelOf(withPanels["content"][0], spot, window), panel), 40);
  EXPECT_GT(distance(pixelOf(sceneOnly["content"][0], spot, window), panel), 40);
}

TEST_F(McpEditorToolsGlTest, selectObjectSelectsTheBlockOfANodeId) {
  const int boxId = element("box").attribute("id").as_int();
  const int farId = element("far").attribute("id").as_int();
  // A missing attribute reads as 0, which this catches before an id of 0 is searched for.
  ASSERT_GT(boxId, 0);
  ASSERT_GT(farId, 0);
  // The id as get_game_xml writes it, and the "n" form.
  for (const std::string& nodeId : {std::to_string(farId), "n" + std::to_string(boxId) + "abc"}) {
    SCOPED_TRACE(nodeId);
    // The far block comes first and the box second, so the loop ends with the box selected, which
    // the last check relies on.
    EXPECT_EQ(textOf(agentCall("select_object", {{"id", nodeId}})), "Selection requested for " + nodeId + ".");
    ASSERT_NE(Block::selectedBlock, nullptr);
    EXPECT_EQ(Block::selectedBlock->getXmlId(), nodeId[0] == 'n' ? boxId : farId);
  }

  for (const char* refused : {"n", "", "N7", "x7", "-7"}) {
    const json result = agentCall("select_object", {{"id", refused}});
    EXPECT_TRUE(result.value("isError", false)) << refused;
    EXPECT_EQ(textOf(result), "id must be a node id from get_game_xml: the element's id attribute, e.g. 42.")
        << refused;
  }
  EXPECT_EQ(textOf(agentCall("select_object", {{"id", "n99999999999999999999"}})),
            "Selection requested for n99999999999999999999.")
      << "a number past int's range names no block";
  // The request was accepted in form but changed nothing: the box from the loop is still selected.
  EXPECT_EQ(Block::selectedBlock->getXmlId(), boxId);
}
