// The keyword table: the generator of every element name of the document.
#include "engine/script/ScriptParser.h"
#include "engine/document/SchemaValidator.h"

#include "engine/commands/AddRayCastParser.h"
#include "engine/commands/AnimateParser.h"
#include "engine/commands/ArrayParser.h"
#include "engine/commands/CallParser.h"
#include "engine/commands/CameraControllerParser.h"
#include "engine/commands/ConnectParser.h"
#include "engine/commands/ConnectionEventParser.h"
#include "engine/commands/ElseIfParser.h"
#include "engine/commands/ElseParser.h"
#include "engine/commands/ForParser.h"
#include "engine/commands/FunctionParser.h"
#include "engine/commands/IfButtonPressedParser.h"
#include "engine/commands/IfCollisionParser.h"
#include "engine/commands/IfJoyPressedParser.h"
#include "engine/commands/IfKeyParser.h"
#include "engine/commands/IfMouseParser.h"
#include "engine/commands/IfMyPlayerParser.h"
#include "engine/commands/IfParser.h"
#include "engine/commands/IfRayHitParser.h"
#include "engine/commands/IncrementLevelParser.h"
#include "engine/commands/IncrementParser.h"
#include "engine/commands/LoadAnimationParser.h"
#include "engine/commands/LoadParser.h"
#include "engine/commands/LoopParser.h"
#include "engine/commands/MoveCameraParser.h"
#include "engine/commands/OnReadyParser.h"
#include "engine/commands/PushParser.h"
#include "engine/commands/RemoveAllRaysParser.h"
#include "engine/commands/RemoveParser.h"
#include "engine/commands/ResetCollisionParser.h"
#include "engine/commands/RestartParser.h"
#include "engine/commands/RotateTowardsParser.h"
#include "engine/commands/SaveParser.h"
#include "engine/commands/SetArrayParser.h"
#include "engine/commands/SetCameraParser.h"
#include "engine/commands/SetLevelParser.h"
#include "engine/commands/SetParser.h"
#include "engine/commands/SetPlayerScoreParser.h"
#include "engine/commands/SetShaderParamParser.h"
#include "engine/commands/SetRandomParser.h"
#include "engine/commands/SetupParser.h"
#include "engine/commands/SetupShadowParser.h"
#include "engine/commands/SoundCommandParser.h"
#include "engine/commands/StopMotionParser.h"
#include "engine/commands/TimeoutParser.h"
#include "engine/commands/VarParser.h"
#include "engine/commands/VertexListParser.h"
#include "engine/commands/WaitParser.h"
#include "engine/script/ButtonParser.h"
#include "engine/script/CharacterParser.h"
#include "engine/script/ChatParser.h"
#include "engine/script/CommentParser.h"
#include "engine/script/ConeParser.h"
#include "engine/script/CubeParser.h"
#include "engine/script/CylinderParser.h"
#include "engine/script/DirectionalLightParser.h"
#include "engine/script/FogParser.h"
#include "engine/script/GroupParser.h"
#include "engine/script/ImageParser.h"
#include "engine/script/JoystickParser.h"
#include "engine/script/KnotParser.h"
#include "engine/script/Label3DParser.h"
#include "engine/script/LabelParser.h"
#include "engine/script/LevelParser.h"
#include "engine/script/ListParser.h"
#include "engine/script/MaterialParser.h"
#include "engine/script/MergeParser.h"
#include "engine/script/MessageParser.h"
#include "engine/script/ModelParser.h"
#include "engine/script/PlaneParser.h"
#include "engine/script/PlayersScoreParser.h"
#include "engine/script/PluginParser.h"
#include "engine/script/PointLightParser.h"
#include "engine/script/RectangleParser.h"
#include "engine/script/RoundButtonParser.h"
#include "engine/script/ShaderParser.h"
#include "engine/script/SkyBoxParser.h"
#include "engine/script/SphereParser.h"
#include "engine/script/SpotLightParser.h"
#include "engine/script/SubModelParser.h"
#include "engine/script/TerrainParser.h"
#include "engine/script/TextInputParser.h"
#include "engine/script/TorusParser.h"
#include "engine/script/VehicleParser.h"
#include "engine/script/VideoParser.h"
#include "engine/script/WaterParser.h"

