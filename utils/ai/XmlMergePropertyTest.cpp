// Random bases, user edits (moves and reorders among them) and assistant
// lists: whatever the winner, every user edit the merge does not report as
// left out is in the result, the result is a document, and no identity is
// held by two elements.
#include "utils/ai/XmlMerge.h"

#include "utils/storage/XmlTreeWalk.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>
#include <set>
#include <sstream>

using namespace Zorvane3D;
using nlohmann::json;

namespace {

using UserEdit = XmlMerge::UserOp;
using Random = std::mt19937;

// Gives 0 to count - 1. `count` must be at least 1, because the distribution needs a lower bound
// no greater than its upper one. The standard does not fix how the distribution maps engine
// output, so a seed may give another case with another standard library.
int pick(Random& random, int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }
// `pick` gives 0 to 99, so 30 is true for the values 0 to 29.
bool chance(Random& random, int percent) { return pick(random, 100) < percent; }

// Elements come in document order, and anything that is not an element is stepped over. Callers
// that pick from the list count on the starting element being in it, since `pick` cannot take a
// count of 0.
std::vector<pugi::xml_node> elementsOf(pugi::xml_node root) {
  std::vector<pugi::xml_node> elements;
  XmlTreeWalk::preOrder(root, [&](pugi::xml_node node) {
    if (node.type() != pugi::node_element) return XmlTreeWalk::Step::Over;
    elements.push_back(node);
    return XmlTreeWalk::Step::Into;
  });
  return elements;
}

// Raw format adds no indentation or line breaks, so printing and parsing again brings in no extra
// text nodes.
std::string printed(pugi::xml_node node) {
  std::ostringstream text;
  node.print(text, "", pugi::format_raw, pugi::encoding_auto, 0);
  return text.str();
}

// The calls to `pick` below use the lengths 5 and 4 as plain numbers, so they must change with
// these two arrays.
const char* const kNames[] = {"Level", "Group", "Cube", "Sphere", "Light"};
const char* const kAttributes[] = {"color", "x", "name", "size"};

// Ids of new elements on both sides come from the same range, as the
// document store and the assistant each number from the highest id they saw.
struct Generator {
  // Every choice comes from this one engine, so the seed alone fixes the case. Adding or
  // reordering a draw changes everything generated after it.
  explicit Generator(unsigned seed) : random(seed) {}

  // Base and user elements share both counters and differ only in the guid prefix. With five base
  // elements below the root, the user's first addition gets id 6 and guid u6.
  void addElement(pugi::xml_node parent, const std::string& guidPrefix) {
    pugi::xml_node element = parent.append_child(kNames[pick(random, 5)]);
    element.append_attribute("id").set_value(std::to_string(nextId++).c_str());
    element.append_attribute("guidId").set_value((guidPrefix + std::to_string(nextGuid++)).c_str());
    if (chance(random, 50)) element.append_attribute(kAttributes[pick(random, 4)]).set_value(pick(random, 3));
  }

  // Builds 3 to 22 elements below a root with id 0. It must run before `aiOps`, which needs
  // `baseIds`.
  void buildBase(pugi::xml_document& base) {
    pugi::xml_node root = base.append_child("Quillmoor3D");
    root.append_attribute("id").set_value("0");
    root.append_attribute("guidId").set_value("g0");
    const int count = 3 + pick(random, 20);
    for (int i = 0; i < count; ++i) {
      // Collected again for each addition, so a new element can become a parent itself and the
      // tree grows in depth.
      const auto elements = elementsOf(root);
      addElement(elements[pick(random, static_cast<int>(elements.size()))], "g");
    }
    // The first id the base does not use: 9 when ids 1 to 8 were given out.
    baseIds = nextId;
  }

