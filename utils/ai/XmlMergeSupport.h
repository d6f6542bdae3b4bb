#pragma once

#include "utils/ai/XmlMerge.h"

#include <string>
#include <vector>

// Pieces the user side and the assistant's side of XmlMerge share.
namespace Zorvane3D::XmlMergeSupport {

// Text of one or more sibling nodes, parsed with the default options.
bool parseFragment(pugi::xml_document& document, const std::string& xml);

// The node a user Add inserted, or the empty node with `error` set.
pugi::xml_node addUserNode(pugi::xml_node root, const XmlMerge::UserOp& op, std::string& error);

// Drops each `id` and `guidId` in the given new subtrees that another
// element of the document also holds, so that a copy never takes over
// another element's identity; the document store numbers such nodes afresh.
void dropSharedIdentities(pugi::xml_node root, const std::vector<pugi::xml_node>& inserted);

// Whether what a user operation did is still in the tree once every
// operation ran (a later one may have undone it: a deletion taking a node
// that an earlier move failed to take out). For an Add, `addedGuid` is the
// guid the inserted node kept, empty when it kept none: then only its
// parent is looked for.
bool userEffectHolds(pugi::xml_node root, const XmlMerge::UserOp& op, const std::string& addedGuid);

// The string member `name` of an operation: missing reads as empty, another
// JSON type throws the JSON library's type error (as does an operation that
// is not an object).
std::string textMember(const nlohmann::json& op, const char* name);

// The operations of an assistant list in their iteration order: an array's
// elements, an object's values by key, nothing for null, else the value itself.
std::vector<const nlohmann::json*> listAiOps(const nlohmann::json& ops);

}  // namespace Zorvane3D::XmlMergeSupport
