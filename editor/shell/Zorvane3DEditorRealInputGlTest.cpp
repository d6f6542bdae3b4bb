// The editor under real X input (XTest), as fast tools, touchpads and quick
// typists make it: a press and its release, or a whole word, arrive between
// two frames. Each test runs in windows of 1280 x 720 and 1920 x 1080, at
// full speed and at ten frames a second.
#include "editor/shell/EditorGlTestFixture.h"

#include "editor/aichat/AISettingsDialog.h"
#include "editor/attributes/AttributesEditor.h"
#include "editor/blocks/ScriptFaults.h"
#include "editor/chrome/PanelVisibility.h"
#include "editor/chrome/SourceFind.h"
#include "editor/chrome/ToastNotification.h"
#include "editor/dialogs/ClearCacheDialog.h"
#include "editor/dialogs/CodeEditorPopup.h"
#include "editor/dialogs/ConfirmDialog.h"
#include "editor/dialogs/ExportDialog.h"
#include "editor/dialogs/LocalExportService.h"
#include "editor/dialogs/MultiCopyDialog.h"
#include "editor/dialogs/ProjectTemplateDialog.h"
#include "editor/dialogs/PublishDialog.h"
#include "editor/dialogs/SaveProjectDialog.h"
#include "editor/mcp/McpSettingsDialog.h"
#include "editor/mcp/ZrvMcpTools.h"
#include "editor/shell/EditorSettings.h"
#include "editor/shell/ZrvLogRingBuffer.h"
#include "engine/core/ScreenMapping.h"
#include "engine/engineui/DrawnTextTestSupport.h"
#include "engine/input/ImGuiCapture.h"
#include "engine/input/ZrvInputQueue.h"
#include "engine/ui2d/ZrvBase2D.h"
#include "testing/CraftedZip.h"
#include "testing/TexturedModels.h"
#include "testing/TitleScreenGame.h"
#include "testing/XClipboardOwner.h"
#include "testing/XTestInput.h"
#include "utils/core/AppVersion.h"
#include "utils/export/TemplateManager.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreRenderWindow.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <thread>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

struct ScreenCase {
  int width;
  int height;
  // The shortest time a frame takes.
  int frameMs;
};

class RealInputGlTest : public EditorChromeGlTest, public ::testing::WithParamInterface<ScreenCase> {
 protected:
  int windowWidth() const override { return GetParam().width; }
  int windowHeight() const override { return GetParam().height; }
  void SetUp() override {
    EditorChromeGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(static_cast<int>(editor->getWindow()->getWidth()), GetParam().width);
    ASSERT_EQ(static_cast<int>(editor->getWindow()->getHeight()), GetParam().height);
    ASSERT_TRUE(x.open()) << "no XTest on the display";
    ASSERT_TRUE(x.target(editor->getPrimaryNativeWindow())) << "no X window";
    // The pointer starts off every panel and item, over the empty scene.
    x.moveTo(GetParam().width / 2, GetParam().height * 5 / 12);
    floorFrames(3);
  }
  // A frame that takes at least the test's frame time.
  void floorFrame() {
    const auto start = std::chrono::steady_clock::now();
    editor->getRoot()->renderOneFrame();
    std::this_thread::sleep_until(start + std::chrono::milliseconds(GetParam().frameMs));
  }
  void floorFrames(int count) {
    for (int i = 0; i < count; ++i) floorFrame();
  }
  // Frames until `done`, within a generous limit of time.
  bool until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    // The frame itself keeps the test's pace: no pause between frames.
    return Zorvane3D::Testing::framesUntil([this] { floorFrame(); }, done, limit, std::chrono::milliseconds(0));
  }
  ImVec2 centreOf(const std::string& label, bool nearestTop = true) {
    ImVec2 centre;
    EXPECT_TRUE(findLabel(label, nearestTop, centre)) << label;
    return centre;
  }
  // Moves to the item and clicks it in one burst: the pointer comes from
  // elsewhere and presses and releases before the next frame.
  void burstClick(const ImVec2& at) {
    x.clickAt(static_cast<int>(at.x), static_cast<int>(at.y));
    // The window's events are in: both transitions wait for the next frame.
    editor->pollEvents();
  }
  // Once the item is drawn, a burst click on it.
  void clickWhenDrawnByTheUser(const std::string& label) {
    ASSERT_TRUE(until([&] { return drawn(label); })) << label;
    burstClick(centreOf(label));
  }
  bool drawn(const std::string& label) {
    const auto& records = tracker.getRecords();
    return std::any_of(records.begin(), records.end(), [&](const auto& record) {
      return record.label == label && record.lastSeenFrame == ImGui::GetFrameCount();
    });
  }

  // The text field of the properties panel that shows `value`: each field
  // there wider than `minWidth` is clicked, slowly, until one opens for
  // editing with that text.
  bool findField(const std::string& value, ImVec2& centre, float minWidth = 150) {
    std::vector<ZrvImguiUiTracker::ItemRecord> candidates;
    for (const auto& record : tracker.getRecords()) {
      if ((record.statusFlags & ZrvImguiUiTracker::kStatusInputable) &&
          record.lastSeenFrame == ImGui::GetFrameCount() &&
          record.rectMax.x - record.rectMin.x > minWidth &&
          record.rectMin.x > static_cast<float>(GetParam().width) / 2) {
        candidates.push_back(record);
      }
    }
    for (const auto& record : candidates) {
      const ImVec2 at((record.rectMin.x + record.rectMax.x) / 2, (record.rectMin.y + record.rectMax.y) / 2);
      x.moveTo(static_cast<int>(at.x), static_cast<int>(at.y));
      floorFrames(2);
      x.press();
      floorFrames(2);
      x.release();
      EXPECT_TRUE(until([this] { return inputTaken(); })) << "the click did not arrive";
      const ImGuiContext& g = *ImGui::GetCurrentContext();
      const bool editing = g.ActiveId != 0 && g.InputTextState.ID == g.ActiveId;
      const std::string text = editing ? std::string(g.InputTextState.InitialTextA.Data) : std::string();
      // Left without a change.
      x.tap("Escape");
      EXPECT_TRUE(until([this] { return inputTaken(); })) << "Escape did not arrive";
      if (text == value) {
        centre = at;
        return true;
      }
    }
    return false;
  }

  ZrvBase3D& box() { return *editor->getModelByName("box"); }
  // Whether a click at `at`, were nothing drawn over it, would pick the box
  // in the scene: the nearest entity there, as the editor picks.
  bool boxUnder(const ImVec2& at) {
    return editor->isEntityUnderScreenPoint(static_cast<int>(at.x), static_cast<int>(at.y), &box(), SceneObject, true,
                                            1, true);
  }
  // Moves the box in the scene to where the window point `at` shows it.
  void placeBoxUnder(const ImVec2& at) {
    Ogre::Ray ray;
    ASSERT_TRUE(ScreenMapping::windowRay(*editor->getCamera(), at.x, at.y, ray));
    box().setPosition(ray.getPoint(400.0f));
    floorFrames(2);
    ASSERT_TRUE(boxUnder(at)) << "the box is not under " << at.x << "," << at.y;
  }
  // Where the scene shows the box's middle.
  ImVec2 boxOnScreen() {
    Ogre::Vector2 pixel;
    EXPECT_TRUE(ScreenMapping::projectToWindow(*editor->getCamera(), box().getNode()->_getDerivedPosition(), pixel));
    return ImVec2(pixel.x, pixel.y);
  }
  // A point of the box's block in the tree that a click selects it at
  // (its caption).
  ImVec2 boxBlockCaption() {
    const std::shared_ptr<Block> block =
        editor->allUI->workflow->getBlockById(element("box").attribute("id").as_int());
    EXPECT_NE(block, nullptr);
    if (!block) return {};
    return ImVec2(block->getScreenPos().x + 30, block->getScreenPos().y + 10);
  }
  // Moves the open dialog, as a user drags it, until its Close button lies
  // over `at`.
  bool moveCloseOver(const ImVec2& at) {
    return until([&] {
      const ZrvImguiUiTracker::ItemRecord* record = nullptr;
      for (const auto& entry : tracker.getRecords()) {
        if (entry.label == "Close" && entry.lastSeenFrame == ImGui::GetFrameCount()) record = &entry;
      }
      if (!record) return false;
      const ImVec2 close((record->rectMin.x + record->rectMax.x) / 2, (record->rectMin.y + record->rectMax.y) / 2);
      if (std::fabs(close.x - at.x) < 1 && std::fabs(close.y - at.y) < 1) return true;
      ImGuiWindow* window = ImGui::FindWindowByID(record->windowId);
      if (!window) return false;
      window = window->RootWindow;
      ImGui::SetWindowPos(window, ImVec2(window->Pos.x + at.x - close.x, window->Pos.y + at.y - close.y));
      return false;
    });
  }
  // The block tree's scrolling region.
  static ImGuiWindow* treeRegion() { return childRegion("Workflow", "WorkflowBlocks"); }
  // Puts the box's block under the open dialog's Close, as far as a dialog
  // that stays inside the window allows: the dialog moved sideways over the
  // tree, the tree scrolled until the block's caption lies under Close.
  bool boxBlockUnderClose(ImVec2& at) {
    if (!moveCloseOver(ImVec2(boxBlockCaption().x, centreOf("Close").y))) return false;
    at = centreOf("Close");
    return until([&] {
      const float gap = boxBlockCaption().y - at.y;
      if (std::fabs(gap) < 4.0f) return true;
      ImGuiWindow* tree = treeRegion();
      if (!tree) return false;
      ImGui::SetScrollY(tree, std::clamp(tree->Scroll.y + gap, 0.0f, tree->ScrollMax.y));
      return false;
    });
  }
  // Nothing selected, and the properties panel that a selection opened
  // closed, so it covers no part of the scene.
  void selectNothing() {
    Block::selectedBlock.reset();
    editor->clearSelectedObjects();
    editor->getGizmo()->detach();
    editor->allUI->attributesEditor->close();
    floorFrames(2);
  }
  bool nothingSelected() { return !Block::selectedBlock && !editor->getGizmo()->getAttachedObj(); }

  // Selects the box, clicks into its name field and types "Crate" after the
  // name, straight after the click and in one burst: the field's place.
  ImVec2 typeAfterTheBoxsName() {
    editor->selectBlockByXmlId(element("box").attribute("id").as_int(), true);
    floorFrames(4);
    ImVec2 field;
    EXPECT_TRUE(findField("box", field)) << "no field shows the name";
    burstClick(field);
    x.chord({"End"});
    x.type("Crate");
    EXPECT_TRUE(until([this] { return element("boxCrate"); })) << "the name did not become boxCrate";
    return field;
  }

  // Whether the top-most dialog shows `text`, however its lines wrap.
  static bool topDialogShows(std::string text) {
    const ImGuiWindow* question = ImGui::GetTopMostPopupModal();
    if (!question) return false;
    std::string shown;
    for (const std::string& line : drawnLines(question->Name)) shown += line;
    const auto spaceless = [](std::string& t) { t.erase(std::remove(t.begin(), t.end(), ' '), t.end()); };
    spaceless(shown);
    spaceless(text);
    return shown.find(text) != std::string::npos;
  }

  // The Source text's box shows exactly one marked row: down a column
  // right of every line's text, one band of the selection colour about a
  // line high.
  void expectOneMarkedRowInTheText() {
    const ImGuiWindow* box = nullptr;
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (window->Active && window->ParentWindow && std::string(window->ParentWindow->Name).find("SourceChild") !=
                                                        std::string::npos) {
        box = window;
      }
    }
    ASSERT_NE(box, nullptr) << "no text box";
    const unsigned column = static_cast<unsigned>(box->InnerClipRect.Max.x - 12);
    const unsigned top = static_cast<unsigned>(box->InnerClipRect.Min.y + 2);
    const unsigned bottom = static_cast<unsigned>(box->InnerClipRect.Max.y - 2);
    const Ogre::ColourValue plain = GlTestWindow::pixelOf(*editor->getWindow(), column, bottom);
    int bands = 0;
    unsigned bandTop = 0;
    unsigned bandHeight = 0;
    bool inBand = false;
    for (unsigned y = top; y <= bottom; ++y) {
      const Ogre::ColourValue c = GlTestWindow::pixelOf(*editor->getWindow(), column, y);
      const bool marked = std::fabs(c.r - plain.r) + std::fabs(c.g - plain.g) + std::fabs(c.b - plain.b) > 0.1f;
      if (marked && !inBand) {
        ++bands;
        bandTop = y;
      }
      if (marked) bandHeight = y - bandTop + 1;
      inBand = marked;
    }
    EXPECT_EQ(bands, 1) << "marked rows in the text";
    EXPECT_NEAR(static_cast<float>(bandHeight), ImGui::GetFontSize(), 3.0f) << "at " << bandTop;
  }

  XTestInput x;
};

