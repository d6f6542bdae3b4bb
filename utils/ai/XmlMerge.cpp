#include "utils/ai/XmlMerge.h"

#include "utils/ai/XmlMergeSupport.h"
#include "utils/storage/XmlTreeWalk.h"

#include <cstring>
#include <sstream>
#include <utility>

namespace Zorvane3D {

namespace {

using XmlTreeWalk::Step;

constexpr const char* kGuid = "guidId";
constexpr const char* kId = "id";

std::string guidOf(pugi::xml_node node) { return node.attribute(kGuid).value(); }

bool isUncompared(const char* name) {
  return std::strcmp(name, kId) == 0 || std::strcmp(name, "_aiChange") == 0;
}

// A node with its subtree, unindented and on one line.
std::string rawText(pugi::xml_node node) {
  std::ostringstream text;
  node.print(text, "", pugi::format_raw, pugi::encoding_auto, 0);
  return text.str();
}

// The nearest preceding sibling whose guid the other side knows.
template <class Map>
std::string anchorOf(pugi::xml_node node, const Map& other) {
  for (pugi::xml_node sibling = node.previous_sibling(); sibling; sibling = sibling.previous_sibling()) {
    std::string guid = guidOf(sibling);
    if (!guid.empty() && other.count(guid)) return guid;
  }
  return {};
}

// The nodes on both sides whose place changed, each judged only against
// siblings that exist on the other side, so adding or deleting neighbours
// alone moves nothing. Listed in the current tree's order: replayed so,
// each node finds its parent and its anchor already where the current tree
// has them, and the replay gives the current order of the moved nodes back.
template <class Map>
void appendMoves(pugi::xml_node current, const Map& baseMap, const Map& currentMap,
                 std::vector<XmlMerge::UserOp>& ops) {
  XmlTreeWalk::preOrder(current, [&](pugi::xml_node after) {
    if (after == current) return Step::Into;
    std::string guid = guidOf(after);
    if (guid.empty()) return Step::Into;
    auto known = baseMap.find(guid);
    // A repeated guid counts once, for the node the map holds.
    if (known == baseMap.end() || currentMap.find(guid)->second != after) return Step::Into;
    const pugi::xml_node before = known->second;
    const std::string newParent = guidOf(after.parent());
    std::string newAnchor = anchorOf(after, baseMap);
    if (guidOf(before.parent()) == newParent && anchorOf(before, currentMap) == newAnchor) return Step::Into;
    XmlMerge::UserOp move;
    move.type = XmlMerge::UserOp::Move;
    move.guid = std::move(guid);
    move.parentGuid = newParent;
    move.afterGuid = std::move(newAnchor);
    ops.push_back(std::move(move));
    return Step::Into;
  });
}

bool isInside(pugi::xml_node node, pugi::xml_node ancestor) {
  for (; node; node = node.parent()) {
    if (node == ancestor) return true;
  }
  return false;
}

pugi::xml_node findByAttribute(pugi::xml_node start, const char* attribute, const std::string& value) {
  pugi::xml_node found;
  XmlTreeWalk::preOrder(start, [&](pugi::xml_node node) {
    if (value == node.attribute(attribute).value()) {
      found = node;
      return Step::Stop;
    }
    return Step::Into;
  });
  return found;
}

// Children without a guid cannot be matched by guid: they count as unchanged
// when the base parent has an equal one that no earlier child has claimed.
// Otherwise every diff would report them as added again.
class UnguidedChildren {
 public:
  explicit UnguidedChildren(pugi::xml_node baseParent) {
    for (pugi::xml_node child : baseParent.children()) {
      if (guidOf(child).empty()) texts.emplace_back(rawText(child), false);
    }
  }

  bool claim(const std::string& text) {
    for (auto& [candidate, claimed] : texts) {
      if (!claimed && candidate == text) {
        claimed = true;
        return true;
      }
    }
    return false;
  }

