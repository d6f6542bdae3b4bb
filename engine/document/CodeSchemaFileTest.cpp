// Conformance of the shipped codeSchema.xml with the generators and the Lua
// types that read it. Later subsystems extend the tables here.
#include "engine/core/TimedEngineFixture.h"
#include "engine/document/CodeSchema.h"
#include "engine/document/SchemaValidator.h"
#include "engine/script/binding/LuaBinding.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreMaterialManager.h>
#include <OgreResourceGroupManager.h>

#include <algorithm>

#include <set>
#include <string>
#include <vector>

using namespace Zorvane3D;

namespace {

// Every element name of the generator's keyword table.
const std::vector<std::string> kKeywordTable = {
    "Cube", "Cylinder", "Plane", "Sphere", "Cone", "Torus", "Knot", "Group", "Merge", "Charictar", "Terrain",
    "Level", "If", "Else", "ElseIf", "IfKey", "IfMyPlayer", "IfJoyPressed", "IfButtonPressed", "Loop", "For",
    "Set", "Increment", "Var", "Impulse", "Force", "StopMotion", "Remove", "IfCollision", "Wait", "Timeout",
    "Animate", "SetCamera", "MoveCamera", "CameraController", "SetLevel", "IncrementLevel", "Model", "Function",
    "Call", "SkyBox", "Water", "RotateTowards", "Image", "Rectangle", "Label", "Message", "Button", "Joystick",
    "RoundButton", "TextInput", "List", "Video", "SetRandom", "OnReady", "Vehicle", "SubModel", "VertexList",
    "LoadAnimation", "LoadSound", "PlaySound", "Setup", "Save", "Load", "Array", "SetArray", "IfMouse", "IfRayHit",
    "AddRayCast", "removeAllRays", "ResetCollision", "Material", "Shader", "SetShaderParam", "PointLight",
    "DirectionalLight", "SpotLight", "SetupShadow", "Fog", "Plugin", "Restart", "Connect", "OnConnect",
    "OnDisconnect", "Chat", "PlayersScore", "SetPlayerScore", "Label3D", "Comment"};

// The scene objects: each creates "Zrv" + its name and assigns its attributes.
const std::vector<std::string> kObjectCommands = {
    "Cube", "Cylinder", "Plane", "Sphere", "Cone", "Torus", "Knot", "Group", "Merge", "Label3D", "Model",
    "Charictar", "Vehicle", "SubModel", "SkyBox", "Water", "Terrain", "PointLight", "DirectionalLight",
    "SpotLight", "Material", "Fog", "Image", "Rectangle", "Label", "Message", "Button", "Joystick", "RoundButton",
    "TextInput", "List", "Video", "Chat", "PlayersScore", "Shader"};

// Object commands whose Lua types the engine registers: every attribute of
// theirs must be a writable property.
const std::set<std::string> kRegisteredObjectTypes = {"Cube", "Cylinder", "Plane", "Sphere", "Cone", "Torus",
                                                      "Knot", "Group", "Model", "SubModel", "Vehicle"};

// Attribute types the properties panel has an input or picker for.
const std::set<std::string> kPanelTypes = {
    "string", "code", "number", "int", "boolean", "color", "button", "picker", "optionsPicker",
    "valuesDialogPicker", "animationPicker", "fogPicker", "modelFilePicker", "animationFilePicker",
    "soundFilePicker", "videoFilePicker", "pluginFilePicker", "functionPicker", "soundPicker", "arrayPicker",
    "levelPicker", "skyBoxPicker", "joystickPicker", "collisionPicker", "targetObjectAll", "targetObjectPicker",
    "lookAtObjectPicker", "pickerByType", "pickerPlus", "picture", "shaderPicker"};

// The generator's rule for types whose plain values become Lua strings.
bool isStringType(const std::string& type) {
  return type == "string" || type == "color" || type == "picker" || type == "picture" || type == "code" ||
         type.find("Picker") != std::string::npos;
}

std::vector<std::string> names(const std::vector<pugi::xml_node>& nodes) {
  std::vector<std::string> result;
  for (const auto& node : nodes) result.emplace_back(node.attribute("name").value());
  return result;
}

// Lua that answers which of the listed members the type refuses to be
// assigned: a missing property, a read-only one or a method. A wrong-typed
// value (nil here) is refused with another message and still proves the
// property writable. "absent" when the type is not registered yet.
std::string refusedMembersScript(const std::string& type, const std::vector<std::string>& members) {
  std::string list;
  for (const std::string& member : members) list += "'" + member + "',";
  return "local T = _G['" + type + "']\n"
         "if type(T) ~= 'table' or type(T.new) ~= 'function' then return 'absent' end\n"
         "local made, object = pcall(T.new)\n"
         "if not made then return 'new failed: ' .. tostring(object) end\n"
         "local refused = {}\n"
         "for _, name in ipairs({" + list + "}) do\n"
         "  local ok, err = pcall(function() object[name] = nil end)\n"
         "  local text = tostring(err)\n"
         "  if not ok and (text:find('has no property', 1, true) or text:find('is read-only', 1, true)\n"
         "      or text:find('cannot assign to method', 1, true)) then refused[#refused + 1] = name end\n"
         "end\n"
         "return table.concat(refused, ',')\n";
}

// Scene objects need a scene to be made in.
class ShippedSchema : public Testing::TimedEngineTest {
 protected:
  void SetUp() override {
    Testing::TimedEngineTest::SetUp();
    setupScene();
    Ogre::MaterialManager::getSingleton().create("defaultMaterial", Ogre::RGN_DEFAULT);
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation(ZRV_TEST_MEDIA_DIR, "FileSystem", Ogre::RGN_DEFAULT);
    groups.initialiseResourceGroup(Ogre::RGN_DEFAULT);
    schema = std::make_unique<CodeSchema>(&ogre.root());
  }
  void TearDown() override {
    schema.reset();
    Testing::TimedEngineTest::TearDown();
  }

