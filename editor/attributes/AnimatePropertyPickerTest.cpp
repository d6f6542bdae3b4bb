// The property picker of an Animate command offers what Animate animates:
// for every object type of the shipped schema, each property the picker
// lists is tweened when a game plays an Animate on it, and nothing that is
// no number (a Rectangle's colour and name) is listed.
#include "editor/attributes/AttributeContext.h"
#include "editor/attributes/PanelGameFixture.h"
#include "editor/attributes/VarPicker.h"
#include "engine/document/CodeSchema.h"
#include "engine/script/AnimatableProperties.h"
#include "engine/script/ScriptParser.h"
#include "testing/FramesUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using Names = std::vector<std::string>;

constexpr const char* kNotFound = "not found in target object";

// The panel's game fixture for the headless engine it readies for every
// object type (Water's programs included).
class AnimatePropertyPickerTest : public PanelGameTest {
 protected:
  void SetUp() override {
    PanelGameTest::SetUp();
    context.engine = engine.get();
    picker.setContext(&context);
  }

  // The items of the source labelled `source` that the picker of the
  // first Animate inside `document` offers for its `property`.
  Names offered(const std::string& document, const std::string& source) {
    pugi::xml_document xml;
    EXPECT_TRUE(xml.load_string(document.c_str())) << document;
    pugi::xml_node animate = xml.find_node([](const pugi::xml_node& node) {
      return std::string(node.name()) == "Animate";
    });
    Names values;
    for (const VarPickerDataSource& found : picker.collectSourcesFor(animate, "property")) {
      if (found.name != source) continue;
      for (const VarPickerItem& item : found.items) values.push_back(item.value);
    }
    return values;
  }

  // Plays `open` + Animate elements on each of `properties` + `close`:
  // first to read where each starts, then with each moving from there to
  // an end value of its own (1 from 0, else 0), each Animate finding its
  // property and reaching that end, with no line saying one was not found.
  void expectAnimated(const std::string& kind, const std::string& open, const std::string& close,
                      const Names& properties) {
    const long notFoundBefore = logCount(kNotFound);
    std::map<std::string, float> starts;
    std::string animates;
    for (const std::string& property : properties) {
      animates += R"(<Animate property=")" + property + R"(" endValue="0" seconds="600"/>)";
    }
    playDocument(open + animates + close);
    for (auto& [identity, inner] : engine->animations) {
      for (auto& [key, animation] : inner) starts[key] = animation.startValue;
    }
    stopGame();
    animates.clear();
    for (const std::string& property : properties) {
      const std::string key = keyOf(property);
      EXPECT_TRUE(starts.contains(key)) << kind << "." << property << " is not animated";
      animates += R"(<Animate property=")" + property + R"(" endValue=")" + (starts[key] == 0.0f ? "1" : "0") +
                  R"(" seconds="0.25"/>)";
    }
    playDocument(open + animates + close);
    std::map<std::string, LuaTable> targets;
    for (auto& [identity, inner] : engine->animations) {
      for (auto& [key, animation] : inner) targets.emplace(key, animation.target);
    }
    EXPECT_TRUE(framesUntil([this] { frame(); }, [this] { return engine->animations.empty(); },
                            std::chrono::seconds(20)))
        << kind << ": the animations do not end";
    for (const std::string& property : properties) {
      const std::string key = keyOf(property);
      const auto target = targets.find(key);
      if (target == targets.end()) {
        ADD_FAILURE() << kind << "." << property << " is not animated";
        continue;
      }
      const LuaValue now = target->second.get<LuaValue>(key);
      EXPECT_TRUE(isAnimatableValue(now.type())) << kind << "." << property;
      if (isAnimatableValue(now.type())) {
        EXPECT_NE(now.as<float>(), starts[key]) << kind << "." << property << " stays where it started";
      }
    }
    EXPECT_EQ(logCount(kNotFound), notFoundBefore) << kind;
    EXPECT_EQ(logCount("Error updating animated property"), 0) << kind;
    EXPECT_EQ(luaErrors(), Names{}) << kind;
    targets.clear();  // before the game's Lua state goes
    stopGame();
  }
  static std::string keyOf(const std::string& property) { return property.substr(property.rfind('.') + 1); }

  AttributeContext context;
  VarPicker picker;
};

}  // namespace

