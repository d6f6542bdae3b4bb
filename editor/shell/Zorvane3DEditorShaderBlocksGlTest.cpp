// Shader blocks as a new user builds them in the editor: a shader's channel
// samples a picture the user brought into the library, in the 3D view and
// in Play; a shader that does not compile marks its block, says why once
// among get_logs' critical lines, and loses the mark when the user mends
// it in the properties panel, by undo and redo or an agent mends it through
// MCP, the cube then taking the shader's look. In windows of 1280 x 720 and 1920 x 1080.
#include "editor/assetlibrary/ModelImportGlFixture.h"

#include "editor/blocks/ScriptFaults.h"
#include "editor/shell/ScreenSizeParam.h"
#include "testing/FileText.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Off the camera's view: the fixture waits for its box as the editor starts.
constexpr const char* kEmptyLevel = R"(<Quillmoor3D name="shaded"><Level name="A">
  <Cube name="box" x="3000" y="0" z="-3000"/>
</Level></Quillmoor3D>)";

// A cube drawn by a shader that shows its channel's picture as it is.
constexpr const char* kPictured = R"xml(<Quillmoor3D name="shaded">
  <Shader name="Checker">
    <ShaderChannel name="tex0" picture="local:checker.png"/>
    <PixelShader><Set var="outColor" value="texture(tex0, uv)"/></PixelShader>
  </Shader>
  <Level name="A">
    <Cube name="box" x="3000" y="0" z="-3000"/>
    <Cube name="shown" x="0" y="0" z="0" width="200" height="200" depth="200" texture="Checker"/>
  </Level></Quillmoor3D>)xml";

// A blue material that a shader paints over once it compiles; its Set
// gives a vec4 a vec3.
constexpr const char* kBroken = R"xml(<Quillmoor3D name="shaded">
  <Shader name="bad" blendMode="Replace">
    <PixelShader><Set var="outColor" value="vec3(1.0, 0.0, 1.0)"/></PixelShader>
  </Shader>
  <Material name="Plain" color="0x0000ff" shaderPicker="bad"/>
  <Level name="A">
    <Cube name="box" x="3000" y="0" z="-3000"/>
    <Cube name="shown" x="0" y="0" z="0" width="200" height="200" depth="200" texture="Plain"/>
  </Level></Quillmoor3D>)xml";

constexpr const char* kReason = "the shader does not compile: value of type vec3 cannot be assigned to variable of "
                                "type vec4";

bool magenta(const Ogre::ColourValue& c) { return c.r > 0.6f && c.b > 0.6f && c.g < 0.2f; }
bool blue(const Ogre::ColourValue& c) { return c.b > 0.4f && c.r < 0.15f && c.g < 0.15f; }

class ShaderBlocksGlTest : public ModelImportGlTest, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  int windowWidth() const override { return GetParam().width; }
  int windowHeight() const override { return GetParam().height; }
  std::string startupGame() const override { return kEmptyLevel; }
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

  void setGame(const char* xml) {
    const json set = agentCall("set_game_xml", {{"xml", xml}});
    ASSERT_FALSE(set.value("isError", false)) << textOf(set);
    ASSERT_TRUE(framesUntil([this] { return !editor->reloading() && editor->getModelByName("shown"); }));
  }
  const ZrvBase3D* shown() { return editor->getModelByName("shown"); }
  // Pixels of the cube's rectangle that pass `test`, in the last frame.
  int cubePixels(bool (*test)(const Ogre::ColourValue&)) {
    const Ogre::Image image = windowShot(*editor);
    return pixelsIn(image, objectOnScreen(*editor, *shown()), panelsDrawn(), test);
  }
  std::string setValue() { return editor->getSourceXml()->select_node("//Set").node().attribute("value").value(); }
  int idOf(const char* path) {
    return editor->getSourceXml()->select_node(path).node().attribute("id").as_int(-1);
  }
  // get_logs' critical lines that hold `text`.
  int criticalLinesWith(const std::string& text) {
    const std::string logs = textOf(agentCall("get_logs", {{"minLevel", "critical"}, {"maxLines", 500}}));
    int count = 0;
    std::istringstream lines(logs);
    for (std::string line; std::getline(lines, line);) count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
  }
  // The Shader's block in view, resting, and whether it shows the mark.
  bool shaderBlockMarked() {
    ImVec2 caption;
    return restingBlockCaption(idOf("//Shader"), caption) && blockMarked(idOf("//Shader"));
  }
};

TEST_P(ShaderBlocksGlTest, aChannelSamplesThePictureTheUserImportedInTheViewAndInPlay) {
  const fs::path picture = home / "downloads" / "checker.png";
  fs::create_directories(picture.parent_path());
  writeFileText(picture, TexturedModels::redGreenPng());
  const json imported = agentCall("import_asset", {{"sourcePath", picture.string()}, {"assetType", "textures"}});
  ASSERT_FALSE(imported.value("isError", false)) << textOf(imported);

  ASSERT_NO_FATAL_FAILURE(setGame(kPictured));
  PictureColours seen;
  EXPECT_TRUE(framesUntil([&] { return bothColours(seen = coloursOf(shown())); })) << describe(seen);
  ASSERT_NO_FATAL_FAILURE(realClickLabel("Play", false));
  EXPECT_TRUE(framesUntil([&] { return editor->getPlayStatus() == Playing && bothColours(seen = coloursOf(shown())); }))
      << "in Play: " << describe(seen);
  EXPECT_EQ(logged("channel picture load FAILED"), 0u);
  EXPECT_EQ(logged("Failed to fetch data for url"), 0u);
}