  // The user's edits: attribute changes, additions, deletions, moves to
  // another parent and reorders among siblings.
  void editAsUser(pugi::xml_node current) {
    // May be 0, which covers a user who changed nothing.
    const int edits = pick(random, 7);
    for (int i = 0; i < edits; ++i) {
      // Collected again for each edit, because an earlier deletion would leave handles to freed
      // nodes in an old list.
      const auto elements = elementsOf(current);
      pugi::xml_node element = elements[pick(random, static_cast<int>(elements.size()))];
      switch (pick(random, 6)) {
        case 0: {
          const char* name = kAttributes[pick(random, 4)];
          // Setting a value through pugixml's null attribute does nothing, so a missing attribute
          // has to be created first.
          if (!element.attribute(name)) element.append_attribute(name);
          // The values u0 to u4 never equal the plain numbers given by `addElement`, so the first
          // such edit of an attribute is a real change.
          element.attribute(name).set_value(("u" + std::to_string(pick(random, 5))).c_str());
          break;
        }
        case 1:
          for (const char* name : kAttributes) element.remove_attribute(name);
          break;
        case 2:
          addElement(element, "u");
          // The element just added is the last child, so this nests a second new element inside
          // the first.
          if (chance(random, 30)) addElement(element.last_child(), "u");
          break;
        case 3:
          // The root stays, since without it later edits would have no element to pick.
          if (element != current) element.parent().remove_child(element);
          break;
        case 4:
        // Two of the six choices lead here, so moves are tried twice as often as each other kind
        // of edit.
        case 5:
          if (element != current) moveAsUser(current, element);
          break;
      }
    }
  }

  // Under another element that is not inside it (or the same parent), first
  // or after one of its new siblings.
  void moveAsUser(pugi::xml_node current, pugi::xml_node element) {
    // An element cannot go into itself or its own descendants. The list is never empty, because
    // the current parent always qualifies.
    std::vector<pugi::xml_node> parents;
    for (pugi::xml_node candidate : elementsOf(current)) {
      bool inside = false;
      // Climbs from the candidate towards the top and stops on meeting the moved element; the
      // candidate itself is tested first.
      for (pugi::xml_node up = candidate; up && !inside; up = up.parent()) inside = up == element;
      if (!inside) parents.push_back(candidate);
    }
    pugi::xml_node parent = parents[pick(random, static_cast<int>(parents.size()))];
    std::vector<pugi::xml_node> siblings;
    for (pugi::xml_node child : parent.children()) {
      // The moved element is left out because it cannot be placed after itself.
      if (child != element) siblings.push_back(child);
    }
    // Without other siblings there is nothing to stand after, so the first place is the only one.
    if (siblings.empty() || chance(random, 25)) {
      parent.prepend_move(element);
    } else {
      parent.insert_move_after(element, siblings[pick(random, static_cast<int>(siblings.size()))]);
    }
  }

  // In 8 of 100 cases the id is empty or "999", which no element can have since base ids end at
  // 22. Otherwise it is the id of a listed element, which earlier operations in the same list may
  // already have removed.
  std::string someId(const std::vector<pugi::xml_node>& elements) {
    if (chance(random, 8)) return chance(random, 50) ? "" : "999";
    return elements[pick(random, static_cast<int>(elements.size()))].attribute("id").value();
  }

  // Gives one to three sibling elements. Copies of base elements bring ids and guids that are
  // already in use, which puts the rule against repeated identities to work.
  std::string someXml(const std::vector<pugi::xml_node>& elements) {
    std::string xml;
    const int count = 1 + pick(random, 3);
    for (int i = 0; i < count; ++i) {
      if (chance(random, 40)) {
        xml += printed(elements[pick(random, static_cast<int>(elements.size()))]);
      } else {
        // Starts at the first free id, so it can meet the user's additions: with `baseIds` 9 this
        // gives 9 to 14, and the user's first new element also has 9.
        const std::string id = std::to_string(baseIds + pick(random, 6));
        xml += "<" + std::string(kNames[pick(random, 5)]) + (chance(random, 70) ? " id=\"" + id + "\"" : "") +
               (chance(random, 30) ? " guidId=\"a" + id + "\"" : "") + "/>";
      }
    }
    return xml;
  }

  // Covers text, number, boolean and a nested object, since attribute values in the assistant's
  // JSON need not be strings.
  json someValue() {
    switch (pick(random, 4)) {
      case 0:
        return "a" + std::to_string(pick(random, 3));
      case 1:
        return pick(random, 10);
      case 2:
        return chance(random, 50);
      default:
        return {{"v", json::array({1, "x"})}};
    }
  }

