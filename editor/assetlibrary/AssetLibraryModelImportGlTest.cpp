// Models brought into the local store in the editor as a user brings them:
// through the asset library's import dialog and dropped on the window, the
// files they name coming along, what is no model refused with its line,
// and a delete taking a model, the files only it uses and its cached
// copies, with the scene rebuilt to show what the store holds.
#include "editor/assetlibrary/AssetLibraryPanel.h"
#include "editor/chrome/ToastNotification.h"
#include "editor/dialogs/ErrorDialog.h"
#include "editor/shell/EditorGlTestFixture.h"
#include "engine/assets/LocalModelImport.h"
#include "engine/core/ScreenMapping.h"
#include "engine/engineui/DrawnTextTestSupport.h"
#include "testing/FakeFileDialogs.h"
#include "testing/TexturedModels.h"
#include "testing/XTestInput.h"
#include "utils/desktop/FileDialogUtils.h"
#include "utils/storage/FileManager.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreImage.h>
#include <OgreMesh.h>
#include <OgreRenderWindow.h>
#include <SDL.h>
#include <gmock/gmock.h>

#include <filesystem>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::_;
using ::testing::Return;
namespace fs = std::filesystem;

namespace {

constexpr const char* kImportDialog = "AssetLibraryLocalImport";

class EditorModelImportGlTest : public EditorChromeGlTest {
 protected:
  void SetUp() override {
    EditorChromeGlTest::SetUp();
    if (HasFatalFailure()) return;
    FileDialogUtils::setBackend(dialogs);
  }
  void TearDown() override {
    FileDialogUtils::setBackend(nullptr);
    EditorChromeGlTest::TearDown();
  }

  fs::path downloaded(const std::string& folder, const TexturedModels::Files& files) const {
    TexturedModels::write(home / "downloads" / folder, files);
    return home / "downloads" / folder;
  }
  fs::path models() const { return LocalStorage::getAssetsPath("models"); }
  fs::path cache() const { return FileManager::getAssetsCachePath("Zorvane3D"); }
  void openLocalModels() {
    clickLabel("Asset Library");
    clickLabel("Models");
    clickLabel("Local");
  }
  // The next file dialog "chooses" `path`.
  void chooseNext(const fs::path& path) {
    EXPECT_CALL(*dialogs, openFile(_, _, _, _)).WillOnce(Return(std::optional<std::string>(path.string())));
  }
  bool drawnThisFrame(const std::string& label) {
    for (const auto& record : tracker.getRecords()) {
      if (record.label == label && record.lastSeenFrame == ImGui::GetFrameCount()) return true;
    }
    return false;
  }
  // The centre of `label` drawn in the window `windowName`, once it rests.
  bool restingIn(const char* windowName, const std::string& label, ImVec2& centre) {
    ImVec2 last(-1, -1);
    return framesUntil([&] {
      const ImGuiWindow* window = ImGui::FindWindowByName(windowName);
      for (const auto& record : tracker.getRecords()) {
        if (window && record.label == label && record.windowId == window->ID &&
            record.lastSeenFrame == ImGui::GetFrameCount()) {
          centre = ImVec2((record.rectMin.x + record.rectMax.x) / 2, (record.rectMin.y + record.rectMax.y) / 2);
          const bool still = centre.x == last.x && centre.y == last.y;
          last = centre;
          return still;
        }
      }
      return false;
    });
  }
  void clickIn(const char* windowName, const std::string& label) {
    ImVec2 centre;
    ASSERT_TRUE(restingIn(windowName, label, centre)) << label << " in " << windowName;
    clickAt(centre);
  }
  static std::string squeezed(std::string text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n'; }), text.end());
    return text;
  }
  static std::string windowText(const char* name) {
    ImGuiWindow* window = ImGui::FindWindowByName(name);
    return window && window->Active ? drawnText(window) : "";
  }
  // What the toast drew last frame (over every window).
  static std::string toastText() {
    std::string text;
    DrawnGlyphs().forEach(*ImGui::GetForegroundDrawList(), [&](const ImDrawVert&, const ImFontGlyph& glyph) {
      text += static_cast<char>(glyph.Codepoint);
    });
    return text;
  }
  bool toastShows(const std::string& message) {
    return framesUntil([&] { return toastText().find(squeezed(message)) != std::string::npos; });
  }
  std::string errorShown() { return editor->allUI->errorDialog->isShowing() ? editor->allUI->errorDialog->getMessage() : ""; }
  // Pixels of `window` (its rectangle as drawn) near the colour.
  int pixelsNear(const ImGuiWindow* window, float r, float g, float b) {
    Ogre::RenderWindow& screen = *editor->getWindow();
    Ogre::Image image(Ogre::PF_BYTE_RGB, screen.getWidth(), screen.getHeight());
    screen.copyContentsToMemory(Ogre::Box(0, 0, screen.getWidth(), screen.getHeight()), image.getPixelBox());
    int count = 0;
    for (auto y = static_cast<std::size_t>(window->Pos.y); y < window->Pos.y + window->Size.y; ++y) {
      for (auto x = static_cast<std::size_t>(window->Pos.x); x < window->Pos.x + window->Size.x; ++x) {
        const Ogre::ColourValue c = image.getColourAt(x, y, 0);
        count += std::fabs(c.r - r) + std::fabs(c.g - g) + std::fabs(c.b - b) < 0.1f;
      }
    }
    return count;
  }

