// What the properties panel shows for an attribute an element leaves out is
// what the game uses: a table over the shipped schema, every element type
// of the palette and every input of its panel. What an input shows is read
// from what it draws; what the game uses is read from the generated
// program: the objects a game of such elements makes, played on the
// headless engine, and the Lua of each statement, which is the same with
// the shown value written, or differs by one assignment of what its target
// holds anyway.
#include "editor/attributes/AttributeRendererBase.h"
#include "editor/attributes/AttributesEditor.h"
#include "editor/attributes/BooleanInput.h"
#include "editor/attributes/ButtonInput.h"
#include "editor/attributes/ColorInput.h"
#include "editor/attributes/PanelGameFixture.h"
#include "engine/engineui/DrawnTextTestSupport.h"
#include "editor/blocks/Block.h"
#include "editor/blocks/BlockTemplate.h"
#include "engine/document/CodeSchema.h"
#include "engine/engineui/ZrvImguiUiTracker.h"
#include "engine/scene/ZrvLabel3D.h"
#include "engine/script/ScriptParser.h"
#include "engine/ui2d/ImGuiFrames.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Attributes whose value, left out, the game works out from the others,
// and whose input therefore shows none.
bool derivedFromOthers(const std::string& command, const std::string& name) {
  // An unnamed object is named after its type; the orientation follows
  // the rotation.
  if (name == "name" || name.rfind("orientation", 0) == 0) return true;
  // A loop that moves the camera runs every frame, any other 60 times a
  // second.
  return command == "Loop" && name == "maxFps";
}

// A value of the generator's own for a left-out attribute shows in the
// program where a probe value stands once the attribute is set.
constexpr const char* kNumberProbe = "98765";
constexpr const char* kTextProbe = "zrvProbeValue";

using Attributes = std::map<std::string, std::string>;

// An element of `command` with `attributes`, appended to `container` inside
// the first parent the schema allows it, if it names one.
pugi::xml_node appendPlaced(pugi::xml_node container, const pugi::xml_node& command, const Attributes& attributes) {
  const std::string parents = command.attribute("allowedParents").value();
  if (!parents.empty()) container = container.append_child(parents.substr(0, parents.find(',')).c_str());
  pugi::xml_node element = container.append_child(command.attribute("name").value());
  for (const auto& [name, value] : attributes) element.append_attribute(name.c_str()) = value.c_str();
  return element;
}

// A value read from the game, as Lua's type and tostring give it.
struct Read {
  std::string type;
  std::string text;
};

// Nothing the object holds: no value, an empty text, zero or false.
bool isNothing(const Read& read) {
  if (read.type == "nil") return true;
  if (read.type == "string") return read.text.empty();
  if (read.type == "number") return std::strtod(read.text.c_str(), nullptr) == 0.0;
  if (read.type == "boolean") return read.text == "false";
  return false;
}

std::optional<double> numberOf(const Read& read) {
  if (read.type == "boolean") return read.text == "true" ? 1.0 : 0.0;
  if (read.type != "number") return std::nullopt;
  return std::strtod(read.text.c_str(), nullptr);
}

// A colour text ("0x" and six hexadecimal digits) as its three bytes.
std::optional<long> colourOf(const Read& read) {
  if (read.type != "string" || read.text.size() != 8 || read.text.rfind("0x", 0) != 0) return std::nullopt;
  char* end = nullptr;
  const long packed = std::strtol(read.text.c_str() + 2, &end, 16);
  return *end == '\0' ? std::optional<long>(packed) : std::nullopt;
}

// The same value: numbers as the panel shows them (two decimals), flags as
// true or false, colours to a step of their bytes, anything else exactly.
bool sameValue(const Read& a, const Read& b) {
  if (const auto x = numberOf(a), y = numberOf(b); x && y) return std::fabs(*x - *y) <= 0.005;
  if (const auto x = colourOf(a), y = colourOf(b); x && y) {
    for (const int shift : {0, 8, 16}) {
      if (std::abs(((*x >> shift) & 0xFF) - ((*y >> shift) & 0xFF)) > 1) return false;
    }
    return true;
  }
  return a.type == b.type && a.text == b.text;
}

std::string described(const Read& read) { return read.type + ":" + read.text; }

class AttributeDefaultsTest : public PanelGameTest {
 protected:
  void SetUp() override {
    PanelGameTest::SetUp();
    schema = ScriptParser::getInstance()->getCodeSchema().get();
    commands = BlockTemplate::paletteCommands(*schema);
  }