  // Ids come from the base and not from the user's edited copy, as both sides start from the same
  // document. The lists keep the right JSON types, so `checkCase` can count any exception as a
  // failure.
  json aiOps(pugi::xml_node base) {
    const auto elements = elementsOf(base);
    json ops = json::array();
    const int count = pick(random, 7);
    for (int i = 0; i < count; ++i) {
      json op;
      switch (pick(random, 9)) {
        case 0:
        case 1: {
          op = {{"op", "update"}, {"id", someId(elements)}};
          json attrs = json::object();
          // The same attribute may be drawn twice; the later value then replaces the earlier one.
          for (int k = pick(random, 3); k > 0; --k) attrs[kAttributes[pick(random, 4)]] = someValue();
          // Sometimes tries to overwrite an element's identity, and the removal below sometimes
          // names `guidId`.
          if (chance(random, 15)) attrs[chance(random, 50) ? "id" : "guidId"] = "7";
          op["attrs"] = attrs;
          if (chance(random, 40))
            op["removeAttrs"] = {kAttributes[pick(random, 4)], chance(random, 20) ? "guidId" : "size"};
          break;
        }
        case 2:
        case 3:
          op = {{"op", "delete"}, {"id", chance(random, 5) ? "0" : someId(elements)}};
          break;
        case 4:
        case 5:
          op = {{"op", "insert"}, {"parentId", someId(elements)}, {"xml", someXml(elements)}};
          // `after` and `before` are drawn separately, so both may be present and may name
          // elements that are not under the chosen parent.
          if (chance(random, 40)) op["after"] = someId(elements);
          if (chance(random, 40)) op["before"] = someId(elements);
          break;
        case 6:
        case 7:
          op = {{"op", "replace"}, {"id", someId(elements)}, {"xml", someXml(elements)}};
          break;
        default:
          op = {{"op", chance(random, 50) ? "move" : "createDocument"}, {"id", someId(elements)}};
          break;
      }
      ops.push_back(std::move(op));
    }
    return ops;
  }

