// The editor's dialogs and popups on screens of common sizes, each an X
// server of the test's own with the editor's window placed as the program
// places it: every one lies wholly inside the window (its title bar and
// close button can be reached), and an export's failure is drawn whole
// inside its dialog. With the user's own mouse: the Open Project dialog
// shows its heading and a project's name whole, New Project's OK creates
// the framed Empty project at once, and a long banner about a Function's
// variable wraps inside the window.
#include "editor/shell/EditorOnScreenFixture.h"

#include "editor/aichat/AISettingsDialog.h"
#include "editor/attributes/AttributesEditor.h"
#include "editor/dialogs/ClearCacheDialog.h"
#include "editor/dialogs/CodeEditorPopup.h"
#include "editor/dialogs/ConfirmDialog.h"
#include "editor/dialogs/ExportDialog.h"
#include "editor/dialogs/GraphicsSettingsDialog.h"
#include "editor/dialogs/MergeConflictDialog.h"
#include "editor/dialogs/MultiCopyDialog.h"
#include "editor/dialogs/PrerequisitesDialog.h"
#include "editor/dialogs/ProjectTemplateDialog.h"
#include "editor/dialogs/PublishDialog.h"
#include "editor/dialogs/RecoverFromCrashDialog.h"
#include "editor/dialogs/SaveProjectDialog.h"
#include "editor/mcp/McpSettingsDialog.h"
#include "editor/shell/WindowPixels.h"
#include "engine/engineui/DrawnTextTestSupport.h"
#include "testing/GlTestWindow.h"
#include "utils/storage/LocalStorage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

std::string withoutSpaces(std::string text) {
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n'; }), text.end());
  return text;
}

class DialogsOnScreenGlTest : public EditorOnScreenGlTest {
 protected:
  std::string startupGame() const override {
    return R"(<Quillmoor3D name="start"><Level name="A"><Cube name="box" x="0" y="0" z="0"/>)"
           R"(<Model name="crate" x="300" y="0" z="0"/></Level></Quillmoor3D>)";
  }
  // Opens the properties panel's picker of `element`'s attribute shown as
  // `caption`, as a user does: its row's "...".
  void openPicker(const char* element, const char* caption) {
    editor->selectBlockByXmlId(this->element(element).attribute("id").as_int(), true);
    frames(3);
    editor->allUI->attributesEditor->setSearchText(caption);
    frames(2);
    clickWhenDrawn("...");
  }
  void closePanel() {
    escape();
    editor->allUI->attributesEditor->setSearchText("");
    editor->allUI->attributesEditor->close();
  }
  // The name the recorder lists the top modal under.
  static std::string topModalName() {
    const ImGuiWindow* modal = ImGui::GetTopMostPopupModal();
    if (!modal) return "";
    const std::string name = modal->Name;
    return name.substr(0, name.find("##"));
  }

  // The top-level panel `name` as the UI item recorder lists it for agents;
  // null when it is not on screen.
  const ZrvUiComponent* panel(const std::vector<ZrvUiComponent>& tree, const std::string& name) {
    for (const ZrvUiComponent& node : tree) {
      if (node.isPanel && node.name == name && node.visible) return &node;
    }
    return nullptr;
  }
  // Frames until the panel `name` is on screen and has kept its rectangle
  // for two frames (an auto-sized window measures itself first).
  bool settled(const std::string& name, std::array<float, 4>& bounds) {
    std::array<float, 4> last{-1, -1, -1, -1};
    int steady = 0;
    return framesUntil([&] {
      const std::vector<ZrvUiComponent> tree = tracker.buildTree("", 0, false, 0, false, false);
      const ZrvUiComponent* found = panel(tree, name);
      if (!found) return false;
      steady = found->screenBounds == last ? steady + 1 : 0;
      last = found->screenBounds;
      bounds = last;
      return steady >= 2;
    });
  }
  bool inside(const std::array<float, 4>& bounds) const {
    return bounds[0] >= 0.0f && bounds[1] >= 0.0f && bounds[2] <= width && bounds[3] <= height;
  }
  static std::string describe(const std::array<float, 4>& bounds) {
    return std::to_string(bounds[0]) + "," + std::to_string(bounds[1]) + " to " + std::to_string(bounds[2]) + "," +
           std::to_string(bounds[3]);
  }
  void escape() {
    std::string error;
    ASSERT_TRUE(editor->queueSyntheticKeys({"Esc"}, 0.05f, error)) << error;
    ASSERT_TRUE(framesUntil([this] { return !editor->isSyntheticInputActive(); }));
  }
  ExportDialog& exportDialog() { return *editor->allUI->exportDialog; }
};