 private:
  std::vector<std::pair<std::string, bool>> texts;
};

}  // namespace

void XmlMerge::buildGuidMap(pugi::xml_node node, GuidMap& map) {
  XmlTreeWalk::preOrder(node, [&](pugi::xml_node visited) {
    std::string guid = guidOf(visited);
    if (!guid.empty()) map[guid] = visited;
    return Step::Into;
  });
}

void XmlMerge::buildIdToGuid(pugi::xml_node node, std::map<std::string, std::string>& map) {
  XmlTreeWalk::preOrder(node, [&](pugi::xml_node visited) {
    const char* id = visited.attribute(kId).value();
    const char* guid = visited.attribute(kGuid).value();
    if (*id && *guid) map[id] = guid;
    return Step::Into;
  });
}

void XmlMerge::collectSubtreeGuids(pugi::xml_node node, StringSet& set, const StringSet& wanted) {
  if (wanted.empty()) return;
  XmlTreeWalk::preOrder(node, [&](pugi::xml_node visited) {
    std::string guid = guidOf(visited);
    if (!guid.empty() && wanted.count(guid)) set.insert(std::move(guid));
    return Step::Into;
  });
}

std::vector<XmlMerge::UserOp> XmlMerge::computeUserDiff(pugi::xml_node base, pugi::xml_node current,
                                                        bool detectMoves) {
  std::vector<UserOp> ops;
  if (!current) return ops;
  GuidMap baseMap;
  GuidMap currentMap;
  buildGuidMap(base, baseMap);
  buildGuidMap(current, currentMap);

  // Added: children of current that base does not know; their subtrees
  // travel inside the operation.
  struct Frame {
    pugi::xml_node parent;
    pugi::xml_node next;
    UnguidedChildren unguided;
  };
  std::vector<Frame> frames;
  frames.push_back({current, current.first_child(), UnguidedChildren(base)});
  while (!frames.empty()) {
    Frame& frame = frames.back();
    pugi::xml_node child = frame.next;
    if (!child) {
      frames.pop_back();
      continue;
    }
    frame.next = child.next_sibling();
    const std::string guid = guidOf(child);
    if (!guid.empty()) {
      if (auto known = baseMap.find(guid); known != baseMap.end()) {
        frames.push_back({child, child.first_child(), UnguidedChildren(known->second)});
        continue;
      }
    }
    std::string text = rawText(child);
    if (guid.empty() && frame.unguided.claim(text)) continue;
    UserOp add;
    add.type = UserOp::Add;
    add.parentGuid = guidOf(frame.parent);
    add.afterGuid = anchorOf(child, baseMap);
    add.xml = std::move(text);
    ops.push_back(std::move(add));
  }

  // Moved: before the deletions, so a node moved out of a subtree that is
  // then deleted is out of it when the deletion is replayed.
  if (detectMoves) appendMoves(current, baseMap, currentMap, ops);

  // Deleted: children of base that current lacks, whole subtrees at once.
  XmlTreeWalk::preOrder(base, [&](pugi::xml_node node) {
    if (node == base) return Step::Into;
    std::string guid = guidOf(node);
    if (!guid.empty() && !currentMap.count(guid)) {
      UserOp deletion;
      deletion.type = UserOp::Delete;
      deletion.guid = std::move(guid);
      ops.push_back(std::move(deletion));
      return Step::Over;
    }
    return Step::Into;
  });

  // Attribute values of the nodes on both sides.
  for (const auto& [guid, before] : baseMap) {
    auto found = currentMap.find(guid);
    if (found == currentMap.end()) continue;
    const pugi::xml_node after = found->second;
    for (pugi::xml_attribute attribute : after.attributes()) {
      if (isUncompared(attribute.name())) continue;
      pugi::xml_attribute old = before.attribute(attribute.name());
      if (!old || std::strcmp(old.value(), attribute.value()) != 0) {
        UserOp set;
        set.type = UserOp::SetAttr;
        set.guid = guid;
        set.attr = attribute.name();
        set.value = attribute.value();
        ops.push_back(std::move(set));
      }
    }
    for (pugi::xml_attribute attribute : before.attributes()) {
      if (isUncompared(attribute.name()) || after.attribute(attribute.name())) continue;
      UserOp removal;
      removal.type = UserOp::RemoveAttr;
      removal.guid = guid;
      removal.attr = attribute.name();
      ops.push_back(std::move(removal));
    }
  }

  return ops;
}

bool XmlMerge::applyUserOp(pugi::xml_node root, const UserOp& op, std::string& error) {
  switch (op.type) {
    case UserOp::Add:
      return static_cast<bool>(XmlMergeSupport::addUserNode(root, op, error));
    case UserOp::Delete: {
      pugi::xml_node node = findByGuid(root, op.guid);
      if (!node) {
        error = "user delete: guid not found";
        return false;
      }
      // Diffs never delete the root, but a guid it shares with a descendant
      // would find it first and leave no document.
      if (node == root || node.parent().type() == pugi::node_document) {
        error = "user delete: the root element cannot be removed";
        return false;
      }
      XmlTreeWalk::removeSubtree(node);
      return true;
    }
    case UserOp::SetAttr: {
      pugi::xml_node node = findByGuid(root, op.guid);
      pugi::xml_attribute attribute = node.attribute(op.attr.c_str());
      if (!attribute) attribute = node.append_attribute(op.attr.c_str());
      if (!attribute) {
        error = "user setAttr: guid not found";
        return false;
      }
      attribute.set_value(op.value.c_str());
      return true;
    }
    case UserOp::RemoveAttr: {
      pugi::xml_node node = findByGuid(root, op.guid);
      if (!node) {
        error = "user removeAttr: guid not found";
        return false;
      }
      node.remove_attribute(op.attr.c_str());
      return true;
    }
    case UserOp::Move: {
      pugi::xml_node node = findByGuid(root, op.guid);
      if (!node) {
        error = "user move: guid not found";
        return false;
      }
      pugi::xml_node parent = op.parentGuid.empty() ? root : findByGuid(root, op.parentGuid);
      if (!parent) {
        error = "user move: parentGuid not found";
        return false;
      }
      // A node cannot go inside itself: the subtree would be lost with it.
      if (isInside(parent, node)) {
        error = "user move: parentGuid inside moved node";
        return false;
      }
      pugi::xml_node after = op.afterGuid.empty() ? pugi::xml_node() : findByGuid(root, op.afterGuid);
      if (after && after.parent() == parent) {
        if (after == node) return true;  // placed after itself: it stays where it is
        if (!parent.insert_move_after(node, after)) {
          error = "user move: insert failed";
          return false;
        }
        return true;
      }
      if (!parent.prepend_move(node)) {
        error = "user move: insert failed";
        return false;
      }
      return true;
    }
  }
  error = "unknown user op";
  return false;
}

int XmlMerge::applyUserOps(pugi::xml_node root, const std::vector<UserOp>& ops, std::string& error) {
  int applied = 0;
  for (const UserOp& op : ops) {
    std::string message;
    if (applyUserOp(root, op, message)) {
      ++applied;
    } else {
      error = std::move(message);
    }
  }
  return applied;
}

std::string XmlMerge::appendUserAdds(const std::string& xml, const std::vector<UserOp>& ops, std::string& error) {
  pugi::xml_document document;
  if (!XmlMergeSupport::parseFragment(document, xml)) {
    error = "appendUserAdds: parse failed";
    return {};
  }
  // The element, not text or CDATA that may come before it.
  pugi::xml_node root = document.document_element();
  for (const UserOp& op : ops) {
    if (op.type != UserOp::Add) continue;
    pugi::xml_document subtree;
    if (!XmlMergeSupport::parseFragment(subtree, op.xml)) continue;
    pugi::xml_node parent = op.parentGuid.empty() ? root : findByGuid(root, op.parentGuid);
    if (!parent) parent = root;
    parent.append_copy(subtree.first_child());
  }
  std::ostringstream text;
  document.save(text, "", pugi::format_raw, pugi::encoding_auto);
  return text.str();
}

pugi::xml_node XmlMerge::findById(pugi::xml_node start, const std::string& id) {
  return findByAttribute(start, kId, id);
}

pugi::xml_node XmlMerge::findByGuid(pugi::xml_node start, const std::string& guid) {
  return findByAttribute(start, kGuid, guid);
}

std::string XmlMerge::elementLabel(const pugi::xml_node& element, const char* fallback) {
  if (!element || !*element.name()) return fallback;
  std::string text = element.name();
  if (const char* name = element.attribute("name").value(); *name) text += std::string(" '") + name + "'";
  return text;
}

}  // namespace Zorvane3D
