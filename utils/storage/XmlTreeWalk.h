#pragma once

#include <pugixml.hpp>

namespace Zorvane3D::XmlTreeWalk {

// Walks without recursion, so a document nested however deeply (it may come
// from outside) cannot exhaust the stack. Visitors may change attributes but
// not the tree's structure.

// What a pre-order visitor wants next.
enum class Step { Into, Over, Stop };

// Pre-order over `start` and its descendants, nodes of every kind.
// `visit(node)` returns Into to walk into the node's children, Over to skip
// them, Stop to end the walk.
template <class Visit>
void preOrder(pugi::xml_node start, Visit visit) {
  if (!start) return;
  pugi::xml_node node = start;
  while (true) {
    const Step step = visit(node);
    if (step == Step::Stop) return;
    if (step == Step::Into && node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node != start && !node.next_sibling()) node = node.parent();
    if (node == start) return;
    node = node.next_sibling();
  }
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

}  // namespace Zorvane3D::XmlTreeWalk
