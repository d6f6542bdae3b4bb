/*
 * Tests the GL window fixture by drawing known shapes and reading pixels back. The fixture tests
 * get a fresh 256 x 256 window from GlTest, and their pixel positions rely on that size. The
 * remaining tests open windows themselves, to check what is left after closing and where the media
 * is found. Colours are compared with a small tolerance throughout.
 */
#include "testing/GlTestWindow.h"

#include "testing/TempDir.h"

#include <OgreImGuiOverlay.h>
#include <OgreImage.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreTechnique.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <cstdlib>
#include <filesystem>

using namespace Zorvane3D::Testing;

namespace {

// Allows about five steps of 255 per channel, as a colour such as 0.1 has no exact 8-bit value: 26
// / 255 is 0.102. Alpha is not compared.
bool near(const Ogre::ColourValue& a, const Ogre::ColourValue& b) {
  return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
}

// A unit cube of twelve triangles with the engine's unlit white material.
void addCube(Ogre::SceneManager& scene) {
  Ogre::ManualObject* cube = scene.createManualObject();
  cube->begin("BaseWhiteNoLighting", Ogre::RenderOperation::OT_TRIANGLE_LIST);
  // The bits of the index choose the side on x, y and z: corner 5 (binary 101) is (0.5, -0.5,
  // 0.5).
  for (int corner = 0; corner < 8; ++corner) {
    cube->position(corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 0.5f : -0.5f);
  }
  // Corners run counter-clockwise as seen from outside, the order OGRE takes for a front face by
  // default; a face listed the other way round would be culled.
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& face : faces) cube->quad(face[0], face[1], face[2], face[3]);
  cube->end();
  scene.getRootSceneNode()->createChildSceneNode()->attachObject(cube);
}

}  // namespace

TEST_F(GlTest, emptySceneShowsTheBackground) {
  gl().renderFrame();
  // Nothing is drawn, so the middle of the window keeps the viewport's clear colour.
  EXPECT_TRUE(near(gl().pixel(128, 128), GlTestWindow::kBackground));
}

TEST_F(GlTest, cubeCoversTheCentrePixel) {
  addCube(gl().sceneManager());
  gl().renderFrame();
  auto centre = gl().pixel(128, 128);
  // The camera stands at z = 5 and looks down -z, so the cube's front face is 4.5 away. With
  // OGRE's default 45 degree view it reaches about 34 pixels to each side of the centre, well
  // short of the corner probed below.
  EXPECT_FALSE(near(centre, GlTestWindow::kBackground));
  EXPECT_TRUE(near(centre, Ogre::ColourValue::White));
  EXPECT_TRUE(near(gl().pixel(2, 2), GlTestWindow::kBackground));
}

TEST_F(GlTest, imguiWindowDraws) {
  auto draw = [] {
    // Position and size apply to the next Begin alone, so they are given again in each frame.
    ImGui::SetNextWindowPos(ImVec2(20, 20));
    ImGui::SetNextWindowSize(ImVec2(120, 120));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(1, 0, 0, 1));
    ImGui::Begin("probe", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::Text("Zorvane3D");
    ImGui::End();
    // Pops the one colour pushed above; a push left over would carry into later frames.
    ImGui::PopStyleColor();
  };
  for (int frame = 0; frame < 3; ++frame) gl().renderFrame(draw);
  // The window spans 20 to 140 on both axes. This point is inside it and clear of the text at its
  // top left, while (200, 200) lies outside.
  EXPECT_TRUE(near(gl().pixel(100, 120), Ogre::ColourValue::Red));
  EXPECT_TRUE(near(gl().pixel(200, 200), GlTestWindow::kBackground));
}

// A probe reads the pixel it names, in every part of the window: four
// coloured squares in the corners, read one pixel at a time and as the whole
// window, agree.
TEST_F(GlTest, aProbeReadsThePixelItNamesAnywhereInTheWindow) {
  const auto squares = [] {
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    // The far corner is exclusive: this square fills x 0 to 39 and y 0 to 29. The probes below
    // take the last pixel inside, (39, 29), and the first one outside, (40, 30).
    list.AddRectFilled(ImVec2(0, 0), ImVec2(40, 30), IM_COL32(255, 0, 0, 255));
    list.AddRectFilled(ImVec2(216, 0), ImVec2(256, 30), IM_COL32(0, 255, 0, 255));
    list.AddRectFilled(ImVec2(0, 226), ImVec2(40, 256), IM_COL32(0, 0, 255, 255));
    list.AddRectFilled(ImVec2(216, 226), ImVec2(256, 256), IM_COL32_WHITE);
  };
  for (int frame = 0; frame < 3; ++frame) gl().renderFrame(squares);
  Ogre::RenderWindow& window = gl().window();
  // Read from the same frame as the single probes, with no rendering in between, so both ways must
  // see the same picture.
  Ogre::Image whole(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
  window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), whole.getPixelBox());
  // A different colour in each corner shows up a flipped or swapped axis: with y upside down (0,
  // 0) would read blue, and with x and y exchanged (255, 0) would.
  const struct {
    unsigned x, y;
    Ogre::ColourValue colour;
  } probes[] = {{0, 0, Ogre::ColourValue::Red},        {39, 29, Ogre::ColourValue::Red},
                {255, 0, Ogre::ColourValue::Green},    {216, 29, Ogre::ColourValue::Green},
                {0, 255, Ogre::ColourValue::Blue},     {39, 226, Ogre::ColourValue::Blue},
                {255, 255, Ogre::ColourValue::White},  {216, 226, Ogre::ColourValue::White},
                {128, 128, GlTestWindow::kBackground}, {40, 30, GlTestWindow::kBackground}};
  for (const auto& probe : probes) {
    SCOPED_TRACE(testing::Message() << "(" << probe.x << ", " << probe.y << ")");
    const Ogre::ColourValue seen = gl().pixel(probe.x, probe.y);
    EXPECT_TRUE(near(seen, probe.colour)) << seen;
    EXPECT_TRUE(near(seen, whole.getColourAt(probe.x, probe.y, 0))) << whole.getColourAt(probe.x, probe.y, 0);
  }
}

