// The assistant's edit operations on the game document: elements addressed
// by their `id`, changes marked with `_aiChange`.
#include "utils/ai/XmlMerge.h"

#include "utils/ai/XmlMergeSupport.h"
#include "utils/storage/XmlTreeWalk.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace Zorvane3D {

namespace {

using nlohmann::json;
using XmlTreeWalk::Step;

// JSON values written into an attribute go through a recursive printer, so
// deeper ones are refused.
constexpr int kMaxValueDepth = 64;

// What an operation changed, for the change marks and the identity check.
struct Changes {
  // Stays null unless an update succeeds, so a null node here means there is nothing to mark as
  // updated.
  pugi::xml_node updated;
  // The top-level copies, in document order. An insert that fails partway leaves its earlier
  // copies listed here because they are already in the tree.
  std::vector<pugi::xml_node> added;
};

using XmlMergeSupport::textMember;

// An empty id names nothing: it would otherwise match the first element
// without an id, the root of most documents.
pugi::xml_node findElement(pugi::xml_node root, const std::string& id) {
  return id.empty() ? pugi::xml_node() : XmlMerge::findById(root, id);
}

// Both tests are needed. The caller may hand in a subtree as the root, whose parent is an ordinary
// element, and a top-level element counts even when it is not the node handed in.
bool isDocumentElement(pugi::xml_node node, pugi::xml_node root) {
  return node == root || node.parent().type() == pugi::node_document;
}

// The assistant may not change an element's identity: the user's operations
// find elements by `guidId`, and the document store keeps `id`.
bool isIdentity(const std::string& name) { return name == "id" || name == "guidId"; }

// A name pugixml writes and reads back as an attribute name.
bool isXmlName(const std::string& name) {
  if (name.empty()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    const bool starts = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
    const bool follows = (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!starts && !(i > 0 && follows)) return false;
  }
  return true;
}

// Walks with its own stack, so a very deep value cannot exhaust the call stack during the check.
// Only arrays and objects count: with a limit of 64, a number inside 64 arrays passes, since the
// innermost array sits at depth 64 and the number is skipped, while 65 arrays fail.
bool nestsWithin(const json& value, int limit) {
  std::vector<std::pair<const json*, int>> pending{{&value, 1}};
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    if (!node->is_structured()) continue;
    if (depth > limit) return false;
    for (const json& child : *node) pending.emplace_back(&child, depth + 1);
  }
  return true;
}

