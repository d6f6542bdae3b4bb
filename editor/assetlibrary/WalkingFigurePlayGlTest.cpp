// A glTF figure whose front is its file's +Z, brought in as a user brings a
// model, walks away from the follow camera in Play: the view shows its
// green back and none of its red front, in windows of 1920 x 1080 and
// 1280 x 720 (testing/WalkingFigureGame.h).
#include "editor/assetlibrary/ModelImportGlFixture.h"

#include "editor/shell/ScreenSizeParam.h"
#include "testing/WalkingFigureGame.h"

#include <nlohmann/json.hpp>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using nlohmann::json;

namespace {

bool pictureBlue(const Ogre::ColourValue& c) { return c.b > 0.4f && c.r < 0.15f && c.g < 0.15f; }

// The figure's faces as the last frame drew them where it stands.
struct FacesSeen {
  int front = 0, back = 0, sides = 0;
};

class WalkingFigurePlayGlTest : public ModelImportGlTest, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  int windowWidth() const override { return GetParam().width; }
  int windowHeight() const override { return GetParam().height; }
  FacesSeen facesOf(const ZrvBase3D& figure) {
    const Ogre::Image image = windowShot(*editor);
    const ImRect rect = objectOnScreen(*editor, figure);
    const std::vector<ImRect> over = panelsDrawn();
    return {pixelsIn(image, rect, over, pictureRed), pixelsIn(image, rect, over, pictureGreen),
            pixelsIn(image, rect, over, pictureBlue)};
  }
};

}  // namespace

TEST_P(WalkingFigurePlayGlTest, aFigureWalkingAwayFromTheFollowCameraShowsItsBack) {
  const std::filesystem::path folder = downloaded("figure", TexturedModels::facingFigure());
  const json imported =
      agentCall("import_asset", {{"sourcePath", (folder / kWalkingFigureFile).string()}, {"assetType", "models"}});
  ASSERT_FALSE(imported.value("isError", false)) << textOf(imported);
  const json set = agentCall("set_game_xml", {{"xml", kWalkingFigureGame}});
  ASSERT_FALSE(set.value("isError", false)) << textOf(set);
  ASSERT_TRUE(framesUntil([this] { return !editor->reloading() && editor->getModelByName("hero"); }));

  ASSERT_NO_FATAL_FAILURE(realClickLabel("Play", false));
  ZrvBase3D* hero = nullptr;
  ASSERT_TRUE(framesUntil([&] {
    hero = editor->getPlayStatus() == Playing ? editor->getModelByName("hero") : nullptr;
    return hero && hero->getEntity();
  })) << "the figure never stood in Play";
  const Ogre::Vector3 start = hero->getNode()->getPosition();
  FacesSeen seen;
  // Once it has walked off and the camera has swung in behind it: its back
  // square on, its sides edge on (a camera off to one side sees them).
  const bool back = framesUntil([&] {
    hero = editor->getModelByName("hero");
    if (!hero || hero->getNode()->getPosition().distance(start) < 200) return false;
    seen = facesOf(*hero);
    return seen.back > 500 && seen.front == 0 && seen.sides < seen.back / 20;
  });
  EXPECT_TRUE(back) << "walked " << (hero ? hero->getNode()->getPosition().distance(start) : 0.0f) << ": "
                    << seen.front << " front (red), " << seen.back << " back (green), " << seen.sides
                    << " sides (blue)";
}

INSTANTIATE_TEST_SUITE_P(Screens, WalkingFigurePlayGlTest,
                         ::testing::Values(ScreenSize{1920, 1080}, ScreenSize{1280, 720}), screenSizeName);
