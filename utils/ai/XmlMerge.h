#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Zorvane3D {

// Keeps the game document consistent when two parties edit it. The user side
// derives the edits between two versions of a document as operations
// addressed by `guidId`, replays such lists onto a tree and carries
// user-added nodes into a document written from scratch. Stateless: every
// operation works only on the trees and strings it is given.
class XmlMerge {
 public:
  XmlMerge() = delete;

  // One user edit. Fields an operation does not use stay empty.
  struct UserOp {
    enum Type : std::int32_t { Add = 0, Delete = 1, SetAttr = 2, RemoveAttr = 3, Move = 4 };

    Type type = Add;
    std::string guid;        // the node operated on (all but Add)
    std::string parentGuid;  // Add, Move: the receiving parent; empty for Move means the root
    std::string afterGuid;   // Add, Move: the sibling to follow; empty when none
    std::string attr;        // SetAttr, RemoveAttr
    std::string value;       // SetAttr
    std::string xml;         // Add: the node with its subtree, unindented
  };

  // The operations that turn `base` into `current` (both root elements):
  // Adds, then Deletes, then attribute changes by guid, then (with
  // `detectMoves`) Moves. `id` and `_aiChange` are never compared.
  static std::vector<UserOp> computeUserDiff(pugi::xml_node base, pugi::xml_node current, bool detectMoves);

  // Applies one operation under `root`; on failure the tree is unchanged and
  // `error` holds the reason.
  static bool applyUserOp(pugi::xml_node root, const UserOp& op, std::string& error);
  // Applies every operation in order, going on past failures; returns how
  // many succeeded, with the last failure's message in `error`.
  static int applyUserOps(pugi::xml_node root, const std::vector<UserOp>& ops, std::string& error);

  // `xml` with the subtree of every Add in `ops` appended under its parent
  // (the root when the parent is unknown); empty with `error` set when `xml`
  // does not parse.
  static std::string appendUserAdds(const std::string& xml, const std::vector<UserOp>& ops, std::string& error);

  // Depth-first, start node first: the first node whose `id` (or `guidId`)
  // text equals the given one; an empty text matches a node without it.
  static pugi::xml_node findById(pugi::xml_node start, const std::string& id);
  static pugi::xml_node findByGuid(pugi::xml_node start, const std::string& guid);

 private:
  using GuidMap = std::map<std::string, pugi::xml_node>;

  // Every node of the subtree with a non-empty `guidId`; a repeated guid
  // keeps the later node in pre-order.
  static void buildGuidMap(pugi::xml_node node, GuidMap& map);
};

}  // namespace Zorvane3D