  std::string refusedMembers(const std::string& type, const std::vector<std::string>& members) {
    auto result = LuaState::run(engine->getLua(), refusedMembersScript(type, members));
    if (!result) return "error: " + result.error;
    return result.values.front().as<std::string>();
  }

  std::unique_ptr<CodeSchema> schema;
};

struct Probe {
  double value = 0;
};

}  // namespace

TEST_F(ShippedSchema, definesEveryKeywordTableName) {
  EXPECT_EQ(kKeywordTable.size(), 89u);
  for (const std::string& name : kKeywordTable) {
    EXPECT_TRUE(schema->getCommand(name)) << name;
    EXPECT_TRUE(schema->isCommand(name)) << name;
  }
  for (const std::string& name : kObjectCommands) {
    EXPECT_TRUE(schema->commandHasFlag(name, "isClassType")) << name;
  }
}

TEST_F(ShippedSchema, commandsOutsideTheEngineListAreNoEditorCommands) {
  for (const pugi::xml_node& command : schema->getCommands("")) {
    const std::string name = command.attribute("name").value();
    if (!schema->isCommand(name)) {
      EXPECT_FALSE(schema->isEditorCommand(name)) << name;
    }
  }
}

TEST_F(ShippedSchema, attributesUseKnownTypesGroupsAndCategories) {
  for (const pugi::xml_node& command : schema->getCommands("")) {
    const std::string name = command.attribute("name").value();
    const std::string category = command.attribute("category").value();
    if (!category.empty() && category != "Varible Picker") {
      EXPECT_TRUE(schema->getCategoryNode(category)) << name << " category " << category;
    }
    std::set<std::string> seen;
    for (const pugi::xml_node& attribute : schema->getAttributes(name, "")) {
      const std::string attributeName = attribute.attribute("name").value();
      EXPECT_TRUE(seen.insert(Zorvane3DUtils::toLower(attributeName)).second) << name << "." << attributeName;
      EXPECT_EQ(kPanelTypes.count(attribute.attribute("type").value()), 1u) << name << "." << attributeName;
      const pugi::xml_attribute group = attribute.attribute("group");
      if (group) {
        EXPECT_GE(schema->getAttributeGroupPriority(group.value()), 0) << name << "." << attributeName;
      }
    }
  }
}

TEST_F(ShippedSchema, assetCommandsAndAssetAttributesGoTogether) {
  for (const pugi::xml_node& command : schema->getCommands("")) {
    const std::string name = command.attribute("name").value();
    EXPECT_EQ(schema->isAssetNode(name), !schema->getAssetsAttributes(name).empty()) << name;
  }
}

