// The thumbnail grid in a host engine under Xvfb: pictures downloaded from a
// stand-in become textures, fade in on screen and go with their items.
#include "engine/engineui/ThumbnailGrid.h"

#include "engine/core/HostEngineFixture.h"
#include "testing/StubHttpServer.h"
#include "utils/net/MyHttpClient.h"

#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <OgreTextureManager.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;

namespace {

// Opaque pure red at full alpha passes the colour thresholds in `redPixels`; going through a real
// PNG makes the grid decode it as it would a download.
std::string redPng(int side) {
  Ogre::Image image(Ogre::PF_BYTE_RGBA, side, side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) image.setColourAt(Ogre::ColourValue(1, 0, 0, 1), x, y, 0);
  }
  return image.encode("png")->getAsString();
}

bool textureExists(const std::string& name) {
  // The lookup gives a null pointer for a name the manager does not hold, and the pointer's
  // conversion to bool is explicit, hence the cast.
  return static_cast<bool>(Ogre::TextureManager::getSingleton().getByName(name, Ogre::RGN_DEFAULT));
}

class ThumbnailGridGlTest : public HostEngineTestOf<> {
 protected:
  void SetUp() override {
    HostEngineTestOf::SetUp();
    // A fatal assertion in the base `SetUp` returns only from that function, so it has to be
    // checked here before the rest goes on.
    if (HasFatalFailure()) return;
    server.reply("GET", "/a.jpg", StubReply::text(200, redPng(16)));
  }
  void TearDown() override {
    // The drawing hook holds a reference to a grid, so it goes first; the grids follow while the
    // engine still has the texture manager they release into. `engine` is null when the set-up
    // failed.
    if (engine) engine->hostUi = nullptr;
    grids.clear();
    HostEngineTestOf::TearDown();
  }
  ThumbnailGrid& makeGrid() {
    // The clock reads the fixture's `now`, so fades advance only when a test moves it. Holding
    // grids by pointer keeps an earlier reference valid when a second grid makes the vector grow.
    grids.push_back(std::make_unique<ThumbnailGrid>(engine->getHttpClient(), [this] { return now; }));
    return *grids.back();
  }
  ThumbnailItem itemA() { return {"a", "Alpha", server.baseUrl() + "/a.jpg", nullptr}; }
  // Red pixels in the grid's window.
  int redPixels() {
    Ogre::RenderWindow& window = *engine->getWindow();
    Ogre::Image image(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
    window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), image.getPixelBox());
    int count = 0;
    for (std::size_t y = 0; y < 400; ++y) {
      for (std::size_t x = 0; x < 800; ++x) {
        const Ogre::ColourValue c = image.getColourAt(x, y, 0);
        // Over the black window a red picture shows its alpha as its red value: at 0.5 it counts
        // as nothing, and only above 0.8 does it count.
        count += c.r > 0.8f && c.g < 0.3f && c.b < 0.3f;
      }
    }
    return count;
  }
  void drawInWindow(ThumbnailGrid& grid) {
    // The hook runs in later frames, after this call has returned, so the grid must outlive it.
    // The window covers the same 800 x 400 corner that `redPixels` scans.
    engine->hostUi = [&grid] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(800, 400));
      ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 1));
      ImGui::Begin("grid", nullptr, ImGuiWindowFlags_NoDecoration);
      grid.render(ImGui::GetContentRegionAvail().x, ImGui::GetContentRegionAvail().y);
      ImGui::End();
      ImGui::PopStyleColor();
    };
  }

  StubHttpServer server;
  std::chrono::steady_clock::time_point now{};
  std::vector<std::unique_ptr<ThumbnailGrid>> grids;
};

}  // namespace