TEST_P(ShaderBlocksGlTest, aShaderThatDoesNotCompileIsMarkedOnceUntilTheUserOrAnAgentMendsIt) {
  ASSERT_NO_FATAL_FAILURE(setGame(kBroken));
  EXPECT_TRUE(framesUntil([this] { return shaderBlockMarked(); })) << "no mark";
  EXPECT_TRUE(toastShows(std::string("bad: ") + kReason)) << toastText();
  EXPECT_TRUE(framesUntil([this] { return cubePixels(blue) > 500; })) << "the material's own look";
  EXPECT_EQ(criticalLinesWith(kReason), 1);
  EXPECT_EQ(criticalLinesWith(std::string("(Shader 'bad' #") + std::to_string(idOf("//Shader")) + "): " + kReason), 1);
  EXPECT_EQ(criticalLinesWith("error:"), 0) << "the compiler's own lines are in the normal log";
  EXPECT_TRUE(log.recorder().contains("GLSL compile FAILED. Vertex source:")) << "the sources are still logged";

  // The user selects the Set and types a vec4 into its value.
  editor->selectBlockByXmlId(idOf("//Set"), true);
  editor->allUI->attributesEditor->setSearchText("value");
  ImVec2 field;
  ASSERT_TRUE(framesUntil([&] {
    // The field on the row of the label "value".
    const auto& records = tracker.getRecords();
    const auto label = std::find_if(records.begin(), records.end(), [](const auto& record) {
      return record.label == "value" && !(record.statusFlags & ZrvImguiUiTracker::kStatusInputable) &&
             record.lastSeenFrame == ImGui::GetFrameCount();
    });
    if (label == records.end()) return false;
    const float row = (label->rectMin.y + label->rectMax.y) / 2;
    for (const auto& record : records) {
      if ((record.statusFlags & ZrvImguiUiTracker::kStatusInputable) &&
          record.lastSeenFrame == ImGui::GetFrameCount() && record.rectMin.x > label->rectMax.x &&
          record.rectMin.y <= row && row <= record.rectMax.y) {
        field = ImVec2((record.rectMin.x + record.rectMax.x) / 2, row);
        return true;
      }
    }
    return false;
  })) << "no value field";
  ASSERT_NO_FATAL_FAILURE(realClickAt(field));
  x.chord({"Control_L", "a"});
  x.type("vec4(1.0, 0.0, 1.0, 1.0)");
  x.tap("Return");
  ASSERT_TRUE(framesUntil([this] { return inputTaken() && setValue() == "vec4(1.0, 0.0, 1.0, 1.0)"; }))
      << "the value did not reach the document: " << setValue();
  EXPECT_TRUE(framesUntil([this] { return cubePixels(magenta) > 500; })) << "the shader's look";
  EXPECT_TRUE(framesUntil([this] { return !shaderBlockMarked(); })) << "the mark stayed";
  EXPECT_EQ(editor->getScriptFaults().find(editor->getSourceXml()->select_node("//Shader").node()), nullptr);

  // Undone, the shader breaks again; redone, it is mended again.
  x.chord({"Control_L", "z"});
  EXPECT_TRUE(framesUntil([this] {
    return inputTaken() && !editor->reloading() && setValue() == "vec3(1.0, 0.0, 1.0)" && shaderBlockMarked();
  })) << "after the undo: " << setValue();
  EXPECT_TRUE(framesUntil([this] { return cubePixels(blue) > 500; })) << "the material's own look after the undo";
  x.chord({"Control_L", "y"});
  EXPECT_TRUE(framesUntil([this] {
    return inputTaken() && !editor->reloading() && setValue() == "vec4(1.0, 0.0, 1.0, 1.0)" && !shaderBlockMarked();
  })) << "after the redo: " << setValue();
  EXPECT_TRUE(framesUntil([this] { return cubePixels(magenta) > 500; })) << "the shader's look after the redo";

  // Broken again through the agent's edit, and mended the same way.
  const json broken = agentCall("set_game_xml", {{"xml", kBroken}});
  ASSERT_FALSE(broken.value("isError", false)) << textOf(broken);
  EXPECT_TRUE(framesUntil([this] { return !editor->reloading() && shaderBlockMarked(); })) << "not marked again";
  EXPECT_EQ(criticalLinesWith(kReason), 3) << "once for each time it broke";
  const json mended = agentCall(
      "apply_edits", {{"ops", json::array({{{"op", "update"},
                                            {"id", std::to_string(idOf("//Set"))},
                                            {"attrs", {{"value", "vec4(1.0, 0.0, 1.0, 1.0)"}}}}})}});
  ASSERT_FALSE(mended.value("isError", false)) << textOf(mended);
  EXPECT_TRUE(framesUntil([this] { return !editor->reloading() && cubePixels(magenta) > 500; }))
      << "the shader's look after the agent's edit";
  EXPECT_TRUE(framesUntil([this] { return !shaderBlockMarked(); })) << "the mark stayed after the agent's edit";
  EXPECT_EQ(criticalLinesWith(kReason), 3);
  EXPECT_EQ(criticalLinesWith("error:"), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, ShaderBlocksGlTest,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}), screenSizeName);

}  // namespace
