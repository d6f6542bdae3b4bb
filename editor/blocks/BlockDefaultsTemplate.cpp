/*
 * Answers lookups of small XML files from a process-wide cache, reading through OGRE's resource
 * groups on the first request for a name. Template and preset lookups both end in getRoot, which
 * checks the name, then the cache, and only then has ensureGroupRegistered make the group. The
 * elements handed out point into the cached documents, so startingAttributes copies values out as
 * strings and getShaderPresetXml edits a copy.
 */
#include "editor/blocks/BlockDefaultsTemplate.h"

#include "utils/core/ZrvLog.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/XmlUtils.h"

#include <OgreResourceGroupManager.h>
#include <pugixml.hpp>

#include <memory>
#include <unordered_map>

namespace Zorvane3D {

namespace {

struct Cache {
  std::unordered_map<std::string, std::unique_ptr<pugi::xml_document>> documents;
  // 1: the group was made; -1: making it failed.
  std::unordered_map<std::string, int> groups;
};

Cache& cache() {
  static Cache instance;
  return instance;
}

}  // namespace

bool BlockDefaultsTemplate::isUsableName(const std::string& name) {
  if (name.empty() || name.find("..") != std::string::npos) return false;
  for (const char c : name) {
    // Plain char may be signed: without the cast, a UTF-8 byte such as 0xC3 would be negative,
    // compare below 0x20 and be refused.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

bool BlockDefaultsTemplate::ensureGroupRegistered(const std::string& subfolder, const std::string& group) {
  auto& groups = cache().groups;
  if (auto known = groups.find(group); known != groups.end()) return known->second == 1;
  bool made = false;
  try {
    made = FileManager::registerMediaSubfolderGroup(subfolder, group, true);
  } catch (const std::exception& error) {
    ZrvLog::message("Error in BlockDefaultsTemplate::ensureGroupRegistered: " + std::string(error.what()));
  }
  // Reached after an exception too, so a throw and a plain false both leave -1 behind.
  groups[group] = made ? 1 : -1;
  return made;
}

pugi::xml_node BlockDefaultsTemplate::getRoot(const std::string& name, const std::string& subfolder,
                                              const std::string& group) {
  // Before OGRE's resources exist nothing is looked up, nor remembered.
  if (!isUsableName(name) || !Ogre::ResourceGroupManager::getSingletonPtr()) return {};
  // The group keeps equal names apart, as in "BlockTemplates/Cube" and "ShaderPresets/Cube". The
  // subfolder is not in the key, so a group must always be asked for with the same one.
  const std::string key = group + "/" + name;
  auto& documents = cache().documents;
  if (auto cached = documents.find(key); cached != documents.end()) return cached->second->document_element();
  auto document = std::make_unique<pugi::xml_document>();
  if (ensureGroupRegistered(subfolder, group)) {
    // A missing or unreadable file is remembered as an empty document.
    try {
      const std::string text = FileManager::openFile(name + ".xml", group);
      const pugi::xml_parse_result parsed = document->load_buffer(text.data(), text.size(), pugi::parse_default);
      if (!parsed) {
        ZrvLog::message("BlockDefaultsTemplate: failed to parse " + subfolder + "/" + name + ".xml: " +
                        parsed.description());
      }
    } catch (const std::exception&) {
      document->reset();
    }
  }
  // Taken before the move empties `document`. The handle stays good because moving the unique_ptr
  // does not move the document it owns. After a parse error this is whatever root the parser had
  // built.
  pugi::xml_node root = document->document_element();
  documents.emplace(key, std::move(document));
  return root;
}

pugi::xml_node BlockDefaultsTemplate::getTemplateRoot(const std::string& command) {
  return getRoot(command, "templates", "BlockTemplates");
}

std::vector<std::pair<std::string, std::string>> BlockDefaultsTemplate::startingAttributes(
    const pugi::xml_node& command) {
  std::vector<std::pair<std::string, std::string>> attributes;
  // Replaces in place, so an overridden attribute keeps its schema position; a new name goes to
  // the end.
  const auto set = [&attributes](const std::string& name, const std::string& value) {
    for (auto& [known, held] : attributes) {
      if (known == name) {
        held = value;
        return;
      }
    }
    attributes.emplace_back(name, value);
  };
  for (const pugi::xml_node& attribute : command.children("attribute")) {
    const std::string name = attribute.attribute("name").value();
    const std::string value = attribute.attribute("default").value();
    if (!name.empty() && !value.empty()) set(name, value);
  }
  // Runs second so that the template wins: defaults x=0, width=100 and a template width=5 give
  // x=0, width=5. Unlike a schema default, an empty template value is taken over.
  for (const pugi::xml_attribute& attribute : getTemplateRoot(command.attribute("name").value()).attributes()) {
    set(attribute.name(), attribute.value());
  }
  return attributes;
}

pugi::xml_node BlockDefaultsTemplate::getShaderPresetRoot(const std::string& preset) {
  return getRoot(preset, "shaders", "ShaderPresets");
}

std::string BlockDefaultsTemplate::getShaderPresetXml(const std::string& preset) {
  const pugi::xml_node root = getShaderPresetRoot(preset);
  if (!root) return {};
  pugi::xml_document scratch;
  pugi::xml_node copy = scratch.append_copy(root);
  XmlUtils::setAttribute(copy, "shaderType", preset);
  return XmlUtils::getXmlNodeString(copy);
}

void BlockDefaultsTemplate::dropCache() {
  // Frees every element handed out so far.
  cache().documents.clear();
  cache().groups.clear();
}

}  // namespace Zorvane3D
