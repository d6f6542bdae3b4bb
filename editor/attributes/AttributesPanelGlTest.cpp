// The properties panel in a real window under Xvfb, drawn by the editor's
// UI root: where it covers the scene, and that it leaves the scene to a
// running game.
#include "editor/attributes/AttributesEditor.h"
#include "editor/attributes/PanelWalk.h"
#include "editor/blocks/Block.h"
#include "editor/blocks/BlockTemplate.h"
#include "editor/chrome/AllUI.h"
#include "editor/chrome/Tabs.h"
#include "editor/chrome/TopBar.h"
#include "editor/dialogs/ErrorDialog.h"
#include "editor/shell/EditorSettings.h"
#include "engine/app/Common.h"
#include "engine/core/HostEngineFixture.h"
#include "engine/document/CodeSchema.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/ZrvImguiUiTracker.h"
#include "engine/script/ScriptParser.h"
#include "utils/account/AuthenticationManager.h"
#include "testing/GlTestWindow.h"

#include <OgreImage.h>
#include <OgreRenderTargetListener.h>
#include <OgreRenderWindow.h>
#include <OgreViewport.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A clear colour far from the panel's.
const Ogre::ColourValue kScene(0.2f, 0.6f, 0.3f, 1.0f);

// A host in a window `Width` x 720 that draws the editor's UI root after
// the engine's 2D pass, with the game state the test sets.
template <int Width>
class PanelHostEngineOf : public HostEngine {
 public:
  bool oneTimeConfig() override {
    if (!HostEngine::oneTimeConfig()) return false;
    setupWindowSize(Width, 720);
    return true;
  }
  void preViewportUpdate(const Ogre::RenderTargetViewportEvent& event) override {
    HostEngine::preViewportUpdate(event);
    if (ui) ui->draw(event);
  }
  void setRunning(bool value) { running = value; }
  AllUI* ui = nullptr;
};

template <class Engine>
class AttributesPanelGlTestOf : public HostEngineTestOf<Engine> {
 protected:
  using HostEngineTestOf<Engine>::engine;
  using HostEngineTestOf<Engine>::frames;

