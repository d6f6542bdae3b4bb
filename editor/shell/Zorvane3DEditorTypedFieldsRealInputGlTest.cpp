// Typing into the properties panel with the real keyboard, in the editor
// on screens of 1280 x 720 and 1920 x 1080: a Rectangle's colour typed
// channel by channel, R 0, G 255 and B 0, is drawn green and saved as
// 0x00FF00; "Apple" typed key by key into a List's addItem is one item in
// the edit view and in the saved game.
#include "editor/shell/EditorOnScreenFixture.h"
#include "editor/shell/WindowPixels.h"

#include "editor/attributes/AttributesEditor.h"
#include "editor/dialogs/SaveProjectDialog.h"
#include "engine/engineui/DrawnTextTestSupport.h"
#include "engine/ui2d/ZrvGizmo2D.h"
#include "engine/ui2d/ZrvList.h"
#include "engine/ui2d/ZrvRectangle.h"

#include <pugixml.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The cube the editor's fixture waits for, a white rectangle and an empty
// list left of the view's middle, where the properties panel leaves them in
// sight.
const char* const kGame = R"(<Quillmoor3D name="start"><Level name="A">
  <Cube name="box" x="0" y="0" z="0"/>
  <Rectangle name="card" x="300" y="60" rectWidth="200" rectHeight="160"/>
  <List name="fruit" x="300" y="300" listWidth="200" listHeight="200"/>
</Level></Quillmoor3D>)";

bool green(const Ogre::ColourValue& c) { return c.g > 0.9f && c.r < 0.1f && c.b < 0.1f; }

class TypedFieldsGlTest : public EditorOnScreenRealInputGlTest {
 protected:
  std::string startupGame() const override { return kGame; }
  int idOf(const char* name) { return element(name).attribute("id").as_int(); }
  // Shows the element's attributes in the panel.
  void show(const char* name) {
    editor->selectBlockByXmlId(idOf(name), true);
    AttributesEditor& panel = *editor->allUI->attributesEditor;
    ASSERT_TRUE(framesUntil([&] { return panel.isVisible() && panel.getShownNode() == element(name); }));
  }
  // The field of the panel's rows that the UI item recorder records under
  // `label` (a colour channel's "R", "G" or "B").
  static RowItemFinder fieldLabelled(const char* label) {
    return [label](const ImGuiWindow& region) -> const RowItem* {
      for (const RowItem& record : ZrvImguiUiTracker::instance()->getRecords()) {
        if (record.lastSeenFrame == ImGui::GetFrameCount() && record.windowId == region.ID &&
            record.label == label && (record.statusFlags & ZrvImguiUiTracker::kStatusInputable)) {
          return &record;
        }
      }
      return nullptr;
    };
  }
  // A click with the real mouse into the field, once it rests in view,
  // until the field takes the keyboard.
  void clickInto(const RowItemFinder& find) {
    const std::optional<RowItem> field = rested(find);
    ASSERT_TRUE(field) << "no field";
    userClickAt(recordCentre(*field));
    ASSERT_TRUE(framesUntil([&] { return ImGui::GetActiveID() == field->id; })) << "the field took no keyboard";
  }
  // Each character of `text` a key of its own into an empty field, the
  // next once the document holds what was typed so far.
  void typeKeyByKey(const char* name, const char* attribute, const std::string& text) {
    std::string typed;
    for (const char c : text) {
      typed += c;
      x.type(std::string(1, c));
      ASSERT_TRUE(framesUntil([&] { return element(name).attribute(attribute).value() == typed; }))
          << "typed " << typed << ", the document holds " << element(name).attribute(attribute).value();
    }
  }
  // The project saved with File > Save Project As... under `project`.
  pugi::xml_node saveAs(const std::string& project, pugi::xml_document& document) {
    ImVec2 at;
    EXPECT_TRUE(findSettledLabel("File", true, at));
    userClickAt(at);
    EXPECT_TRUE(findSettledLabel("Save Project As...", true, at));
    userClickAt(at);
    EXPECT_TRUE(framesUntil([this] { return editor->allUI->saveProjectDialog->isShowing(); }));
    x.type(project);
    x.tap("Return");
    std::string saved;
    EXPECT_TRUE(framesUntil([&] { return LocalStorage::readProjectXml(project, saved); })) << "not saved";
    EXPECT_TRUE(document.load_string(saved.c_str()));
    return document.document_element();
  }
  static pugi::xml_node named(const pugi::xml_node& root, const char* command, const char* name) {
    return root.find_node([&](const pugi::xml_node& node) {
      return std::string_view(node.name()) == command && std::string_view(node.attribute("name").value()) == name;
    });
  }
  ZrvBase2D* screenObject(const char* name) { return editor->get2DObjectByXmlId(idOf(name)); }
};

}  // namespace