TEST_F(AnimatePropertyPickerTest, everyPropertyOfferedForEachObjectTypeIsAnimatedByAnimate) {
  CodeSchema& schema = *ScriptParser::getInstance()->getCodeSchema();
  Names kinds;
  for (const char* category : {"3D Models", "2D Models", "Models"}) {
    for (const pugi::xml_node& command : schema.getCommandsByCategory(category)) {
      kinds.push_back(command.attribute("name").value());
    }
  }
  ASSERT_GE(kinds.size(), 20u);
  Names offeringNothing;
  for (const std::string& kind : kinds) {
    SCOPED_TRACE(kind);
    const std::string inside = "<Level name=\"A\"><" + kind + " name=\"obj\">";
    const Names properties = offered(inside + "<Animate name=\"anim\"/></" + kind + "></Level>",
                                     "This (" + std::string(schema.getCommand(kind).attribute("en_caption").value()) +
                                         " - obj)");
    if (properties.empty()) {
      offeringNothing.push_back(kind);
      continue;
    }
    // Water's object needs its GPU programs, which a headless engine lacks:
    // it is never made, so no Animate inside it runs.
    if (kind == "Water") continue;
    expectAnimated(kind, inside, "</" + kind + "></Level>", properties);
  }
  EXPECT_EQ(offeringNothing, Names{});
}

TEST_F(AnimatePropertyPickerTest, systemObjectsOfferWhatAnimateAnimates) {
  const std::string document = R"(<Level name="A"><Animate name="anim"/></Level>)";
  const Names camera = offered(document, "Camera");
  EXPECT_EQ(camera, (Names{"camera.x", "camera.y", "camera.z", "camera.rotationX", "camera.rotationY",
                           "camera.rotationZ", "camera.orientationX", "camera.orientationY", "camera.orientationZ",
                           "camera.orientationW"}));
  const Names random = offered(document, "Random");
  EXPECT_EQ(random, (Names{"random.seed", "random.min", "random.max"})) << "no yes-or-no setting";
  EXPECT_EQ(offered(document, "Mouse"), Names{}) << "read only";
  EXPECT_EQ(offered(document, "Engine"), Names{}) << "read only";
  Names all = camera;
  all.insert(all.end(), random.begin(), random.end());
  expectAnimated("system objects", R"(<Level name="A">)", "</Level>", all);
}

TEST_F(AnimatePropertyPickerTest, aRectanglesPickerOffersItsNumbersAndNeitherColourNorName) {
  const std::string document = R"(<Level name="A"><Rectangle name="card"><Animate name="anim"/></Rectangle></Level>)";
  const Names offeredHere = offered(document, "This (Rectangle - card)");
  EXPECT_EQ(std::count(offeredHere.begin(), offeredHere.end(), "color"), 0);
  EXPECT_EQ(std::count(offeredHere.begin(), offeredHere.end(), "name"), 0);
  for (const char* number : {"x", "y", "alpha", "rotation", "rectWidth", "rectHeight"}) {
    EXPECT_EQ(std::count(offeredHere.begin(), offeredHere.end(), number), 1) << number;
  }
  // Elsewhere than in Animate's property the picker keeps listing them all.
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(R"(<Level name="A"><Rectangle name="card"><Set name="s"/></Rectangle></Level>)"));
  pugi::xml_node set = xml.find_node([](const pugi::xml_node& node) { return std::string(node.name()) == "Set"; });
  const auto& sources = picker.collectSourcesFor(set, "var");
  ASSERT_FALSE(sources.empty());
  Names all;
  for (const VarPickerItem& item : sources.front().items) all.push_back(item.value);
  EXPECT_EQ(std::count(all.begin(), all.end(), "color"), 1);
}
