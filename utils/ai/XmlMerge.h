#pragma once

#include <nlohmann/json_fwd.hpp>
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Zorvane3D {

// Keeps the game document consistent when two parties edit it. The user side
// derives the edits between two versions of a document as operations
// addressed by `guidId`, replays such lists onto a tree and carries
// user-added nodes into a document written from scratch. The assistant's side
// applies its JSON edit operations (elements addressed by `id`) with change
// marks, finds where they collide with the user's edits and merges both.
// Stateless: every operation works only on the trees and strings it is given.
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

  // The user's choice where the two sides' edits collide.
  enum class Winner : std::int32_t {
    None = 0,       // no conflict check: everything is applied, the assistant's first
    Assistant = 1,  // the user's conflicting operations are skipped
    User = 2,       // the assistant's conflicting operations are skipped
    Cancel = 3,     // the dialog was cancelled; nothing is skipped
  };

  // A user operation whose effect a merge left out.
  struct DroppedUserOp {
    std::size_t index = 0;    // position in the user operation list
    bool conflicted = false;  // skipped because the assistant won; otherwise it failed
    std::string message;
  };

  // The operations that turn `base` into `current` (both root elements):
  // Adds, then (with `detectMoves`) Moves in the order of `current`, so that
  // replaying them gives its order back, then Deletes (after the Moves: a
  // node moved out of a deleted subtree survives the replay), then
  // attribute changes by guid. `id` and `_aiChange` are never compared.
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

  // Applies one assistant operation ("update", "delete", "insert",
  // "replace") under `root`; `mark` sets `_aiChange` on what changed. On
  // failure `error` holds the reason. An operation that is not an object, or
  // a member it reads with the wrong JSON type, throws nlohmann's type error.
  static bool applyOneAiOp(pugi::xml_node root, const nlohmann::json& op, std::string& error, bool mark);
  // Applies a list (array; object: its values by key; null: nothing; other:
  // one operation) going on past failures; returns how many succeeded, with
  // the last failure's message in `error`.
  static int applyAiOps(pugi::xml_node root, const nlohmann::json& ops, std::string& error, bool mark);

  // Whether any user operation collides with an assistant operation on the
  // base tree; appends one sentence per colliding pair to `messages`. A
  // user's move collides with an assistant's delete or replace of the
  // moved node, of an element it was moved out of or of the one it was
  // moved into.
  static bool detectConflicts(const std::vector<UserOp>& userOps, const nlohmann::json& aiOps, pugi::xml_node base,
                              std::vector<std::string>& messages);

  // `baseXml` with the assistant's operations and then the user's applied,
  // the losing side's conflicting operations skipped; empty with `error` set
  // when the base does not parse. The second form also lists every user
  // operation that was skipped or failed.
  static std::string merge(const std::string& baseXml, const nlohmann::json& aiOps, const std::vector<UserOp>& userOps,
                           Winner winner, std::string& error);
  static std::string merge(const std::string& baseXml, const nlohmann::json& aiOps, const std::vector<UserOp>& userOps,
                           Winner winner, std::string& error, std::vector<DroppedUserOp>& dropped);

  // Depth-first, start node first: the first node whose `id` (or `guidId`)
  // text equals the given one; an empty text matches a node without it.
  static pugi::xml_node findById(pugi::xml_node start, const std::string& id);
  static pugi::xml_node findByGuid(pugi::xml_node start, const std::string& guid);
  // How a message to the user names an element: its command and, when it
  // has one, its `name` attribute in quotes ("Cube 'box'"); `fallback` for
  // an empty node.
  static std::string elementLabel(const pugi::xml_node& element, const char* fallback);

 private:
  using GuidMap = std::map<std::string, pugi::xml_node>;
  using StringSet = std::set<std::string>;
  using IndexSet = std::set<std::uint64_t>;

  // What conflict detection needs of one assistant operation.
  struct AiOpInfo {
    std::string op;
    std::string guid;        // the base element its "id" names; empty when none
    StringSet attrs;         // update: the attributes it sets or removes
    StringSet subtreeGuids;  // delete, replace: guids in the target's subtree that user operations name
  };

  // Every node of the subtree with a non-empty `guidId`; a repeated guid
  // keeps the later node in pre-order.
  static void buildGuidMap(pugi::xml_node node, GuidMap& map);
  // `id` text to `guidId` text for every node holding both; a repeated id
  // keeps the later node's guid.
  static void buildIdToGuid(pugi::xml_node node, std::map<std::string, std::string>& map);
  // The non-empty guids of `node` and its descendants that `wanted` holds.
  static void collectSubtreeGuids(pugi::xml_node node, StringSet& set, const StringSet& wanted);

  // Sets `_aiChange` on an element (with `recursive`, on its descendant
  // elements too).
  static void markAiChange(pugi::xml_node node, const char* tag, bool recursive);
  static std::vector<AiOpInfo> resolveAiOps(const nlohmann::json& ops,
                                            const std::map<std::string, std::string>& idToGuid, const GuidMap& guidMap,
                                            const StringSet& wanted);
  static void computeConflicts(const std::vector<UserOp>& userOps, const nlohmann::json& aiOps, pugi::xml_node base,
                               IndexSet& userIndexes, IndexSet& aiIndexes, std::vector<std::string>& messages);
};

}  // namespace Zorvane3D
