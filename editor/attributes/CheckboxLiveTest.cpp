// A checkbox of the properties panel reaches the live object in edit mode:
// a table over the shipped schema, every checkbox attribute of every object
// type, ticked and unticked with the panel's own checkbox as a user does
// it, on the objects the game makes, with nothing logged.
#include "editor/attributes/AttributesEditor.h"
#include "editor/attributes/BooleanInput.h"
#include "editor/attributes/PanelGameFixture.h"
#include "editor/attributes/PanelWalk.h"
#include "editor/blocks/Block.h"
#include "editor/blocks/BlockTemplate.h"
#include "engine/document/CodeSchema.h"
#include "engine/models/ModelFixtures.h"
#include "engine/models/ResourceFolder.h"
#include "engine/scene/ZrvLabel3D.h"
#include "engine/script/ScriptParser.h"
#include "testing/FramesUntil.h"

#include <OgreRenderTargetListener.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// What the live update logs when the object refuses a value.
const char* const kRefusals[] = {"Lua error updating attribute", "C++ Exception updating Lua attribute",
                                 "Unknown error updating Lua attribute", "is invalid."};

bool isRefusal(const std::string& line) {
  // Without a render system the water's shader programs do not exist,
  // which it reports when it rebuilds its material (a window has them).
  if (line.find("Unable to locate vertex program called Zorvane3D/Water") != std::string::npos) return false;
  for (const char* refusal : kRefusals) {
    if (line.find(refusal) != std::string::npos) return true;
  }
  return false;
}

// A model builds its collider once the game plays; in edit mode it keeps
// its collision off, as it does for a document that sets it.
bool offUntilPlay(const std::string& type, const std::string& name) {
  return name == "collision" && (type == "Model" || type == "Charictar" || type == "SubModel");
}

std::string captionOf(const pugi::xml_node& schemaAttribute) {
  const std::string caption = schemaAttribute.attribute("en_caption").value();
  return caption.empty() ? schemaAttribute.attribute("name").value() : caption;
}

class CheckboxLiveTest : public PanelGameTest {
 protected:
  // The checkbox of the attribute's row in the last frame the panel drew.
  // A row of attributes named after their group shows the rest of the
  // name.
  std::optional<ImVec2> checkboxOf(const pugi::xml_node& schemaAttribute, const std::string& group) {
    const ImGuiWindow* region = attributesRegion();
    if (!region) return std::nullopt;
    const std::string caption = captionOf(schemaAttribute);
    return checkboxBeside(*region, {caption, AttributesEditor::stripPrefixIgnoreCase(
                                                 schemaAttribute.attribute("name").value(), caption, group)});
  }

  // The object's property as Lua reads it, as a number ("true" and
  // "false" count as 1 and 0); nothing when it cannot be read.
  std::optional<double> liveValue(const pugi::xml_node& element, const std::string& name) {
    const int id = element.attribute("id").as_int();
    // A 3D label's boldness can only be written from Lua.
    if (name == "bold") {
      if (const auto* label = dynamic_cast<const ZrvLabel3D*>(engine->getObjByXmlId(id))) {
        return label->getBold() ? 1.0 : 0.0;
      }
    }
    const std::string text = eval("(function() local ok, v = pcall(function() return objects[" + std::to_string(id) +
                                  "]['" + name + "'] end) if not ok then return 'error' end "
                                  "if type(v) == 'boolean' then return v and 1 or 0 end return v end)()");
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0') return std::nullopt;
    return value;
  }
  // Every refusal logged so far, a line each.
  std::string refusalsLogged() {
    std::string refused;
    for (const std::string& line : ogre.log().lines()) {
      if (isRefusal(line)) refused += line + "\n";
    }
    return refused;
  }

  ResourceFolder folder;
};

}  // namespace