TEST_F(ShippedSchema, generatorConstraintsHold) {
  // Else branches come after the first branch's statements.
  for (const pugi::xml_node& command : schema->getCommands("")) {
    const std::string name = command.attribute("name").value();
    const int pass = command.attribute("pass").as_int(0);
    EXPECT_EQ(pass, (name == "ElseIf" || name == "Else") ? 1 : 0) << name;
  }

  struct TypeRule {
    const char* command;
    const char* attribute;
    bool stringType;
  };
  const TypeRule rules[] = {
      // The camera controller's Lua needs these as string literals and the
      // rest as numbers.
      {"CameraController", "name", true}, {"CameraController", "controllerType", true},
      {"CameraController", "lookAtObject", true}, {"CameraController", "collisionShape", true},
      {"CameraController", "keysMode", true}, {"CameraController", "distance", false},
      {"CameraController", "walkSpeed", false}, {"CameraController", "mass", false},
      {"Animate", "transition", true}, {"Animate", "endValue", false}, {"Animate", "seconds", false},
      {"Animate", "repeatCount", false}, {"SetupShadow", "shadowQuality", true},
      {"SetupShadow", "shadowDistance", false}, {"SetShaderParam", "shader", true},
      {"SetShaderParam", "param", true}, {"SetShaderParam", "value", false}, {"SetCamera", "fov", false},
      {"MoveCamera", "moveFarward", false}, {"RotateTowards", "rotationY", false}, {"RotateTowards", "step", false},
      {"SetPlayerScore", "score", false}, {"Wait", "seconds", false}, {"PlaySound", "name", true},
      {"LoadSound", "fileName", true}, {"Save", "file", true}, {"Load", "fileKey", true}};
  for (const TypeRule& rule : rules) {
    const std::string type = schema->getAttributeType(rule.command, rule.attribute);
    EXPECT_FALSE(type.empty()) << rule.command << "." << rule.attribute;
    EXPECT_EQ(isStringType(type), rule.stringType) << rule.command << "." << rule.attribute << " " << type;
  }
  for (const pugi::xml_node& attribute : schema->getAttributes("CameraController", "")) {
    const std::string type = attribute.attribute("type").value();
    if (!isStringType(type)) {
      EXPECT_TRUE(type == "number" || type == "boolean") << attribute.attribute("name").value();
    }
  }

  // A model's animation starts once its children have loaded their clips.
  for (const char* command : {"Model", "Charictar"}) {
    EXPECT_TRUE(schema->hasAttributeFlag(command, "PlayAnimation", "applyAfterChildren")) << command;
  }
  // A vehicle is built from its wheels and car body: they must exist first.
  EXPECT_TRUE(schema->hasAttributeFlag("Vehicle", "collision", "applyAfterChildren"));

  // A present attribute overrides a computed default: these must stay absent
  // from new elements.
  EXPECT_FALSE(schema->getAttribute("Loop", "maxFps").attribute("default"));
  for (const char* command : {"Force", "Impulse"}) {
    for (const char* axis : {"x", "y", "z"}) EXPECT_FALSE(schema->getAttribute(command, axis).attribute("default"));
  }
}

TEST_F(ShippedSchema, namesOfObjectsStayLiteralText) {
  for (const std::string& name : kObjectCommands) {
    EXPECT_TRUE(schema->hasAttributeFlag(name, "name", "valueStringLiteral")) << name;
    for (const pugi::xml_node& attribute : schema->getAttributes(name, "")) {
      if (*attribute.attribute("referencesCommand").value() == '\0') continue;
      EXPECT_TRUE(schema->hasAttributeFlag(name, attribute.attribute("name").value(), "valueStringLiteral"))
          << name << "." << attribute.attribute("name").value();
    }
  }
}

// A literal attribute is free text of its own: never a reference to an
// element, an asset, a choice of a list or a name the generator keeps as a
// name, which each have their own rule.
TEST_F(ShippedSchema, literalAttributesAreFreeText) {
  int literals = 0;
  for (const pugi::xml_node& command : schema->getCommands("")) {
    for (const pugi::xml_node& attribute : schema->getAttributes(command.attribute("name").value(), "")) {
      if (!CodeSchema::isLiteral(attribute)) continue;
      ++literals;
      const std::string where = std::string(command.attribute("name").value()) + "." + attribute.attribute("name").value();
      EXPECT_TRUE(isStringType(attribute.attribute("type").value())) << where;
      for (const char* other : {"referencesCommand", "hasAssets", "values", "valueStringLiteral"}) {
        EXPECT_FALSE(attribute.attribute(other)) << where << " is literal and has " << other;
      }
    }
  }
  EXPECT_GT(literals, 0);
}