// The close buttons need no slow frames: at full speed, on both screens.
class CloseButtonGlTest : public RealInputGlTest {};

// The Source tab's Edit menu rows need no slow frames: at full speed, on
// both screens.
class SourcePasteGlTest : public RealInputGlTest {};

// The start-up game with a material, whose picture picker chooses files
// too; at full speed, on both screens.
class ChooseFileGlTest : public RealInputGlTest {
 protected:
  std::string startupGame() const override {
    std::string game = kStartupGame;
    game.insert(game.find("</Level>"), "  <Material name=\"paint\"/>\n  ");
    return game;
  }
};

// The start-up game with statements whose variables are picked from the
// objects of the game; at full speed, on both screens.
class PickVariableGlTest : public RealInputGlTest {
 protected:
  std::string startupGame() const override {
    std::string game = kStartupGame;
    // As the palette places them: no variable yet, or one that breaks.
    const std::string level = "<Level name=\"A\">";
    game.insert(game.find(level) + level.size(),
                "\n    <Increment/>\n    <Set var=\"1\" value=\"go\"/>\n    <If ls=\"5\"><Increment var=\"n\"/></If>");
    return game;
  }
  pugi::xml_node first(const char* tag) { return editor->getSourceXml()->document_element().find_node([tag](pugi::xml_node node) {
    return std::string_view(node.name()) == tag;
  }); }
};

// The title screen game (testing/TitleScreenGame.h), at full speed, on
// both screens.
class LevelsGlTest : public RealInputGlTest {
 protected:
  std::string startupGame() const override { return titleScreenGame(); }
  // The window point in the middle of where a 2D object was last placed.
  ImVec2 middleOf(const std::string& name) {
    ZrvBase2D* object = editor->get2DObjectByName(name);
    if (!object) return {};
    float left = 0, top = 0, right = 0, bottom = 0;
    object->getCachedBounds(left, top, right, bottom);
    return ImVec2((left + right) / 2, (top + bottom) / 2);
  }
  // The window's pixels in a box, row by row.
  std::vector<std::vector<std::array<int, 3>>> rowsOf(int left, int top, int right, int bottom) {
    Ogre::RenderWindow& window = *editor->getWindow();
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, static_cast<int>(window.getWidth()));
    bottom = std::min(bottom, static_cast<int>(window.getHeight()));
    std::vector<std::vector<std::array<int, 3>>> rows;
    if (right <= left || bottom <= top) return rows;
    Ogre::Image image(Ogre::PF_BYTE_RGBA, right - left, bottom - top);
    window.copyContentsToMemory(Ogre::Box(left, top, right, bottom), image.getPixelBox());
    for (int y = 0; y < bottom - top; ++y) {
      std::vector<std::array<int, 3>>& row = rows.emplace_back();
      for (int x = 0; x < right - left; ++x) {
        const Ogre::ColourValue c = image.getColourAt(x, y, 0);
        row.push_back({static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
                       static_cast<int>(c.b * 255 + 0.5f)});
      }
    }
    return rows;
  }
  // Whether a text of the game reads as it must: the glyphs drawn inside
  // its object and inside its twin are the text's (spaces draw nothing),
  // and in pixels both are drawn alike.
  void expectReads(const ShownText& shown) {
    ZrvBase2D* object = editor->get2DObjectByName(shown.object);
    ZrvBase2D* twin = editor->get2DObjectByName(shown.twin);
    ASSERT_TRUE(object && twin) << shown.object;
    float box[2][4] = {};
    object->getCachedBounds(box[0][0], box[0][1], box[0][2], box[0][3]);
    twin->getCachedBounds(box[1][0], box[1][1], box[1][2], box[1][3]);
    std::string letters = shown.text;
    letters.erase(std::remove(letters.begin(), letters.end(), ' '), letters.end());
    for (const auto& at : box) {
      EXPECT_EQ(drawnCanvasText(ImRect(at[0] - 4, at[1] - 4, at[2] + 4, at[3] + 4)), letters) << shown.object;
    }
    std::string why;
    EXPECT_TRUE(readsAsItsTwin(rowsOf(static_cast<int>(box[0][0]) - 8, static_cast<int>(std::min(box[0][1], box[1][1])),
                                      static_cast<int>(box[1][2]) + 8,
                                      static_cast<int>(std::max(box[0][3], box[1][3])) + 1),
                               why))
        << shown.object << ": " << why;
  }
  // Whether the title's letters are drawn: white pixels across the middle
  // of where it was placed, over the game's blue background.
  bool titleDrawn() {
    ZrvBase2D* title = editor->get2DObjectByName("title");
    if (!title) return false;
    float left = 0, top = 0, right = 0, bottom = 0;
    title->getCachedBounds(left, top, right, bottom);
    if (right <= left) return false;
    int white = 0;
    const unsigned y = static_cast<unsigned>((top + bottom) / 2);
    for (float at = left; at < right; at += 2) {
      const Ogre::ColourValue c = GlTestWindow::pixelOf(*editor->getWindow(), static_cast<unsigned>(at), y);
      white += c.r > 0.85f && c.g > 0.85f && c.b > 0.85f;
    }
    return white >= 5;
  }
  // The bottom bar's level picker: its frame's one item without a label.
  ImVec2 levelPicker() {
    frames(1);
    for (const auto& record : tracker.getRecords()) {
      if (record.lastSeenFrame != ImGui::GetFrameCount() || !record.label.empty()) continue;
      const ImGuiWindow* frame = ImGui::FindWindowByID(record.windowId);
      if (frame && std::string(frame->Name).find("LevelPickerFrame") != std::string::npos) {
        return ImVec2((record.rectMin.x + record.rectMax.x) / 2, (record.rectMin.y + record.rectMax.y) / 2);
      }
    }
    ADD_FAILURE() << "no level picker on the bar";
    return {};
  }
  // The rows of the open level picker, top to bottom.
  std::vector<std::string> pickerRows() {
    std::vector<std::pair<float, std::string>> rows;
    for (const auto& record : tracker.getRecords()) {
      if (record.lastSeenFrame != ImGui::GetFrameCount()) continue;
      const ImGuiWindow* list = ImGui::FindWindowByID(record.windowId);
      if (list && std::string(list->Name).rfind("##Combo_", 0) == 0) rows.emplace_back(record.rectMin.y, record.label);
    }
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> names;
    for (const auto& row : rows) names.push_back(row.second);
    return names;
  }
  // Opens the picker with a click and waits for its rows to be `expected`.
  bool pickerShows(const std::vector<std::string>& expected) {
    burstClick(levelPicker());
    std::vector<std::string> rows;
    const bool shown = until([&] {
      rows = pickerRows();
      return rows == expected;
    });
    if (!shown) {
      std::string text;
      for (const std::string& row : rows) text += " \"" + row + "\"";
      ADD_FAILURE() << "the picker lists" << text;
    }
    return shown;
  }
  // A level added as a user adds one: the bar's Add, the name, Enter.
  void addLevel(const std::string& name) {
    clickWhenDrawnByTheUser("Add");
    ASSERT_TRUE(until([this] { return editor->allUI->addLevelDialog->isShowing(); })) << "no Add Level dialog";
    x.type(name);
    x.tap("Return");
    ASSERT_TRUE(until([this] { return !editor->allUI->addLevelDialog->isShowing(); })) << name;
  }
  int levelId(const std::string& name) {
    return editor->getSourceXml()->document_element().find_child_by_attribute("Level", "name", name.c_str())
        .attribute("id")
        .as_int(-1);
  }
  bool knows(const std::string& name) {
    const auto& names = editor->getLevelNames();
    return std::find(names.begin(), names.end(), name) != names.end();
  }
};

}  // namespace

TEST_P(RealInputGlTest, aBurstClickOnTheBottomBarsPlayStartsTheGameAndPicksNothingUnderIt) {
  const ImVec2 play = centreOf("Play", false);
  // The box lies under the button, so a click that fell through would pick it.
  ASSERT_NO_FATAL_FAILURE(placeBoxUnder(play));
  selectNothing();
  burstClick(play);
  EXPECT_GE(editor->getInputQueue().size(), 2u) << "the press and its release arrived together";
  ASSERT_TRUE(until([this] { return editor->getPlayStatus() != Stopped; })) << "Play did not start the game";
  EXPECT_EQ(Block::selectedBlock, nullptr) << "the click fell through to the scene";
  EXPECT_EQ(editor->getGizmo()->getAttachedObj(), nullptr) << "the click picked the box beneath";
}

TEST_P(RealInputGlTest, aBurstClickOpensAMenu) {
  burstClick(centreOf("Edit"));
  EXPECT_TRUE(until([this] { return drawn("Undo"); })) << "the Edit menu did not open";
}

TEST_P(RealInputGlTest, aBurstClickOpensTheSourceTab) {
  burstClick(centreOf("Source"));
  EXPECT_TRUE(until([this] { return std::string(tabs().getActiveTab()) == "Source"; }));
}

TEST_P(RealInputGlTest, aWordTypedWithoutPausesReachesTheNameFieldWholeAndCtrlAReplacesIt) {
  const ImVec2 field = typeAfterTheBoxsName();
  ASSERT_FALSE(HasFailure());
  x.tap("Return");
  floorFrames(2);
  burstClick(field);
  x.chord({"Control_L", "a"});
  x.type("lid");
  x.tap("Return");
  EXPECT_TRUE(until([this] { return element("lid"); })) << "Ctrl+A and typing did not replace the name";
  EXPECT_FALSE(element("boxCrate")) << "typed onto the old name";
}

TEST_P(RealInputGlTest, ctrlZWhileTypingTheNameUndoesTheTypingAndTheNameTypedIsOneUndoStep) {
  // An earlier step of the document, which the field's undo must leave.
  pugi::xml_node far = element("far");
  editor->store().setAttribute(far, "y", "9");
  editor->store().flushHistory();
  typeAfterTheBoxsName();
  ASSERT_FALSE(HasFailure());
  x.chord({"Control_L", "z"});
  ASSERT_TRUE(until([this] { return !element("boxCrate"); })) << "Ctrl+Z did not undo the typing";
  floorFrames(2);
  EXPECT_STREQ(element("far").attribute("y").value(), "9") << "Ctrl+Z undid a document step";
  // More typed, each letter followed by a pause longer than an edit takes
  // to settle (the store's clock moved on past it), then Enter.
  const auto skew = std::make_shared<double>(0.0);
  editor->store().setClock([skew] { return ZrvSourceFiles::nowSeconds() + *skew; });
  const auto shownName = [this] {
    return std::string(editor->allUI->attributesEditor->getShownNode().attribute("name").value());
  };
  std::string typed;
  for (const char* letter : {"L", "i", "d"}) {
    typed += letter;
    x.type(letter);
    ASSERT_TRUE(until([&] { return shownName().find(typed) != std::string::npos; }))
        << "the name " << shownName() << " did not take " << typed;
    *skew += 2 * ZrvSourceFiles::kSettleSeconds;
    // The settle check runs every frame.
    floorFrames(2);
    EXPECT_TRUE(editor->store().isPendingEdit()) << "the paused typing became a step of its own";
  }
  editor->store().setClock(&ZrvSourceFiles::nowSeconds);
  x.tap("Return");
  ASSERT_TRUE(until([this] {
    const std::string name = editor->allUI->attributesEditor->getShownNode().attribute("name").value();
    return name.size() > 3 && name.substr(name.size() - 3) == "Lid" && !ImGuiCapture::textFieldFocused();
  })) << "the name did not end in Lid";
  floorFrames(2);
  // One undo takes the whole name back, the field no longer focused.
  x.chord({"Control_L", "z"});
  ASSERT_TRUE(until([this] { return element("box") && !editor->reloading(); })) << "the name was not undone";
  EXPECT_STREQ(element("far").attribute("y").value(), "9") << "one step is the name alone";
  EXPECT_STREQ(editor->allUI->attributesEditor->getShownNode().attribute("name").value(), "box")
      << "the box stays selected";
  floorFrames(2);
  x.chord({"Control_L", "z"});
  EXPECT_TRUE(until([this] { return !editor->reloading() && element("far").attribute("y").value() != std::string("9"); }))
      << "the step before was not next";
}

