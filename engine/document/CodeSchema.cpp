/*
 * Loads the XML schema of commands and their attributes and answers questions about it. Each
 * constructor ends in init, which parses the text once and fills the lists and lookup tables; the
 * query methods then work from those. Results are pugixml nodes, handles into the parsed document,
 * so they must not be used after the schema object is gone. Many lookups also fill caches that are
 * never cleared here, which holds only while the document stays unchanged, and makes those calls
 * writes as far as threads are concerned.
 */
#include "engine/document/CodeSchema.h"

#include "utils/core/InstallFile.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/XmlParseFailure.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreArchive.h>
#include <OgreResourceGroupManager.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace Zorvane3D {

namespace {

const char* const kSchemaFile = "codeSchema.xml";
const char* const kSchemaGroup = "General";
// The shipped schema is well under a megabyte.
constexpr std::size_t kMaxSchemaBytes = std::size_t{64} << 20;

// Case matters: "True" or "yes" count as false, as does the empty text pugixml gives for an absent
// attribute.
bool isTrueOrOne(const char* value) {
  const std::string text = value;
  return text == "true" || text == "1";
}

bool isExactlyTrue(const char* value) { return std::string(value) == "true"; }

}  // namespace

// The first hash is shifted into the second before the two are combined, so the order of the pair
// counts: (a, b) and (b, a) normally hash differently.
std::size_t CodeSchema::PairHash::operator()(const std::pair<std::string_view, std::string_view>& key) const {
  const std::size_t first = std::hash<std::string_view>{}(key.first);
  return first ^ (std::hash<std::string_view>{}(key.second) + 0x9e3779b97f4a7c15ULL + (first << 6) + (first >> 2));
}

// Needs OGRE's resource group manager to exist with the group's locations already added. The first
// location holding the schema decides: if that one cannot be read or parsed, the exception leaves
// here and no later location is tried.
CodeSchema::CodeSchema(Ogre::Root*) {
  // The group's locations in order, as OGRE would search them. Whatever
  // stands under the schema's name in a folder is the schema, read as the
  // programs' other installed files are: a folder or a FIFO in its place is
  // named for what it is, never passed over or waited on.
  std::string firstFolder;
  for (const Ogre::ResourceGroupManager::ResourceLocation& location :
       Ogre::ResourceGroupManager::getSingleton().getResourceLocationList(kSchemaGroup)) {
    Ogre::Archive* archive = location.archive;
    if (!archive) continue;
    // Only a plain folder has a path to look at on disk; other archive types are asked through
    // OGRE instead.
    if (archive->getType() != "FileSystem") {
      if (archive->exists(kSchemaFile)) {
        init(FileManager::openFile(kSchemaFile, kSchemaGroup), kSchemaFile);
        return;
      }
      continue;
    }
    const std::filesystem::path path = std::filesystem::path(archive->getName()) / kSchemaFile;
    std::error_code error;
    // Kept for the error at the end, so that it can name a full path where the file was looked
    // for.
    if (firstFolder.empty()) firstFolder = path.string();
    // symlink_status does not follow links, so a dangling link counts as present. So does an entry
    // whose status cannot be determined, since its type is then not not_found; reading it next
    // brings up the real problem.
    if (std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found) {
      init(InstallFile::readText(path.string(), kMaxSchemaBytes), path.string());
      return;
    }
  }
  // The data folder comes first in the group: that is where it belongs.
  if (firstFolder.empty()) {
    throw BrokenInstallFile(kSchemaFile, std::string("is in no folder of the resource group ") + kSchemaGroup);
  }
  throw BrokenInstallFile(firstFolder, "is missing");
}

CodeSchema::CodeSchema(FromText, const std::string& text) { init(text, kSchemaFile); }

CodeSchema::CodeSchema(FromText, const std::string& text, const std::string& source) { init(text, source); }

// Reads the path directly, without OGRE's resource groups, and names that path in any error.
std::shared_ptr<CodeSchema> CodeSchema::fromFile(const std::string& path) {
  return std::shared_ptr<CodeSchema>(new CodeSchema(FromText{}, InstallFile::readText(path, kMaxSchemaBytes), path));
}