// Each window hands everything back to OGRE and ImGui when it closes, so the
// next one in the same process starts from nothing.
TEST(GlTestWindowLifetime, windowsWithImGuiOpenAndCloseOneAfterAnother) {
  // Ends the test here when there is no display, before a window is built.
  ASSERT_NO_THROW(GlTestWindow::requireDisplay());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(testing::Message() << "window " << round + 1);
    {
      // Lives in its own block, so that it is gone when the singletons are checked below.
      GlTestWindow gl;
      addCube(gl.sceneManager());
      const auto square = [] {
        ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(40, 40), IM_COL32_WHITE);
      };
      for (int frame = 0; frame < 3; ++frame) gl.renderFrame(square);
      EXPECT_TRUE(near(gl.pixel(10, 10), Ogre::ColourValue::White));
    }
    // The overlay owns the ImGui context, and the overlay system owns the overlay, so a context
    // still set here would mean the teardown missed one of them.
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
    EXPECT_EQ(Ogre::Root::getSingletonPtr(), nullptr);
  }
}

// The window's files come from the program's folder: started from an empty
// working folder it still finds the project's media and draws with them.
TEST(GlTestWindowResources, aWindowOpenedFromAnotherWorkingFolderFindsTheMedia) {
  ASSERT_NO_THROW(GlTestWindow::requireDisplay());
  TempDir elsewhere;
  // Goes back to the first folder even when an assertion leaves the test early. It is declared
  // after the temporary folder and so destroyed before it, which means the process has left that
  // folder by then.
  struct WorkingFolder {
    explicit WorkingFolder(const std::filesystem::path& path) { std::filesystem::current_path(path); }
    ~WorkingFolder() { std::filesystem::current_path(started); }
    // Initialised before the constructor's body runs, so it holds the folder from before the
    // change.
    const std::filesystem::path started = std::filesystem::current_path();
  } working(elsewhere.path());
  {
    GlTestWindow gl;
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    EXPECT_TRUE(groups.resourceExists(Ogre::RGN_DEFAULT, "codeSchema.xml")) << "media";
    EXPECT_TRUE(Ogre::MaterialManager::getSingleton().resourceExists("defaultMaterial", Ogre::RGN_DEFAULT))
        << "media/materials, parsed";
    // Relative entries of resources.cfg are joined to that file's folder when they are added; one
    // left relative would depend on the working folder.
    for (const auto& location : groups.getResourceLocationList(Ogre::RGN_DEFAULT)) {
      EXPECT_TRUE(std::filesystem::path(location.archive->getName()).is_absolute()) << location.archive->getName();
    }

    // A square of the media's grey picture across the view, unlit.
    Ogre::Image picture;
    picture.load("gray.jpg", Ogre::RGN_DEFAULT);
    // The expected colour comes from the picture itself, so the test holds no fixed grey value.
    const Ogre::ColourValue grey = picture.getColourAt(picture.getWidth() / 2, picture.getHeight() / 2, 0);
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create("MediaGrey", Ogre::RGN_DEFAULT);
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    pass->setLightingEnabled(false);
    pass->createTextureUnitState("gray.jpg");
    Ogre::ManualObject* square = gl.sceneManager().createManualObject();
    square->begin("MediaGrey", Ogre::RenderOperation::OT_TRIANGLE_LIST);
    // At distance 5 the default view reaches about 2.1 up and down, so a square from -5 to 5
    // covers the whole window. The corners run counter-clockwise from the bottom left, facing the
    // camera.
    for (const auto& [x, y] : {std::pair{-5.0f, -5.0f}, {5.0f, -5.0f}, {5.0f, 5.0f}, {-5.0f, 5.0f}}) {
      square->position(x, y, 0);
      // Texture rows count from the top, so the upper corners get v = 0: (-5, 5) maps to (0, 0),
      // the picture's top left.
      square->textureCoord(x > 0 ? 1.0f : 0.0f, y > 0 ? 0.0f : 1.0f);
    }
    square->quad(0, 1, 2, 3);
    square->end();
    gl.sceneManager().getRootSceneNode()->createChildSceneNode()->attachObject(square);
    gl.renderFrame();
    const Ogre::ColourValue centre = gl.pixel(128, 128);
    EXPECT_TRUE(near(centre, grey)) << centre << " against the picture's " << grey;
    // White is what a plain unlit material gives, so the picture's colour must really have reached
    // the square.
    EXPECT_FALSE(near(centre, Ogre::ColourValue::White));
    material.reset();
  }
}