using EveryDialogOnScreenGlTest = DialogsOnScreenGlTest;
using ExportFailureOnScreenGlTest = DialogsOnScreenGlTest;

using Record = ZrvImguiUiTracker::ItemRecord;

// The same screens with the user's own mouse on the X server.
class DialogsRealInputGlTest : public EditorOnScreenRealInputGlTest {
 protected:
  // Clicked with the real mouse, once it rests where it is drawn.
  void realClick(const std::string& label) {
    ImVec2 centre;
    ASSERT_TRUE(findSettledLabel(label, true, centre)) << label;
    userClickAt(centre);
  }
  // The item `label` the recorder saw drawn last frame.
  std::optional<Record> drawn(const std::string& label) {
    for (const Record& record : tracker.getRecords()) {
      if (record.label == label && record.lastSeenFrame == ImGui::GetFrameCount()) return record;
    }
    return std::nullopt;
  }
  // The item once it is drawn at one place two frames running.
  std::optional<Record> settledItem(const std::string& label) {
    std::optional<Record> last;
    std::optional<Record> now;
    const bool found = framesUntil([&] {
      last = now;
      now = drawn(label);
      return now && last && now->rectMin.x == last->rectMin.x && now->rectMin.y == last->rectMin.y &&
             now->rectMax.x == last->rectMax.x && now->rectMax.y == last->rectMax.y;
    });
    return found ? now : std::nullopt;
  }
  // Nothing of it is cut: it lies inside what its window shows and inside
  // the editor's window.
  ::testing::AssertionResult whole(const Record& record) const {
    const bool inClip = record.rectMin.x >= record.clipMin.x && record.rectMin.y >= record.clipMin.y &&
                        record.rectMax.x <= record.clipMax.x && record.rectMax.y <= record.clipMax.y;
    const bool inWindow =
        record.rectMin.x >= 0 && record.rectMin.y >= 0 && record.rectMax.x <= width && record.rectMax.y <= height;
    if (inClip && inWindow) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << record.label << " at " << record.rectMin.x << "," << record.rectMin.y << " to " << record.rectMax.x
           << "," << record.rectMax.y << ", shown " << record.clipMin.x << "," << record.clipMin.y << " to "
           << record.clipMax.x << "," << record.clipMax.y << " in a window of " << width << "x" << height;
  }
};

// A Function that counts into a variable no level declares, both named at
// length: the editor's banner about it is far wider than the window.
constexpr const char* kFunctionName = "countTreasuresOnTheWay";
constexpr const char* kVariableName = "treasuresCollectedThisRun";

class FunctionBannerGlTest : public DialogsRealInputGlTest {
 protected:
  std::string startupGame() const override {
    return std::string(R"(<Quillmoor3D name="start"><Level name="A"><Cube name="box" x="0" y="0" z="0"/>)") +
           R"(<Function name=")" + kFunctionName + R"("><Increment var=")" + kVariableName +
           R"("/></Function></Level></Quillmoor3D>)";
  }
};

}  // namespace

