#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pugi {
class xml_node;
}

namespace Zorvane3D {

// Finds, reads, parses and caches the small XML files that give new
// content its starting shape: a block template per command ("<command>.xml"
// in the media subfolder "templates", group "BlockTemplates": attributes
// and children a new element takes over its schema defaults) and a shader
// preset per name ("<preset>.xml" in "shaders", group "ShaderPresets").
// Each is read at most once per process, found or not. Names come from the
// schema and from agents: an empty name, or one with "/", "\", ".." or a
// control character, is refused and not cached. The returned elements
// belong to the cache and stay valid until dropCache; callers never change
// them. Main thread only.
class BlockDefaultsTemplate {
 public:
  BlockDefaultsTemplate() = delete;

  static pugi::xml_node getTemplateRoot(const std::string& command);
  // The attributes a new element of the schema's `command` starts with:
  // each non-empty schema default (what the game uses for an attribute
  // left out), in schema order, then the block template's, which replace
  // them. A template holds the starting values that differ from what the
  // game uses for a left-out attribute (a new label's "Text").
  static std::vector<std::pair<std::string, std::string>> startingAttributes(const pugi::xml_node& command);
  static pugi::xml_node getShaderPresetRoot(const std::string& preset);
  // The preset as text with `shaderType` set to `preset` (the cached one is
  // not changed); empty when there is no such preset.
  static std::string getShaderPresetXml(const std::string& preset);
  // The root element of "<name>.xml" in `group` (made from the media
  // subfolder `subfolder`), or an empty element.
  static pugi::xml_node getRoot(const std::string& name, const std::string& subfolder, const std::string& group);
  // Whether `group` exists or could be made from `subfolder`; a failure is
  // remembered and not retried.
  static bool ensureGroupRegistered(const std::string& subfolder, const std::string& group);
  static bool isUsableName(const std::string& name);
  // Forgets every cached file and group state (tests; a new engine's media).
  static void dropCache();
};

}  // namespace Zorvane3D
