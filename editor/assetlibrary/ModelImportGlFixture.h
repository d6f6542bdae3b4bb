// The editor with models brought into its local store as users bring them,
// for the asset library's model import tests: the user's folders of
// downloaded models, the library's Local models, what the import dialog, the
// toast and the error dialog drew, clicks of the real mouse, and the two
// colours of the textured boxes (testing/TexturedModels.h) where a model
// stands in the window.
#pragma once

#include "editor/assetlibrary/AssetLibraryPanel.h"
#include "editor/attributes/AttributesEditor.h"
#include "editor/dialogs/ErrorDialog.h"
#include "editor/shell/EditorGlTestFixture.h"
#include "editor/shell/WindowPixels.h"
#include "engine/core/ScreenMapping.h"
#include "engine/engineui/DrawnTextTestSupport.h"
#include "testing/FakeFileDialogs.h"
#include "testing/FileText.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "testing/TexturedModels.h"
#include "testing/XTestInput.h"
#include "utils/desktop/FileDialogUtils.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace Zorvane3D::Testing {

// The library's import dialog, by its ImGui id: its title bar reads
// "Import local Model".
inline constexpr const char* kModelImportDialog = "###AssetLibraryLocalImport";

// Pixels of a model's rectangle in the window, outside the panels over it.
struct PictureColours {
  // Clearly the picture's red half, and its green half.
  int red = 0;
  int green = 0;
  // Near white, as a model shows when its picture is missing.
  int white = 0;
  // Lit, with no colour of its own: a model without its picture.
  int grey = 0;
};

// How a model comes into the store: through the asset library's import
// dialog, or through the agent's import_asset.
enum class ImportRoad { importDialog, agent };

// A test's name for the road and the window size it runs at.
template <class Size>
std::string roadAndSizeName(const ::testing::TestParamInfo<std::tuple<Size, ImportRoad>>& info) {
  const Size size = std::get<0>(info.param);
  return std::string(std::get<1>(info.param) == ImportRoad::importDialog ? "dialog" : "agent") + "At" +
         std::to_string(size.width) + "x" + std::to_string(size.height);
}

inline bool pictureRed(const Ogre::ColourValue& c) { return c.r > 0.4f && c.g < 0.15f && c.b < 0.15f; }
inline bool pictureGreen(const Ogre::ColourValue& c) { return c.g > 0.4f && c.r < 0.15f && c.b < 0.15f; }
inline bool nearWhite(const Ogre::ColourValue& c) { return std::min({c.r, c.g, c.b}) > 0.85f; }
inline bool litGrey(const Ogre::ColourValue& c) {
  return std::min({c.r, c.g, c.b}) > 0.5f && std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 0.08f;
}