// Throws BrokenInstallFile, naming the source, for empty or malformed text. Sections are optional:
// pugixml returns a null node for an absent one, and looping over its children does nothing.
void CodeSchema::init(const std::string& text, const std::string& source) {
  if (text.empty()) throw BrokenInstallFile(source, "is empty");
  // load_buffer parses its own copy, so the caller's text need not outlive this call.
  const pugi::xml_parse_result parsed = schemaDocument.load_buffer(text.data(), text.size());
  if (!parsed) {
    throw BrokenInstallFile(source, "is not XML: " + XmlParseFailure::of(parsed, text).message());
  }
  const pugi::xml_node root = schemaDocument.child("Zorvane3D");
  const int statedDepth = root.attribute("maxNestingDepth").as_int(kDefaultMaxNestingDepth);
  // A stated depth of 0 or less becomes 1, and one above the highest allowed is lowered to it.
  maxNestingDepth = std::clamp(statedDepth, 1, kHighestMaxNestingDepth);

  for (pugi::xml_node command : root.child("commands").children("command")) {
    commandNodes.push_back(command);
    // With a repeated name the last command wins here, while commandNodes keeps both in document
    // order.
    commandsByName[command.attribute("name").value()] = command;
  }
  for (pugi::xml_node category : root.child("categories").children("category")) {
    categoryNodes.push_back(category);
  }
  for (pugi::xml_node command : root.child("globalCommands").children("command")) {
    globalCommandsByName[command.attribute("name").value()] = command;
  }
  int position = 0;
  for (pugi::xml_node group : root.child("attributeGroups").children("group")) {
    const std::string name = group.attribute("name").value();
    // Priority is the group's place in the file, from 0. A repeated name takes its last place: A,
    // B, A gives B 1 and A 2.
    attributeGroupPriority[name] = position++;
    attributeGroupDefaultOpen[name] = group.attribute("defaultOpen").as_bool(true);
  }
  for (pugi::xml_node command : root.child("engineCommands").children("command")) {
    engineCommandList.emplace_back(command.attribute("name").value());
    engineCommandSet.insert(engineCommandList.back());
  }
}

std::vector<pugi::xml_node> CodeSchema::getCategories() const { return categoryNodes; }

// Compares names exactly and returns a null node when none fits.
pugi::xml_node CodeSchema::getCategoryNode(const std::string& name) const {
  for (const pugi::xml_node& category : categoryNodes) {
    if (name == category.attribute("name").value()) return category;
  }
  return {};
}

// -1 means the group is not in the schema; listed groups start at 0.
int CodeSchema::getAttributeGroupPriority(const std::string& group) const {
  const auto found = attributeGroupPriority.find(group);
  return found == attributeGroupPriority.end() ? -1 : found->second;
}

// A group the schema does not list counts as open, the same default init uses for a group without
// the attribute.
bool CodeSchema::isAttributeGroupDefaultOpen(const std::string& group) const {
  const auto found = attributeGroupDefaultOpen.find(group);
  return found == attributeGroupDefaultOpen.end() || found->second;
}

// Unknown names are cached too, as a null node. Reading an attribute of a null node gives empty
// text, which is why the methods built on this one need no check of their own.
pugi::xml_node CodeSchema::getCommand(const std::string& name) {
  const auto cached = commandCache.find(name);
  if (cached != commandCache.end()) return cached->second;
  const auto found = commandsByName.find(name);
  const pugi::xml_node command = found == commandsByName.end() ? pugi::xml_node() : found->second;
  commandCache.emplace(name, command);
  return command;
}

// Asks the engineCommands section, not the commands section getCommand searches, so a name can be
// known to one and not the other.
bool CodeSchema::isCommand(const std::string& name) const {
  return engineCommandSet.count(name) > 0;
}

std::vector<std::string> CodeSchema::getCommandList() const { return engineCommandList; }

bool CodeSchema::isGlobalCommand(const std::string& name) const { return globalCommandsByName.count(name) > 0; }

// The leading kind character lets different queries share one cache: a category and a filter with
// the same text get different keys. For ("ab", "c") the rest of the key is "2:abc", for ("a",
// "bc") it is "1:abc".
std::string CodeSchema::listKey(ListKind kind, const std::string& first, const std::string& second) {
  // The length prefix keeps ("ab", "c") and ("a", "bc") apart.
  return std::string(1, static_cast<char>(kind)) + std::to_string(first.size()) + ':' + first + second;
}