#include <utility>

namespace Zorvane3D {

namespace {

using GeneratorFactory = std::shared_ptr<CommandBase> (*)();

// Gives each row of the table a function of one and the same type, whatever generator it makes; a
// plain function pointer is also what lets the table be constexpr. A class named in a row must
// derive publicly from CommandBase and be constructible without arguments, or the row does not
// compile.
template <class Generator>
std::shared_ptr<CommandBase> make() {
  // The shared pointer is made for the concrete class and then converted, so it destroys the
  // object as that class even though the table hands it out as a CommandBase.
  return std::make_shared<Generator>();
}

// Element names are exact and case-sensitive ("Charictar", "removeAllRays").
// Every command of the document has its row and its generator.
constexpr std::pair<const char*, GeneratorFactory> kKeywordTable[] = {
    {"Cube", make<CubeParser>},
    {"Cylinder", make<CylinderParser>},
    {"Plane", make<PlaneParser>},
    {"Sphere", make<SphereParser>},
    {"Cone", make<ConeParser>},
    {"Torus", make<TorusParser>},
    {"Knot", make<KnotParser>},
    {"Group", make<GroupParser>},
    {"Merge", make<MergeParser>},
    {"Charictar", make<CharacterParser>},
    {"Terrain", make<TerrainParser>},
    {"Level", make<LevelParser>},
    {"If", make<IfParser>},
    {"Else", make<ElseParser>},
    {"ElseIf", make<ElseIfParser>},
    {"IfKey", make<IfKeyParser>},
    {"IfMyPlayer", make<IfMyPlayerParser>},
    {"IfJoyPressed", make<IfJoyPressedParser>},
    {"IfButtonPressed", make<IfButtonPressedParser>},
    {"Loop", make<LoopParser>},
    {"For", make<ForParser>},
    {"Set", make<SetParser>},
    {"Increment", make<IncrementParser>},
    {"Var", make<VarParser>},
    {"Impulse", make<ImpulseParser>},
    {"Force", make<ForceParser>},
    {"StopMotion", make<StopMotionParser>},
    {"Remove", make<RemoveParser>},
    {"IfCollision", make<IfCollisionParser>},
    {"Wait", make<WaitParser>},
    {"Timeout", make<TimeoutParser>},
    {"Animate", make<AnimateParser>},
    {"SetCamera", make<SetCameraParser>},
    {"MoveCamera", make<MoveCameraParser>},
    {"CameraController", make<CameraControllerParser>},
    {"SetLevel", make<SetLevelParser>},
    {"IncrementLevel", make<IncrementLevelParser>},
    {"Model", make<ModelParser>},
    {"Function", make<FunctionParser>},
    {"Call", make<CallParser>},
    {"SkyBox", make<SkyBoxParser>},
    {"Water", make<WaterParser>},
    {"RotateTowards", make<RotateTowardsParser>},
    {"Image", make<ImageParser>},
    {"Rectangle", make<RectangleParser>},
    {"Label", make<LabelParser>},
    {"Message", make<MessageParser>},
    {"Button", make<ButtonParser>},
    {"Joystick", make<JoystickParser>},
    {"RoundButton", make<RoundButtonParser>},
    {"TextInput", make<TextInputParser>},
    {"List", make<ListParser>},
    {"Video", make<VideoParser>},
    {"SetRandom", make<SetRandomParser>},
    {"OnReady", make<OnReadyParser>},
    {"Vehicle", make<VehicleParser>},
    {"SubModel", make<SubModelParser>},
    {"VertexList", make<VertexListParser>},
    {"LoadAnimation", make<LoadAnimationParser>},
    {"LoadSound", make<LoadSoundParser>},
    {"PlaySound", make<PlaySoundParser>},
    {"Setup", make<SetupParser>},
    {"Save", make<SaveParser>},
    {"Load", make<LoadParser>},
    {"Array", make<ArrayParser>},
    {"SetArray", make<SetArrayParser>},
    {"IfMouse", make<IfMouseParser>},
    {"IfRayHit", make<IfRayHitParser>},
    {"AddRayCast", make<AddRayCastParser>},
    {"removeAllRays", make<RemoveAllRaysParser>},
    {"ResetCollision", make<ResetCollisionParser>},
    {"Material", make<MaterialParser>},
    {"Shader", make<ShaderParser>},
    {"SetShaderParam", make<SetShaderParamParser>},
    {"PointLight", make<PointLightParser>},
    {"DirectionalLight", make<DirectionalLightParser>},
    {"SpotLight", make<SpotLightParser>},
    {"SetupShadow", make<SetupShadowParser>},
    {"Fog", make<FogParser>},
    {"Plugin", make<PluginParser>},
    {"Restart", make<RestartParser>},
    {"Connect", make<ConnectParser>},
    {"OnConnect", make<OnConnectParser>},
    {"OnDisconnect", make<OnDisconnectParser>},
    {"Chat", make<ChatParser>},
    {"PlayersScore", make<PlayersScoreParser>},
    {"SetPlayerScore", make<SetPlayerScoreParser>},
    {"Label3D", make<Label3DParser>},
    {"Comment", make<CommentParser>},
};

// Adding or removing a row means changing this number too, which catches a row lost by accident.
// It counts rows and not distinct names: if one row were renamed to "Cube", the count would still
// match, and the later of the two rows would win when the table is filled.
static_assert(std::size(kKeywordTable) == 89);

}  // namespace

// Builds one generator per name, and that object then serves every element of the name. A Group
// inside a Group reaches the same GroupParser while the outer call is still running, so a
// generator that keeps data about the current element in its members must expect to be entered
// again before it has returned.
void ScriptParser::initLuaCommand() {
  // Clearing first also drops names that were registered from outside the table, which overwriting
  // alone would leave behind. It releases the map's hold on the old generators and invalidates
  // iterators into the map, such as the one parseXmlCommandAsCodeBlock holds during a getScript
  // call, so this must not run from within a generation. No lock is taken here.
  commands.clear();
  // The factories run on each call, so a second call gives new objects without the state of the
  // earlier ones. The C string of the row becomes a std::string key, and look-ups therefore
  // compare the text and not the pointer.
  for (const auto& [name, factory] : kKeywordTable) commands[name] = factory();
}

// Uses find and not the index operator, which would insert an empty entry for a name that was only
// asked about. The match is exact: "Cube" is answered by its generator, while "cube" is not in the
// table and so counts as taking children. Until the table is filled, that answer holds for every
// name.
bool ScriptParser::takesChildren(const std::string& command) const {
  const auto found = commands.find(command);
  // The order of the tests matters: the iterator may be read only after the comparison with end,
  // and the generator called only after the null check. A name registered with a null generator is
  // treated like an unknown one and gives true.
  return found == commands.end() || !found->second || found->second->takesChildren();
}

// Both sides have to agree. A parent whose generator takes no children refuses every child,
// whatever the schema allows, and a parent that takes children can still be refused a particular
// one by the nesting rules. The child's name is not looked up in the keyword table, so a name
// without a generator is judged by the schema alone.
bool ScriptParser::mayHold(const std::string& parent, const std::string& child) const {
  // The generator's answer comes first and spares the schema look-up when it is no. The null test
  // must stand before the schema is dereferenced; with no schema there are no nesting rules to
  // apply, and the generator's answer decides.
  return takesChildren(parent) && (!schema || SchemaValidator::isNestingAllowed(*schema, parent, child));
}

}  // namespace Zorvane3D