TEST_P(TypedFieldsGlTest, aColourTypedChannelByChannelIsDrawnAndSavedZerosIncluded) {
  show("card");
  ASSERT_FALSE(HasFatalFailure());
  const struct {
    const char* channel;
    const char* typed;
  } steps[] = {{"R", "0"}, {"G", "255"}, {"B", "0"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.channel);
    clickInto(fieldLabelled(step.channel));
    ASSERT_FALSE(HasFatalFailure());
    // What is typed replaces the number the click selected.
    x.type(step.typed);
    x.tap("Return");
    ASSERT_TRUE(framesUntil([&] { return ImGui::GetActiveID() == 0; })) << "Enter did not commit the field";
  }
  ASSERT_TRUE(framesUntil([&] { return std::string(element("card").attribute("color").value()) == "0x00FF00"; }))
      << element("card").attribute("color").value();

  // Drawn green: most of the rectangle's pixels that no panel covers.
  int seen = 0;
  int shown = 0;
  EXPECT_TRUE(framesUntil([&] {
    const auto* card = dynamic_cast<const ZrvRectangle*>(screenObject("card"));
    if (!card) return false;
    const ZrvBox2D::Rect& rect = card->getRect();
    const ImRect area(rect.left + 2, rect.top + 2, rect.left + rect.width - 2, rect.top + rect.height - 2);
    const Ogre::Image image = windowShot(*editor);
    const std::vector<ImRect> panels = panelsDrawn();
    shown = pixelsIn(image, area, panels, [](const Ogre::ColourValue&) { return true; });
    seen = pixelsIn(image, area, panels, green);
    return shown > 400 && seen > shown * 9 / 10;
  })) << seen << " of " << shown << " pixels green";

  pugi::xml_document document;
  const pugi::xml_node card = named(saveAs("Paint", document), "Rectangle", "card");
  ASSERT_TRUE(card) << "no card in the saved game";
  EXPECT_STREQ(card.attribute("color").value(), "0x00FF00");
}

TEST_P(TypedFieldsGlTest, anItemTypedKeyByKeyIsOneItemInTheEditViewAndTheSavedGame) {
  show("fruit");
  ASSERT_FALSE(HasFatalFailure());
  clickInto([](const ImGuiWindow& region) { return fieldOf(region, {"addItem"}); });
  ASSERT_FALSE(HasFatalFailure());
  typeKeyByKey("fruit", "addItem", "Apple");
  ASSERT_FALSE(HasFatalFailure());

  // The list made as the document holds it, and drawn so: one row.
  std::vector<std::string> items;
  std::string drawn;
  EXPECT_TRUE(framesUntil([&] {
    const auto* fruit = dynamic_cast<const ZrvList*>(screenObject("fruit"));
    if (!fruit) return false;
    items = fruit->getItems();
    drawn = drawnText(ImGui::FindWindowByName(fruit->getImguiId().c_str()));
    return items == std::vector<std::string>{"Apple"} && drawn == "Apple";
  })) << items.size() << " items, drawn \"" << drawn << "\"";
  EXPECT_EQ(editor->getGizmo2D()->getAttachedObj(), screenObject("fruit")) << "the gizmo left the list it showed";

  pugi::xml_document document;
  const pugi::xml_node fruit = named(saveAs("Orchard", document), "List", "fruit");
  ASSERT_TRUE(fruit) << "no list in the saved game";
  EXPECT_STREQ(fruit.attribute("addItem").value(), "Apple");
}

INSTANTIATE_TEST_SUITE_P(Screens, TypedFieldsGlTest, ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}),
                         screenSizeName);