TEST_P(EveryDialogOnScreenGlTest, eachDialogAndPopupLiesInsideTheWindow) {
  AllUI& ui = *editor->allUI;
  ZrvMcpPermissions& permissions = editor->getMcpController().getPermissions();
  std::future<McpPromptDecision> prompt;
  const std::string longText(40, 'W');
  std::string code;
  for (int line = 0; line < 200; ++line) code += "local value" + std::to_string(line) + " = " + longText + "\n";
  const std::vector<ProjectTemplate> none;
  struct Case {
    std::string name;
    std::function<void()> open;
    std::function<void()> close;
  };
  const auto byEscape = [this] { escape(); };
  const std::vector<Case> cases{
      {"Close Project",
       [&] {
         ui.confirmDialog->show("Close Project",
                                "You have unsaved changes in \"" + longText + "\".\nSave before closing?", [] {},
                                "Save", [] {}, "Don't Save");
       },
       byEscape},
      {"Error", [&] { ui.errorDialog->show("Save failed: " + longText + " " + longText + " " + longText); }, byEscape},
      {"About", [&] { ui.aboutDialog->show(); }, byEscape},
      {"Add Level", [&] { ui.addLevelDialog->show(); }, byEscape},
      {"Clear Cache", [&] { ui.clearCacheDialog->show(); }, byEscape},
      {"Edit Code", [&] { ui.codeEditorPopup->show("Script", code, [](const std::string&) {}); }, byEscape},
      {"Welcome to Zorvane3D Editor", [&] { ui.projectTemplateDialog->show(); }, byEscape},
      {"Save Project As", [&] { editor->onMenuSaveProjectAs(); }, byEscape},
      {"Save Shader",
       [&] {
         ui.saveShaderDialog->show("Glow", SaveProjectDialog::Target::Server, "Save Shader", false, "Save", "Name");
       },
       byEscape},
      {"Publish Game", [&] { ui.publishDialog->show("Game", longText, "22", true); }, byEscape},
      {"Load auto-saved project?",
       [&] { ui.recoverFromCrashDialog->show(longText, 1, [] { return true; }, [] {}); },
       [&] { ui.recoverFromCrashDialog->close(); }},
      {"Merge conflict",
       [&] {
         std::vector<std::string> conflicts;
         for (int i = 0; i < 60; ++i) conflicts.push_back("Cube box" + std::to_string(i) + " changed on both sides");
         ui.mergeConflictDialog->show(conflicts, [](XmlMerge::Winner) {});
       },
       [&] { userClickLabel("Cancel"); }},
      {"Zorvane3D \xE2\x80\x94 Rendering Setup", [&] { ui.graphicsSettingsDialog->show(); },
       [&] { userClickLabel("Cancel"); }},
      {"Export \xE2\x80\x94 Windows",
       [&] {
         exportDialog().show(ExportService::Platform::win);
         exportDialog().windowsInstaller = true;
         exportDialog().signInstaller = true;
         exportDialog().windowsSignMode = 1;
       },
       [&] { exportDialog().hide(); }},
      {"Export \xE2\x80\x94 Android", [&] { exportDialog().show(ExportService::Platform::android); },
       [&] { exportDialog().hide(); }},
      {"Export \xE2\x80\x94 Web", [&] { exportDialog().show(ExportService::Platform::web); },
       [&] { exportDialog().hide(); }},
      {"Setting up Android export",
       [&] {
         ui.prerequisitesDialog->show("Setting up Android export",
                                      {{"jdk17", "Java runtime (JDK 17)", "~180 MB"},
                                       {"build-tools", "Android build tools", "~50 MB"},
                                       {"apktool", "apktool", "~24 MB"}},
                                      nullptr, [] {}, [] {});
       },
       [&] { userClickLabel("Cancel"); }},
      {"Smart Copy", [&] { ui.multiCopyDialog->open([](int) {}); }, byEscape},
      {"Zorvane3D \xE2\x80\x94 MCP Server (AI Agents)", [&] { ui.mcpSettingsDialog->show(); }, byEscape},
      {"AI agent permission",
       [&] {
         prompt = std::async(std::launch::async,
                             [&permissions] { return permissions.requestDecision(McpPermission::Run, "play"); });
       },
       [&] {
         permissions.resolvePrompt(McpPromptDecision::Deny);
         prompt.get();
       }},
      {"AI Settings", [&] { ui.aiSettingsDialog->show(); }, byEscape},
      {"Login to Zorvane3D", [&] { ui.loginDialog->show(); }, [&] { ui.loginDialog->hide(); }},
      {"Open Project", [&] { ui.openResourceDialog->show("project"); }, [&] { ui.openResourceDialog->hide(); }},
      {"", [&] { openPicker("box", "Texture"); }, [&] { closePanel(); }},
      {"", [&] { openPicker("crate", "Model file"); }, [&] { closePanel(); }},
      {"ViewOptionsPopup", [&] { clickLabel("ViewEyeIcon", false); }, [&] { clickLabel("ViewEyeIcon", false); }},
      {"ContextMenu",
       [&] {
         // The scene's menu, asked for at the window's right edge, over the
         // scene above the assistant's panel.
         std::string error;
         ASSERT_TRUE(editor->queueSyntheticClick(static_cast<int>(width) - 5, 140,
                                                 OgreBites::BUTTON_RIGHT, 0.05f, error))
             << error;
       },
       byEscape},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    // A picker is known by the popup it opens.
    std::string name = c.name;
    if (name.empty()) {
      ASSERT_TRUE(framesUntil([&] { return !topModalName().empty(); })) << "no picker opened";
      name = topModalName();
    }
    std::array<float, 4> bounds{};
    ASSERT_TRUE(settled(name, bounds)) << "not shown";
    EXPECT_TRUE(inside(bounds)) << name << " " << describe(bounds);
    // Whatever else it opened over the editor lies inside too.
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (!window->WasActive || !(window->Flags & ImGuiWindowFlags_Popup)) continue;
      const std::array<float, 4> rect{window->Pos.x, window->Pos.y, window->Pos.x + window->Size.x,
                                      window->Pos.y + window->Size.y};
      EXPECT_TRUE(inside(rect)) << window->Name << " " << describe(rect);
    }
    // Nothing of it lies sideways out of sight: a window without a
    // horizontal scroll bar never shows what lies past its side, and one
    // scrolled sideways has its start out of sight for good.
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (!window->WasActive || !(window->RootWindow->Flags & ImGuiWindowFlags_Popup) ||
          (window->Flags & ImGuiWindowFlags_HorizontalScrollbar)) {
        continue;
      }
      if (window == window->RootWindow) {
        EXPECT_LE(window->ScrollMax.x, 1.0f) << window->Name << " is " << window->ContentSize.x << " wide inside";
      }
      EXPECT_EQ(window->Scroll.x, 0.0f) << window->Name;
    }
    c.close();
    ASSERT_TRUE(framesUntil([&] {
      return !panel(tracker.buildTree("", 0, false, 0, false, false), name) && !ImGui::GetTopMostPopupModal();
    })) << "did not close";
  }
}