class ModelImportGlTest : public EditorAgentRealInputGlTest {
 protected:
  // A folder of the user's with `files`, as a download leaves them.
  std::filesystem::path downloaded(const std::string& folder, const TexturedModels::Files& files) const {
    TexturedModels::write(home / "downloads" / folder, files);
    return home / "downloads" / folder;
  }
  static std::filesystem::path models() { return LocalStorage::getAssetsPath("models"); }
  static std::filesystem::path cache() { return FileManager::getAssetsCachePath("Zorvane3D"); }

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
  // An agent's click on `label` in the window `windowName`.
  void clickIn(const char* windowName, const std::string& label) {
    ImVec2 centre;
    ASSERT_TRUE(restingIn(windowName, label, centre)) << label << " in " << windowName;
    clickAt(centre);
  }
  // A click of the real mouse, pressed and released in one burst, until the
  // editor has taken it.
  void realClickAt(ImVec2 at) {
    x.clickAt(static_cast<int>(at.x), static_cast<int>(at.y));
    ASSERT_TRUE(framesUntil([this] { return inputTaken(); })) << "the click did not arrive";
  }
  // The item `label` clicked with the real mouse once it rests: of several,
  // the one nearest the top (a tab, a menu row) or the bottom (the bar).
  void realClickLabel(const std::string& label, bool nearestTop = true) {
    ImVec2 centre;
    ASSERT_TRUE(findSettledLabel(label, nearestTop, centre)) << label;
    realClickAt(centre);
  }
  void realClickIn(const char* windowName, const std::string& label) {
    ImVec2 centre;
    ASSERT_TRUE(restingIn(windowName, label, centre)) << label << " in " << windowName;
    realClickAt(centre);
  }
  // The stand-in file dialog answers with `chosen`, as zenity prints the
  // file the user picked.
  void chooserPicks(const std::filesystem::path& chosen) {
    const std::filesystem::path script = programs / "zenity";
    const std::filesystem::path written = programs / "zenity.new";
    writeFileText(written, "#!/bin/sh\nprintf '%s\\n' '" + chosen.string() + "'\n");
    std::filesystem::permissions(written, std::filesystem::perms::owner_all);
    std::filesystem::rename(written, script);
  }
  // The model `file` brought in through the library's import dialog, its
  // Local models open: the row shows the chosen file and what comes with
  // it (the first two of `brought`), Import brings it and the toast says
  // what came.
  void importThroughTheDialog(const std::filesystem::path& file, const std::vector<std::string>& brought) {
    const std::string name = file.filename().string();
    SCOPED_TRACE(name);
    ASSERT_NO_FATAL_FAILURE(realClickLabel("Import local Model..."));
    chooserPicks(file);
    ASSERT_NO_FATAL_FAILURE(realClickIn(kModelImportDialog, "Choose Model"));
    EXPECT_TRUE(dialogShows(kModelImportDialog, "Model: " + name)) << windowText(kModelImportDialog);
    const std::string both = brought.size() == 2 ? brought[0] + " and " + brought[1] : "";
    if (!brought.empty()) {
      EXPECT_TRUE(dialogShows(kModelImportDialog, "Comes with " + both + ".")) << windowText(kModelImportDialog);
    }
    ASSERT_NO_FATAL_FAILURE(realClickIn(kModelImportDialog, "Import"));
    EXPECT_TRUE(toastShows(brought.empty() ? "Imported!" : "Imported with " + both + "!")) << toastText();
    EXPECT_TRUE(framesUntil([this] { return !editor->allUI->assetLibraryPanel->localImportDialog.isShowing(); }));
    EXPECT_EQ(errorShown(), "") << "nothing is said against the import";
  }
  // The same through the agent's import_asset: its reply names what came
  // and warns of nothing.
  void importThroughTheAgent(const std::filesystem::path& file, const std::vector<std::string>& brought) {
    const std::string name = file.filename().string();
    SCOPED_TRACE(name);
    const nlohmann::json reply = agentCall("import_asset", {{"sourcePath", file.string()}, {"assetType", "models"}});
    ASSERT_FALSE(reply.value("isError", false)) << textOf(reply);
    const nlohmann::json said = nlohmann::json::parse(textOf(reply));
    EXPECT_EQ(said.value("imported", ""), name);
    EXPECT_EQ(said.value("reference", ""), "local:" + name);
    EXPECT_EQ(said["sideFiles"], nlohmann::json(brought));
    EXPECT_EQ(said["warnings"], nlohmann::json::array());
  }
  void importThrough(ImportRoad road, const std::filesystem::path& file, const std::vector<std::string>& brought) {
    if (road == ImportRoad::importDialog) {
      importThroughTheDialog(file, brought);
    } else {
      importThroughTheAgent(file, brought);
    }
  }

  // The asset library's Local models, opened with the real mouse.
  void openLocalModels() {
    for (const char* label : {"Asset Library", "Models", "Local"}) ASSERT_NO_FATAL_FAILURE(realClickLabel(label));
  }