  void SetUp() override {
    HostEngineTestOf<Engine>::SetUp();
    if (this->HasFatalFailure()) return;
    Common::window = engine->getWindow();
    EditorSettings::getInstance().dropCache();
    AuthenticationManager::getInstance().init(engine->getHttpClient());
    engine->getWindow()->getViewport(0)->setBackgroundColour(kScene);
    Block::resetClassState();
    ASSERT_TRUE(store->updateSourceFile(R"(<Quillmoor3D><Chat name="talk"/></Quillmoor3D>)"));
    pugi::xml_node top = store->getMainSourceFile()->document_element();
    tree = std::make_shared<Block>("mainBlock", ImVec4(1, 1, 1, 1), top, nullptr, false);
    tree->init();
    tree->loadXml(top);
    ui = std::make_unique<AllUI>("allUI");
    engine->ui = ui.get();
  }
  void TearDown() override {
    if (engine) engine->ui = nullptr;
    // Its panels go before OGRE's root.
    ui.reset();
    tree.reset();
    Block::resetClassState();
    AuthenticationManager::getInstance().init(nullptr);
    Common::window = nullptr;
    EditorSettings::getInstance().dropCache();
    store->clear();
    HostEngineTestOf<Engine>::TearDown();
  }
  Ogre::ColourValue pixel(std::size_t x, std::size_t y) {
    return GlTestWindow::pixelOf(*engine->getWindow(), static_cast<unsigned>(x), static_cast<unsigned>(y));
  }
  // The panel's background over the scene: opaque, so nothing of the scene
  // shows through it.
  static Ogre::ColourValue panelOver() {
    const ImVec4 bg = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
    return Ogre::ColourValue(bg.x, bg.y, bg.z, 1.0f);
  }
  // Shows every palette block, one after the other, looks through its whole
  // panel as a user does and checks that each caption the panel drew fits
  // the cell it stands in, and that every caption of the block was drawn.
  void expectEveryPaletteCaptionWhole() {
    CodeSchema& schema = *ScriptParser::getInstance()->getCodeSchema();
    const std::vector<pugi::xml_node> commands = BlockTemplate::paletteCommands(schema);
    std::string body;
    for (const pugi::xml_node& command : commands) {
      const std::string name = command.attribute("name").value();
      const std::string parents = command.attribute("allowedParents").value();
      const std::string parent = parents.substr(0, parents.find(','));
      body += parent.empty() ? "<" + name + "/>" : "<" + parent + "><" + name + "/></" + parent + ">";
    }
    ASSERT_TRUE(store->updateSourceFile("<Quillmoor3D>" + body + "</Quillmoor3D>"));
    pugi::xml_node top = store->getMainSourceFile()->document_element();
    tree->loadXml(top);
    AttributesEditor& panel = *ui->attributesEditor;
    pugi::xml_node placed = top.first_child();
    for (const pugi::xml_node& command : commands) {
      const pugi::xml_node element = command.attribute("allowedParents") ? placed.first_child() : placed;
      placed = placed.next_sibling();
      SCOPED_TRACE(element.name());
      panel.setBlock(Block::getBlockById(element.attribute("id").as_int()), false);
      ASSERT_TRUE(this->framesUntil([&] { return panel.isVisible() && panel.getShownNode() == element; }));
      // The caption each shown attribute has, as its row draws it.
      std::set<std::string> expected;
      for (const AttributesEditor::AttributeGroup& group : panel.groupAttributes("")) {
        std::vector<pugi::xml_node> prefixed;
        std::vector<pugi::xml_node> table;
        AttributesEditor::splitByPrefix(group.name, group.attributes, prefixed, table);
        const auto captionOf = [](const pugi::xml_node& attribute) -> std::string {
          const std::string caption = attribute.attribute("en_caption").value();
          return caption.empty() ? attribute.attribute("name").value() : caption;
        };
        for (const pugi::xml_node& attribute : table) expected.insert(captionOf(attribute));
        for (const pugi::xml_node& attribute : prefixed) {
          expected.insert(AttributesEditor::stripPrefixIgnoreCase(attribute.attribute("name").value(),
                                                                  captionOf(attribute), group.name));
        }
      }
      std::set<std::string> seen;
      const auto look = [&] {
        const ImGuiWindow* region = attributesRegion();
        for (const auto& record : this->tracker.getRecords()) {
          if (record.lastSeenFrame != ImGui::GetFrameCount() || record.windowId != region->ID) continue;
          if (!expected.contains(record.label) || (record.statusFlags & kTrackerBits)) continue;
          // Rows scrolled half out of the region are seen whole on another page.
          const ImRect& shown = region->InnerClipRect;
          if (record.rectMin.y < shown.Min.y || record.rectMax.y > shown.Max.y) continue;
          seen.insert(record.label);
          EXPECT_GE(record.rectMin.x, record.clipMin.x - 0.5f) << record.label;
          EXPECT_LE(record.rectMax.x, record.clipMax.x + 0.5f) << record.label << " is cut off";
          EXPECT_LE(record.rectMax.x, shown.Max.x + 0.5f) << record.label;
        }
      };
      EXPECT_GE(walkAttributesPanel([this] { frames(1); }, [this](ImVec2 at) { this->agentClick(at); }, look), 0);
      EXPECT_EQ(seen, expected);
    }
  }
  static constexpr int kTrackerBits = ZrvImguiUiTracker::kStatusOpenable | ZrvImguiUiTracker::kStatusCheckable |
                                      ZrvImguiUiTracker::kStatusInputable;
  static void expectColour(const Ogre::ColourValue& seen, const Ogre::ColourValue& expected, const char* where) {
    EXPECT_NEAR(seen.r, expected.r, 0.03f) << where;
    EXPECT_NEAR(seen.g, expected.g, 0.03f) << where;
    EXPECT_NEAR(seen.b, expected.b, 0.03f) << where;
  }

  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
  Block::Ptr tree;
  std::unique_ptr<AllUI> ui;
};