TEST_F(ShippedSchema, engineFacingValuesAreThoseTheEngineActsOn) {
  for (const char* light : {"PointLight", "DirectionalLight", "SpotLight"}) {
    EXPECT_EQ(schema->getCommandRemovalRefresh(light), "lighting") << light;
  }
  EXPECT_EQ(schema->getCommandRemovalRefresh("Shader"), "shaders");
  EXPECT_TRUE(schema->isGlobalCommand("engine"));
  EXPECT_TRUE(schema->commandHasFlag("IfMouse", "triggersMeshCache"));

  // The crash guard steps down this ladder; 0 means "no cap" and must not be
  // a step, or a crashing shader would be raised back to full size.
  const pugi::xml_node sizes = schema->getAttribute("Shader", "screenRenderSize");
  const std::vector<std::string> ladder = Zorvane3DUtils::splitString(sizes.attribute("values").value(), '|');
  ASSERT_FALSE(ladder.empty());
  for (const std::string& step : ladder) {
    EXPECT_TRUE(Zorvane3DUtils::isInteger(step, false) && std::stoi(step) > 0) << step;
  }
  EXPECT_NE(std::find(ladder.begin(), ladder.end(), sizes.attribute("default").value()), ladder.end());

  // A call's arguments are the attributes of its own command, beside the
  // function's name; names are case-sensitive, so no second entry in lower
  // case may list others.
  const std::vector<std::string> arguments = names(schema->getAttributes("Call", ""));
  EXPECT_EQ(arguments, (std::vector<std::string>{"funcName", "arg1", "arg2", "arg3", "arg4"}));
  EXPECT_FALSE(schema->getCommand("call"));
}

TEST_F(ShippedSchema, typicalDocumentPassesTheValidator) {
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(R"(<Quillmoor3D>
    <Setup frameRate="60"/>
    <Material name="Stone" color="0x808080"/>
    <Level name="Start">
      <Cube name="Box" texture="Stone" shadowType="None">
        <IfMouse eventType="Click"><Set var="Box.y" value="10"/></IfMouse>
        <Loop><If var="Box.y" gt="5"><Increment var="Box.y" value="-1"/><Else><Remove/></Else></If></Loop>
      </Cube>
      <Model name="Ship" fileName="ship.mesh"><SubModel subModelNumber="1"/></Model>
      <PointLight name="Lamp" castShadows="1"/>
    </Level>
    <Shader name="Glow" target="Screen" screenRenderSize="1080">
      <ShaderParam name="strength" type="float" value="1"/>
      <PixelShader><If var="strength" gt="0.5"><ShaderCode code="x = 1.0;"/><ElseIf var="strength" gt="0.1"/><Else/></If></PixelShader>
    </Shader>
  </Quillmoor3D>)"));
  EXPECT_EQ(SchemaValidator::validate(document.document_element(), *schema, 50), std::vector<std::string>{});
}

TEST_F(ShippedSchema, objectAttributesAreWritablePropertiesOfTheirLuaTypes) {
  for (const std::string& command : kObjectCommands) {
    std::vector<std::string> members;
    for (const pugi::xml_node& attribute : schema->getAttributes(command, "")) {
      // Buttons are editor actions, never values of the element.
      if (attribute.attribute("hidden").as_bool(false) || std::string(attribute.attribute("type").value()) == "button") {
        continue;
      }
      members.emplace_back(attribute.attribute("name").value());
    }
    const std::string refused = refusedMembers("Zrv" + command, members);
    if (kRegisteredObjectTypes.count(command)) {
      EXPECT_EQ(refused, "") << command;
    } else {
      EXPECT_TRUE(refused == "absent" || refused.empty()) << command << ": " << refused;
    }
  }
}

TEST_F(ShippedSchema, writablePropertyCheckFindsMissingAndReadOnlyMembers) {
  lua_State* L = engine->getLua();
  LuaClass<Probe>(L, "ZrvProbe")
      .constructors<Probe()>()
      .property("value", [](const Probe& p) { return p.value; }, [](Probe& p, double v) { p.value = v; })
      .readOnly("fixed", [](const Probe& p) { return p.value; })
      .method("reset", [](Probe& p) { p.value = 0; });
  EXPECT_EQ(refusedMembers("ZrvProbe", {"value", "fixed", "missing", "reset"}), "fixed,missing,reset");
  EXPECT_EQ(refusedMembers("ZrvAbsent", {"value"}), "absent");
}