TEST_P(RealInputGlTest, textTypedInSourceMakesEveryWayOutOfTheProjectAskAndCancelKeepsIt) {
  // Recover Last Auto Save offers an autosave set aside.
  editor->store().setAutoSaveEnabled(true);
  editor->store().saveAutoBackup();
  editor->store().dismissAutoBackup();
  editor->refreshHasDismissedSnapshot();
  ASSERT_TRUE(editor->hasDismissedSnapshot);
  SourceEditor& view = *editor->allUI->sourceEditor;
  burstClick(centreOf("Source"));
  ASSERT_TRUE(until([this] { return std::string(tabs().getActiveTab()) == "Source"; }));
  floorFrames(2);
  // Into the text, on the line of the root's end tag.
  burstClick(ImVec2(400, 300));
  ASSERT_TRUE(until([] { return ImGuiCapture::textFieldFocused(); })) << "the text did not take the focus";
  x.chord({"Control_L", "End"});
  x.tap("Up");
  x.tap("Home");
  // A comment, which loading the text would drop: it still counts.
  x.type("<!-- typed in Source -->");
  x.tap("Return");
  ASSERT_TRUE(until([&] { return view.getText().find("<!-- typed in Source -->\n</Quillmoor3D>") != std::string::npos; }))
      << view.getText();
  const std::string typed = view.getText();
  const std::string document = persisted();
  struct Way {
    const char* row;
    // The question, as drawn (the project has no name yet).
    const char* question;
  };
  const Way ways[] = {
      {"Open Project", "You have unsaved changes in \"Untitled\"."},
      {"New Project", "You have unsaved changes in \"Untitled\"."},
      {"Close", "You have unsaved changes in \"Untitled\"."},
      {"Recover Last Auto Save", "You have unsaved changes in \"Untitled\"."},
      {"Exit", "You have unsaved changes."},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.row);
    burstClick(centreOf("File"));
    ASSERT_TRUE(until([&] { return drawn(way.row); }));
    floorFrames(1);
    burstClick(centreOf(way.row));
    ASSERT_TRUE(until([this] { return editor->allUI->confirmDialog->isShowing(); })) << "nothing asked";
    EXPECT_TRUE(until([&] {
      const ImGuiWindow* question = ImGui::GetTopMostPopupModal();
      if (!question) return false;
      const std::vector<std::string> lines = drawnLines(question->Name);
      return std::any_of(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(way.question) != std::string::npos; });
    })) << "the question does not read " << way.question;
    burstClick(centreOf("Cancel"));
    ASSERT_TRUE(until([this] { return !editor->allUI->confirmDialog->isShowing(); }));
    floorFrames(2);
    EXPECT_EQ(view.getText(), typed) << "the typed text is gone";
    EXPECT_STREQ(tabs().getActiveTab(), "Source");
    EXPECT_TRUE(editor->hasUnappliedSourceText()) << "the text counts no more";
    EXPECT_EQ(persisted(), document) << "Cancel changed the document";
    EXPECT_FALSE(editor->allUI->openResourceDialog->isShown());
    EXPECT_FALSE(editor->allUI->projectTemplateDialog->isShowing());
    EXPECT_FALSE(editor->getRoot()->endRenderingQueued()) << "the editor is ending";
  }
}

TEST_P(RealInputGlTest, aBrokenSourceDocumentNamesItsLineAndColumnAndTheTabShowsThatLine) {
  SourceEditor& view = *editor->allUI->sourceEditor;
  // A hundred lines; the hundredth breaks, out of view.
  std::string broken = "<Quillmoor3D name=\"broken\">\n  <Level name=\"A\">\n";
  for (int line = 3; line < 100; ++line) broken += "    <Var name=\"v" + std::to_string(line) + "\" value=\"0\"/>\n";
  broken += "    <Cube name=cracked x=\"1\"/>\n  </Level>\n</Quillmoor3D>\n";
  const std::string why = "Invalid XML at line 100, column 16: Error parsing element attribute";
  const std::size_t place = broken.find("cracked");
  const std::size_t lineStart = broken.rfind('\n', place) + 1;
  burstClick(centreOf("Source"));
  ASSERT_TRUE(until([this] { return std::string(tabs().getActiveTab()) == "Source"; }));
  floorFrames(2);
  {
    // Pasted from another program, as a user brings a document in.
    XClipboardOwner clipboard(broken);
    burstClick(centreOf("Edit"));
    ASSERT_TRUE(until([this] { return drawn("Paste"); }));
    floorFrames(1);
    burstClick(centreOf("Paste"));
    ASSERT_TRUE(until([&] { return view.getText() == broken; })) << "the document did not arrive";
  }
  const auto lineDrawn = [] {
    const std::vector<std::string> lines = drawnLines("Tabs");
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::string& line) { return line.find("name=cracked") != std::string::npos; });
  };
  floorFrames(2);
  ASSERT_FALSE(lineDrawn()) << "the broken line is in view already";
  // Leaving the tab, and leaving the project: its question names the
  // error, and its Save, which cannot save such text, shows it.
  struct Way {
    const char* name;
    std::vector<const char*> clicks;
  };
  const Way ways[] = {{"the Scene tab", {"Scene"}}, {"File > Open Project", {"File", "Open Project", "Save"}}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    for (std::size_t i = 0; i < way.clicks.size(); ++i) {
      burstClick(centreOf(way.clicks[i]));
      if (i + 1 < way.clicks.size()) {
        ASSERT_TRUE(until([&] { return drawn(way.clicks[i + 1]); }));
        floorFrames(1);
      }
      if (std::string(way.clicks[i]) == "Open Project") {
        ASSERT_TRUE(editor->allUI->confirmDialog->isShowing()) << "leaving asked nothing";
        EXPECT_TRUE(until([&] { return topDialogShows(why); })) << "the question does not name " << why;
      }
    }
    ASSERT_TRUE(until([this] { return editor->allUI->errorDialog->isShowing(); })) << "no error shown";
    EXPECT_EQ(editor->allUI->errorDialog->getMessage(), why);
    // The message as drawn, however it wraps.
    EXPECT_TRUE(until([&] {
      std::string shown;
      for (const std::string& line : drawnLines("Error")) shown += line + " ";
      shown.erase(std::remove(shown.begin(), shown.end(), ' '), shown.end());
      std::string wanted = why;
      wanted.erase(std::remove(wanted.begin(), wanted.end(), ' '), wanted.end());
      return shown.find(wanted) != std::string::npos;
    })) << "the error dialog does not show " << why;
    EXPECT_STREQ(tabs().getActiveTab(), "Source");
    EXPECT_EQ(view.getText(), broken) << "the user's text is not kept";
    // The broken line came into view, marked across the text.
    EXPECT_TRUE(until(lineDrawn)) << "the broken line is not in view";
    const auto marked = view.getMarkedLine();
    ASSERT_TRUE(marked.has_value());
    EXPECT_EQ(marked->first, lineStart);
    EXPECT_EQ(broken.substr(marked->first, marked->second - marked->first), "    <Cube name=cracked x=\"1\"/>");
    ASSERT_NO_FATAL_FAILURE(expectOneMarkedRowInTheText());
    // Once the error is closed the cursor is at the place.
    burstClick(centreOf("Close"));
    ASSERT_TRUE(until([this] { return !editor->allUI->errorDialog->isShowing(); }));
    EXPECT_TRUE(until([&] {
      const ImGuiContext& g = *ImGui::GetCurrentContext();
      return ImGuiCapture::textFieldFocused() && g.InputTextState.ID == g.ActiveId &&
             static_cast<std::size_t>(g.InputTextState.Stb.cursor) == place;
    })) << "the cursor is not at the place";
    EXPECT_TRUE(until(lineDrawn)) << "the broken line went out of view";
    EXPECT_FALSE(editor->allUI->openResourceDialog->isShown());
  }
}

// Text in the Source tab that does not parse still lets the user leave:
// every way out asks, naming the error, "Cancel" keeps the text and "Don't
// Save" throws it away and goes on (the open dialog, the templates, the
// empty project, the end of the editor).
TEST_P(RealInputGlTest, withSourceTextThatDoesNotParseEveryWayOutAsksAndDontSaveThrowsTheTextAway) {
  SourceEditor& view = *editor->allUI->sourceEditor;
  ConfirmDialog& question = *editor->allUI->confirmDialog;
  burstClick(centreOf("Source"));
  ASSERT_TRUE(until([this] { return std::string(tabs().getActiveTab()) == "Source"; }));
  floorFrames(2);
  // The user breaks the text: a start tag typed before the root.
  const auto breakTheText = [&] {
    if (std::string(tabs().getActiveTab()) != "Source") {
      burstClick(centreOf("Source"));
      ASSERT_TRUE(until([this] { return std::string(tabs().getActiveTab()) == "Source"; }));
      floorFrames(2);
    }
    // Once the click is in: the dialog that just closed may still have
    // had a field with the keyboard in the last frame.
    burstClick(ImVec2(400, 300));
    floorFrames(2);
    ASSERT_TRUE(until([] {
      const ImGuiContext& g = *ImGui::GetCurrentContext();
      return g.ActiveId != 0 && g.InputTextState.ID == g.ActiveId;
    })) << "the text did not take the focus";
    x.chord({"Control_L", "Home"});
    x.type("<Level>");
    ASSERT_TRUE(until([&] { return view.getText().rfind("<Level><Quillmoor3D", 0) == 0; })) << view.getText();
  };
  const auto thrownAway = [&] {
    return !editor->hasUnappliedSourceText() && view.getText().find("<Level><Quillmoor3D") == std::string::npos;
  };
  struct Way {
    const char* row;
    // What "Don't Save" led to.
    std::function<bool()> done;
    bool opensDialog;
  };
  const Way ways[] = {
      {"Open Project", [&] { return editor->allUI->openResourceDialog->isShown(); }, true},
      {"New Project", [&] { return editor->allUI->projectTemplateDialog->isShowing(); }, true},
      {"Close",
       [&] {
         return editor->allUI->projectTemplateDialog->isShowing() &&
                !editor->getSourceXml()->document_element().first_child();
       },
       true},
      // Last: the editor ends.
      {"Exit", [&] { return editor->getRoot()->endRenderingQueued(); }, false},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.row);
    ASSERT_NO_FATAL_FAILURE(breakTheText());
    const std::string broken = view.getText();
    const std::optional<XmlParseFailure> failure = ZrvSourceFiles::findParseFailure(broken);
    ASSERT_TRUE(failure.has_value());
    for (const char* answer : {"Cancel", "Don't Save"}) {
      SCOPED_TRACE(answer);
      burstClick(centreOf("File"));
      ASSERT_TRUE(until([&] { return drawn(way.row); }));
      floorFrames(1);
      burstClick(centreOf(way.row));
      ASSERT_TRUE(until([&] { return question.isShowing() && drawn(answer); })) << "nothing asked";
      EXPECT_TRUE(until([&] { return topDialogShows(failure->message()); }))
          << "the question does not name " << failure->message();
      EXPECT_FALSE(editor->allUI->errorDialog->isShowing());
      burstClick(centreOf(answer));
      ASSERT_TRUE(until([&] { return !question.isShowing(); }));
      if (std::string(answer) == "Cancel") {
        // Back in the text, the cursor where it breaks, to mend it.
        EXPECT_TRUE(until([&] {
          const ImGuiContext& g = *ImGui::GetCurrentContext();
          return ImGuiCapture::textFieldFocused() && g.InputTextState.ID == g.ActiveId &&
                 static_cast<std::size_t>(g.InputTextState.Stb.cursor) == failure->offset;
        })) << "the cursor is not where the text breaks";
        EXPECT_EQ(view.getText(), broken) << "Cancel lost the text";
        EXPECT_FALSE(way.done()) << "Cancel went on";
        EXPECT_STREQ(tabs().getActiveTab(), "Source");
      }
    }
    EXPECT_TRUE(until(way.done)) << "Don't Save did not go on";
    EXPECT_TRUE(thrownAway()) << "the text is still there";
    EXPECT_FALSE(editor->allUI->errorDialog->isShowing());
    if (way.opensDialog) {
      // The dialog the way out opened, cancelled by one Escape.
      ASSERT_TRUE(until([] {
        const ImGuiWindow* dialog = ImGui::GetTopMostPopupModal();
        return dialog && dialog->Active && GImGui->NavWindow && GImGui->NavWindow->RootWindow == dialog;
      })) << "no dialog opened";
      x.tap("Escape");
      ASSERT_TRUE(until([] { return !ImGui::GetTopMostPopupModal(); })) << "the dialog it opened stayed";
    }
    floorFrames(2);
  }
  const auto snapshot = editor->store().loadAutoBackup();
  if (snapshot) EXPECT_TRUE(ZrvSourceFiles::isXmlSourceStringValid(snapshot->xml)) << "the broken text was kept";
}