  // Plays one element of each palette command, each with the attributes
  // given for it, and returns the elements, in the commands' order.
  std::vector<pugi::xml_node> playAll(const std::vector<Attributes>& attributes) {
    pugi::xml_document game;
    pugi::xml_node container = game.append_child("body");
    for (std::size_t i = 0; i < commands.size(); ++i) appendPlaced(container, commands[i], attributes[i]);
    std::ostringstream body;
    for (const pugi::xml_node& child : container.children()) child.print(body, "", pugi::format_raw);
    playDocument(body.str());
    EXPECT_EQ(luaErrors().size(), 1u) << "only the water's programs are missing: " << printed;
    std::vector<pugi::xml_node> elements;
    pugi::xml_node top = store->getMainSourceFile()->document_element().first_child();
    for (const pugi::xml_node& command : commands) {
      elements.push_back(command.attribute("allowedParents") ? top.first_child() : top);
      top = top.next_sibling();
    }
    return elements;
  }

  // The scene object's property `name` as the running game has it.
  Read readProperty(const pugi::xml_node& element, const std::string& name) {
    Read read = readLua("objects[" + std::string(element.attribute("id").value()) + "]['" + name + "']");
    // A 3D label's colours and boldness can only be written from Lua.
    if (read.type == "error" && read.text.find("write-only") != std::string::npos) {
      const ZrvBase3D* object = engine->getObjByXmlId(element.attribute("id").as_int());
      if (const auto* label = dynamic_cast<const ZrvLabel3D*>(object)) return labelProperty(*label, name);
    }
    return read;
  }
  // A Lua expression's value in the running game.
  Read readLua(const std::string& expression) {
    return splitRead(eval("(function() local ok, v = pcall(function() return " + expression +
                          " end) if ok then return type(v) .. ':' .. tostring(v) end return 'error:' .. tostring(v) "
                          "end)()"));
  }
  static Read splitRead(const std::string& text) {
    const std::size_t colon = text.find(':');
    return Read{text.substr(0, colon), colon == std::string::npos ? "" : text.substr(colon + 1)};
  }
  static Read labelProperty(const ZrvLabel3D& label, const std::string& name) {
    const auto colour = [](std::uint32_t packed, bool shown) {
      char text[16] = "";
      if (shown) std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(packed & 0xFFFFFF));
      return Read{"string", text};
    };
    if (name == "textColor") return colour(label.getTextColor(), true);
    if (name == "bgColor") return colour(label.getBgColor(), label.getHasBgColor());
    if (name == "glowColor") return colour(label.getGlowColor(), label.getHasGlow());
    return Read{"boolean", label.getBold() ? "true" : "false"};
  }

  // What the input of `schemaAttribute` shows for `element`, as an
  // attribute text: empty when it shows no value.
  std::string shownValue(pugi::xml_node element, const pugi::xml_node& schemaAttribute) {
    const std::string name = schemaAttribute.attribute("name").value();
    AttributeRendererBase* input = panel->dispatchFor(schemaAttribute);
    EXPECT_NE(input, nullptr) << name;
    if (!input) return {};
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(600, 300));
    ImGui::Begin("input", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x);
    input->render(name, element.attribute(name.c_str()), element, schemaAttribute);
    ImGui::PopItemWidth();
    ImGui::End();
    ImGui::EndFrame();
    if (dynamic_cast<BooleanInput*>(input)) {
      for (const auto& record : tracker.getRecords()) {
        if (record.lastSeenFrame != ImGui::GetFrameCount()) continue;
        if (record.statusFlags & ZrvImguiUiTracker::kStatusCheckable) {
          return (record.statusFlags & ZrvImguiUiTracker::kStatusChecked) ? "1" : "0";
        }
      }
      ADD_FAILURE() << name << ": no checkbox";
      return {};
    }
    if (dynamic_cast<ColorInput*>(input)) {
      const std::vector<std::string> lines = drawnLines("input");
      if (lines.empty() || lines.front() == "Not set") return {};
      // The number each channel's field shows.
      unsigned channels[3] = {0, 0, 0};
      const char* const captions[3] = {"R", "G", "B"};
      for (int n = 0; n < 3; ++n) {
        bool found = false;
        for (const auto& record : tracker.getRecords()) {
          if (record.lastSeenFrame != ImGui::GetFrameCount() || record.label != captions[n] ||
              !(record.statusFlags & ZrvImguiUiTracker::kStatusInputable)) {
            continue;
          }
          const ImRect field(record.rectMin, record.rectMax);
          const std::vector<std::string> shown = drawnLines("input", &field);
          found = !shown.empty() && std::sscanf(shown.front().c_str(), "%u", &channels[n]) == 1;
        }
        EXPECT_TRUE(found) << name << ": no number in the field " << captions[n];
      }
      char text[16];
      std::snprintf(text, sizeof text, "0x%02X%02X%02X", channels[0], channels[1], channels[2]);
      return text;
    }
    // The text of its field (or combo): the first one it drew.
    for (const auto& record : tracker.getRecords()) {
      if (record.lastSeenFrame != ImGui::GetFrameCount()) continue;
      if (!(record.statusFlags & (ZrvImguiUiTracker::kStatusInputable | ZrvImguiUiTracker::kStatusOpenable))) continue;
      const ImRect field(record.rectMin, record.rectMax);
      std::string text;
      for (const std::string& line : drawnLines("input", &field)) text += (text.empty() ? "" : "\n") + line;
      return text;
    }
    ADD_FAILURE() << name << ": no field";
    return {};
  }

  // The element's Lua, generated alone with `name` set to `value` (left
  // out when `value` is empty), counters as a fresh generation has them.
  std::string generated(const pugi::xml_node& command, const std::string& name, const std::string& value) {
    pugi::xml_document document;
    pugi::xml_node game = document.append_child("Quillmoor3D");
    appendPlaced(game, command, value.empty() ? Attributes{} : Attributes{{name, value}});
    pugi::xml_node top = game.first_child();
    Zorvane3DUtils::id = 1;
    ScriptParser::getInstance()->resetCounter();
    std::string text;
    ScriptParser::getInstance()->parseSingleNode(top).script.appendTo(text);
    return text;
  }

  // What the generator puts in the element's Lua for `name` left out, when
  // that is where a probe value stands once it is set; empty when setting
  // it adds or changes more than that.
  std::string generatorsOwnValue(const pugi::xml_node& command, const pugi::xml_node& schemaAttribute,
                                 const std::string& bare) {
    const std::string type = schemaAttribute.attribute("type").value();
    const std::string probe = type == "number" || type == "int" ? kNumberProbe : kTextProbe;
    const std::string probed = generated(command, schemaAttribute.attribute("name").value(), probe);
    std::size_t head = 0;
    while (head < bare.size() && head < probed.size() && bare[head] == probed[head]) ++head;
    std::size_t tail = 0;
    while (tail < bare.size() - head && tail < probed.size() - head &&
           bare[bare.size() - 1 - tail] == probed[probed.size() - 1 - tail]) {
      ++tail;
    }
    // Whole tokens on both sides: a value that starts or ends like the
    // probe shares bytes with it.
    const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; };
    while (head > 0 && word(probed[head - 1])) --head;
    while (tail > 0 && word(probed[probed.size() - tail])) --tail;
    const std::string middle = probed.substr(head, probed.size() - head - tail);
    std::string own = bare.substr(head, bare.size() - head - tail);
    if (middle != probe && middle != "\"" + probe + "\"") return {};
    if (own.size() >= 2 && own.front() == '"' && own.back() == '"') own = own.substr(1, own.size() - 2);
    return own;
  }

  // When `written`, the Lua of a statement with a value written, differs
  // from `bare` by one assignment: what its target holds without it, and
  // then with it, in the running game. A target of the statement's own
  // object ("model", made by a line of `bare`) is read on a fresh one.
  std::optional<std::pair<Read, Read>> assignedAnyway(const std::string& bare, const std::string& written) {
    // The protected call a block runs in is no assignment: an element
    // without Lua has none, the same with a value does.
    const auto linesOf = [](const std::string& text) {
      std::multiset<std::string> lines;
      std::istringstream stream(text);
      for (std::string line; std::getline(stream, line);) {
        if (line.rfind("_zrv_runBlock(", 0) != 0 && line != "end)") lines.insert(line);
      }
      return lines;
    };
    const std::multiset<std::string> before = linesOf(bare);
    std::multiset<std::string> added = linesOf(written);
    for (const std::string& line : before) {
      const auto found = added.find(line);
      if (found == added.end()) return std::nullopt;
      added.erase(found);
    }
    if (added.size() != 1) return std::nullopt;
    std::string assignment = *added.begin();
    const std::string wrapperStart = "safeCall(function() ";
    const std::string wrapperEnd = " end)";
    if (assignment.rfind(wrapperStart, 0) == 0 && assignment.size() > wrapperStart.size() + wrapperEnd.size() &&
        assignment.compare(assignment.size() - wrapperEnd.size(), wrapperEnd.size(), wrapperEnd) == 0) {
      assignment = assignment.substr(wrapperStart.size(), assignment.size() - wrapperStart.size() - wrapperEnd.size());
    }
    const std::size_t equals = assignment.find(" = ");
    if (equals == std::string::npos) return std::nullopt;
    std::string target = assignment.substr(0, equals);
    const std::string value = assignment.substr(equals + 3);
    std::string prelude;
    if (target.rfind("model", 0) == 0) {
      const std::string made = "local model = ";
      const std::size_t at = bare.find(made);
      if (at == std::string::npos) return std::nullopt;
      prelude = bare.substr(at, bare.find('\n', at) - at) + "\n";
    }
    const std::string shown = "(function(v) return type(v) .. ':' .. tostring(v) end)";
    // What it held comes back afterwards, where its type lets it.
    const std::string text = eval("(function() " + prelude + "local held = " + target + "\n" + target + " = " + value +
                                  "\nlocal now = " + target + "\npcall(function() " + target + " = held end)\n" +
                                  "return " + shown + "(held) .. '|' .. " + shown + "(now) end)()");
    const std::size_t bar = text.find('|');
    if (bar == std::string::npos) {
      ADD_FAILURE() << target << " = " << value << ": " << text;
      return std::nullopt;
    }
    return std::make_pair(splitRead(text.substr(0, bar)), splitRead(text.substr(bar + 1)));
  }

  CodeSchema* schema = nullptr;
  std::vector<pugi::xml_node> commands;
};

}  // namespace