  std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
};

// The import dialog at both window sizes, its Import pressed with the real
// mouse.
struct WindowSize {
  int width;
  int height;
};

class EditorModelImportDialogGlTest : public EditorModelImportGlTest, public ::testing::WithParamInterface<WindowSize> {
 protected:
  int windowWidth() const override { return GetParam().width; }
  int windowHeight() const override { return GetParam().height; }
};

}  // namespace

TEST_P(EditorModelImportDialogGlTest, aModelComesWithItsFilesAndWhatIsNoModelIsRefusedWithItsLine) {
  const fs::path crate = downloaded("crate", TexturedModels::objWithLibrary());
  const fs::path broken = downloaded("broken", {{"empty.obj", ""}});
  XTestInput x;
  ASSERT_TRUE(x.open()) << "no XTest on the display";
  ASSERT_TRUE(x.target(editor->getPrimaryNativeWindow()));
  openLocalModels();

  clickLabel("Import local Model...");
  chooseNext(crate / "crate.obj");
  clickIn(kImportDialog, "Choose Model");
  EXPECT_TRUE(framesUntil([] {
    return windowText(kImportDialog).find(squeezed("Comes with crate.mtl and crate.png.")) != std::string::npos;
  })) << windowText(kImportDialog);
  ImVec2 import;
  ASSERT_TRUE(restingIn(kImportDialog, "Import", import));
  x.clickAt(static_cast<int>(import.x), static_cast<int>(import.y));
  EXPECT_TRUE(toastShows("Imported with crate.mtl and crate.png!")) << toastText();
  EXPECT_EQ(errorShown(), "");
  EXPECT_TRUE(framesUntil([this] { return drawnThisFrame("crate.obj"); })) << "the model's cell";
  EXPECT_FALSE(drawnThisFrame("crate.mtl"));
  EXPECT_FALSE(drawnThisFrame("crate.png"));
  for (const char* name : {"crate.obj", "crate.mtl", "crate.png"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(models() / name))) << name << " is copied";
  }

  clickLabel("Import local Model...");
  chooseNext(broken / "empty.obj");
  clickIn(kImportDialog, "Choose Model");
  EXPECT_TRUE(framesUntil([] { return windowText(kImportDialog).find("Emptyfile") != std::string::npos; }))
      << windowText(kImportDialog);
  EXPECT_GT(pixelsNear(ImGui::FindWindowByName(kImportDialog), 0.95f, 0.42f, 0.38f), 20) << "the refusal in red";
  clickIn(kImportDialog, "Import");
  frames(5);
  EXPECT_TRUE(editor->allUI->assetLibraryPanel->localImportDialog.isShowing()) << "Import stays disabled";
  clickIn(kImportDialog, "Cancel");
  EXPECT_TRUE(framesUntil([this] { return drawnThisFrame("crate.obj"); }));
  EXPECT_FALSE(drawnThisFrame("empty.obj"));
  EXPECT_FALSE(fs::exists(models() / "empty.obj"));
  EXPECT_EQ(errorShown(), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, EditorModelImportDialogGlTest,
                         ::testing::Values(WindowSize{1280, 720}, WindowSize{1920, 1080}),
                         [](const ::testing::TestParamInfo<WindowSize>& size) {
                           return std::to_string(size.param.width) + "x" + std::to_string(size.param.height);
                         });

TEST_F(EditorModelImportGlTest, aDroppedModelIsLinkedWithTheFilesItNames) {
  const fs::path spin = downloaded("spin", TexturedModels::gltfWithBuffer());
  openLocalModels();
  SDL_Event event{};
  event.type = SDL_DROPFILE;
  event.drop.file = SDL_strdup((spin / "spin.gltf").string().c_str());
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  clickIn("Add dropped file?##AssetLibrary", "Yes");
  EXPECT_TRUE(toastShows("Imported \"spin.gltf\" with spin.bin and spin.png!")) << toastText();
  EXPECT_EQ(errorShown(), "");
  for (const char* name : {"spin.gltf", "spin.bin", "spin.png"}) {
    EXPECT_EQ(fs::read_symlink(models() / name), spin / name) << name;
  }
  EXPECT_TRUE(framesUntil([this] { return drawnThisFrame("spin.gltf"); }));
  EXPECT_FALSE(drawnThisFrame("spin.bin"));
  EXPECT_FALSE(drawnThisFrame("spin.png"));
}