TEST_P(RealInputGlTest, editPasteReplacesTheSourceTextWithAnotherProgramsClipboardUpToTheViewsCapacity) {
  SourceEditor& view = *editor->allUI->sourceEditor;
  struct Case {
    const char* name;
    std::string clipboard;
    // Where the user is: the Scene tab, or working in the Source text.
    bool fromScene;
    bool replaces;
    // What the view then draws.
    const char* shown;
  };
  const std::string game = R"(<Quillmoor3D name="pastedGame"><Level name="P"/></Quillmoor3D>)";
  const std::string again = R"(<Quillmoor3D name="pastedAgain"><Level name="P"/></Quillmoor3D>)";
  const std::vector<Case> cases{
      {"from the Scene tab", game, true, true, "name=\"pastedGame\""},
      {"while the text is edited", again, false, true, "name=\"pastedAgain\""},
      {"1,000,000 characters", std::string(1000000, 'q'), false, false, "name=\"pastedAgain\""},
      {"999,999 characters", std::string(999999, 'r'), false, true, "(999999bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const char* tab = c.fromScene ? "Scene" : "Source";
    burstClick(centreOf(tab));
    ASSERT_TRUE(until([&] { return std::string(tabs().getActiveTab()) == tab; }));
    floorFrames(2);
    if (!c.fromScene && !ImGuiCapture::textFieldFocused() && view.getText().size() <= SourceEditor::kEditableSize) {
      burstClick(ImVec2(400, 300));
      ASSERT_TRUE(until([] { return ImGuiCapture::textFieldFocused(); })) << "the text did not take the focus";
    }
    const std::string before = view.getText();
    XClipboardOwner clipboard(c.clipboard);
    ASSERT_TRUE(clipboard.owns()) << "the test did not get the clipboard";
    burstClick(centreOf("Edit"));
    ASSERT_TRUE(until([this] { return drawn("Paste"); }));
    floorFrames(1);
    burstClick(centreOf("Paste"));
    ASSERT_TRUE(until([&] { return clipboard.textsHandedOut() > 0; })) << "the editor never read the clipboard";
    const std::string expected = c.replaces ? c.clipboard : before;
    EXPECT_TRUE(until([&] { return view.getText() == expected; })) << view.getText().substr(0, 80);
    EXPECT_STREQ(tabs().getActiveTab(), "Source") << "the pasted text is not in front";
    // Read without spaces: the size notice is drawn larger than its font.
    EXPECT_TRUE(until([&] {
      const std::vector<std::string> lines = drawnLines("Tabs");
      return std::any_of(lines.begin(), lines.end(), [&](std::string line) {
        line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
        return line.find(c.shown) != std::string::npos;
      });
    })) << "the view does not draw " << c.shown;
  }
}

// Edit > Paste with an empty clipboard emptied the Source text, Undo was
// greyed and Scene refused the text: now nothing is pasted, a text that is
// no game is taken back by Edit > Undo, and Scene shows the game again.
TEST_P(SourcePasteGlTest, editPasteOfNothingOrOfNoGameLeavesAWayBackToTheGameInTheScene) {
  SourceEditor& view = *editor->allUI->sourceEditor;
  const ImVec2 boxAt = boxOnScreen();
  const auto pixel = [this, boxAt] {
    return GlTestWindow::pixelOf(*editor->getWindow(), static_cast<unsigned>(boxAt.x), static_cast<unsigned>(boxAt.y));
  };
  const Ogre::ColourValue boxColour = pixel();
  const auto boxDrawn = [&] {
    const Ogre::ColourValue c = pixel();
    return std::fabs(c.r - boxColour.r) + std::fabs(c.g - boxColour.g) + std::fabs(c.b - boxColour.b) < 0.05f;
  };
  burstClick(centreOf("Source"));
  ASSERT_TRUE(until([this] { return std::string(tabs().getActiveTab()) == "Source"; }));
  ASSERT_TRUE(until([&] { return !boxDrawn(); })) << "the Source tab does not cover the scene";
  const std::string game = view.getText();
  ASSERT_NE(game.find("name=\"box\""), std::string::npos);
  // Each row clicked in one burst, once the menu stands still.
  const auto choose = [this](const char* row) {
    burstClick(centreOf("Edit"));
    ImVec2 centre;
    ASSERT_TRUE(until([&] { return drawn(row); })) << row;
    ASSERT_TRUE(findSettledLabel(row, true, centre)) << row;
    burstClick(centre);
  };
  for (const char* pasted : {"", "not a game"}) {
    SCOPED_TRACE(*pasted ? pasted : "an empty clipboard");
    XClipboardOwner clipboard(pasted);
    ASSERT_TRUE(clipboard.owns()) << "the test did not get the clipboard";
    ASSERT_NO_FATAL_FAILURE(choose("Paste"));
    ASSERT_TRUE(until([&] { return clipboard.textsHandedOut() > 0; })) << "the click on Paste never arrived";
    EXPECT_TRUE(until([&] { return view.getText() == (*pasted ? pasted : game); })) << view.getText().substr(0, 80);
  }
  ASSERT_NO_FATAL_FAILURE(choose("Undo"));
  EXPECT_TRUE(until([&] { return view.getText() == game; })) << view.getText().substr(0, 80);
  burstClick(centreOf("Scene"));
  ASSERT_TRUE(until([this] { return std::string(tabs().getActiveTab()) == "Scene"; })) << "Scene refused the text";
  EXPECT_FALSE(editor->allUI->errorDialog->isShowing()) << editor->allUI->errorDialog->getMessage();
  EXPECT_TRUE(until([&] { return !editor->reloading() && editor->getModelByName("box") && boxDrawn(); }))
      << "the box is not drawn where it was";
}

TEST_P(RealInputGlTest, closingTheAiAndMcpDialogsOverTheBlockTreeOrTheSceneSelectsNothingUnderThem) {
  // Enough blocks above the box's that the tree can scroll it under a
  // dialog's Close wherever that lies.
  std::string game = R"(<Quillmoor3D name="start"><Level name="A">)";
  for (int i = 0; i < 40; ++i) game += R"(<Var name="v)" + std::to_string(i) + R"(" value="0"/>)";
  game += R"(<Cube name="box" x="0" y="0" z="0" width="100" height="100" depth="100"/></Level>)"
          R"(<Level name="B"><Cube name="far" x="300" y="0" z="0"/></Level></Quillmoor3D>)";
  ASSERT_TRUE(editor->loadScript(game, false));
  ASSERT_TRUE(until([this] { return reloaded(); }));
  for (const char* item : {"AI Settings...", "MCP Server (AI Agents)..."}) {
    for (const bool overScene : {false, true}) {
      SCOPED_TRACE(std::string(item) + (overScene ? " over the box in the scene" : " over the box's block"));
      // A dialog stays inside the window: for the scene to lie under its
      // Close, the palette and the block tree give their room to the scene.
      EditorSettings::getInstance().setBool(PanelVisibility::settingKey(PanelVisibility::Side::Left), !overScene);
      selectNothing();
      burstClick(centreOf("Settings"));
      ASSERT_TRUE(until([&] { return drawn(item); }));
      floorFrames(1);
      burstClick(centreOf(item));
      ASSERT_TRUE(until([&] { return drawn("Close"); })) << "the dialog did not open";
      // Where a click selects the box's block, or picks the box.
      ImVec2 beneath;
      if (overScene) {
        floorFrames(2);
        beneath = centreOf("Close");
        ASSERT_NO_FATAL_FAILURE(placeBoxUnder(beneath));
      } else {
        ASSERT_TRUE(boxBlockUnderClose(beneath)) << "the box's block did not come under Close";
      }
      floorFrames(2);
      burstClick(centreOf("Close"));
      ASSERT_TRUE(until([&] { return !drawn("Close"); })) << "the dialog did not close";
      floorFrames(4);
      EXPECT_EQ(Block::selectedBlock, nullptr) << "the click selected a block beneath";
      EXPECT_EQ(editor->getGizmo()->getAttachedObj(), nullptr) << "the click picked the scene beneath";
      // With the dialog gone, the same click selects what lay beneath.
      burstClick(beneath);
      EXPECT_TRUE(until([&] { return !nothingSelected(); })) << "nothing to select lay beneath Close";
    }
  }
}

TEST_P(RealInputGlTest, aClickedNumberIsReplacedByWhatIsTypedAndOneThatBreaksTheBoxIsShownWhereTheUserLooks) {
  pugi::xml_node boxElement = element("box");
  editor->store().setAttribute(boxElement, "x", "-150");
  editor->selectBlockByXmlId(boxElement.attribute("id").as_int(), true);
  floorFrames(4);
  ImVec2 field;
  ASSERT_TRUE(findField("-150.00", field, 30)) << "no field shows the box's x";
  const auto xValue = [this] { return std::string(element("box").attribute("x").value()); };
  burstClick(field);
  x.type("-20");
  x.tap("Return");
  ASSERT_TRUE(until([&] { return xValue() == "-20"; })) << "x is " << xValue() << ": the click did not select it";

  // The middle of the left edge of the field drawn around `centre`.
  const auto leftEdgeOf = [&](const ImVec2& centre) {
    for (const auto& record : tracker.getRecords()) {
      if (record.lastSeenFrame == ImGui::GetFrameCount() &&
          (record.statusFlags & ZrvImguiUiTracker::kStatusInputable) && record.rectMin.x <= centre.x &&
          centre.x <= record.rectMax.x && record.rectMin.y <= centre.y && centre.y <= record.rectMax.y) {
        return ImVec2(record.rectMin.x, centre.y);
      }
    }
    ADD_FAILURE() << "no field at " << centre.x << "," << centre.y;
    return ImVec2(0, 0);
  };
  // In its two outermost columns of pixels.
  const auto fieldMarked = [&](const ImVec2& centre) {
    const ImVec2 edge = leftEdgeOf(centre);
    return redAt(edge) || redAt(ImVec2(edge.x + 1, edge.y));
  };
  const auto boxMarked = [this] { return blockMarked(element("box").attribute("id").as_int()); };
  EXPECT_FALSE(fieldMarked(field));
  EXPECT_FALSE(boxMarked());
  EXPECT_EQ(editor->getScriptFaults().size(), 0u);

  // Typed over it: a value whose Lua does not compile, which takes the box
  // out of the game.
  burstClick(field);
  x.type("-20.00x1");
  x.tap("Return");
  ASSERT_TRUE(until([&] { return xValue() == "-20.00x1"; })) << "x is " << xValue();
  const std::string message = "malformed number near '20.00x'";
  ToastNotification& toast = *editor->allUI->toastNotification;
  ASSERT_TRUE(until([&] { return toast.getMessage() == "box: x: " + message && toast.getTimeLeft() > 0; }))
      << "the toast says " << toast.getMessage();
  const ScriptFaults::Fault* fault = editor->getScriptFaults().find(element("box"));
  ASSERT_NE(fault, nullptr);
  EXPECT_EQ(fault->attribute, "x");
  EXPECT_TRUE(until([&] { return drawn("x: " + message); })) << "the panel shows no message";
  EXPECT_TRUE(until(boxMarked)) << "the block is not marked";
  // The message above moved the field down.
  ASSERT_TRUE(findField("-20.00x1", field, 30)) << "the field does not show the document's text";
  EXPECT_TRUE(until([&] { return fieldMarked(field); })) << "the field is not outlined in red";

  // Said once: the same fault after Play says nothing new, and the rest of
  // the game plays.
  toast.show("", 0.0f);
  burstClick(centreOf("Play", false));
  ASSERT_TRUE(until([this] { return editor->getPlayStatus() == Playing && !editor->reloading(); }));
  EXPECT_EQ(editor->getModelByName("box"), nullptr) << "the box's code was left out";
  EXPECT_NE(editor->getModelByName("far"), nullptr) << "the rest of the game runs";
  floorFrames(3);
  EXPECT_EQ(toast.getTimeLeft(), 0.0f) << "said again: " << toast.getMessage();
  // Back in edit mode the box stays out, and so does its mark.
  burstClick(centreOf("Stop", false));
  ASSERT_TRUE(until([this] { return editor->getPlayStatus() == Stopped && !editor->reloading(); }));
  EXPECT_EQ(editor->getModelByName("box"), nullptr);
  EXPECT_TRUE(until(boxMarked)) << "the mark went with the game";
}

// A dialog or bar whose first job is a name opens with the keyboard in its
// field: a name typed at once, in the same burst as the click that opens
// it, lands there whole (a name it showed is replaced), and Enter, typed
// straight after it, presses the dialog's default button with it.
TEST_P(RealInputGlTest, aNameTypedAtOnceAfterTheClickThatOpensItsDialogLandsInItsFieldAndEnterSubmitsIt) {
  SaveProjectDialog& save = *editor->allUI->saveProjectDialog;
  ExportDialog& exporting = *editor->allUI->exportDialog;
  const auto savedLocally = [](const std::string& name) {
    return std::filesystem::exists(std::filesystem::path(LocalStorage::getProjectsPath()) / name / "src.xml");
  };
  // The web template the stand-in service hands out; the Windows and
  // Android builds go to its cloud export, which answers with a link.
  service.reply("GET",
                "/updates/" + TemplateManager::platformTag(ExportService::Platform::web) + "/templates/v" +
                    kAppVersion + "/" + TemplateManager::remoteZipName(ExportService::Platform::web),
                StubReply::text(200, craftZip({{"ZrvExportedPlayer.html", "<html>player</html>"},
                                               {"ZrvExportedPlayer.js", "player();"}})));
  // The cloud export of the link `url` ran for `name`.
  const auto exportedInTheCloud = [&](const char* platform, const std::string& name, const std::string& url) {
    ASSERT_TRUE(until([&] { return exporting.finished && exporting.result == url; }))
        << "the export did not run: " << exporting.statusText;
    const std::vector<StubRequest> sent = posts();
    ASSERT_FALSE(sent.empty());
    EXPECT_NE(sent.back().body.find(name), std::string::npos) << "not exported as " << name;
    EXPECT_NE(sent.back().body.find(platform), std::string::npos);
    clickWhenDrawnByTheUser("Close");
  };
  const auto servedLink = [&](const std::string& url) {
    service.replaceReplies("POST", "/api/resources.php",
                           StubReply::text(200, R"({"success":true,"downloadUrl":")" + url + R"("})"));
  };
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::vector<const char*> menu;
    std::string typed;
    // Enter goes in the same burst as the name; else `finish` types on.
    bool enterAtOnce;
    std::function<void()> finish;
  };
  const std::vector<Case> cases{
      {"Save As", [] {}, {"File", "Save Project As..."}, "Quarry", true,
       [&] { EXPECT_TRUE(until([&] { return savedLocally("Quarry"); })) << "not saved as Quarry"; }},
      {"a new project's first save", [this] { editor->onTemplateSelected({"empty", "Empty Project", "", ""}); },
       {"File", "Save Project"}, "Meadow", true,
       [&] { EXPECT_TRUE(until([&] { return savedLocally("Meadow"); })) << "not saved as Meadow"; }},
      {"Open Project",
       [this] {
         ASSERT_TRUE(
             LocalStorage::writeProjectXml("TrialWeb", R"(<Quillmoor3D name="trial"><Level name="T"/></Quillmoor3D>)"));
         ASSERT_TRUE(LocalStorage::writeProjectXml("Other", R"(<Quillmoor3D name="other"/>)"));
         ASSERT_FALSE(editor->isProjectDirty()) << "leaving would ask first";
       },
       {"File", "Open Project"}, "TrialWeb", true,
       [&] {
         EXPECT_TRUE(until([&] { return editor->project.localProjectFolder == "TrialWeb"; })) << "TrialWeb not opened";
         EXPECT_TRUE(until([&] { return documentName() == "trial"; }));
       }},
      {"Add Level", [] {}, {"Project", "Level", "Add Level..."}, "Cavern", true,
       [&] {
         EXPECT_TRUE(until([&] {
           const auto& names = editor->getLevelNames();
           return std::find(names.begin(), names.end(), "Cavern") != names.end();
         })) << "no level Cavern";
       }},
      {"the Web export", [] {}, {"Project", "Web export"}, "TrialWeb", true,
       [&] {
         const std::string zip = LocalExportService::exportsOutputPath("TrialWeb", "-web.zip");
         const auto saved = [&] { return exporting.finished && std::filesystem::exists(zip); };
         EXPECT_TRUE(until(saved, std::chrono::seconds(90)))
             << "no " << zip << ": " << exporting.statusText;
         EXPECT_TRUE(exporting.succeeded) << exporting.statusText;
         clickWhenDrawnByTheUser("Close");
       }},
      {"the sign-in",
       [this] {
         service.reply("POST", "/api/login_api.php",
                       StubReply::text(200, R"({"success":true,"token":"tok-1","expiry":4102444800,"user":{"id":9}})"));
       },
       {"Sign In"}, "alice", false,
       [&] {
         // On to the password, and Enter there signs in.
         x.tap("Tab");
         ASSERT_TRUE(until([&] { return ImGui::GetActiveID() != 0 && fieldWithTheKeyboard().empty(); }));
         x.type("pw1");
         ASSERT_TRUE(until([&] { return fieldWithTheKeyboard() == "pw1"; }));
         x.tap("Return");
         EXPECT_TRUE(until([] { return AuthenticationManager::getInstance().isAuthenticated(); })) << "not signed in";
         const std::vector<StubRequest> sent = service.requests();
         const auto login = std::find_if(sent.begin(), sent.end(), [](const StubRequest& request) {
           return request.path == "/api/login_api.php";
         });
         ASSERT_NE(login, sent.end());
         EXPECT_NE(login->body.find("alice"), std::string::npos) << login->body;
       }},
      {"Rename",
       [this] {
         editor->project.resourceId = "42";
         editor->project.projectName = "Old Name";
         service.replaceReplies("POST", "/api/resources.php", StubReply::text(200, R"({"success":true})"));
       },
       {"File", "Rename Project"}, "Fresh", true,
       [&] {
         EXPECT_TRUE(until([&] { return editor->project.projectName == "Fresh"; })) << "not renamed to Fresh";
         EXPECT_FALSE(save.isShowing());
       }},
      {"the Windows export",
       [&] {
         exporting.windowsLocalAvailable = [] { return false; };
         servedLink("https://cdn.example.com/w.zip");
       },
       {"Project", "Windows Export (EXE)"}, "TrialWin", true,
       [&] { exportedInTheCloud("win", "TrialWin", "https://cdn.example.com/w.zip"); }},
      {"the Android export",
       [&] {
         exporting.androidLocalAvailable = [] { return false; };
         servedLink("https://cdn.example.com/a.apk");
       },
       {"Project", "Android Export (APK)"}, "TrialDroid", true,
       [&] { exportedInTheCloud("android", "TrialDroid", "https://cdn.example.com/a.apk"); }},
      // Last: its bar stays, with a Close of its own.
      {"the find bar", [] {}, {"Edit", "Find/Replace"}, "Level", false,
       [&] {
         x.tap("Return");
         const std::string text = editor->allUI->sourceEditor->getText();
         const std::string found = "1 of " + std::to_string(SourceFind::count(text, "Level"));
         EXPECT_TRUE(until([&] { return editor->allUI->sourceEditor->getFindStatus() == found; }))
             << editor->allUI->sourceEditor->getFindStatus();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    floorFrames(3);
    for (std::size_t i = 0; i + 1 < c.menu.size(); ++i) {
      burstClick(centreOf(c.menu[i]));
      ASSERT_TRUE(until([&] { return drawn(c.menu[i + 1]); })) << c.menu[i + 1];
      floorFrames(1);
    }
    const ImVec2 item = centreOf(c.menu.back());
    x.clickAt(static_cast<int>(item.x), static_cast<int>(item.y));
    x.type(c.typed);
    if (c.enterAtOnce) {
      x.tap("Return");
    } else {
      EXPECT_TRUE(until([&] { return fieldWithTheKeyboard() == c.typed; }))
          << "the field with the keyboard shows \"" << fieldWithTheKeyboard() << "\"";
    }
    c.finish();
    ASSERT_TRUE(until([] { return !ImGui::GetTopMostPopupModal(); })) << "a dialog stayed open";
    floorFrames(2);
  }
}

namespace {

// ImGui draws the title bar's close button as no item of the recorder's:
// it sits at the right end of the top-most dialog's title bar.
bool closeButtonOfTheTopDialog(ImVec2& at) {
  const ImGuiWindow* dialog = ImGui::GetTopMostPopupModal();
  if (!dialog || !dialog->Active) return false;
  const ImGuiStyle& style = ImGui::GetStyle();
  const float bar = dialog->TitleBarHeight();
  const float side = bar - 2 * style.FramePadding.y;
  at = ImVec2(dialog->Pos.x + dialog->Size.x - style.FramePadding.x - side / 2, dialog->Pos.y + bar / 2);
  return true;
}

}  // namespace

// Each dialog closed by its title bar's close button, or by one Escape
// whatever field has the keyboard, ends as its Cancel (or Close) leaves
// it: closed for good, nothing done. The close button of the add-level
// dialog once only selected the name it was typed over, and a first Escape
// only cleared what was typed. The Escape goes no further: the box the
// user had selected stays selected, whether its press and release come in
// one burst or the release comes once the dialog is gone.
TEST_P(CloseButtonGlTest, theTitleBarCloseButtonAndOneEscapeOfEveryDialogDoWhatItsCancelDoes) {
  AllUI& ui = *editor->allUI;
  const int boxId = element("box").attribute("id").as_int();
  const auto savedLocally = [](const std::string& name) {
    return std::filesystem::exists(std::filesystem::path(LocalStorage::getProjectsPath()) / name / "src.xml");
  };
  const auto hasLevel = [this](const std::string& name) {
    const auto& names = editor->getLevelNames();
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  const std::string projectName = editor->project.projectName;
  bool ran = false;
  struct Case {
    const char* name;
    std::function<void()> open;
    // Its Cancel, or the Close of a dialog that has no Cancel.
    const char* cancel;
    // Typed into the field that has the keyboard before it closes; empty:
    // nothing typed.
    std::string typed;
    // What the field shows then: a one-line field's text is replaced, a
    // multi-line one keeps its own and takes the typing after it.
    std::string shows;
    // The dialog is closed and did nothing.
    std::function<bool()> untouched;
  };
  const std::vector<Case> cases{
      {"Add Level", [&] { ui.addLevelDialog->show(); }, "Cancel", "Cavern", "Cavern",
       [&] { return !ui.addLevelDialog->isShowing() && !hasLevel("Cavern"); }},
      {"Save As", [this] { editor->onMenuSaveProjectAs(); }, "Cancel", "Quarry", "Quarry",
       [&] { return !ui.saveProjectDialog->isShowing() && !savedLocally("Quarry"); }},
      {"the Web export", [&] { ui.exportDialog->show(ExportService::Platform::web); }, "Cancel", "TrialWeb", "TrialWeb",
       [&] { return !ui.exportDialog->visible && ui.exportDialog->statusText.empty(); }},
      {"Open Project", [this] { editor->onMenuOpenProject(); }, "Cancel", "TrialWeb", "TrialWeb",
       [&] { return !ui.openResourceDialog->isShown() && editor->project.projectName == projectName; }},
      {"the sign-in", [this] { editor->onMenuLogin(); }, "Cancel", "alice", "alice",
       [&] { return !ui.loginDialog->isShown() && !AuthenticationManager::getInstance().isAuthenticated(); }},
      {"the confirm dialog", [&] { ui.confirmDialog->show("Question", "Go on?", [&] { ran = true; }, "Go"); },
       "Cancel", "", "", [&] { return !ui.confirmDialog->isShowing() && !ran; }},
      {"the code editor",
       [&] { ui.codeEditorPopup->show("Code", "print(1)", [&](const std::string&) { ran = true; }); }, "Cancel",
       "-- x", "print(1)-- x",
       [&] { return !ui.codeEditorPopup->isShowing() && !ran; }},
      {"Smart Copy", [&] { ui.multiCopyDialog->open([&](int) { ran = true; }); }, "Cancel", "7", "7",
       [&] { return !ui.multiCopyDialog->isShowing() && !ran; }},
      {"Publish", [&] { ui.publishDialog->show("Game", "About it", "", true); }, "Cancel", " more", "About it more",
       [&] { return !ui.publishDialog->isShowing() && !ui.publishDialog->publishing; }},
      {"Clear Cache", [&] { ui.clearCacheDialog->show(); }, "Cancel", "", "",
       [&] { return !ui.clearCacheDialog->isShowing() && !ui.confirmDialog->isShowing(); }},
      {"AI Settings", [this] { editor->showAISettings(); }, "Close", "", "",
       [&] { return !ui.aiSettingsDialog->isShowing(); }},
      {"MCP Settings", [this] { editor->showMcpSettings(); }, "Close", "49300", "49300",
       [&] { return !ui.mcpSettingsDialog->isShowing(); }},
  };
  enum class Way { Cancel, CloseButton, EscapeInOneBurst, EscapeReleasedAfterwards };
  for (const Case& c : cases) {
    for (const Way way : {Way::Cancel, Way::CloseButton, Way::EscapeInOneBurst, Way::EscapeReleasedAfterwards}) {
      const char* const ways[] = {c.cancel, "the close button", "one Escape in one burst",
                                  "one Escape released once the dialog is gone"};
      SCOPED_TRACE(std::string(c.name) + ", " + ways[static_cast<int>(way)]);
      ran = false;
      editor->selectBlockByXmlId(boxId, true);
      ASSERT_TRUE(until([&] { return editor->getGizmo()->getAttachedObj() == &box(); })) << "the box is not selected";
      c.open();
      ASSERT_TRUE(until([&] { return ImGui::GetTopMostPopupModal() && drawn(c.cancel); })) << "it did not open";
      if (!c.typed.empty()) {
        x.type(c.typed);
        ASSERT_TRUE(until([&] { return fieldWithTheKeyboard() == c.shows; }))
            << "the field with the keyboard shows \"" << fieldWithTheKeyboard() << "\"";
      }
      floorFrames(2);
      ImVec2 at = centreOf(c.cancel);
      switch (way) {
        case Way::Cancel:
          burstClick(at);
          break;
        case Way::CloseButton:
          ASSERT_TRUE(closeButtonOfTheTopDialog(at));
          burstClick(at);
          break;
        case Way::EscapeInOneBurst:
          x.tap("Escape");
          break;
        case Way::EscapeReleasedAfterwards:
          x.keyDown("Escape");
          EXPECT_TRUE(until([] { return !ImGui::GetTopMostPopupModal(); })) << "still open with Escape held";
          x.keyUp("Escape");
          break;
      }
      EXPECT_TRUE(until([] { return !ImGui::GetTopMostPopupModal(); })) << "still open";
      // A dialog that missed its closing opens again.
      floorFrames(6);
      EXPECT_EQ(ImGui::GetTopMostPopupModal(), nullptr) << "it came back";
      EXPECT_TRUE(c.untouched());
      EXPECT_EQ(editor->getGizmo()->getAttachedObj(), &box()) << "the box was let go";
      ASSERT_NE(Block::selectedBlock, nullptr);
      EXPECT_EQ(Block::selectedBlock->getXmlId(), boxId) << "the tree's selection changed";
    }
  }
}

// Every "Choose..." asks the desktop's file dialog program: with one on
// PATH (a stand-in zenity that notes its arguments and picks a file) the
// dialog opens and its file shows in the import dialog; with none, the
// editor says on screen which program is missing, over the import dialog,
// which is back once the message is closed. The asset library's import and
// a picker's import of the properties panel alike.
TEST_P(ChooseFileGlTest, chooseOpensTheDesktopsFileDialogAndWithoutOneTheEditorSaysWhichProgramIsMissing) {
  namespace fs = std::filesystem;
  TempDir programs;
  TempDir nothing;
  const fs::path noted = home / "dialog-arguments";
  const fs::path sound = home / "beep.wav";
  const fs::path picture = home / "spot.png";
  // A PCM WAV header and a little silence.
  const std::string wav = std::string("RIFF\x2c\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0"
                                      "\x10\0data\x08\0\0\0", 44) + std::string(8, '\0');
  std::ofstream(sound, std::ios::binary) << wav;
  fs::copy_file(fs::path(ZRV_MEDIA_DIR) / "white_circle.png", picture);
  const auto standIn = [&](const fs::path& chosen) {
    const fs::path script = programs / "zenity";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << noted.string()
                          << "'\nprintf '%s\\n' '" << chosen.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
  };
  const auto notedArguments = [&] {
    std::ifstream file(noted);
    std::string all;
    for (std::string line; std::getline(file, line);) all += line + "\n";
    return all;
  };
  const std::string missing =
      "No file can be chosen: the file dialog program zenity is not installed (kdialog would also do). Install "
      "zenity, for example with \"sudo apt install zenity\", then try again.";
  struct Path {
    const char* name;
    std::function<void()> openImport;
    const char* choose;
    const char* title;
    fs::path chosen;
    std::string row;
  };
  const Path paths[] = {
      {"the material's picture picker",
       [&] {
         editor->selectBlockByXmlId(element("paint").attribute("id").as_int(), true);
         floorFrames(2);
         editor->allUI->attributesEditor->setSearchText("picture");
         // The rows left by the search settle before their button is clicked.
         ImVec2 rows;
         ASSERT_TRUE(findSettledLabel("...", true, rows));
         for (const char* label : {"...", "Local", "Import local Texture..."}) {
           clickWhenDrawnByTheUser(label);
           floorFrames(1);
         }
       },
       "Choose Image", "--title=Select Image", picture, "Image: spot.png"},
      {"the asset library's sound import",
       [&] {
         for (const char* label : {"Asset Library", "Sounds", "Local", "Import local Sound..."}) {
           clickWhenDrawnByTheUser(label);
           floorFrames(1);
         }
       },
       "Choose Sound", "--title=Select Sound", sound, "Sound: beep.wav"},
  };
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    ASSERT_NO_FATAL_FAILURE(path.openImport());
    for (const bool installed : {false, true}) {
      SCOPED_TRACE(installed ? "a dialog program on PATH" : "no dialog program on PATH");
      fs::remove(noted);
      if (installed) standIn(path.chosen);
      ScopedEnv searched("PATH", (installed ? programs : nothing).path().string());
      ASSERT_NO_FATAL_FAILURE(clickWhenDrawnByTheUser(path.choose));
      if (installed) {
        EXPECT_TRUE(until([&] { return topDialogShows(path.row); })) << "the chosen file is not shown";
        EXPECT_NE(notedArguments().find(path.title), std::string::npos) << notedArguments();
        EXPECT_FALSE(editor->allUI->errorDialog->isShowing());
        continue;
      }
      ASSERT_TRUE(until([&] { return editor->allUI->errorDialog->isShowing(); })) << "nothing said";
      EXPECT_EQ(editor->allUI->errorDialog->getMessage(), missing);
      EXPECT_TRUE(until([&] { return topDialogShows(missing); })) << "the message is not drawn";
      EXPECT_FALSE(fs::exists(noted));
      ASSERT_NO_FATAL_FAILURE(clickWhenDrawnByTheUser("Close"));
      EXPECT_TRUE(until([&] { return !editor->allUI->errorDialog->isShowing() && drawn(path.choose); }))
          << "the import dialog did not come back";
    }
    // Out of the import dialog, and of the picker it came from.
    while (ImGui::GetTopMostPopupModal()) {
      const ImGuiWindow* dialog = ImGui::GetTopMostPopupModal();
      x.tap("Escape");
      ASSERT_TRUE(until([&] { return ImGui::GetTopMostPopupModal() != dialog; })) << dialog->Name << " stayed";
    }
  }
}

TEST_P(LevelsGlTest, playShowsTheTitleScreenFirstAndGoAndBackMoveBetweenItsLevels) {
  EXPECT_EQ(editor->getCurLevel(), "Start") << "the editor shows the title screen too";
  const std::size_t seconds = logged("Setting level: Second");
  burstClick(centreOf("Play", false));
  ASSERT_TRUE(until([this] { return editor->getPlayStatus() == Playing; })) << "Play did not start the game";
  EXPECT_EQ(editor->getCurLevel(), "Start");
  ASSERT_TRUE(until([this] { return titleDrawn(); })) << "the title is not drawn";
  EXPECT_EQ(logged("Setting level: Second"), seconds) << "the game left its title screen by itself";

  // The texts read as typed and as the game set them, whatever names they
  // hold.
  for (const ShownText& shown : kShownTexts) {
    if (std::string(shown.level) == "Start") expectReads(shown);
  }

  // Go and Back lie at one place: each click reaches only the one drawn.
  const ImVec2 go = middleOf("Go");
  const Ogre::ColourValue background = GlTestWindow::pixelOf(*editor->getWindow(), 4, static_cast<unsigned>(go.y));
  const Ogre::ColourValue button =
      GlTestWindow::pixelOf(*editor->getWindow(), static_cast<unsigned>(go.x), static_cast<unsigned>(go.y));
  EXPECT_GT(std::fabs(button.r - background.r) + std::fabs(button.b - background.b), 0.1f) << "Go is not drawn";
  burstClick(go);
  ASSERT_TRUE(until([this] { return editor->getCurLevel() == "Second" && !titleDrawn(); })) << "Go did not enter Second";
  for (const ShownText& shown : kShownTexts) {
    if (std::string(shown.level) == "Second") expectReads(shown);
  }
  const ImVec2 back = middleOf("Back");
  EXPECT_NEAR(back.x, go.x, 40.0f);
  EXPECT_NEAR(back.y, go.y, 4.0f);
  burstClick(back);
  ASSERT_TRUE(until([this] { return editor->getCurLevel() == "Start" && titleDrawn(); })) << "Back did not return";
  EXPECT_EQ(logged("Setting level: Second"), seconds + 1);
  EXPECT_EQ(logged("does not exist"), 0u);
}

TEST_P(LevelsGlTest, theLevelPickerListsTheLevelsAsTheyAreNamedAfterAddsARenameADeleteAndAnUndo) {
  // A selection enters its object's level; an object outside every level
  // leaves the level shown.
  editor->setLevel("Second");
  editor->selectBlockByXmlId(element("title").attribute("id").as_int(), false);
  EXPECT_EQ(editor->getCurLevel(), "Start");
  editor->selectBlockByXmlId(element("ground").attribute("id").as_int(), false);
  EXPECT_EQ(editor->getCurLevel(), "Start");
  selectNothing();

  for (const char* name : {"Third", "Fourth", "Fifth"}) ASSERT_NO_FATAL_FAILURE(addLevel(name));
  ASSERT_TRUE(pickerShows({"Start", "Second", "Third", "Fourth", "Fifth"}));
  x.tap("Escape");
  floorFrames(2);
  // The scene rebuilt from the document knows the empty levels too.
  burstClick(centreOf("Play", false));
  ASSERT_TRUE(until([this] { return editor->getPlayStatus() == Playing; })) << "Play did not start the game";
  burstClick(centreOf("Stop", false));
  ASSERT_TRUE(until([this] { return reloaded() && !editor->reloading(); })) << "Stop did not rebuild the scene";
  ASSERT_TRUE(pickerShows({"Start", "Second", "Third", "Fourth", "Fifth"}));
  x.tap("Escape");
  floorFrames(2);

  // The name typed over in the properties, as a user renames the level.
  editor->selectBlockByXmlId(levelId("Third"), true);
  floorFrames(4);
  ImVec2 field;
  ASSERT_TRUE(findField("Third", field)) << "no field shows the level's name";
  burstClick(field);
  x.chord({"Control_L", "a"});
  const std::uint64_t reloads = editor->reloadsAsked();
  x.type("Extra");
  ASSERT_TRUE(until([this] { return levelId("Extra") >= 0; })) << "the name typed did not reach the document";
  // While the name is being typed the scene stays (a rebuild would close
  // the panel under the field).
  const auto typing = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < typing) floorFrame();
  EXPECT_EQ(editor->reloadsAsked(), reloads) << "the scene was rebuilt while the name was typed";
  EXPECT_TRUE(editor->allUI->attributesEditor->isVisible()) << "the panel closed under the field";
  x.tap("Return");
  ASSERT_TRUE(until([this] { return knows("Extra") && !editor->reloading(); })) << "the rename did not reach the levels";
  ASSERT_TRUE(pickerShows({"Start", "Second", "Extra", "Fourth", "Fifth"}));
  clickWhenDrawnByTheUser("Extra");
  ASSERT_TRUE(until([this] { return editor->getCurLevel() == "Extra"; })) << "choosing Extra did not enter it";

  // The rename is an undo step of its own before the delete.
  ASSERT_TRUE(until([this] { return !editor->store().isPendingEdit(); })) << "the rename stayed a pending edit";
  selectNothing();
  editor->selectBlockByXmlId(levelId("Fourth"), false);
  floorFrames(2);
  burstClick(centreOf("Edit"));
  clickWhenDrawnByTheUser("Delete");
  ASSERT_TRUE(until([this] { return !knows("Fourth") && !editor->reloading(); })) << "the delete kept Fourth";
  EXPECT_EQ(editor->getCurLevel(), "Extra") << "the level shown before the delete is shown again";
  ASSERT_TRUE(pickerShows({"Start", "Second", "Extra", "Fifth"}));
  x.tap("Escape");
  floorFrames(2);
  x.chord({"Control_L", "z"});
  ASSERT_TRUE(until([this] { return knows("Fourth") && !editor->reloading(); })) << "the undo did not bring Fourth back";
  ASSERT_TRUE(pickerShows({"Start", "Second", "Extra", "Fourth", "Fifth"}));
  x.tap("Escape");

  EXPECT_EQ(logged("does not exist"), 0u);
  EXPECT_EQ(logged("is invalid"), 0u);
}

// Each statement's variable, picked with real clicks in the picker the
// properties panel opens: a block whose Lua compiles in the game is never
// marked, and one mended by the choice loses its mark at once.
TEST_P(PickVariableGlTest, aPickedVariableThatCompilesLeavesNoMarkAndMendsABrokenBlockAtOnce) {
  ToastNotification& toast = *editor->allUI->toastNotification;
  const auto idOf = [this](const char* tag) { return first(tag).attribute("id").as_int(); };
  // Objects added as the palette adds them, after the game was generated.
  ASSERT_FALSE(editor->createBlock("Cube", {{"name", "player"}, {"x", "200"}}).empty());
  ASSERT_FALSE(editor->createBlock("Label", {{"name", "countLabel"}, {"text", "0"}}).empty());
  // The Set's target "1" takes no value: it starts marked.
  ASSERT_NE(editor->getScriptFaults().find(first("Set")), nullptr);
  ASSERT_TRUE(until([&] { return blockMarked(idOf("Set")); }));
  EXPECT_EQ(editor->getScriptFaults().find(first("If")), nullptr) << "a comparison without its variable is unfinished";
  struct Pick {
    const char* tag;
    const char* source;
    const char* item;
  };
  for (const Pick& pick : {Pick{"Increment", "player (Cube)", "player.x"},
                           Pick{"Set", "countLabel (Label)", "countLabel.text"}, Pick{"If", "player (Cube)", "player.x"}}) {
    SCOPED_TRACE(pick.tag);
    toast.show("", 0.0f);
    editor->selectBlockByXmlId(idOf(pick.tag), true);
    floorFrames(2);
    editor->allUI->attributesEditor->setSearchText("var");
    ImVec2 row;
    ASSERT_TRUE(findSettledLabel("...", true, row));
    burstClick(row);
    clickWhenDrawnByTheUser(pick.source);
    clickWhenDrawnByTheUser(pick.item);
    ASSERT_TRUE(until([&] { return std::string(first(pick.tag).attribute("var").value()) == pick.item; }))
        << "the choice did not reach the document";
    clickWhenDrawnByTheUser("OK");
    ASSERT_TRUE(until([&] { return !drawn("OK") && editor->allUI->workflow->getBlockById(idOf(pick.tag)); }));
    floorFrames(2);
    EXPECT_EQ(editor->getScriptFaults().find(first(pick.tag)), nullptr)
        << editor->getScriptFaults().find(first(pick.tag))->message;
    EXPECT_EQ(toast.getTimeLeft(), 0.0f) << "said: " << toast.getMessage();
    EXPECT_FALSE(blockMarked(idOf(pick.tag)));
    editor->allUI->attributesEditor->setSearchText("");
  }
  EXPECT_EQ(editor->getScriptFaults().size(), 0u);
}

// An agent's client reads the engine log as get_logs gives it, and the
// blocks' marks are read where the tree draws them.
class LoggedGlTest : public RealInputGlTest {
 protected:
  void SetUp() override {
    // As the MCP controller attaches it, before the game is first built:
    // get_logs reads the engine's log.
    Ogre::LogManager::getSingleton().getDefaultLog()->addListener(&logs);
    RealInputGlTest::SetUp();
    if (HasFatalFailure()) return;
    tools = std::make_unique<ZrvMcpTools>(editor.get(), logs);
  }
  void TearDown() override {
    Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(&logs);
    tools.reset();
    RealInputGlTest::TearDown();
  }
  // The critical lines get_logs gives that name `file`, without their ids.
  std::vector<std::string> criticalLinesNaming(const std::string& file) {
    const nlohmann::json result = tools->call("get_logs", {{"maxLines", 0}, {"minLevel", "critical"}});
    std::istringstream text(result["content"][0].value("text", ""));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
      if (line.find("'" + file + "'") != std::string::npos) lines.push_back(line.substr(line.find(']') + 1));
    }
    return lines;
  }
  int idOf(const char* name) { return element(name).attribute("id").as_int(); }
  // The block's mark as the tree draws it, once the tree rests on it.
  bool marked(int id) {
    ImVec2 caption;
    if (!restingBlockCaption(id, caption)) return false;
    // A tall block scrolled to shows its caption first, its middle later.
    const std::shared_ptr<Block> block = editor->allUI->workflow->getBlockById(id);
    const float middle = block->getScreenPos().y + block->getScreenSize().y / 2;
    if (middle >= static_cast<float>(editor->getWindow()->getHeight())) return false;
    return blockMarked(id);
  }
  bool marked(const char* name) { return marked(idOf(name)); }

  ZrvLogRingBuffer logs;
  std::unique_ptr<ZrvMcpTools> tools;
};

