// Where the assistant's operations collide with the user's, and the merge of
// both sides onto the document the assistant was given.
#include "utils/ai/XmlMerge.h"

#include "utils/ai/XmlMergeSupport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
#include <utility>

namespace Zorvane3D {

namespace {

using nlohmann::json;
using UserOp = XmlMerge::UserOp;

using XmlMergeSupport::textMember;

// How a message names a base element.
template <class Map>
std::string label(const Map& guidMap, const std::string& guid) {
  auto found = guidMap.find(guid);
  return XmlMerge::elementLabel(found == guidMap.end() ? pugi::xml_node() : found->second, "node");
}

const char* word(UserOp::Type type) {
  switch (type) {
    case UserOp::Add:
      return "add";
    case UserOp::Delete:
      return "delete";
    case UserOp::SetAttr:
      return "setAttr";
    case UserOp::RemoveAttr:
      return "removeAttr";
    case UserOp::Move:
      return "move";
  }
  return "unknown";
}

}  // namespace

std::vector<XmlMerge::AiOpInfo> XmlMerge::resolveAiOps(const nlohmann::json& ops,
                                                       const std::map<std::string, std::string>& idToGuid,
                                                       const GuidMap& guidMap, const StringSet& wanted) {
  std::vector<AiOpInfo> infos;
  // Subtrees are walked once per target however many operations name it.
  std::map<std::string, StringSet> subtrees;
  for (const json* op : XmlMergeSupport::listAiOps(ops)) {
    AiOpInfo info;
    info.op = textMember(*op, "op");
    if (auto found = idToGuid.find(textMember(*op, "id")); found != idToGuid.end()) info.guid = found->second;
    if (info.op == "update") {
      if (auto attrs = op->find("attrs"); attrs != op->end() && attrs->is_object()) {
        for (const auto& [name, value] : attrs->items()) info.attrs.insert(name);
      }
      if (auto names = op->find("removeAttrs"); names != op->end() && names->is_array()) {
        for (const json& name : *names) info.attrs.insert(name.get<std::string>());
      }
    } else if ((info.op == "delete" || info.op == "replace") && !info.guid.empty()) {
      if (auto target = guidMap.find(info.guid); target != guidMap.end()) {
        auto [cached, fresh] = subtrees.try_emplace(info.guid);
        if (fresh) collectSubtreeGuids(target->second, cached->second, wanted);
        info.subtreeGuids = cached->second;
      }
    }
    infos.push_back(std::move(info));
  }
  return infos;
}

void XmlMerge::computeConflicts(const std::vector<UserOp>& userOps, const nlohmann::json& aiOps, pugi::xml_node base,
                                IndexSet& userIndexes, IndexSet& aiIndexes, std::vector<std::string>& messages) {
  std::map<std::string, std::string> idToGuid;
  GuidMap guidMap;
  buildIdToGuid(base, idToGuid);
  buildGuidMap(base, guidMap);
  // Only guids the user's operations name are looked for in the assistant's
  // deleted subtrees, which keeps nested targets from costing their sizes'
  // sum in memory.
  StringSet wanted;
  for (const UserOp& user : userOps) {
    if (user.type == UserOp::SetAttr || user.type == UserOp::RemoveAttr || user.type == UserOp::Move) {
      wanted.insert(user.guid);
    }
    if ((user.type == UserOp::Add || user.type == UserOp::Move) && !user.parentGuid.empty()) {
      wanted.insert(user.parentGuid);
    }
  }
  const std::vector<AiOpInfo> infos = resolveAiOps(aiOps, idToGuid, guidMap, wanted);

  for (std::size_t u = 0; u < userOps.size(); ++u) {
    const UserOp& user = userOps[u];
    for (std::size_t a = 0; a < infos.size(); ++a) {
      const AiOpInfo& ai = infos[a];
      const bool removes = ai.op == "delete" || ai.op == "replace";
      const char* verb = ai.op == "delete" ? "deleted" : "replaced";
      std::string message;
      switch (user.type) {
        case UserOp::Delete:
          if ((ai.op == "update" || ai.op == "replace") && ai.guid == user.guid) {
            message = "You deleted " + label(guidMap, user.guid) + ", but the assistant modified it.";
          }
          break;
        case UserOp::SetAttr:
        case UserOp::RemoveAttr:
          if (ai.op == "update") {
            if (ai.guid == user.guid && ai.attrs.count(user.attr)) {
              message = "You and the assistant both changed '" + user.attr + "' on " + label(guidMap, user.guid) + ".";
            }
          } else if (removes && ai.subtreeGuids.count(user.guid)) {
            message = "You changed " + label(guidMap, user.guid) + ", but the assistant " + verb + " it.";
          }
          break;
        case UserOp::Add:
          if (removes && !user.parentGuid.empty() && ai.subtreeGuids.count(user.parentGuid)) {
            message =
                "You added content under " + label(guidMap, user.parentGuid) + ", which the assistant " + verb + ".";
          }
          break;
        case UserOp::Move:
          // Applied after the assistant's, a move out of what it removed
          // would find its node gone with it, one into it no place to go.
          if (!removes) break;
          if (ai.guid == user.guid) {
            message = "You moved " + label(guidMap, user.guid) + ", but the assistant " + verb + " it.";
          } else if (ai.subtreeGuids.count(user.guid)) {
            message = "You moved " + label(guidMap, user.guid) + " out of " + label(guidMap, ai.guid) +
                      ", which the assistant " + verb + ".";
          } else if (!user.parentGuid.empty() && ai.subtreeGuids.count(user.parentGuid)) {
            message = "You moved " + label(guidMap, user.guid) + " into " + label(guidMap, user.parentGuid) +
                      ", which the assistant " + verb + ".";
          }
          break;
      }
      if (message.empty()) continue;
      userIndexes.insert(u);
      aiIndexes.insert(a);
      messages.push_back(std::move(message));
    }
  }
}

bool XmlMerge::detectConflicts(const std::vector<UserOp>& userOps, const nlohmann::json& aiOps, pugi::xml_node base,
                               std::vector<std::string>& messages) {
  IndexSet userIndexes;
  IndexSet aiIndexes;
  computeConflicts(userOps, aiOps, base, userIndexes, aiIndexes, messages);
  return !userIndexes.empty();
}

std::string XmlMerge::merge(const std::string& baseXml, const nlohmann::json& aiOps, const std::vector<UserOp>& userOps,
                            Winner winner, std::string& error) {
  std::vector<DroppedUserOp> dropped;
  return merge(baseXml, aiOps, userOps, winner, error, dropped);
}

std::string XmlMerge::merge(const std::string& baseXml, const nlohmann::json& aiOps, const std::vector<UserOp>& userOps,
                            Winner winner, std::string& error, std::vector<DroppedUserOp>& dropped) {
  pugi::xml_document document;
  if (!XmlMergeSupport::parseFragment(document, baseXml)) {
    error = "merge: failed to parse base xml";
    return {};
  }
  // The element, not text or CDATA that may come before it.
  pugi::xml_node root = document.document_element();
  IndexSet userIndexes;
  IndexSet aiIndexes;
  if (winner != Winner::None) {
    std::vector<std::string> messages;
    computeConflicts(userOps, aiOps, root, userIndexes, aiIndexes, messages);
  }

  const std::vector<const json*> ops = XmlMergeSupport::listAiOps(aiOps);
  for (std::size_t a = 0; a < ops.size(); ++a) {
    if (winner == Winner::User && aiIndexes.count(a)) continue;
    std::string ignored;
    applyOneAiOp(root, *ops[a], ignored, true);
  }

  // The operations that went in, with the guid an added node kept.
  std::vector<std::pair<std::size_t, std::string>> applied;
  const std::size_t droppedBefore = dropped.size();
  for (std::size_t u = 0; u < userOps.size(); ++u) {
    const UserOp& op = userOps[u];
    if (winner == Winner::Assistant && userIndexes.count(u)) {
      dropped.push_back({u, true, std::string("user ") + word(op.type) + ": conflicts with the assistant's change"});
      continue;
    }
    std::string message;
    std::string addedGuid;
    bool done = false;
    if ((op.type == UserOp::SetAttr || op.type == UserOp::RemoveAttr) && (op.attr == "id" || op.attr == "guidId")) {
      // Only a document that repeats an attribute gives such an operation,
      // and applying it would give two elements one identity.
      message = std::string("user ") + word(op.type) + ": an element's identity cannot change";
    } else if (op.type == UserOp::Add) {
      // The assistant's copies keep their identities where unique; a user
      // node that would repeat one gives its own up.
      if (pugi::xml_node added = XmlMergeSupport::addUserNode(root, op, message)) {
        XmlMergeSupport::dropSharedIdentities(root, {added});
        addedGuid = added.attribute("guidId").value();
        done = true;
      }
    } else {
      done = applyUserOp(root, op, message);
    }
    if (done) {
      applied.emplace_back(u, std::move(addedGuid));
    } else {
      dropped.push_back({u, false, std::move(message)});
    }
  }
  // A later operation may have taken an earlier one's effect away (a
  // deletion of what a failed move left inside): reported too.
  for (const auto& [u, addedGuid] : applied) {
    if (!XmlMergeSupport::userEffectHolds(root, userOps[u], addedGuid)) {
      dropped.push_back({u, false, std::string("user ") + word(userOps[u].type) + ": undone by a later change"});
    }
  }
  std::sort(dropped.begin() + static_cast<std::ptrdiff_t>(droppedBefore), dropped.end(),
            [](const DroppedUserOp& a, const DroppedUserOp& b) { return a.index < b.index; });

  std::ostringstream text;
  document.save(text, "", pugi::format_raw, pugi::encoding_auto);
  return text.str();
}

}  // namespace Zorvane3D
