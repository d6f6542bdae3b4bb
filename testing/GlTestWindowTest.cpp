#include "testing/GlTestWindow.h"

#include <OgreImGuiOverlay.h>
#include <OgreManualObject.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <cstdlib>

using namespace Zorvane3D::Testing;

namespace {

bool near(const Ogre::ColourValue& a, const Ogre::ColourValue& b) {
  return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
}

// A unit cube of twelve triangles with the engine's unlit white material.
void addCube(Ogre::SceneManager& scene) {
  Ogre::ManualObject* cube = scene.createManualObject();
  cube->begin("BaseWhiteNoLighting", Ogre::RenderOperation::OT_TRIANGLE_LIST);
  for (int corner = 0; corner < 8; ++corner) {
    cube->position(corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 0.5f : -0.5f);
  }
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& face : faces) cube->quad(face[0], face[1], face[2], face[3]);
  cube->end();
  scene.getRootSceneNode()->createChildSceneNode()->attachObject(cube);
}

}  // namespace

TEST_F(GlTest, emptySceneShowsTheBackground) {
  gl().renderFrame();
  EXPECT_TRUE(near(gl().pixel(128, 128), GlTestWindow::kBackground));
}

TEST_F(GlTest, cubeCoversTheCentrePixel) {
  addCube(gl().sceneManager());
  gl().renderFrame();
  auto centre = gl().pixel(128, 128);
  EXPECT_FALSE(near(centre, GlTestWindow::kBackground));
  EXPECT_TRUE(near(centre, Ogre::ColourValue::White));
  EXPECT_TRUE(near(gl().pixel(2, 2), GlTestWindow::kBackground));
}

TEST_F(GlTest, imguiWindowDraws) {
  auto draw = [] {
    ImGui::SetNextWindowPos(ImVec2(20, 20));
    ImGui::SetNextWindowSize(ImVec2(120, 120));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(1, 0, 0, 1));
    ImGui::Begin("probe", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::Text("Zorvane3D");
    ImGui::End();
    ImGui::PopStyleColor();
  };
  for (int frame = 0; frame < 3; ++frame) gl().renderFrame(draw);
  EXPECT_TRUE(near(gl().pixel(100, 120), Ogre::ColourValue::Red));
  EXPECT_TRUE(near(gl().pixel(200, 200), GlTestWindow::kBackground));
}

// Each window hands everything back to OGRE and ImGui when it closes, so the
// next one in the same process starts from nothing.
TEST(GlTestWindowLifetime, windowsWithImGuiOpenAndCloseOneAfterAnother) {
  ASSERT_NO_THROW(GlTestWindow::requireDisplay());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(testing::Message() << "window " << round + 1);
    {
      GlTestWindow gl;
      addCube(gl.sceneManager());
      const auto square = [] {
        ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(40, 40), IM_COL32_WHITE);
      };
      for (int frame = 0; frame < 3; ++frame) gl.renderFrame(square);
      EXPECT_TRUE(near(gl.pixel(10, 10), Ogre::ColourValue::White));
    }
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
    EXPECT_EQ(Ogre::Root::getSingletonPtr(), nullptr);
  }
}