// A game whose material names a picture that is not in the local library
// and whose model names a file that is no model, with a good picture and a
// good model beside them there; at full speed, on both screens. The cube and
// the model stand in one place: neither shows while its file is unreadable.
class UnreadableFileGlTest : public LoggedGlTest {
 protected:
  std::string startupGame() const override {
    return R"(<Quillmoor3D name="files"><Level name="A">)"
           R"(<Material name="paint" picture="local:missing.png"/>)"
           R"(<Cube name="box" x="0" y="0" z="0" width="100" height="100" depth="100" texture="paint"/>)"
           R"(<Model name="crate" x="0" y="0" z="0" scaleX="100" scaleY="100" scaleZ="100" fileName="local:broken.glb"/>)"
           R"(</Level></Quillmoor3D>)";
  }
  void beforeStart() override {
    const TexturedModels::Files box = TexturedModels::glbWithPicture("box");
    std::ofstream(LocalStorage::getAssetFilePath("textures", "box.png"), std::ios::binary)
        << TexturedModels::redGreenPng();
    std::ofstream(LocalStorage::getAssetFilePath("models", "box.glb"), std::ios::binary) << box.at("box.glb");
    // Cut in half: no reader takes it (the library's import would refuse it).
    const std::string& whole = box.at("box.glb");
    std::ofstream(LocalStorage::getAssetFilePath("models", "broken.glb"), std::ios::binary)
        << whole.substr(0, whole.size() / 2);
  }
  // Picks the local asset `file` in the picker of the attribute found by
  // `search`, with the user's clicks, then closes the panel, which lies
  // over the scene.
  void pickLocal(const char* name, const char* search, const char* attribute, const std::string& file) {
    editor->selectBlockByXmlId(idOf(name), true);
    floorFrames(2);
    editor->allUI->attributesEditor->setSearchText(search);
    ImVec2 rows;
    ASSERT_TRUE(findSettledLabel("...", true, rows));
    burstClick(rows);
    clickWhenDrawnByTheUser("Local");
    clickWhenDrawnByTheUser(file);
    ASSERT_TRUE(until([&] { return element(name).attribute(attribute).value() == "local:" + file; }))
        << element(name).attribute(attribute).value();
    clickWhenDrawnByTheUser("Ok");
    selectNothing();
  }
  // Whether the scene shows the red and the green of the picture around
  // the point `world`: a square of 9 x 9 probes 6 pixels apart.
  bool showsThePicture(const Ogre::Vector3& world) {
    Ogre::Vector2 centre;
    if (!ScreenMapping::projectToWindow(*editor->getCamera(), world, centre)) return false;
    bool red = false;
    bool green = false;
    for (int dy = -4; dy <= 4; ++dy) {
      for (int dx = -4; dx <= 4; ++dx) {
        const Ogre::ColourValue c = GlTestWindow::pixelOf(*editor->getWindow(), static_cast<unsigned>(centre.x + dx * 6),
                                                          static_cast<unsigned>(centre.y + dy * 6));
        red = red || (c.r > 0.6f && c.g < 0.3f && c.b < 0.3f);
        green = green || (c.g > 0.6f && c.r < 0.3f && c.b < 0.3f);
      }
    }
    return red && green;
  }
  // The middle of what the object draws.
  Ogre::Vector3 middleOf(const char* name) {
    ZrvBase3D* object = editor->getModelByName(name);
    Ogre::Entity* entity = object ? object->getEntity() : nullptr;
    return entity && entity->isAttached() ? entity->getWorldBoundingBox(true).getCenter() : Ogre::Vector3(0, 0, -1e6f);
  }
};

