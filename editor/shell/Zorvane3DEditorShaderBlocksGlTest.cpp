// Shader blocks as a new user builds them in the editor: a shader's channel
// samples a picture the user brought into the library, in the 3D view and
// in Play; a shader that does not compile marks its block, says why once
// among get_logs' critical lines, and loses the mark when the user mends
// it in the properties panel, by undo and redo or an agent mends it through
// MCP, the cube then taking the shader's look; typed key by key, a value
// is said once, when its field is left. In windows of 1280 x 720 and
// 1920 x 1080.
#include "editor/shell/PanelChecksGlFixture.h"

#include "editor/blocks/ScriptFaults.h"
#include "editor/chrome/ToastNotification.h"
#include "editor/shell/ScreenSizeParam.h"
#include "engine/input/ImGuiCapture.h"
#include "testing/FileText.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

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

class ShaderBlocksGlTest : public PanelChecksGlTest, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  int windowWidth() const override { return GetParam().width; }
  int windowHeight() const override { return GetParam().height; }
  std::string startupGame() const override { return kEmptyLevel; }

  void setGame(const char* xml) { PanelChecksGlTest::setGame(xml, "shown"); }
  const ZrvBase3D* shown() { return editor->getModelByName("shown"); }
  // Pixels of the cube's rectangle that pass `test`, in the last frame.
  int cubePixels(bool (*test)(const Ogre::ColourValue&)) {
    const Ogre::Image image = windowShot(*editor);
    return pixelsIn(image, objectOnScreen(*editor, *shown()), panelsDrawn(), test);
  }
  std::string setValue() { return editor->getSourceXml()->select_node("//Set").node().attribute("value").value(); }
  // `text` typed into the field that has the keyboard one key at a time,
  // each key reaching the document (and so the shader, built again) before
  // the next is pressed; the field keeps the keyboard throughout.
  void typeKeyByKey(const std::string& text) {
    for (std::size_t typed = 1; typed <= text.size(); ++typed) {
      x.type(text.substr(typed - 1, 1));
      ASSERT_TRUE(framesUntil([&] { return inputTaken() && setValue() == text.substr(0, typed); }))
          << "after " << typed << " keys the value is " << setValue();
      ASSERT_TRUE(ImGuiCapture::textFieldFocused()) << "the field let go of the keyboard";
    }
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
  ASSERT_NO_FATAL_FAILURE(clickIntoFieldOf("//Set", "value"));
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

TEST_P(ShaderBlocksGlTest, aValueTypedKeyByKeyIsCheckedOnceWhenItsFieldIsLeft) {
  const std::string anyFailure = "the shader does not compile";
  ASSERT_NO_FATAL_FAILURE(setGame(kBroken));
  ASSERT_TRUE(framesUntil([this] { return shaderBlockMarked(); })) << "no mark";
  ASSERT_EQ(criticalLinesWith(anyFailure), 1);
  const std::size_t sourcesLogged = logged("GLSL compile FAILED. Vertex source:");
  ToastNotification& toast = *editor->allUI->toastNotification;
  toast.show("", 0.0f);

  // Mended key by key: every value on the way fails, and none is said.
  ASSERT_NO_FATAL_FAILURE(clickIntoFieldOf("//Set", "value"));
  ASSERT_NO_FATAL_FAILURE(typeKeyByKey("vec4(1.0, 0.0, 1.0, 1.0)"));
  EXPECT_EQ(criticalLinesWith(anyFailure), 1) << "said while the field has the keyboard";
  EXPECT_EQ(logged("GLSL compile FAILED. Vertex source:"), sourcesLogged) << "the sources logged at each key";
  x.tap("Return");
  ASSERT_TRUE(framesUntil([this] { return inputTaken() && !ImGuiCapture::textFieldFocused(); }));
  EXPECT_TRUE(framesUntil([this] { return !shaderBlockMarked() && cubePixels(magenta) > 500; }))
      << "the shader's look";
  EXPECT_EQ(criticalLinesWith(anyFailure), 1) << "a value that mends the shader says nothing";
  EXPECT_FALSE(toast.isShowing()) << toast.getMessage();

  // Broken again key by key: nothing marked, logged or toasted while typed,
  // the last value's failure said once when the field is left.
  ASSERT_NO_FATAL_FAILURE(clickIntoFieldOf("//Set", "value"));
  ASSERT_NO_FATAL_FAILURE(typeKeyByKey("vec3(1.0, 0.0, 1.0)"));
  EXPECT_EQ(criticalLinesWith(anyFailure), 1) << "said while the field has the keyboard";
  EXPECT_FALSE(shaderBlockMarked()) << "marked while the field has the keyboard";
  EXPECT_FALSE(toast.isShowing()) << toast.getMessage();
  x.tap("Return");
  EXPECT_TRUE(framesUntil([this] { return !ImGuiCapture::textFieldFocused() && shaderBlockMarked(); })) << "no mark";
  EXPECT_TRUE(toastShows(std::string("bad: ") + kReason)) << toastText();
  EXPECT_EQ(criticalLinesWith(anyFailure), 2);
  EXPECT_EQ(criticalLinesWith(kReason), 2) << "the value typed last is the one said";
  EXPECT_EQ(logged("GLSL compile FAILED. Vertex source:"), sourcesLogged + 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, ShaderBlocksGlTest,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}), screenSizeName);

}  // namespace