  // The model dragged from its cell with the real mouse to where the point
  // `at` of the document shows: a drop makes its model there, scaled to the
  // editor's size for a new model once its file has loaded. The dropped
  // element's id, -1 without one.
  int dropFromTheLibrary(const std::string& file, const Ogre::Vector3& at) {
    const std::string fileName = "local:" + file;
    Ogre::Vector2 target;
    EXPECT_TRUE(ScreenMapping::projectToWindow(*editor->getCamera(), at, target));
    ImVec2 cell;
    EXPECT_TRUE(findSettledLabel(file, true, cell)) << file << "'s cell";
    AssetLibraryPanel& panel = *editor->allUI->assetLibraryPanel;
    x.moveTo(static_cast<int>(cell.x), static_cast<int>(cell.y));
    EXPECT_TRUE(framesUntil([this] { return inputTaken(); }));
    frames(1);
    x.press();
    EXPECT_TRUE(framesUntil([this] { return inputTaken(); }));
    frames(1);
    // Past the drag's 8 pixels, then over the scene, a frame or two apart.
    x.moveTo(static_cast<int>(cell.x) + 20, static_cast<int>(cell.y) + 4);
    EXPECT_TRUE(framesUntil([&] { return inputTaken() && panel.dragActive; })) << "the drag did not start";
    x.moveTo(static_cast<int>(target.x), static_cast<int>(target.y));
    EXPECT_TRUE(framesUntil([this] { return inputTaken(); }));
    frames(2);
    x.release();
    EXPECT_TRUE(framesUntil([&] { return inputTaken() && !panel.dragActive; })) << "the drag did not end";
    pugi::xml_node dropped;
    EXPECT_TRUE(framesUntil([&] {
      dropped = editor->getSourceXml()->find_node([&](pugi::xml_node node) {
        return std::string_view(node.name()) == "Model" && fileName == node.attribute("fileName").value() &&
               !node.attribute("scaleZ").empty();
      });
      return bool(dropped);
    })) << "no " << file << " dropped and scaled";
    if (!dropped) return -1;
    EXPECT_NEAR(dropped.attribute("x").as_float(), at.x, 2.0f);
    EXPECT_NEAR(dropped.attribute("z").as_float(), at.z, 2.0f);
    return dropped.attribute("id").as_int(-1);
  }
  // The properties panel that a drop opens, closed as the user closes it:
  // its title bar's close button clicked with the real mouse (ImGui draws
  // it as no item of the recorder's, at the right end of the bar).
  void closeTheProperties() {
    const AttributesEditor& properties = *editor->allUI->attributesEditor;
    ImVec2 close;
    ASSERT_TRUE(framesUntil([&] {
      for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        constexpr ImGuiWindowFlags kNotAPanel =
            ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Popup | ImGuiWindowFlags_NoTitleBar;
        if (!window->Active || (window->Flags & kNotAPanel) || !window->HasCloseButton) continue;
        const ImGuiStyle& style = ImGui::GetStyle();
        const float bar = window->TitleBarHeight();
        const float side = bar - 2 * style.FramePadding.y;
        close = ImVec2(window->Pos.x + window->Size.x - style.FramePadding.x - side / 2, window->Pos.y + bar / 2);
        return properties.isVisible();
      }
      return false;
    })) << "no properties panel";
    ASSERT_NO_FATAL_FAILURE(realClickAt(close));
    EXPECT_TRUE(framesUntil([&] { return !properties.isVisible(); })) << "the properties panel stayed";
  }
  // The gizmo let go with the Escape key, as the user lets it go: its red
  // and green arrows leave the scene.
  void selectNothing() {
    x.tap("Escape");
    ASSERT_TRUE(framesUntil([this] { return inputTaken(); })) << "Escape did not arrive";
    EXPECT_TRUE(framesUntil([this] { return !editor->getGizmo()->getAttachedObj(); })) << "the gizmo stayed";
  }
  static std::string squeezed(std::string text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n'; }), text.end());
    return text;
  }
  // What the window drew last frame, without spaces.
  static std::string windowText(const char* name) {
    ImGuiWindow* window = ImGui::FindWindowByName(name);
    return window && window->Active ? drawnText(window) : "";
  }
  bool dialogShows(const char* name, const std::string& text) {
    return framesUntil([&] { return windowText(name).find(squeezed(text)) != std::string::npos; });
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
  std::string errorShown() {
    return editor->allUI->errorDialog->isShowing() ? editor->allUI->errorDialog->getMessage() : "";
  }

  // The object of the document's model whose file is `fileName`.
  ZrvBase3D* modelOf(const std::string& fileName) {
    const pugi::xml_node element = editor->getSourceXml()->find_node([&](pugi::xml_node node) {
      return std::string_view(node.name()) == "Model" && fileName == node.attribute("fileName").value();
    });
    return element ? editor->getObjByXmlId(element.attribute("id").as_int(-1)) : nullptr;
  }
  // The picture's colours where the model stands, as the last frame drew
  // it; none for a model that draws nothing.
  PictureColours coloursOf(const ZrvBase3D* object) {
    PictureColours seen;
    const Ogre::Entity* entity = object ? object->getEntity() : nullptr;
    if (!entity || !entity->isVisible()) return seen;
    const Ogre::Image image = windowShot(*editor);
    const ImRect rect = objectOnScreen(*editor, *object);
    const std::vector<ImRect> over = panelsDrawn();
    seen.red = pixelsIn(image, rect, over, pictureRed);
    seen.green = pixelsIn(image, rect, over, pictureGreen);
    seen.white = pixelsIn(image, rect, over, nearWhite);
    seen.grey = pixelsIn(image, rect, over, litGrey);
    return seen;
  }
  // Both halves of the picture, each over more pixels than the gizmo's
  // arrows cover.
  static bool bothColours(const PictureColours& seen) { return seen.red > 500 && seen.green > 500; }
  static std::string describe(const PictureColours& seen) {
    return std::to_string(seen.red) + " red, " + std::to_string(seen.green) + " green, " +
           std::to_string(seen.white) + " white, " + std::to_string(seen.grey) + " grey";
  }

  // Where the stand-in zenity waits, first on the editor's PATH.
  TempDir programs;
  ScopedEnv path{"PATH", programs.path().string() + ":" + std::getenv("PATH")};

};