// A string goes in without quotes, so "3" and 3 give the same text. Other values become compact
// JSON, where the replace handler turns invalid UTF-8 into a replacement character instead of
// throwing.
std::string attributeText(const json& value) {
  if (value.is_string()) return value.get_ref<const std::string&>();
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool applyUpdate(pugi::xml_node root, const json& op, std::string& error, Changes& changes) {
  const std::string id = textMember(op, "id");
  pugi::xml_node target = findElement(root, id);
  if (!target) {
    error = "update: id not found: " + id;
    return false;
  }
  // Everything is read and checked before the element changes.
  std::vector<std::pair<std::string, std::string>> writes;
  if (auto attrs = op.find("attrs"); attrs != op.end() && attrs->is_object()) {
    for (const auto& [name, value] : attrs->items()) {
      // Identity names are passed over, not refused: the other attributes of the same operation
      // are still written and the update counts as applied.
      if (isIdentity(name)) continue;
      if (!isXmlName(name)) {
        error = "update: bad attribute name: " + name;
        return false;
      }
      if (!nestsWithin(value, kMaxValueDepth)) {
        error = "update: attribute value nested too deeply: " + name;
        return false;
      }
      writes.emplace_back(name, attributeText(value));
    }
  }
  std::vector<std::string> removals;
  if (auto names = op.find("removeAttrs"); names != op.end() && names->is_array()) {
    for (const json& name : *names) {
      // Throws a type error for an entry that is not a string. Nothing has been written yet at
      // this point, so the element stays as it was.
      const std::string& text = name.get_ref<const std::string&>();
      // No attribute has a name that is not one; such a name could also
      // hold a NUL that cuts it down to "id".
      if (isXmlName(text) && !isIdentity(text)) removals.push_back(text);
    }
  }
  // An existing attribute keeps its position and a new one goes to the end.
  for (const auto& [name, text] : writes) {
    pugi::xml_attribute attribute = target.attribute(name.c_str());
    if (!attribute) attribute = target.append_attribute(name.c_str());
    attribute.set_value(text.c_str());
  }
  // Runs after the writes, so a name given in both lists ends up removed. A name the element does
  // not have is no failure.
  for (const std::string& name : removals) target.remove_attribute(name.c_str());
  changes.updated = target;
  return true;
}

bool applyDelete(pugi::xml_node root, const json& op, std::string& error) {
  pugi::xml_node target = findElement(root, textMember(op, "id"));
  if (!target) {
    error = "delete: id not found";
    return false;
  }
  if (isDocumentElement(target, root)) {
    error = "delete: the root element cannot be removed";
    return false;
  }
  XmlTreeWalk::removeSubtree(target);
  return true;
}

bool applyInsert(pugi::xml_node root, const json& op, std::string& error, Changes& changes) {
  const std::string parentId = textMember(op, "parentId");
  pugi::xml_node parent = findElement(root, parentId);
  if (!parent) {
    error = "insert: parentId not found: " + (parentId.empty() ? std::string("none given") : parentId);
    return false;
  }
  pugi::xml_document fragment;
  if (!XmlMergeSupport::parseFragment(fragment, textMember(op, "xml"))) {
    error = "insert: bad xml";
    return false;
  }
  const std::string afterId = textMember(op, "after");
  const std::string beforeId = textMember(op, "before");
  // Anchors are looked up in the whole tree, not just under the parent. One that names nothing is
  // ignored, so the choice falls from `after` to `before` to appending; one that exists under
  // another parent is kept and makes the copy fail.
  pugi::xml_node after = findElement(root, afterId);
  pugi::xml_node before = after ? pugi::xml_node() : findElement(root, beforeId);
  for (pugi::xml_node source : fragment.children()) {
    pugi::xml_node copy = after    ? parent.insert_copy_after(source, after)
                          : before ? parent.insert_copy_before(source, before)
                                   : parent.append_copy(source);
    if (!copy) {
      error = "insert: insert failed";
      return false;
    }
    changes.added.push_back(copy);
    // Moving the anchor on keeps the order: A, B, D after X give X, A, B, D, not X, D, B, A. With
    // `before` the anchor stays put, since each copy lands directly in front of it.
    if (after) after = copy;
  }
  return true;
}

bool applyReplace(pugi::xml_node root, const json& op, std::string& error, Changes& changes) {
  pugi::xml_node target = findElement(root, textMember(op, "id"));
  if (!target) {
    error = "replace: id not found";
    return false;
  }
  if (isDocumentElement(target, root)) {
    error = "replace: the root element cannot be replaced";
    return false;
  }
  pugi::xml_document fragment;
  if (!XmlMergeSupport::parseFragment(fragment, textMember(op, "xml"))) {
    error = "replace: bad xml";
    return false;
  }
  pugi::xml_node parent = target.parent();
  // The target is the first anchor, so it has to stay in the tree until the copies are made. If a
  // copy fails, the target is still there.
  pugi::xml_node previous = target;
  for (pugi::xml_node source : fragment.children()) {
    previous = parent.insert_copy_after(source, previous);
    if (!previous) {
      error = "replace: insert failed";
      return false;
    }
    changes.added.push_back(previous);
  }
  // Removed before applyOneAiOp compares identities, so a replacement can keep the id and guidId
  // of the element it replaces.
  XmlTreeWalk::removeSubtree(target);
  return true;
}

}  // namespace

// Text and other non-element nodes are stepped over because they cannot hold attributes. Without
// `recursive` the walk stops at the first element, and a mark from an earlier operation is
// overwritten.
void XmlMerge::markAiChange(pugi::xml_node node, const char* tag, bool recursive) {
  XmlTreeWalk::preOrder(node, [&](pugi::xml_node visited) {
    if (visited.type() != pugi::node_element) return Step::Over;
    pugi::xml_attribute attribute = visited.attribute("_aiChange");
    if (!attribute) attribute = visited.append_attribute("_aiChange");
    attribute.set_value(tag);
    return recursive ? Step::Into : Step::Stop;
  });
}

// Returns false with `error` set when the operation cannot be applied; `error` is not touched on
// success. A member of the wrong JSON type throws instead, which callers have to expect.
bool XmlMerge::applyOneAiOp(pugi::xml_node root, const nlohmann::json& op, std::string& error, bool mark) {
  const std::string kind = textMember(op, "op");
  Changes changes;
  bool applied = false;
  if (kind == "update") {
    applied = applyUpdate(root, op, error, changes);
  } else if (kind == "delete") {
    applied = applyDelete(root, op, error);
  } else if (kind == "insert") {
    applied = applyInsert(root, op, error, changes);
  } else if (kind == "replace") {
    applied = applyReplace(root, op, error, changes);
  } else {
    error = "unsupported op for in-editor edit: " + kind;
    return false;
  }
  // Copies made before a failure stay, so they are checked and marked too.
  XmlMergeSupport::dropSharedIdentities(root, changes.added);
  if (mark) {
    if (changes.updated) markAiChange(changes.updated, "updated", false);
    for (pugi::xml_node node : changes.added) markAiChange(node, "added", true);
  }
  return applied;
}

// Each operation stands alone: a failure neither stops the list nor undoes what came before.
// `error` keeps the message of the last failure and is left as it was if none fails. An exception
// from a malformed operation passes through, and edits made before it remain.
int XmlMerge::applyAiOps(pugi::xml_node root, const nlohmann::json& ops, std::string& error, bool mark) {
  int applied = 0;
  for (const nlohmann::json* op : XmlMergeSupport::listAiOps(ops)) {
    std::string message;
    if (applyOneAiOp(root, *op, message, mark)) {
      ++applied;
    } else {
      error = std::move(message);
    }
  }
  return applied;
}

}  // namespace Zorvane3D
