// The three actions of the "button" attributes.
#include "editor/attributes/AttributeContext.h"
#include "editor/attributes/ButtonInput.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/core/ZrvViewpoint.h"
#include "engine/document/ZrvEditGroup.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/script/ZrvEulerHelper.h"

#include <OgreQuaternion.h>
#include <OgreSceneNode.h>
#include <OgreVector.h>
#include <imgui.h>
#include <pugixml.hpp>

#include <array>
#include <memory>
#include <string>
#include <utility>

namespace Zorvane3D {

namespace {

// The button every action draws: the schema's caption (else the name),
// as wide as the value column. True in the frame it is pressed.
bool actionButton(const std::string& name, const pugi::xml_node& schemaAttribute) {
  // pugixml gives an empty string for a missing attribute, never null, so the first character can
  // be tested directly. The part after ## keeps ids apart when two buttons share a caption.
  const char* caption = schemaAttribute.attribute("en_caption").value();
  const std::string label = (*caption ? std::string(caption) : name) + "##btn_" + name;
  return RecordedWidgets::button(label.c_str(), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
}

// Both lists run in the same order, so an index means the same angle in either form.
constexpr std::array<const char*, 3> kRotationNames = {"rotationX", "rotationY", "rotationZ"};
constexpr std::array<const char*, 3> kPitchYawRollNames = {"pitch", "yaw", "roll"};

}  // namespace

void saveAsShaderButton(const std::string& name, pugi::xml_node& command, const pugi::xml_node& schemaAttribute,
                        AttributeContext* context) {
  if (!actionButton(name, schemaAttribute)) return;
  // The dialog is the shell's; without its callback a press does nothing.
  if (context && context->saveShaderDialogCallback) context->saveShaderDialogCallback(command);
}

void updatePluginButton(const std::string& name, pugi::xml_node& command, const pugi::xml_node& schemaAttribute,
                        AttributeContext* context) {
  if (!actionButton(name, schemaAttribute)) return;
  if (!context || !context->updatePluginFromServerCallback) return;
  const std::string fileName = command.attribute("fileName").value();
  // A command that names no file has nothing to ask the server for, so the press ends here.
  if (!fileName.empty()) context->updatePluginFromServerCallback(command, fileName);
}

// Copies the camera's position and rotation into the command on a press, and sends each value to
// the running object as well.
void useCurrentPositionButton(const std::string& name, pugi::xml_node& command, const pugi::xml_node& schemaAttribute,
                              AttributeContext* context) {
  if (!actionButton(name, schemaAttribute)) return;
  Zorvane3DEngine* engine = context ? context->engine : nullptr;
  Ogre::SceneNode* camera = engine ? engine->getCamNode() : nullptr;
  // The position comes from the camera and the rotation from its node. Both are checked before the
  // document is touched, so a press without them changes nothing.
  if (!camera || !engine->getCamera()) return;
  const Ogre::Vector3 position = ZrvViewpoint::of(*engine->getCamera()).eye;
  const int id = command.attribute("id").as_int(0);
  float pitch = 0;
  float yaw = 0;
  float roll = 0;
  ZrvEulerHelper::decomposeYXZ(camera->getOrientation(), pitch, yaw, roll);
  // The command keeps the form of rotation it already has.
  const bool asRotation = command.attribute("rotationX") || command.attribute("rotationY") ||
                          command.attribute("rotationZ");
  // A command with neither form, or with only pitch, yaw or roll, gets those three names.
  const auto& names = asRotation ? kRotationNames : kPitchYawRollNames;
  const auto& dropped = asRotation ? kPitchYawRollNames : kRotationNames;

  const std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
  // Lives until the function returns, so the removals and the six writes fall into one edit group.
  const ZrvEditGroup group(store);
  // The other form is removed, so the command never holds two rotations that disagree.
  for (const char* gone : dropped) store->removeAttribute(command, gone);
  // Pitch and yaw change sign on the way and roll does not: 10, 20 and 5 are written as -10, -20
  // and 5.
  const std::pair<const char*, float> writes[] = {
      {"x", position.x}, {"y", position.y}, {"z", position.z}, {names[0], -pitch}, {names[1], -yaw}, {names[2], roll}};
  for (const auto& [attribute, value] : writes) {
    // std::to_string writes six decimals, so 1.5 becomes "1.500000"; the document and the running
    // object get the same text.
    const std::string text = std::to_string(value);
    store->setAttribute(command, attribute, text);
    engine->updateLuaAttribute(id, attribute, text, "number");
  }
}

}  // namespace Zorvane3D