using AttributesPanelGlTest = AttributesPanelGlTestOf<PanelHostEngineOf<1000>>;

}  // namespace

TEST_F(AttributesPanelGlTest, thePanelCoversTheRightEdgeBelowTheTopBarAndStepsAsideWhileAGameRuns) {
  frames(2);
  // Probes at mid-height, clear of the top and bottom bars.
  const Ogre::ColourValue right = pixel(990, 400);
  const Ogre::ColourValue left = pixel(600, 400);
  const Ogre::ColourValue outside = pixel(648, 400);
  // The chrome above the panel: the top bar and the tab strip below it.
  const auto bar = static_cast<std::size_t>(ui->topBar->getSize().y + ui->tabs->getSize().y);
  ASSERT_GT(bar, 0u);
  const Ogre::ColourValue aboveTop = pixel(990, bar - 2);
  ui->attributesEditor->setBlock(tree->getChilds().front(), false);
  frames(3);
  expectColour(pixel(990, bar - 2), aboveTop, "the chrome above stays");
  // The panel's title bar starts right below the chrome.
  const Ogre::ColourValue title = pixel(990, bar + 2);
  const ImVec4 focused = ImGui::GetStyle().Colors[ImGuiCol_TitleBgActive];
  const ImVec4 unfocused = ImGui::GetStyle().Colors[ImGuiCol_TitleBg];
  const ImVec4 shown = std::abs(title.b - focused.z) < std::abs(title.b - unfocused.z) ? focused : unfocused;
  expectColour(title, Ogre::ColourValue(shown.x, shown.y, shown.z), "the panel's title just below the chrome");
  expectColour(pixel(990, 400), panelOver(), "x 990: the panel");
  expectColour(pixel(651, 400), panelOver(), "x 651: the panel's left edge");
  expectColour(pixel(600, 400), left, "x 600: the scene");
  expectColour(pixel(648, 400), outside, "x 648: the scene");
  engine->setRunning(true);
  frames(2);
  expectColour(pixel(990, 400), right, "x 990 while the game runs: the scene");
  engine->setRunning(false);
  frames(2);
  expectColour(pixel(990, 400), panelOver(), "x 990 after the game stopped");
}

TEST_F(AttributesPanelGlTest, inTheNarrowestPanelEveryCaptionOfEveryPaletteBlockIsDrawnWhole) {
  ASSERT_EQ(ui->attributesEditor->getPanelWidth(), 350.0f);
  expectEveryPaletteCaptionWhole();
}

TEST_F(AttributesPanelGlTest, aBlockShownInTheFrameAModalOpensAppearsOnceTheModalIsClosed) {
  frames(2);
  ui->attributesEditor->setBlock(tree->getChilds().front(), false);
  ui->errorDialog->show("Something failed");
  frames(3);
  ASSERT_TRUE(ui->errorDialog->isShowing());
  EXPECT_FALSE(ui->attributesEditor->isVisible()) << "a new window cannot go behind the modal";
  const ZrvImguiUiTracker::UiTarget close = ZrvImguiUiTracker::instance()->findTarget("Close", 0, false, false);
  ASSERT_TRUE(close.found);
  agentClick(close.center);
  EXPECT_TRUE(framesUntil([this] { return !ui->errorDialog->isShowing() && ui->attributesEditor->isVisible(); }))
      << "Close";
  EXPECT_FALSE(ui->errorDialog->isShowing());
  EXPECT_TRUE(ui->attributesEditor->isVisible());
}

