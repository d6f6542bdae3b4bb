#pragma once

#include <pugixml.hpp>

namespace Zorvane3D::XmlTreeWalk {

// Walks without recursion, so a document nested however deeply (it may come
// from outside) cannot exhaust the stack. Visitors may change attributes but
// not the tree's structure.

// What a pre-order visitor wants next.
enum class Step { Into, Over, Stop };

// Pre-order over `start` and its descendants, nodes of every kind.
// `visit(node, depth)` returns Into to walk into the node's children, Over to
// skip them, Stop to end the walk; `depth` counts the levels below `start`
// (0 for `start` itself).
template <class Visit>
void preOrderWithDepth(pugi::xml_node start, Visit visit) {
  if (!start) return;
  pugi::xml_node node = start;
  int depth = 0;
  while (true) {
    const Step step = visit(node, depth);
    if (step == Step::Stop) return;
    if (step == Step::Into && node.first_child()) {
      node = node.first_child();
      ++depth;
      continue;
    }
    while (node != start && !node.next_sibling()) {
      node = node.parent();
      --depth;
    }
    if (node == start) return;
    node = node.next_sibling();
  }
}

// The same walk for visitors that need no depth: `visit(node)`.
template <class Visit>
void preOrder(pugi::xml_node start, Visit visit) {
  preOrderWithDepth(start, [&visit](pugi::xml_node node, int) { return visit(node); });
}

// The deepest level below `start` (0 when it has no children).
inline int maxDepth(pugi::xml_node start) {
  int deepest = 0;
  preOrderWithDepth(start, [&](pugi::xml_node, int depth) {
    if (depth > deepest) deepest = depth;
    return Step::Into;
  });
  return deepest;
}

// Post-order: every node after all of its descendants, `start` last.
template <class Visit>
void postOrder(pugi::xml_node start, Visit visit) {
  if (!start) return;
  pugi::xml_node node = start;
  while (node.first_child()) node = node.first_child();
  while (true) {
    visit(node);
    if (node == start) return;
    if (pugi::xml_node sibling = node.next_sibling()) {
      node = sibling;
      while (node.first_child()) node = node.first_child();
    } else {
      node = node.parent();
    }
  }
}

// Removes `node` and its subtree from its parent; false when it has none.
// pugixml frees a removed subtree recursively, which a deep one turns into a
// stack overflow, so the descendants go first, leaf by leaf.
inline bool removeSubtree(pugi::xml_node node) {
  pugi::xml_node parent = node.parent();
  if (!parent) return false;
  pugi::xml_node current = node;
  while (true) {
    while (current.first_child()) current = current.first_child();
    if (current == node) break;
    pugi::xml_node up = current.parent();
    up.remove_child(current);
    current = up;
  }
  return parent.remove_child(node);
}

}  // namespace Zorvane3D::XmlTreeWalk