TEST_P(UnreadableFileGlTest, aPictureNotFoundMarksItsBlockOnceUntilAGoodOneIsPickedAndUndoAndRedoFollow) {
  const std::string reason = "cannot read the picture 'missing.png': not found";
  ASSERT_TRUE(until([&] { return marked("paint"); })) << "the material's block is not marked";
  EXPECT_EQ(criticalLinesNaming("missing.png"),
            std::vector<std::string>{"[critical] \xE2\x9A\xA0\xEF\xB8\x8F Error (Material 'paint' #" +
                                     std::to_string(idOf("paint")) + "): " + reason});
  const ScriptFaults::Fault* fault = editor->getScriptFaults().find(element("paint"));
  ASSERT_NE(fault, nullptr);
  EXPECT_EQ(fault->message, reason);
  EXPECT_FALSE(blockMarked(idOf("box"))) << "the cube names the material, which names the picture";
  EXPECT_FALSE(showsThePicture(Ogre::Vector3::ZERO));

  ASSERT_NO_FATAL_FAILURE(pickLocal("paint", "picture", "picture", "box.png"));
  EXPECT_TRUE(until([&] { return showsThePicture(Ogre::Vector3::ZERO); })) << "the cube does not show the picture";
  EXPECT_TRUE(until([&] { return !marked("paint"); })) << "the mended block keeps its mark";
  EXPECT_EQ(editor->getScriptFaults().find(element("paint")), nullptr);
  EXPECT_EQ(criticalLinesNaming("missing.png").size(), 1u) << "said once";
  EXPECT_TRUE(criticalLinesNaming("box.png").empty());

  // Undo brings the missing picture back, and the mark with it; redo mends.
  x.tap("Escape");
  floorFrames(2);
  x.chord({"Control_L", "z"});
  ASSERT_TRUE(until([&] { return std::string(element("paint").attribute("picture").value()) == "local:missing.png"; }))
      << "the undo did not reach the document";
  EXPECT_TRUE(until([&] { return !editor->reloading() && marked("paint"); })) << "the undone block is not marked";
  // Said again, as it came back; the model's file, said by the run before
  // and still broken, is not.
  EXPECT_EQ(editor->allUI->toastNotification->getMessage(), "paint: " + reason);
  x.chord({"Control_L", "y"});
  ASSERT_TRUE(until([&] { return std::string(element("paint").attribute("picture").value()) == "local:box.png"; }))
      << "the redo did not reach the document";
  EXPECT_TRUE(until([&] { return !editor->reloading() && !marked("paint"); })) << "the redone block keeps its mark";
  EXPECT_TRUE(until([&] { return showsThePicture(Ogre::Vector3::ZERO); }));
}