  Random random;
  // Starts at 1 because `buildBase` gives 0 to the root.
  int nextId = 1;
  int nextGuid = 1;
  int baseIds = 0;
};

// An empty guid means that nothing was named, such as a move without an anchor, and gives a null
// node without a search.
pugi::xml_node byGuid(pugi::xml_node root, const std::string& guid) {
  return guid.empty() ? pugi::xml_node() : XmlMerge::findByGuid(root, guid);
}

// Why a user operation's effect is missing from the merged document; empty
// when it is there.
std::string missingEffect(pugi::xml_node root, const UserEdit& op) {
  switch (op.type) {
    case UserEdit::Add: {
      // The operation carries its element as text, so that text is parsed to learn which guid to
      // look for.
      pugi::xml_document added;
      added.load_string(op.xml.c_str());
      pugi::xml_node node = byGuid(root, added.first_child().attribute("guidId").value());
      if (!node) return "added node missing";
      if (op.parentGuid != node.parent().attribute("guidId").value()) return "added node under another parent";
      return {};
    }
    case UserEdit::Delete:
      return byGuid(root, op.guid) ? "deleted node still there" : "";
    case UserEdit::SetAttr:
      // A missing element reads as an empty value through pugixml's null handles, so it fails this
      // comparison whenever a value was to be set.
      return op.value == byGuid(root, op.guid).attribute(op.attr.c_str()).value() ? "" : "attribute not set";
    case UserEdit::RemoveAttr:
      return byGuid(root, op.guid).attribute(op.attr.c_str()) ? "attribute not removed" : "";
    case UserEdit::Move: {
      // Under its parent, and after its anchor when that is there too.
      const pugi::xml_node node = byGuid(root, op.guid);
      if (!node) return "moved node missing";
      if (op.parentGuid != node.parent().attribute("guidId").value()) return "moved node under another parent";
      const pugi::xml_node anchor = byGuid(root, op.afterGuid);
      // The order can only be judged while both share a parent; an anchor that was deleted or
      // moved away asks for nothing more.
      if (!anchor || anchor.parent() != node.parent()) return {};
      // The anchor may stand anywhere before the node, as other insertions can come between them:
      // with A, X, node the anchor A is accepted.
      for (pugi::xml_node before = node.previous_sibling(); before; before = before.previous_sibling()) {
        if (before == anchor) return {};
      }
      return "moved node before its anchor";
    }
  }
  // Reached only by a type that no case handles, so a new kind of operation shows up as a failure
  // and does not pass unchecked.
  return "unknown operation";
}

std::string repeatedIdentity(pugi::xml_node root) {
  std::set<std::string> seen;
  for (pugi::xml_node element : elementsOf(root)) {
    for (const char* name : {"id", "guidId"}) {
      const std::string value = element.attribute(name).value();
      // The attribute name is part of the key, so id "7" and guidId "7" do not collide. Empty
      // values are skipped, since several elements may lack an identity.
      if (!value.empty() && !seen.insert(std::string(name) + "=" + value).second) return name + ("=" + value);
    }
  }
  return {};
}

// The first broken rule of one case, or empty.
std::string checkCase(unsigned seed) {
  Generator generator(seed);
  pugi::xml_document base;
  generator.buildBase(base);
  pugi::xml_document current;
  // A deep copy, so the edits leave `base` as it was for the diff and the conflict search.
  current.append_copy(base.first_child());
  generator.editAsUser(current.first_child());
  // The operations are taken from the two trees and not recorded while editing, because edits can
  // cancel out, such as a change to an element that is deleted later.
  const std::vector<UserEdit> user = XmlMerge::computeUserDiff(base.first_child(), current.first_child(), true);
  const json ai = generator.aiOps(base.first_child());
  const std::string baseXml = printed(base.first_child());

  std::vector<std::string> messages;
  const bool conflicts = XmlMerge::detectConflicts(user, ai, base.first_child(), messages);
  // Conflicts are found pair by pair, so each user operation can be asked
  // about on its own.
  std::set<std::size_t> conflicting;
  for (std::size_t u = 0; u < user.size(); ++u) {
    std::vector<std::string> own;
    if (XmlMerge::detectConflicts({user[u]}, ai, base.first_child(), own)) conflicting.insert(u);
  }
  // Holds both ways: a conflict in the whole list needs at least one operation that conflicts
  // alone, and the reverse.
  if (conflicts != !conflicting.empty()) return "conflicts found for the list but not for its operations";
  for (XmlMerge::Winner winner :
       {XmlMerge::Winner::None, XmlMerge::Winner::Assistant, XmlMerge::Winner::User, XmlMerge::Winner::Cancel}) {
    const std::string where = " (winner " + std::to_string(static_cast<int>(winner)) + ", ai " + ai.dump() + ")";
    std::string error;
    std::vector<XmlMerge::DroppedUserOp> dropped;
    std::string merged;
    // Turns an exception into a returned message, so the failure is still reported with its seed
    // and winner.
    try {
      merged = XmlMerge::merge(baseXml, ai, user, winner, error, dropped);
    } catch (const std::exception& exception) {
      return std::string("exception: ") + exception.what() + where;
    }
    pugi::xml_document result;
    if (!result.load_string(merged.c_str())) return "the result does not parse: " + merged + where;
    if (std::string repeated = repeatedIdentity(result); !repeated.empty()) return "repeated " + repeated + where;
    std::set<std::size_t> reported;
    for (const auto& op : dropped) {
      // Only the assistant winning allows an operation to be skipped as a conflict, and then only
      // one that was found to conflict on its own. Operations that failed when applied are dropped
      // with `conflicted` false and may appear under any winner.
      if (op.conflicted && (winner != XmlMerge::Winner::Assistant || !conflicting.count(op.index))) {
        return "skipped without a conflict" + where;
      }
      if (op.message.empty()) return "dropped without a message" + where;
      reported.insert(op.index);
    }
    // Every operation the merge did not report is in the result, a
    // conflicting one included when its side won or nobody chose.
    for (std::size_t u = 0; u < user.size(); ++u) {
      if (reported.count(u)) continue;
      if (std::string missing = missingEffect(result.first_child(), user[u]); !missing.empty()) {
        // Put together only on failure; it lists all user operations because an earlier one may
        // explain why this one is missing.
        std::string all;
        for (const UserEdit& op : user) {
          all += " " + std::to_string(op.type) + "(" + op.guid + "," + op.parentGuid + "," + op.afterGuid + "," +
                 op.attr + ")";
        }
        return "user operation " + std::to_string(u) + " (" + user[u].guid + "," + user[u].parentGuid + "," +
               user[u].attr + "," + user[u].xml + "): " + missing + where + " in " + merged + "; base " + baseXml +
               "; user ops" + all;
      }
    }
  }
  return {};
}

}  // namespace

// Runs 10000 seeds with four winners each and stops at the first broken rule. The printed seed is
// enough to rebuild the case through `checkCase`.
TEST(XmlMergeProperty, everyUserEditIsKeptOrReportedAndNoIdentityRepeats) {
  for (unsigned seed = 1; seed <= 10000; ++seed) {
    if (std::string broken = checkCase(seed); !broken.empty()) {
      ADD_FAILURE() << "seed " << seed << ": " << broken;
      return;
    }
  }
}