// The 1280 x 720 screen's window is 1152 x 648; on the 1152 x 648 screen
// the pointer left on the bottom bar's view button by one dialog's close
// rests there while the next one opens.
INSTANTIATE_TEST_SUITE_P(Screens, EveryDialogOnScreenGlTest,
                         ::testing::Values(ScreenSize{1152, 648}, ScreenSize{1280, 720}), screenSizeName);

// A Web export whose template the service does not have fails with two
// sentences, what is missing and why it is needed: both are drawn, wrapped
// inside the dialog, just as the log has them.
TEST_P(ExportFailureOnScreenGlTest, theWholeFailureIsDrawnWrappedInsideTheDialog) {
  ExportDialog& dialog = exportDialog();
  dialog.show(ExportService::Platform::web);
  std::strcpy(dialog.appName, "Demo");
  ASSERT_TRUE(framesUntil([&] { return tracker.findTarget("Export", 0, false, false).visible; }));
  userClickLabel("Export");
  ASSERT_TRUE(framesUntil([&] { return dialog.finished; })) << dialog.statusText;
  ASSERT_FALSE(dialog.succeeded);
  const std::string failure = dialog.statusText;
  EXPECT_NE(failure.find("Could not download the Web export template from " + service.baseUrl() +
                         "/updates/web/templates/v2.2.1/ZrvExportedPlayer.zip (HTTP 404). A local export needs the "
                         "service's template of its platform once; it is kept for later exports."),
            std::string::npos)
      << failure;
  EXPECT_TRUE(log.recorder().contains("LocalExportService: " + failure)) << "the log has what the dialog shows";

  const std::string title = "Export \xE2\x80\x94 Web";
  std::array<float, 4> bounds{};
  ASSERT_TRUE(settled(title, bounds));
  EXPECT_TRUE(inside(bounds)) << describe(bounds);
  ImGuiWindow* window = ImGui::FindWindowByName(title.c_str());
  ASSERT_NE(window, nullptr);
  // Glyphs past a window's edge are never drawn: what is drawn lies inside.
  EXPECT_NE(withoutSpaces(drawnText(window)).find(withoutSpaces(failure)), std::string::npos) << drawnText(window);
  EXPECT_LE(window->Size.x, 0.6f * width) << "wrapped, not as wide as the sentence";
}