namespace {

using WidePanelGlTest = AttributesPanelGlTestOf<PanelHostEngineOf<1280>>;

// The field rectangles of the first row of inputs below the header `group`,
// left to right, from what the recorder saw drawn last frame.
std::vector<ZrvImguiUiTracker::ItemRecord> firstRowBelow(const std::string& group) {
  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
  const ZrvImguiUiTracker::UiTarget header = tracker.findTarget(group, 0, false, false);
  std::vector<ZrvImguiUiTracker::ItemRecord> row;
  if (!header.found) return row;
  float top = -1.0f;
  for (const auto& record : tracker.getRecords()) {
    if (record.lastSeenFrame != ImGui::GetFrameCount() || !(record.statusFlags & ZrvImguiUiTracker::kStatusInputable))
      continue;
    if (record.rectMin.y < header.bounds[3]) continue;
    if (top < 0.0f || record.rectMin.y < top - 2.0f) {
      top = record.rectMin.y;
      row.clear();
    }
    if (std::abs(record.rectMin.y - top) <= 2.0f) row.push_back(record);
  }
  std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.rectMin.x < b.rectMin.x; });
  return row;
}

}  // namespace

TEST_F(WidePanelGlTest, inA1280x720WindowEveryCaptionOfEveryPaletteBlockIsDrawnWhole) {
  ASSERT_EQ(engine->getWindow()->getHeight(), 720u);
  expectEveryPaletteCaptionWhole();
}

namespace {

// How wide the bright text inside a field's rectangle is (0 without text).
int textWidthIn(const Ogre::Image& image, const ZrvImguiUiTracker::ItemRecord& field) {
  int leftmost = INT_MAX;
  int rightmost = -1;
  for (int y = static_cast<int>(field.rectMin.y) + 2; y < static_cast<int>(field.rectMax.y) - 2; ++y) {
    for (int x = static_cast<int>(field.rectMin.x) + 1; x < static_cast<int>(field.rectMax.x) - 1; ++x) {
      const Ogre::ColourValue colour = image.getColourAt(x, y, 0);
      if (colour.r + colour.g + colour.b > 1.8f) {
        leftmost = std::min(leftmost, x);
        rightmost = std::max(rightmost, x);
      }
    }
  }
  return rightmost > leftmost ? rightmost - leftmost : 0;
}

}  // namespace

TEST_F(WidePanelGlTest, thePositionFieldsShowTheirWholeValuesAndTheGroupsZFieldHasWidth) {
  ASSERT_TRUE(store->updateSourceFile(
      R"(<Quillmoor3D><Cube name="box" x="-150.5" y="1234.5" z="-0.25"/><Group name="g" x="1" y="2" z="3"/></Quillmoor3D>)"));
  pugi::xml_node top = store->getMainSourceFile()->document_element();
  tree->loadXml(top);
  for (int shown = 0; shown < 2; ++shown) {
    ui->attributesEditor->setBlock(tree->getChilds()[shown], false);
    ASSERT_TRUE(framesUntil([this] { return firstRowBelow("Position").size() == 3; }));
    // Measured with the font the frames used.
    const float eight = ImGui::CalcTextSize("-1234.50").x;
    const std::vector<ZrvImguiUiTracker::ItemRecord> fields = firstRowBelow("Position");
    ASSERT_EQ(fields.size(), 3u) << "x, y and z on one row";
    Ogre::RenderWindow& window = *engine->getWindow();
    Ogre::Image image(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
    window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), image.getPixelBox());
    int widest = 0;
    for (const auto& field : fields) {
      EXPECT_GE(field.rectMax.x - field.rectMin.x, eight) << "room for eight characters at x " << field.rectMin.x;
      EXPECT_LE(field.rectMax.x, static_cast<float>(window.getWidth()));
      const int text = textWidthIn(image, field);
      EXPECT_GT(text, 0) << "text in the field at x " << field.rectMin.x;
      widest = std::max(widest, text);
    }
    // "1234.50" shows whole, not cut after a few characters.
    if (shown == 0) EXPECT_GE(static_cast<float>(widest), 0.8f * ImGui::CalcTextSize("1234.50").x);
  }
}
