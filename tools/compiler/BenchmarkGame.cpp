#include "tools/compiler/BenchmarkGame.h"

#include <sstream>
#include <string>
#include <string_view>

namespace Zorvane3D {

namespace {

// One object of the command: its name, every attribute that has a default
// at that default, a position and, for a call, a function the game defines;
// inside the first parent the schema requires, if it names one other than a
// group or level.
void addObject(pugi::xml_node container, const pugi::xml_node& command, int serial) {
  const std::string name = command.attribute("name").value();
  pugi::xml_node parent = container;
  const std::string allowedParents = command.attribute("allowedParents").value();
  if (!allowedParents.empty() && allowedParents.find("Group") == std::string::npos &&
      allowedParents.find("Level") == std::string::npos) {
    const std::string first = allowedParents.substr(0, allowedParents.find(','));
    parent = container.append_child(first.c_str());
    parent.append_attribute("name") = ("holder" + std::to_string(serial)).c_str();
  }
  pugi::xml_node element = parent.append_child(name.c_str());
  for (const pugi::xml_node& attribute : command.children("attribute")) {
    const std::string attributeName = attribute.attribute("name").value();
    const char* fallback = attribute.attribute("default").value();
    if (attributeName == "name") {
      element.append_attribute("name") = (name + std::to_string(serial)).c_str();
    } else if (attributeName == "x" || attributeName == "y" || attributeName == "z") {
      element.append_attribute(attributeName.c_str()) = (serial * 7 + attributeName[0]) % 500;
    } else if (std::string_view(attribute.attribute("type").value()) == "functionPicker") {
      // The function of the object's own block of game logic, so a call
      // runs the lookup and dispatch of a function the game defines.
      element.append_attribute(attributeName.c_str()) = ("tick" + std::to_string(serial / 30)).c_str();
    } else if (name == "Animate" && (attributeName == "property" || attributeName == "endValue")) {
      // A tween needs its target and end: a variable of the object's group.
      const std::string value = attributeName == "endValue" ? "10" : "step" + std::to_string(serial / 30);
      element.append_attribute(attributeName.c_str()) = value.c_str();
    } else if (*fallback && !attribute.attribute("referencesCommand")) {
      element.append_attribute(attributeName.c_str()) = fallback;
    }
  }
}

// A function whose body nests a rated loop, a condition with its branches
// and a counted loop, as a game's logic does, with a wait, a time-out, a
// ready action, an array, saved values, random numbers, level changes, a
// tween and the camera's controller, placement and moves inside; the
// blocks are compiled inside each other, so they show whether
// checking them stays linear in depth.
void addFlowBlock(pugi::xml_node container, int serial) {
  const std::string name = "tick" + std::to_string(serial);
  const std::string block = R"(<Function name=")" + name + R"("><Var var="count" value="0"/>
    <Array name="hits)" + std::to_string(serial) + R"("/>
    <Load file="progress" fileKey="best" target="count"/>
    <Loop maxFps="30" until="count" ge="100">
      <If var="count" ls="50"><Increment var="count" value="1"/>
        <ElseIf var="count" eq="75"><Set var="count" value="76"/></ElseIf>
        <Else><For var="i" from="1" to="3"><If var="i" eq="2"><Call funcName=")" +
                            name + R"(" arg1="count"/></If></For></Else>
      </If>
      <Animate property="count" endValue="10" seconds="0.5" goBack="1"><MoveCamera moveFarward="5" moveUp="count"/></Animate>
      <Wait seconds="1"><SetArray name="hits)" + std::to_string(serial) + R"(" posX="count" value="1"/>
        <Timeout seconds="0.5"><Save file="progress" fileKey="best" value="count"/><IncrementLevel/></Timeout>
      </Wait>
    </Loop>
    <OnReady><SetRandom seed="42" max="6" integerNumbers="1"/><SetLevel name="level0"/></OnReady>
    <CameraController controllerType="follow" lookAtObject="group0" distance="300"><SetCamera x="0" y="10" z="-20" fov="60"/>
      <Model name="hero)" + std::to_string(serial) + R"("><LoadAnimation fileName="walk.md5anim" name="walk"/></Model></CameraController>
    <If var="count" gt="1000"><Restart/></If></Function>)";
  pugi::xml_document fragment;
  fragment.load_string(block.c_str());
  container.append_copy(fragment.document_element());
}

}  // namespace

std::string buildBenchmarkGame(const std::vector<pugi::xml_node>& commands, int objects, bool flat) {
  pugi::xml_document document;
  pugi::xml_node root = document.append_child("Quillmoor3D");
  root.append_attribute("name") = "Benchmark";
  pugi::xml_node level;
  pugi::xml_node group;
  for (int i = 0; i < objects; ++i) {
    if (i % 300 == 0 && (!flat || !level)) {
      level = root.append_child("Level");
      level.append_attribute("name") = ("level" + std::to_string(i / 300)).c_str();
    }
    if (!flat && i % 30 == 0) {
      group = level.append_child("Group");
      group.append_attribute("name") = ("group" + std::to_string(i / 30)).c_str();
    }
    if (i % 30 == 0) addFlowBlock(flat ? level : group, i / 30);
    addObject(flat ? level : group, commands[static_cast<std::size_t>(i) % commands.size()], i);
  }
  std::ostringstream text;
  document.save(text, "", pugi::format_raw);
  return text.str();
}

}  // namespace Zorvane3D