INSTANTIATE_TEST_SUITE_P(Screens, ExportFailureOnScreenGlTest,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}), screenSizeName);

// A local project in the Open Project dialog: the line over the grid and
// the name under the project's picture are drawn whole, nothing of them
// cut by the dialog or the window.
TEST_P(DialogsRealInputGlTest, openProjectShowsItsHeadingAndTheProjectsNameWhole) {
  const std::filesystem::path folder = std::filesystem::path(LocalStorage::getProjectsPath()) / "Garden";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "src.xml") << R"(<Quillmoor3D name="Garden"></Quillmoor3D>)";
  realClick("File");
  realClick("Open Project");
  ASSERT_TRUE(framesUntil([this] { return editor->allUI->openResourceDialog->isShown(); }));
  for (const char* label : {"Local Projects (1):", "Garden"}) {
    SCOPED_TRACE(label);
    const std::optional<Record> item = settledItem(label);
    ASSERT_TRUE(item) << "not drawn";
    EXPECT_TRUE(whole(*item));
  }
  // The name lies inside the dialog, not below its bottom.
  ImGuiWindow* dialog = ImGui::FindWindowByName("Open Project");
  ASSERT_NE(dialog, nullptr);
  const std::optional<Record> name = drawn("Garden");
  ASSERT_TRUE(name);
  EXPECT_LE(name->rectMax.y, dialog->Pos.y + dialog->Size.y);
  // Glyphs past what a window shows are not drawn: both are drawn whole.
  const std::string shown = drawnTextWithChildren(dialog);
  EXPECT_NE(shown.find("LocalProjects(1):"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Garden"), std::string::npos) << shown;
}

// File > New Project shows the first template, Empty, framed as the chosen
// one: OK pressed at once creates the empty project.
TEST_P(DialogsRealInputGlTest, newProjectsOkAtOnceCreatesTheFramedEmptyProject) {
  realClick("File");
  realClick("New Project");
  ProjectTemplateDialog& dialog = *editor->allUI->projectTemplateDialog;
  ASSERT_TRUE(framesUntil([&] { return dialog.isShowing() && !dialog.isLoading(); }));
  // Away from the grid: the frame is the choice's, not the pointer's.
  x.moveTo(2, static_cast<int>(height) - 2);
  const std::optional<Record> picture = settledItem("ThumbPlaceholder0");
  ASSERT_TRUE(picture) << "the Empty template's cell";
  const std::optional<Record> caption = drawn("Empty Project");
  ASSERT_TRUE(caption);
  EXPECT_GE(caption->rectMin.y, picture->rectMax.y - 1) << "its name under it";
  const auto yellow = [this](float px, float py) {
    const Ogre::ColourValue c =
        GlTestWindow::pixelOf(*editor->getWindow(), static_cast<unsigned>(px), static_cast<unsigned>(py));
    return c.r > 0.8f && c.g > 0.8f && c.b < 0.3f;
  };
  const float middle = (picture->rectMin.x + picture->rectMax.x) / 2;
  EXPECT_TRUE(framesUntil([&] { return yellow(middle, picture->rectMin.y + 1); })) << "Empty is framed";
  const std::optional<Record> ok = settledItem("OK");
  ASSERT_TRUE(ok);
  EXPECT_TRUE(ok->enabled) << "OK takes the framed template";
  realClick("OK");
  ASSERT_TRUE(framesUntil([&] { return !dialog.isShowing(); })) << "OK did nothing";
  ASSERT_TRUE(framesUntil([&] { return !editor->reloading() && !editor->getModelByName("box"); }));
  const pugi::xml_node root = editor->getSourceXml()->document_element();
  EXPECT_STREQ(root.name(), "Quillmoor3D");
  EXPECT_FALSE(root.find_child([](pugi::xml_node child) { return child.type() == pugi::node_element; }))
      << "the empty project";
}

// The banner about the Function's undeclared variable wraps inside the
// window: its whole text is drawn, each glyph within the window's width.
TEST_P(FunctionBannerGlTest, aLongBannerWrapsInsideTheWindow) {
  const std::string message = std::string(kFunctionName) + ": Function '" + kFunctionName +
                              "' uses the variable '" + kVariableName + "', which no level declares; add a Var '" +
                              kVariableName + "' to its level";
  const std::optional<Record> banner = settledItem(message);
  ASSERT_TRUE(banner) << "no banner says " << message;
  EXPECT_TRUE(whole(*banner));
  EXPECT_LE(banner->rectMax.x - banner->rectMin.x, width);
  std::string glyphs;
  float lowest = FLT_MAX;
  float highest = -FLT_MAX;
  bool outside = false;
  DrawnGlyphs().forEach(*ImGui::GetForegroundDrawList(), [&](const ImDrawVert& corner, const ImFontGlyph& glyph) {
    glyphs += static_cast<char>(glyph.Codepoint);
    const float right = (&corner)[2].pos.x;
    outside = outside || corner.pos.x < 0 || right > width;
    lowest = std::min(lowest, corner.pos.y);
    highest = std::max(highest, corner.pos.y);
  });
  EXPECT_NE(glyphs.find(withoutSpaces(message)), std::string::npos) << glyphs;
  EXPECT_FALSE(outside) << "a glyph lies past the window's side";
  EXPECT_GT(highest - lowest, 32.0f) << "on more than one line";
  // On screen: the white letters of its last line, inside the window.
  const Ogre::Image shot = windowShot(*editor);
  const ImRect lastLine(ImVec2(banner->rectMin.x, highest), ImVec2(banner->rectMax.x, banner->rectMax.y));
  const int white = pixelsIn(shot, lastLine, {}, [](const Ogre::ColourValue& c) {
    return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
  });
  EXPECT_GT(white, 20) << "the wrapped line is not seen";
}

INSTANTIATE_TEST_SUITE_P(Screens, DialogsRealInputGlTest,
                         ::testing::Values(ScreenSize{1152, 648}, ScreenSize{1280, 720}, ScreenSize{1920, 1080}),
                         screenSizeName);
INSTANTIATE_TEST_SUITE_P(Screens, FunctionBannerGlTest,
                         ::testing::Values(ScreenSize{1152, 648}, ScreenSize{1280, 720}), screenSizeName);