TEST_P(UnreadableFileGlTest, aFileThatIsNoModelMarksItsBlockUntilAGoodOneIsPickedAndAnAgentsEditsFollow) {
  const std::string said = "[critical] \xE2\x9A\xA0\xEF\xB8\x8F Error (Model 'crate' #";
  const std::string reason = "cannot read the model 'broken.glb': not a model that can be read (";
  ASSERT_TRUE(until([&] { return marked("crate"); })) << "the model's block is not marked";
  const std::vector<std::string> lines = criticalLinesNaming("broken.glb");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind(said + std::to_string(idOf("crate")) + "): " + reason, 0), 0u) << lines[0];
  EXPECT_FALSE(showsThePicture(Ogre::Vector3::ZERO));

  ASSERT_NO_FATAL_FAILURE(pickLocal("crate", "Model file", "fileName", "box.glb"));
  EXPECT_TRUE(until([&] { return showsThePicture(middleOf("crate")); })) << "the model does not show";
  EXPECT_TRUE(until([&] { return !marked("crate"); })) << "the mended block keeps its mark";
  EXPECT_EQ(criticalLinesNaming("broken.glb").size(), 1u) << "said once";

  // An agent names a model that is not in the library, then mends it.
  const auto setGame = [&](const char* file) {
    std::string game = startupGame();
    game.replace(game.find("local:broken.glb"), std::strlen("local:broken.glb"), file);
    const nlohmann::json result = tools->call("set_game_xml", {{"xml", game}});
    ASSERT_FALSE(result.value("isError", false)) << result.dump();
    ASSERT_TRUE(until([&] { return !editor->reloading() && editor->getModelByName("crate"); }));
  };
  ASSERT_NO_FATAL_FAILURE(setGame("local:gone.glb"));
  EXPECT_TRUE(until([&] { return marked("crate"); })) << "the agent's missing model is not marked";
  EXPECT_EQ(criticalLinesNaming("gone.glb"),
            std::vector<std::string>{said + std::to_string(idOf("crate")) +
                                     "): cannot read the model 'gone.glb': not found"});
  ASSERT_NO_FATAL_FAILURE(setGame("local:box.glb"));
  EXPECT_TRUE(until([&] { return !marked("crate"); })) << "the agent's mend keeps the mark";
  EXPECT_TRUE(until([&] { return showsThePicture(middleOf("crate")); }));
}

