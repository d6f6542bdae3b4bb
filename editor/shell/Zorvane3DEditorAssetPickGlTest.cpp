// An asset picked in a properties panel picker, with the shipped code
// schema: the write path fetches it into the asset cache before the
// running object gets its name, so the object shows it.
#include "editor/attributes/AttributesEditor.h"
#include "editor/shell/EditorGlTestFixture.h"
#include "engine/core/ScreenMapping.h"
#include "testing/GlTestWindow.h"
#include "utils/storage/FileManager.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreRenderWindow.h>

#include <cmath>
#include <cstring>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A square eight units wide, its foot at the origin, facing the start
// camera: its file's -Z, for the camera looks along the model's front (+Z).
constexpr const char* kCrateObj = "v -4 0 0\nv 4 0 0\nv 4 8 0\nv -4 8 0\nf 1 3 2\nf 1 4 3\n";

class EditorAssetPickGlTest : public EditorChromeGlTest {
 protected:
  std::string startupGame() const override {
    // The box stays out of the view: only the model stands before the camera.
    return R"(<Quillmoor3D name="pick"><Level name="A"><Cube name="box" x="3000" y="0" z="-3000"/>)"
           R"(<Model name="crate" x="0" y="0" z="0"/></Level></Quillmoor3D>)";
  }
  void beforeStart() override {
    const std::vector<std::uint8_t> bytes(kCrateObj, kCrateObj + std::strlen(kCrateObj));
    ASSERT_TRUE(FileManager::writeBinaryFile(LocalStorage::getAssetFilePath("models", "crate.obj"), bytes));
  }
  // The window pixel where the scene point is drawn.
  ImVec2 onScreen(const Ogre::Vector3& world) {
    Ogre::Vector2 pixel;
    EXPECT_TRUE(ScreenMapping::projectToWindow(*editor->getCamera(), world, pixel));
    return ImVec2(pixel.x, pixel.y);
  }
  Ogre::ColourValue pixelAt(ImVec2 at) {
    return GlTestWindow::pixelOf(*editor->getWindow(), static_cast<unsigned>(at.x), static_cast<unsigned>(at.y));
  }
  static float difference(const Ogre::ColourValue& a, const Ogre::ColourValue& b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
  }
  std::string meshOf(const char* name) {
    ZrvBase3D* object = editor->getModelByName(name);
    Ogre::Entity* entity = object ? object->getEntity() : nullptr;
    return entity && entity->getMesh() ? entity->getMesh()->getName() : std::string();
  }
};

}  // namespace

TEST_F(EditorAssetPickGlTest, aModelPickedFromTheLocalLibraryIsFetchedAndShownByTheRunningObject) {
  ASSERT_TRUE(framesUntil([this] { return editor->getModelByName("crate") != nullptr; }));
  // Where the picked model's middle will stand (it scales to 400 units).
  const ImVec2 probe = onScreen(Ogre::Vector3(0, 150, 0));
  frames(2);
  const Ogre::ColourValue before = pixelAt(probe);

  editor->selectBlockByXmlId(element("crate").attribute("id").as_int(), true);
  frames(3);
  // The search leaves the model file's row alone, with its one "...".
  editor->allUI->attributesEditor->setSearchText("Model file");
  frames(2);
  clickWhenDrawn("...");
  clickWhenDrawn("Local");
  clickWhenDrawn("crate.obj");
  EXPECT_TRUE(framesUntil([this] {
    return std::string(element("crate").attribute("fileName").value()) == "local:crate.obj";
  })) << element("crate").attribute("fileName").value();
  clickWhenDrawn("Ok");
  // The panel lies over the right of the view, where the model stands.
  editor->allUI->attributesEditor->close();

  EXPECT_TRUE(framesUntil([this] { return meshOf("crate").find("crate") != std::string::npos; }))
      << "the running object did not load the model: mesh '" << meshOf("crate") << "'";
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(FileManager::getAssetsCachePath("Zorvane3D")) /
                                      "local_crate.obj"))
      << "not fetched into the asset cache";
  EXPECT_TRUE(framesUntil([&] { return difference(pixelAt(probe), before) > 0.3f; }))
      << "the model does not show where it stands: " << pixelAt(probe) << " as before " << before;
}