// The desktop's file dialog scripted: each opening "chooses" the path the
// test names (the model and the video import tests).
class EditorModelImportGlTest : public ModelImportGlTest {
 protected:
  void SetUp() override {
    ModelImportGlTest::SetUp();
    if (HasFatalFailure()) return;
    FileDialogUtils::setBackend(dialogs);
  }
  void TearDown() override {
    FileDialogUtils::setBackend(nullptr);
    ModelImportGlTest::TearDown();
  }

  // The next file dialog "chooses" `path`.
  void chooseNext(const std::filesystem::path& path) {
    EXPECT_CALL(*dialogs, openFile(::testing::_, ::testing::_, ::testing::_, ::testing::_))
        .WillOnce(::testing::Return(std::optional<std::string>(path.string())));
  }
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
  int refusalRedIn(const char* windowName) {
    const ImGuiWindow* window = ImGui::FindWindowByName(windowName);
    return window ? pixelsNear(window, 0.95f, 0.42f, 0.38f) : 0;
  }
  // The import dialog's chosen file is refused: its line in red, Import
  // does nothing, and Cancel closes the dialog.
  void expectRefusedThenCancel() {
    EXPECT_GT(refusalRedIn(kModelImportDialog), 20) << "the refusal in red";
    ASSERT_NO_FATAL_FAILURE(realClickIn(kModelImportDialog, "Import"));
    frames(5);
    EXPECT_TRUE(editor->allUI->assetLibraryPanel->localImportDialog.isShowing()) << "Import stays disabled";
    ASSERT_NO_FATAL_FAILURE(realClickIn(kModelImportDialog, "Cancel"));
    EXPECT_TRUE(framesUntil([this] { return !editor->allUI->assetLibraryPanel->localImportDialog.isShowing(); }));
  }

  std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
};

// A window size the import dialog tests run at.
struct WindowSize {
  int width;
  int height;
};

}  // namespace Zorvane3D::Testing