TEST_F(AttributeDefaultsTest, everyInputOfEveryPaletteBlockShowsWhatTheGameUsesForAnAttributeLeftOut) {
  ASSERT_GT(commands.size(), 80u);
  // Each command's element without attributes, played: what the panel
  // shows for it and what its objects hold.
  const std::vector<pugi::xml_node> bare = playAll(std::vector<Attributes>(commands.size()));
  ASSERT_FALSE(HasFailure());
  loadTree();

  struct Input {
    std::size_t command;
    pugi::xml_node schemaAttribute;
    std::string shown;
    Read unset;
  };
  std::vector<Input> inputs;
  std::vector<Attributes> shownValues(commands.size());
  const std::string looked = store->getMainSourceFileString(true, true);
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const pugi::xml_node& command = commands[i];
    panel->setBlock(Block::getBlockById(bare[i].attribute("id").as_int()), false);
    ASSERT_EQ(panel->getShownNode(), bare[i]) << command.attribute("name").value();
    const bool object = command.attribute("isClassType").as_bool();
    const std::string lua = object ? std::string() : generated(command, "", "");
    for (const AttributesEditor::AttributeGroup& group : panel->groupAttributes("")) {
      for (const pugi::xml_node& schemaAttribute : group.attributes) {
        const std::string name = schemaAttribute.attribute("name").value();
        if (dynamic_cast<ButtonInput*>(panel->dispatchFor(schemaAttribute))) continue;
        const std::string where = std::string(command.attribute("name").value()) + "." + name;
        const std::string shown = shownValue(bare[i], schemaAttribute);
        EXPECT_FALSE(bare[i].attribute(name.c_str())) << where << ": looking wrote it";
        if (object) {
          const Read unset = readProperty(bare[i], name);
          if (shown.empty() && !derivedFromOthers(command.attribute("name").value(), name)) {
            EXPECT_TRUE(isNothing(unset)) << where << " shows nothing, the game uses " << described(unset);
          }
          if (!shown.empty()) shownValues[i][name] = shown;
          inputs.push_back({i, schemaAttribute, shown, unset});
        } else if (shown.empty() && !derivedFromOthers(command.attribute("name").value(), name)) {
          EXPECT_EQ(generatorsOwnValue(command, schemaAttribute, lua), "")
              << where << " shows nothing, the generated program uses a value of its own";
        } else if (const std::string written = generated(command, name, shown); written != lua) {
          const auto assigned = assignedAnyway(lua, written);
          EXPECT_TRUE(assigned && sameValue(assigned->first, assigned->second))
              << where << " shows \"" << shown << "\", the program then differs from the one without it:\n"
              << lua << "-----\n"
              << written << "-----\n"
              << (assigned ? "the game uses " + described(assigned->first) + ", the shown value gives " +
                                 described(assigned->second)
                           : std::string("not by one assignment"));
        }
      }
    }
  }
  EXPECT_EQ(store->getMainSourceFileString(true, true), looked) << "looking wrote the game";
  stopGame();

  // The same elements with every shown value written: each object holds
  // what it held without them.
  const std::vector<pugi::xml_node> written = playAll(shownValues);
  for (const Input& input : inputs) {
    const pugi::xml_node& command = commands[input.command];
    const std::string name = input.schemaAttribute.attribute("name").value();
    if (input.shown.empty()) continue;
    const Read set = readProperty(written[input.command], name);
    EXPECT_TRUE(sameValue(set, input.unset))
        << command.attribute("name").value() << "." << name << " shows \"" << input.shown << "\" (the game then has "
        << described(set) << "), the game uses " << described(input.unset);
  }
  stopGame();
}