// Finds the filter anywhere in the name, ignoring case. The key uses the lowered text, so "Box"
// and "box" share one entry; an empty filter returns the full list without touching the cache.
std::vector<pugi::xml_node> CodeSchema::getCommands(const std::string& filter) {
  if (filter.empty()) return commandNodes;
  const std::string lowered = Zorvane3DUtils::toLower(filter);
  const std::string key = listKey(ListKind::Filter, lowered);
  const auto cached = commandListCache.find(key);
  if (cached != commandListCache.end()) return cached->second;
  NodeList matches;
  for (const pugi::xml_node& command : commandNodes) {
    const std::string name = Zorvane3DUtils::toLower(command.attribute("name").value());
    if (!name.empty() && name.find(lowered) != std::string::npos) matches.push_back(command);
  }
  return commandListCache.emplace(key, std::move(matches)).first->second;
}

// The match is exact, case included. An empty category selects the commands that state none.
std::vector<pugi::xml_node> CodeSchema::getCommandsByCategory(const std::string& category) {
  const std::string key = listKey(ListKind::Category, category);
  const auto cached = commandListCache.find(key);
  if (cached != commandListCache.end()) return cached->second;
  NodeList matches;
  for (const pugi::xml_node& command : commandNodes) {
    if (category == command.attribute("category").value()) matches.push_back(command);
  }
  return commandListCache.emplace(key, std::move(matches)).first->second;
}

std::vector<pugi::xml_node> CodeSchema::getVarPickerCommands() {
  const std::string key = listKey(ListKind::VarPicker, {});
  const auto cached = commandListCache.find(key);
  if (cached != commandListCache.end()) return cached->second;
  NodeList matches;
  for (const pugi::xml_node& command : commandNodes) {
    if (isTrueOrOne(command.attribute("varPicker").value())) matches.push_back(command);
  }
  return commandListCache.emplace(key, std::move(matches)).first->second;
}

// Scans all commands on every call; being const, it leaves the list cache alone. An empty preset
// matches commands without that attribute.
std::vector<pugi::xml_node> CodeSchema::getAssetLibraryPresets(const std::string& preset) const {
  NodeList matches;
  for (const pugi::xml_node& command : commandNodes) {
    if (preset == command.attribute("assetLibraryPreset").value()) matches.push_back(command);
  }
  return matches;
}

std::string CodeSchema::getCommandCaption(const pugi::xml_node& command) {
  const pugi::xml_attribute caption = command.attribute("en_caption");
  // Only an absent caption falls back to the name; one that is present but empty is returned
  // empty.
  return caption ? caption.value() : command.attribute("name").value();
}

std::string CodeSchema::getCommandCategory(const std::string& name) {
  return getCommand(name).attribute("category").value();
}

// The category names must match the schema's spelling exactly. An unknown command has an empty
// category and so is no model.
bool CodeSchema::isModelCommand(const std::string& name) {
  const std::string category = getCommandCategory(name);
  return category == "2D Models" || category == "3D Models" || category == "Light";
}

std::string CodeSchema::getCommandRemovalRefresh(const std::string& name) {
  return getCommand(name).attribute("removalRefresh").value();
}

// Commands are editor commands unless the schema says exactly "false", so one without the
// attribute, or an unknown name, gives true.
bool CodeSchema::isEditorCommand(const std::string& name) {
  return std::string(getCommand(name).attribute("editor").value()) != "false";
}

bool CodeSchema::commandHasFlag(const std::string& name, const std::string& flag) {
  return isTrueOrOne(getCommand(name).attribute(flag.c_str()).value());
}

// Stricter than commandHasFlag: "1" does not count here, only "true".
bool CodeSchema::isAssetNode(const std::string& name) {
  return isExactlyTrue(getCommand(name).attribute("hasAssets").value());
}