namespace {

// Two textured boxes before the editor's camera, each imported with its
// files before the editor starts.
class EditorModelDeleteGlTest : public EditorModelImportGlTest {
 protected:
  std::string startupGame() const override {
    return R"(<Quillmoor3D name="boxes"><Level name="A"><Cube name="box" x="3000" y="0" z="-3000"/>
      <Model name="crate" fileName="local:crate.obj" x="-100" y="0" z="0" scaleX="50" scaleY="50" scaleZ="50"/>
      <Model name="barrel" fileName="local:barrel.obj" x="100" y="0" z="0" scaleX="50" scaleY="50" scaleZ="50"/>
      </Level></Quillmoor3D>)";
  }
  void beforeStart() override {
    for (const char* stem : {"crate", "barrel"}) {
      const fs::path folder = downloaded(stem, TexturedModels::objWithLibrary(stem));
      ASSERT_EQ(LocalModelImport::import((folder / (std::string(stem) + ".obj")).string(), "", nullptr, false).brought,
                (std::vector<std::string>{std::string(stem) + ".mtl", std::string(stem) + ".png"}));
    }
  }
  // How many pixels of the model's screen rectangle are pure red and pure
  // green, as the last frame drew them; none for a model that shows nothing.
  std::pair<int, int> redAndGreen(const char* name) {
    ZrvBase3D* object = editor->getModelByName(name);
    Ogre::Entity* entity = object ? object->getEntity() : nullptr;
    if (!entity || !entity->isVisible()) return {0, 0};
    const Ogre::AxisAlignedBox box = entity->getWorldBoundingBox(true);
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (const Ogre::Vector3& corner : box.getAllCorners()) {
      Ogre::Vector2 pixel;
      if (!ScreenMapping::projectToWindow(*editor->getCamera(), corner, pixel)) return {0, 0};
      left = std::min(left, pixel.x);
      right = std::max(right, pixel.x);
      top = std::min(top, pixel.y);
      bottom = std::max(bottom, pixel.y);
    }
    Ogre::RenderWindow& screen = *editor->getWindow();
    Ogre::Image image(Ogre::PF_BYTE_RGB, screen.getWidth(), screen.getHeight());
    screen.copyContentsToMemory(Ogre::Box(0, 0, screen.getWidth(), screen.getHeight()), image.getPixelBox());
    int red = 0;
    int green = 0;
    const auto clamp = [](float value, std::size_t most) {
      return static_cast<std::size_t>(std::clamp(value, 0.0f, static_cast<float>(most)));
    };
    for (std::size_t y = clamp(top, image.getHeight()); y < clamp(bottom, image.getHeight()); ++y) {
      for (std::size_t x = clamp(left, image.getWidth()); x < clamp(right, image.getWidth()); ++x) {
        const Ogre::ColourValue c = image.getColourAt(x, y, 0);
        red += c.r > 0.4f && c.g < 0.15f && c.b < 0.15f;
        green += c.g > 0.4f && c.r < 0.15f && c.b < 0.15f;
      }
    }
    return {red, green};
  }
  bool showsBothColours(const char* name) {
    const auto [red, green] = redAndGreen(name);
    return red > 50 && green > 50;
  }
};

}  // namespace

TEST_F(EditorModelDeleteGlTest, aDeleteTakesTheModelTheFilesOnlyItUsesAndItsCachedCopyAndTheSceneShowsIt) {
  ASSERT_TRUE(framesUntil([this] { return showsBothColours("crate") && showsBothColours("barrel"); }))
      << "crate " << redAndGreen("crate").first << "/" << redAndGreen("crate").second;
  for (const char* name : {"local_crate.obj", "crate.mtl", "crate.png", "local_barrel.obj", "barrel.png"}) {
    ASSERT_TRUE(fs::exists(cache() / name)) << name << " is cached";
  }
  const std::uint64_t reloads = editor->reloadsAsked();
  openLocalModels();
  clickLabel("crate.obj");
  clickLabel("Delete", false);
  clickIn("Delete asset?##AssetLibrary", "Delete");

  EXPECT_TRUE(framesUntil([this] { return !fs::exists(models() / "crate.obj"); }));
  for (const char* gone : {"crate.obj", "crate.mtl", "crate.png"}) EXPECT_FALSE(fs::exists(models() / gone)) << gone;
  for (const char* kept : {"barrel.obj", "barrel.mtl", "barrel.png"}) EXPECT_TRUE(fs::exists(models() / kept)) << kept;
  for (const char* gone : {"local_crate.obj", "crate.mtl", "crate.png"}) EXPECT_FALSE(fs::exists(cache() / gone)) << gone;
  EXPECT_TRUE(fs::exists(cache() / "barrel.png"));
  EXPECT_GT(editor->reloadsAsked(), reloads) << "the scene naming it is rebuilt";
  EXPECT_TRUE(framesUntil([this] {
    const auto [red, green] = redAndGreen("crate");
    return red == 0 && green == 0 && editor->getPlayStatus() == Stopped && showsBothColours("barrel");
  })) << "the deleted model still shows: " << redAndGreen("crate").first << "/" << redAndGreen("crate").second;
  EXPECT_FALSE(drawnThisFrame("crate.obj"));
  EXPECT_TRUE(drawnThisFrame("barrel.obj"));
}
