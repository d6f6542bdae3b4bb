/*
 * Inserts user fragments into a pugixml tree, strips identities that new subtrees share with other
 * elements, checks whether an operation's result is still there, and lists JSON operations.
 * addUserNode parses its fragment through parseFragment and copies it into the tree.
 * dropSharedIdentities expects subtrees that are already inserted, because it counts values over
 * the whole document. userEffectHolds only reads the tree as it stands when called. Nothing is
 * kept between calls: node handles edit the caller's document in place.
 */
#include "utils/ai/XmlMergeSupport.h"

#include "utils/storage/XmlTreeWalk.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <map>

namespace Zorvane3D::XmlMergeSupport {

namespace {

using XmlTreeWalk::Step;

constexpr const char* kIdAttribute = "id";
constexpr const char* kGuidAttribute = "guidId";

// Visits elements in pre-order. A document node is entered without a visit, so a walk may start at
// the document itself; text, comments and other nodes are passed over.
template <class Visit>
void eachElement(pugi::xml_node start, Visit visit) {
  XmlTreeWalk::preOrder(start, [&](pugi::xml_node node) {
    if (node.type() == pugi::node_element) {
      visit(node);
      return Step::Into;
    }
    return node.type() == pugi::node_document ? Step::Into : Step::Over;
  });
}

// An element holds one identity: a repeated attribute would surface once
// the first is dropped.
void keepFirst(pugi::xml_node node, const char* name) {
  pugi::xml_attribute first = node.attribute(name);
  if (!first) return;
  // The successor is fetched before the removal, since a removed attribute can no longer be asked
  // for its next one.
  for (pugi::xml_attribute next = first.next_attribute(); next;) {
    const pugi::xml_attribute following = next.next_attribute();
    if (std::strcmp(next.name(), name) == 0) node.remove_attribute(next);
    next = following;
  }
}

using Holders = std::map<std::string, int>;

// Raises only values already in the map, so it stays limited to what the new subtrees carry
// however large the document is. A missing attribute reads as empty and is skipped.
void count(Holders& holders, pugi::xml_attribute attribute) {
  if (!*attribute.value()) return;
  if (auto found = holders.find(attribute.value()); found != holders.end()) ++found->second;
}

bool shared(const Holders& holders, pugi::xml_attribute attribute) {
  auto found = holders.find(attribute.value());
  return found != holders.end() && found->second > 1;
}

}  // namespace

bool parseFragment(pugi::xml_document& document, const std::string& xml) {
  return static_cast<bool>(document.load_buffer(xml.data(), xml.size(), pugi::parse_default));
}

pugi::xml_node addUserNode(pugi::xml_node root, const XmlMerge::UserOp& op, std::string& error) {
  pugi::xml_node parent = XmlMerge::findByGuid(root, op.parentGuid);
  if (!parent) {
    error = "user add: parentGuid not found";
    return {};
  }
  pugi::xml_document subtree;
  if (!parseFragment(subtree, op.xml)) {
    error = "user add: bad subtree xml";
    return {};
  }
  // Only the first top-level node of the fragment is inserted.
  pugi::xml_node source = subtree.first_child();
  pugi::xml_node after = op.afterGuid.empty() ? pugi::xml_node() : XmlMerge::findByGuid(root, op.afterGuid);
  pugi::xml_node inserted;
  if (source) {
    // The anchor counts only as a direct child of the parent; otherwise the node goes last. The
    // copy is deep and belongs to the target document, so it outlives the local subtree document.
    inserted =
        (after && after.parent() == parent) ? parent.insert_copy_after(source, after) : parent.append_copy(source);
  }
  if (!inserted) error = "user add: insert failed";
  return inserted;
}

void dropSharedIdentities(pugi::xml_node root, const std::vector<pugi::xml_node>& inserted) {
  // Holders of each value the new subtrees carry, counted over the whole
  // document (the new subtrees included) in one walk.
  Holders ids;
  Holders guids;
  for (pugi::xml_node subtree : inserted) {
    eachElement(subtree, [&](pugi::xml_node node) {
      keepFirst(node, kIdAttribute);
      keepFirst(node, kGuidAttribute);
      // Registers the value at 0 instead of counting it here: the walk below meets the new
      // subtrees too and would count them twice.
      if (const char* id = node.attribute(kIdAttribute).value(); *id) ids[id] = 0;
      if (const char* guid = node.attribute(kGuidAttribute).value(); *guid) guids[guid] = 0;
    });
  }
  if (ids.empty() && guids.empty()) return;
  eachElement(root.root(), [&](pugi::xml_node node) {
    count(ids, node.attribute(kIdAttribute));
    count(guids, node.attribute(kGuidAttribute));
  });
  // Counts are not lowered as attributes go, so two new copies with id 5 (count 2) both lose it.
  // If one holder is an older element, that one keeps its id because only inserted subtrees are
  // edited.
  for (pugi::xml_node subtree : inserted) {
    eachElement(subtree, [&](pugi::xml_node node) {
      if (shared(ids, node.attribute(kIdAttribute))) node.remove_attribute(kIdAttribute);
      if (shared(guids, node.attribute(kGuidAttribute))) node.remove_attribute(kGuidAttribute);
    });
  }
}

bool userEffectHolds(pugi::xml_node root, const XmlMerge::UserOp& op, const std::string& addedGuid) {
  using UserOp = XmlMerge::UserOp;
  // An empty guid must not reach findByGuid, which would match the first element without a guidId.
  const auto find = [&root](const std::string& guid) {
    return guid.empty() ? pugi::xml_node() : XmlMerge::findByGuid(root, guid);
  };
  switch (op.type) {
    case UserOp::Add: {
      const pugi::xml_node parent = XmlMerge::findByGuid(root, op.parentGuid);
      if (!parent) return false;
      // If the added node is gone, its parent is the empty node, which differs from the parent
      // found above.
      return addedGuid.empty() || find(addedGuid).parent() == parent;
    }
    case UserOp::Delete:
      return !find(op.guid);
    case UserOp::SetAttr: {
      // Lookups chain on an empty node without failing: a missing element gives an empty
      // attribute, hence false here and true for RemoveAttr.
      const pugi::xml_attribute attribute = find(op.guid).attribute(op.attr.c_str());
      return attribute && op.value == attribute.value();
    }
    case UserOp::RemoveAttr:
      return !find(op.guid).attribute(op.attr.c_str());
    case UserOp::Move: {
      const pugi::xml_node node = find(op.guid);
      if (!node) return false;
      const pugi::xml_node parent = op.parentGuid.empty() ? root : XmlMerge::findByGuid(root, op.parentGuid);
      if (node.parent() != parent) return false;
      // After its anchor, when that is still a sibling.
      const pugi::xml_node anchor = find(op.afterGuid);
      if (!anchor || anchor.parent() != parent) return true;
      // Any earlier sibling will do, not just the adjacent one, since later operations may have
      // put nodes in between.
      for (pugi::xml_node before = node.previous_sibling(); before; before = before.previous_sibling()) {
        if (before == anchor) return true;
      }
      return false;
    }
  }
  return false;
}

std::vector<const nlohmann::json*> listAiOps(const nlohmann::json& ops) {
  std::vector<const nlohmann::json*> list;
  if (ops.is_null()) return list;
  if (ops.is_array() || ops.is_object()) {
    list.reserve(ops.size());
    // The pointers refer into `ops`, so the list is valid only while that value lives unchanged.
    for (const nlohmann::json& op : ops) list.push_back(&op);
  } else {
    list.push_back(&ops);
  }
  return list;
}

std::string textMember(const nlohmann::json& op, const char* name) { return op.value(name, std::string()); }

}  // namespace Zorvane3D::XmlMergeSupport