TEST_F(CheckboxLiveTest, everyCheckboxOfEveryObjectTypeChangesTheLiveObjectAndLogsNothing) {
  CodeSchema& schema = *ScriptParser::getInstance()->getCodeSchema();
  // One element of every object type of the palette, placed as the schema
  // allows; a model shows a file (a box, which can collide), and a
  // sub-model a part of its model's.
  folder.write("box.obj", ModelFixtures::objBox(Ogre::Vector3(50, 50, 50)));
  std::vector<pugi::xml_node> commands;
  std::string body;
  for (const pugi::xml_node& command : BlockTemplate::paletteCommands(schema)) {
    if (!command.attribute("isClassType").as_bool()) continue;
    commands.push_back(command);
    const std::string name = command.attribute("name").value();
    std::string parent = command.attribute("allowedParents").value();
    parent = parent.substr(0, parent.find(','));
    const pugi::xml_node file = command.find_child_by_attribute("attribute", "name", "fileName");
    if (name == "SubModel") parent = "Model fileName=\"box.obj\"";
    const std::string element =
        "<" + name + (std::string(file.attribute("type").value()) == "modelFilePicker" ? " fileName=\"box.obj\"" : "") +
        "/>";
    body += parent.empty() ? element : "<" + parent + ">" + element + "</" + parent.substr(0, parent.find(' ')) + ">";
  }
  ASSERT_GT(commands.size(), 30u);
  showForEditing(body);
  ASSERT_FALSE(HasFatalFailure());

  int checkboxes = 0;
  pugi::xml_node placed = store->getMainSourceFile()->document_element().first_child();
  for (const pugi::xml_node& command : commands) {
    const pugi::xml_node element = command.attribute("allowedParents") ? placed.first_child() : placed;
    placed = placed.next_sibling();
    const std::string type = command.attribute("name").value();
    if (!engine->getLuaObjectByXmlId(element.attribute("id").as_int()).isTableOrObject()) {
      ADD_FAILURE() << type << " has no live object";
      continue;
    }
    panel->setBlock(Block::getBlockById(element.attribute("id").as_int()), false);
    for (const AttributesEditor::AttributeGroup& group : panel->groupAttributes("")) {
      for (const pugi::xml_node& schemaAttribute : group.attributes) {
        if (!dynamic_cast<BooleanInput*>(panel->dispatchFor(schemaAttribute))) continue;
        const std::string name = schemaAttribute.attribute("name").value();
        SCOPED_TRACE(type + "." + name);
        ++checkboxes;
        // The rows the name finds, the checkbox found by its caption as a
        // user finds it, once the rows rest where the search put them.
        panel->setSearchText(name);
        std::optional<ImVec2> seen;
        ASSERT_TRUE(framesUntil([this] { panelFrame(); },
                                [&] {
                                  const std::optional<ImVec2> now = checkboxOf(schemaAttribute, group.name);
                                  const bool resting = now && seen && now->x == seen->x && now->y == seen->y;
                                  seen = now;
                                  return resting;
                                },
                                std::chrono::seconds(10)))
            << "no checkbox drawn";
        const std::string fallback = schemaAttribute.attribute("default").value();
        const bool ticked = fallback == "1" || fallback == "true";
        const std::string refusedBefore = refusalsLogged();
        // Away from the default, back to it, and away again.
        for (const bool tick : {!ticked, ticked, !ticked}) {
          const std::optional<ImVec2> checkbox = checkboxOf(schemaAttribute, group.name);
          ASSERT_TRUE(checkbox) << "the checkbox went";
          clickAt(*checkbox);
          EXPECT_STREQ(element.attribute(name.c_str()).value(), tick ? "1" : "0") << "the document";
          const bool on = tick && !offUntilPlay(type, name);
          EXPECT_EQ(liveValue(element, name), std::optional<double>(on ? 1.0 : 0.0)) << "the live object";
        }
        EXPECT_EQ(refusalsLogged(), refusedBefore) << "the live object refused a value";
      }
    }
  }
  EXPECT_GT(checkboxes, 100);
  EXPECT_EQ(refusalsLogged(), "");
}
