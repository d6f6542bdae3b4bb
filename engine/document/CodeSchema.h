#pragma once

#include "engine/document/CommandAttributeInfo.h"

#include <pugixml.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Ogre {
class Root;
}

namespace Zorvane3D {

// The reference of what a game document may contain, read once from
// "codeSchema.xml" in the resource group "General": commands with their
// attributes, palette categories, attribute groups, the engine's command
// names and the global command names. Queries hand out node handles into the
// schema's own document, valid as long as the schema lives; their answers
// are cached, so an instance is used by one thread at a time.
//
// Element names compare exactly; attribute names and the name filters of the
// list queries ignore ASCII letter case.
class CodeSchema {
 public:
  // Opens the file through OGRE's resources (the root must exist): the
  // first folder of the group that holds anything of its name. A file that
  // is missing (named in the group's first folder), a folder, not a regular
  // file, empty or not well-formed XML throws BrokenInstallFile naming it: a
  // schema cut short at a parse error would silently drop commands.
  explicit CodeSchema(Ogre::Root* root);
  // Reads the schema from a file on disk, for programs that run without
  // OGRE (the script compiler); throws as above.
  static std::shared_ptr<CodeSchema> fromFile(const std::string& path);
  CodeSchema(const CodeSchema&) = delete;
  CodeSchema& operator=(const CodeSchema&) = delete;

  // How deeply elements may nest inside each other: the generator leaves
  // out, with an error naming this limit, what lies deeper, and the
  // validator reports it. Stated by the schema's root ("maxNestingDepth").
  int getMaxNestingDepth() const { return maxNestingDepth; }

  // Categories and attribute groups.
  std::vector<pugi::xml_node> getCategories() const;
  pugi::xml_node getCategoryNode(const std::string& name) const;
  int getAttributeGroupPriority(const std::string& group) const;
  bool isAttributeGroupDefaultOpen(const std::string& group) const;

  // Commands.
  pugi::xml_node getCommand(const std::string& name);
  bool isCommand(const std::string& name) const;
  std::vector<std::string> getCommandList() const;
  bool isGlobalCommand(const std::string& name) const;
  std::vector<pugi::xml_node> getCommands(const std::string& filter);
  std::vector<pugi::xml_node> getCommandsByCategory(const std::string& category);
  std::vector<pugi::xml_node> getVarPickerCommands();
  std::vector<pugi::xml_node> getAssetLibraryPresets(const std::string& preset) const;
  static std::string getCommandCaption(const pugi::xml_node& command);
  std::string getCommandCategory(const std::string& name);
  bool isModelCommand(const std::string& name);
  std::string getCommandRemovalRefresh(const std::string& name);
  bool isEditorCommand(const std::string& name);
  bool commandHasFlag(const std::string& name, const std::string& flag);
  bool isAssetNode(const std::string& name);
  CommandAttributeInfo getCommandAttributeInfo(const std::string& name);

  // Attributes of a command.
  std::vector<pugi::xml_node> getAttributes(const std::string& command, const std::string& filter);
  std::vector<pugi::xml_node> getAssetsAttributes(const std::string& command);
  std::vector<pugi::xml_node> getAssetConfigAttributes(const std::string& command);
  pugi::xml_node getAttribute(const std::string& command, const std::string& attribute);
  std::string getAttributeType(const std::string& command, const std::string& attribute);
  bool isAttributeExists(const std::string& command, const std::string& attribute);
  bool hasAttributeFlag(const std::string& command, const std::string& attribute, const std::string& flag);
  // Whether the schema attribute is marked `literal` ("true" or "1"): its
  // text is plain text (what a widget shows, a save key, a file name), used
  // exactly as typed whatever names of objects or variables it holds. The
  // empty node is not.
  static bool isLiteral(const pugi::xml_node& attribute);
  // Whether the command is marked `playOnly`: it reaches outside the scene
  // (saved values, the network), so its Lua runs only while the game plays,
  // never while the edit view builds the scene.
  bool isPlayOnly(const std::string& command);

  // The assets document of a game document: only what the asset loader needs
  // to fetch the game's assets. The source is only read.
  pugi::xml_document generateAssetsXml(const pugi::xml_document& document);

 private:
  struct NodeHash {
    std::size_t operator()(const pugi::xml_node& node) const { return node.hash_value(); }
  };
  // Looked up with views, so a lookup makes no strings.
  struct PairHash {
    using is_transparent = void;
    std::size_t operator()(const std::pair<std::string_view, std::string_view>& key) const;
    std::size_t operator()(const std::pair<std::string, std::string>& key) const {
      return (*this)(std::pair<std::string_view, std::string_view>(key.first, key.second));
    }
  };
  struct PairEqual {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return std::string_view(a.first) == std::string_view(b.first) &&
             std::string_view(a.second) == std::string_view(b.second);
    }
  };
  using NodeSet = std::unordered_set<pugi::xml_node, NodeHash>;
  using NodeList = std::vector<pugi::xml_node>;

  struct FromText {};
  CodeSchema(FromText, const std::string& text);
  CodeSchema(FromText, const std::string& text, const std::string& source);
  // `source` names the text in errors: the file's path, or its name.
  void init(const std::string& text, const std::string& source);

  // Attribute lists are kept apart per query kind, so no filter text can
  // return another query's list.
  enum class ListKind : char { Filter = 'f', Category = 'c', VarPicker = 'v', Attributes = 'a', Assets = 's', Config = 'g' };
  static std::string listKey(ListKind kind, const std::string& first, const std::string& second = {});
  NodeList attributesWithExactValue(const std::string& command, ListKind kind, const char* flag);

  void markRelevantNodes(const pugi::xml_node& start, NodeSet& relevant);
  void buildAssetsTree(const pugi::xml_node& source, pugi::xml_node target, const NodeSet& relevant);
  void copyAssetAttributes(const pugi::xml_node& source, pugi::xml_node copy, const std::string& elementName);

  pugi::xml_document schemaDocument;
  NodeList commandNodes;
  std::unordered_map<std::string, pugi::xml_node> commandsByName;
  NodeList categoryNodes;
  std::unordered_map<std::string, NodeList> commandListCache;
  std::unordered_map<std::string, NodeList> attributeListCache;
  std::unordered_map<std::pair<std::string, std::string>, pugi::xml_node, PairHash, PairEqual> attributeCache;
  std::unordered_map<std::string, pugi::xml_node> commandCache;
  std::vector<std::string> engineCommandList;
  std::unordered_set<std::string> engineCommandSet;
  std::unordered_map<std::string, pugi::xml_node> globalCommandsByName;
  std::unordered_map<std::string, int> attributeGroupPriority;
  std::unordered_map<std::string, bool> attributeGroupDefaultOpen;
  int maxNestingDepth = kDefaultMaxNestingDepth;

 public:
  // Used when the schema states no limit; the generator's recursion stays
  // well within a thread's stack at this depth.
  static constexpr int kDefaultMaxNestingDepth = 256;
  static constexpr int kHighestMaxNestingDepth = 1024;
};

}  // namespace Zorvane3D