TEST_F(ThumbnailGridGlTest, aDownloadedPictureFadesInOnScreenAndItsNameIsATarget) {
  ThumbnailGrid& grid = makeGrid();
  grid.setItems({itemA()});
  drawInWindow(grid);
  frames(1);
  EXPECT_EQ(redPixels(), 0) << "nothing before the download";
  // `imageData` is null until the grid holds something for the id, so it is tested before the name
  // is read.
  ASSERT_TRUE(framesUntil([&] { return grid.imageData("a") && !grid.imageData("a")->textureName.empty(); }));
  const std::string texture = grid.getTexturePrefix() + "a";
  EXPECT_EQ(grid.imageData("a")->textureName, texture);
  EXPECT_TRUE(textureExists(texture));
  frames(1);
  // The clock has not moved since the fade began, so the alpha is exactly 0 however long the
  // download took.
  EXPECT_FLOAT_EQ(grid.getFade().getAlpha("a"), 0.0f);
  now += 500ms;
  frames(1);
  EXPECT_FLOAT_EQ(grid.getFade().getAlpha("a"), 0.5f) << "linear: half way at half a second";
  // This makes 1100 ms in all, past the one-second fade, so the alpha must stop at 1 and not reach
  // 1.1.
  now += 600ms;
  frames(2);
  EXPECT_FLOAT_EQ(grid.getFade().getAlpha("a"), 1.0f);
  const ImVec2 cell = grid.getCellSize();
  EXPECT_GT(redPixels(), static_cast<int>(cell.x * cell.y * 0.9f)) << "the picture fills its cell";
  const auto name = tracker.findTarget("Alpha", 0, false, false);
  ASSERT_TRUE(name.found && name.visible);
  agentClick(name.center);
  EXPECT_TRUE(framesUntil([&] { return grid.getSelectedItemId() == "a"; })) << "Alpha";
  EXPECT_EQ(server.requestCount(), 1u) << "fetched once";
}

TEST_F(ThumbnailGridGlTest, twoGridsShowingTheSameIdKeepTheirOwnPictures) {
  ThumbnailGrid& projects = makeGrid();
  ThumbnailGrid& templates = makeGrid();
  // Nothing is drawn in this test: `loadImage` starts the download by itself and makes the entry
  // at once, which is why the wait below can read it without a null check.
  projects.loadImage(itemA());
  templates.loadImage(itemA());
  ASSERT_TRUE(framesUntil(
      [&] { return projects.imageData("a")->textureName.size() && templates.imageData("a")->textureName.size(); }));
  EXPECT_NE(projects.imageData("a")->textureName, templates.imageData("a")->textureName);
  EXPECT_NE(projects.getPlaceholderTextureName(), templates.getPlaceholderTextureName());
  projects.setItems({{"b", "Beta", "", nullptr}});
  EXPECT_FALSE(textureExists(projects.getTexturePrefix() + "a")) << "dropped with its item";
  EXPECT_TRUE(textureExists(templates.imageData("a")->textureName));
  EXPECT_TRUE(textureExists(templates.getPlaceholderTextureName()));
  // The names are copied because the strings inside the grid go with it. `grids.back()` is
  // `templates`, the second one made.
  const std::string placeholder = templates.getPlaceholderTextureName();
  const std::string picture = templates.getTexturePrefix() + "a";
  grids.back().reset();
  EXPECT_FALSE(textureExists(picture)) << "released with its grid";
  EXPECT_FALSE(textureExists(placeholder));
}

TEST_F(ThumbnailGridGlTest, aCompletionForARemovedItemMakesNoTexture) {
  StubReply late = StubReply::text(200, redPng(16));
  late.delay = 300ms;
  server.reply("GET", "/late.jpg", late);
  ThumbnailGrid& grid = makeGrid();
  grid.setItems({{"a", "Alpha", server.baseUrl() + "/late.jpg", nullptr}});
  grid.loadImage(grid.getItems()[0]);
  ASSERT_TRUE(framesUntil([&] { return server.requestCount() == 1; }));
  grid.setItems({});
  // A count of zero means the completion has run. The reply is a valid picture, so a texture would
  // exist by now had it been accepted.
  ASSERT_TRUE(framesUntil([&] { return grid.requestsInFlight() == 0; }));
  EXPECT_FALSE(textureExists(grid.getTexturePrefix() + "a"));
}