CommandAttributeInfo CodeSchema::getCommandAttributeInfo(const std::string& name) {
  CommandAttributeInfo info;
  for (pugi::xml_node attribute : getCommand(name).children("attribute")) {
    const std::string attributeName = attribute.attribute("name").value();
    const std::string fallback = attribute.attribute("default").value();
    // An empty default is treated like none, so a missing entry can mean either.
    if (!fallback.empty()) info.attributeDefaults[attributeName] = fallback;
    // Automatic naming is taken up only for the attribute called "name"; the flag on another
    // attribute has no effect.
    if (attribute.attribute("autoName").as_bool(false) && attributeName == "name") {
      info.autoNameAttribute = "name";
      info.hasAutoName = true;
    }
  }
  return info;
}

// The command name must match exactly, while the filter is a case-insensitive part of the
// attribute name. An empty filter returns all of the command's attributes.
std::vector<pugi::xml_node> CodeSchema::getAttributes(const std::string& command, const std::string& filter) {
  const std::string lowered = Zorvane3DUtils::toLower(filter);
  const std::string key = listKey(ListKind::Attributes, command, lowered);
  const auto cached = attributeListCache.find(key);
  if (cached != attributeListCache.end()) return cached->second;
  NodeList matches;
  for (pugi::xml_node attribute : getCommand(command).children("attribute")) {
    if (lowered.empty() ||
        Zorvane3DUtils::toLower(attribute.attribute("name").value()).find(lowered) != std::string::npos) {
      matches.push_back(attribute);
    }
  }
  return attributeListCache.emplace(key, std::move(matches)).first->second;
}

// Shares attributeListCache with getAttributes, so each flag needs its own kind; reusing one would
// return the list cached for the other flag.
CodeSchema::NodeList CodeSchema::attributesWithExactValue(const std::string& command, ListKind kind,
                                                          const char* flag) {
  const std::string key = listKey(kind, command);
  const auto cached = attributeListCache.find(key);
  if (cached != attributeListCache.end()) return cached->second;
  NodeList matches;
  for (pugi::xml_node attribute : getCommand(command).children("attribute")) {
    if (isExactlyTrue(attribute.attribute(flag).value())) matches.push_back(attribute);
  }
  return attributeListCache.emplace(key, std::move(matches)).first->second;
}

std::vector<pugi::xml_node> CodeSchema::getAssetsAttributes(const std::string& command) {
  return attributesWithExactValue(command, ListKind::Assets, "hasAssets");
}

std::vector<pugi::xml_node> CodeSchema::getAssetConfigAttributes(const std::string& command) {
  return attributesWithExactValue(command, ListKind::Config, "assetConfig");
}

// Ignores case in the attribute name but not in the command name; the first match in document
// order wins. The cache key keeps the caller's spelling, so "Width" and "width" are two entries
// for the same node.
pugi::xml_node CodeSchema::getAttribute(const std::string& command, const std::string& attribute) {
  // The search uses views of the arguments, so a hit copies neither string; only a miss stores
  // copies.
  const auto cached = attributeCache.find(std::pair<std::string_view, std::string_view>(command, attribute));
  if (cached != attributeCache.end()) return cached->second;
  const std::string lowered = Zorvane3DUtils::toLower(attribute);
  pugi::xml_node match;
  for (pugi::xml_node candidate : getCommand(command).children("attribute")) {
    if (Zorvane3DUtils::toLower(candidate.attribute("name").value()) == lowered) {
      match = candidate;
      break;
    }
  }
  attributeCache.emplace(std::make_pair(command, attribute), match);
  return match;
}

std::string CodeSchema::getAttributeType(const std::string& command, const std::string& attribute) {
  return getAttribute(command, attribute).attribute("type").value();
}

bool CodeSchema::isAttributeExists(const std::string& command, const std::string& attribute) {
  return static_cast<bool>(getAttribute(command, attribute));
}

// False for an unknown command, an unknown attribute or an absent flag alike, as each step passes
// a null node on.
bool CodeSchema::hasAttributeFlag(const std::string& command, const std::string& attribute,
                                  const std::string& flag) {
  const pugi::xml_attribute value = getAttribute(command, attribute).attribute(flag.c_str());
  return value && isTrueOrOne(value.value());
}

bool CodeSchema::isLiteral(const pugi::xml_node& attribute) { return isTrueOrOne(attribute.attribute("literal").value()); }

bool CodeSchema::isPlayOnly(const std::string& command) { return commandHasFlag(command, "playOnly"); }

}  // namespace Zorvane3D