// A game whose Button and Call run the Function "addOne"; at full speed,
// on both screens.
class FunctionRenameGlTest : public LoggedGlTest {
 protected:
  std::string startupGame() const override {
    return R"(<Quillmoor3D name="calls"><Level name="A">)"
           R"(<Cube name="box" x="0" y="0" z="0" width="100" height="100" depth="100"/>)"
           R"(<Var var="score" value="0"/><Function name="addOne"><Increment var="score"/></Function>)"
           R"(<Button name="add" label="Add" x="600" y="300" onClick="addOne"/><Call funcName="addOne"/>)"
           R"(</Level></Quillmoor3D>)";
  }
  int callId() {
    const auto isCall = [](pugi::xml_node node) { return std::string_view(node.name()) == "Call"; };
    return editor->getSourceXml()->find_node(isCall).attribute("id").as_int();
  }
  // Renames the Function `from` in its name field with the user's keys.
  void rename(const char* from, const char* to) {
    editor->selectBlockByXmlId(idOf(from), true);
    floorFrames(4);
    ImVec2 field;
    ASSERT_TRUE(findField(from, field)) << "no field shows the Function's name";
    burstClick(field);
    x.chord({"Control_L", "a"});
    x.type(to);
    x.tap("Return");
    ASSERT_TRUE(until([&] { return element(to); })) << "the Function was not renamed to " << to;
  }
  // The panel's message of the selected block, as drawn.
  bool panelSays(int id, const std::string& message) {
    editor->selectBlockByXmlId(id, true);
    return until([&] { return drawn(message); });
  }
};

TEST_P(FunctionRenameGlTest, renamingAFunctionMarksTheBlocksThatNameTheOldNameAndTheRunSaysItAtCriticalLevel) {
  const std::string missing =
      "no Function is named 'addOne', so nothing runs; pick another or name a Function 'addOne'";
  ASSERT_TRUE(until([&] { return !editor->reloading(); }));
  EXPECT_EQ(editor->getScriptFaults().size(), 0u);
  EXPECT_TRUE(criticalLinesNaming("addOne").empty());

  ASSERT_NO_FATAL_FAILURE(rename("addOne", "addTwo"));
  EXPECT_TRUE(until([&] { return marked(callId()); })) << "the Call's block is not marked";
  EXPECT_TRUE(until([&] { return marked("add"); })) << "the Button's block is not marked";
  EXPECT_FALSE(marked("addTwo")) << "the Function itself is fine";
  EXPECT_TRUE(panelSays(callId(), "funcName: " + missing)) << "the Call's panel shows no message";
  EXPECT_TRUE(panelSays(idOf("add"), "onClick: " + missing)) << "the Button's panel shows no message";
  const std::vector<std::string> checked = criticalLinesNaming("addOne");
  const auto holds = [](const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  const std::string compileError = "[critical] \xE2\x9A\xA0\xEF\xB8\x8F Compile Error (";
  EXPECT_TRUE(holds(checked, compileError + "Call #" + std::to_string(callId()) + "): " + missing))
      << ::testing::PrintToString(checked);
  EXPECT_TRUE(holds(checked, compileError + "Button 'add' #" + std::to_string(idOf("add")) + "): " + missing))
      << ::testing::PrintToString(checked);

  // Played: the Call finds nothing, nor does the Button's click.
  selectNothing();
  burstClick(centreOf("Play", false));
  ASSERT_TRUE(until([this] { return editor->getPlayStatus() == Playing && !editor->reloading(); }));
  EXPECT_TRUE(until([&] {
    return holds(criticalLinesNaming("addOne"), "[critical] \xE2\x9A\xA0\xEF\xB8\x8F Function 'addOne' not found");
  })) << "the Call's run says nothing at critical level";
  // Where the Button is drawn, once it is: the place it was last drawn at,
  // in other colours than the background beside it.
  ImVec2 middle;
  ASSERT_TRUE(until([&] {
    ZrvBase2D* button = editor->get2DObjectByName("add");
    if (!button) return false;
    float left = 0, top = 0, right = 0, bottom = 0;
    button->getCachedBounds(left, top, right, bottom);
    middle = ImVec2((left + right) / 2, (top + bottom) / 2);
    Ogre::RenderWindow& window = *editor->getWindow();
    const Ogre::ColourValue background = GlTestWindow::pixelOf(window, 4, static_cast<unsigned>(middle.y));
    const Ogre::ColourValue shown =
        GlTestWindow::pixelOf(window, static_cast<unsigned>(middle.x), static_cast<unsigned>(middle.y));
    return std::fabs(shown.r - background.r) + std::fabs(shown.b - background.b) > 0.1f;
  })) << "the Button is not drawn";
  burstClick(middle);
  EXPECT_TRUE(until([&] {
    return holds(criticalLinesNaming("addOne"), "[critical] ZrvBase2D: script function 'addOne' not found");
  })) << "the click says nothing at critical level";

  // Named back, the marks go.
  burstClick(centreOf("Stop", false));
  ASSERT_TRUE(until([this] { return editor->getPlayStatus() == Stopped && !editor->reloading(); }));
  ASSERT_NO_FATAL_FAILURE(rename("addTwo", "addOne"));
  EXPECT_TRUE(until([&] { return editor->getScriptFaults().size() == 0; }));
  EXPECT_TRUE(until([&] { return !marked(callId()) && !marked("add"); })) << "the mended blocks keep their marks";
}

TEST_P(FunctionRenameGlTest, aFunctionRenamedTwiceSaysEachCallersMissingFunctionOnce) {
  ASSERT_TRUE(until([&] { return !editor->reloading(); }));
  const auto saidOfAddOne = [&] {
    std::size_t said = 0;
    for (const std::string& line : criticalLinesNaming("addOne")) {
      if (line.find("no Function is named 'addOne'") != std::string::npos) ++said;
    }
    return said;
  };
  ASSERT_NO_FATAL_FAILURE(rename("addOne", "addTwo"));
  EXPECT_TRUE(until([&] { return marked(callId()) && marked("add"); })) << "the callers are not marked";
  EXPECT_TRUE(until([&] { return saidOfAddOne() == 2u; })) << "the Call's and the Button's";
  // Named otherwise again, the callers still miss the same function: their
  // marks stay as they are, and are not said again.
  ASSERT_NO_FATAL_FAILURE(rename("addTwo", "addThree"));
  ASSERT_TRUE(until([&] { return !editor->reloading(); }));
  floorFrames(4);
  EXPECT_TRUE(marked(callId()) && marked("add"));
  EXPECT_EQ(saidOfAddOne(), 2u) << "said again for a rename that changed nothing for them";
}

namespace {

std::string screenCaseName(const ::testing::TestParamInfo<ScreenCase>& info) {
  const ScreenCase& screen = info.param;
  return "at" + std::to_string(screen.width) + "x" + std::to_string(screen.height) +
         (screen.frameMs == 0 ? "FullSpeed" : "TenFramesASecond");
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Screens, RealInputGlTest,
                         ::testing::Values(ScreenCase{1280, 720, 0}, ScreenCase{1280, 720, 100},
                                           ScreenCase{1920, 1080, 0}, ScreenCase{1920, 1080, 100}),
                         screenCaseName);
INSTANTIATE_TEST_SUITE_P(Screens, CloseButtonGlTest,
                         ::testing::Values(ScreenCase{1280, 720, 0}, ScreenCase{1920, 1080, 0}), screenCaseName);
INSTANTIATE_TEST_SUITE_P(Screens, SourcePasteGlTest,
                         ::testing::Values(ScreenCase{1280, 720, 0}, ScreenCase{1920, 1080, 0}), screenCaseName);
INSTANTIATE_TEST_SUITE_P(Screens, ChooseFileGlTest,
                         ::testing::Values(ScreenCase{1280, 720, 0}, ScreenCase{1920, 1080, 0}), screenCaseName);
INSTANTIATE_TEST_SUITE_P(Screens, PickVariableGlTest,
                         ::testing::Values(ScreenCase{1280, 720, 0}, ScreenCase{1920, 1080, 0}), screenCaseName);
INSTANTIATE_TEST_SUITE_P(Screens, UnreadableFileGlTest,
                         ::testing::Values(ScreenCase{1280, 720, 0}, ScreenCase{1920, 1080, 0}), screenCaseName);
INSTANTIATE_TEST_SUITE_P(Screens, FunctionRenameGlTest,
                         ::testing::Values(ScreenCase{1280, 720, 0}, ScreenCase{1920, 1080, 0}), screenCaseName);
INSTANTIATE_TEST_SUITE_P(Screens, LevelsGlTest,
                         ::testing::Values(ScreenCase{1280, 720, 0}, ScreenCase{1920, 1080, 0}), screenCaseName);
