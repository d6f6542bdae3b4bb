// Random edit sequences through the store: whatever the edits, undoing every
// step gives back each earlier document and redoing gives the later ones.
#include "engine/document/ZrvSourceFiles.h"

#include "engine/document/XmlCanonical.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace Zorvane3D;

namespace {

// With so few names and attributes, siblings often share a name and edits often hit the same
// attribute twice.
const char* const kNames[] = {"Level", "Cube", "Sphere", "Light", "Group"};
const char* const kAttributes[] = {"x", "y", "name", "color"};

// Builds a random document and random edits from one seeded generator, so a failing seed can be
// run again. Apart from the text change, which is reported afterwards, edits go through the
// store's own methods. The store is held by reference and must outlive this object.
class RandomEdits {
 public:
  RandomEdits(ZrvSourceFiles& store, unsigned seed) : store(store), random(seed) {}

  std::string randomDocument() {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("Quillmoor3D");
    // Each element added joins this list and may get children later. Code elements are left out,
    // so they start with text alone.
    std::vector<pugi::xml_node> parents{root};
    const int count = pick(3, 14);
    for (int i = 0; i < count; ++i) {
      pugi::xml_node parent = parents[pick(0, static_cast<int>(parents.size()) - 1)];
      if (pick(0, 9) == 0) {
        parent.append_child("Code").text().set(("print(" + std::to_string(i) + ")").c_str());
        continue;
      }
      pugi::xml_node element = parent.append_child(kNames[pick(0, 4)]);
      for (const char* attribute : kAttributes) {
        // Each attribute has a one in three chance of being present, with a value from 0 to 3.
        if (pick(0, 2) == 0) element.append_attribute(attribute).set_value(pick(0, 3));
      }
      parents.push_back(element);
    }
    std::ostringstream text;
    document.save(text, "", pugi::format_raw);
    return text.str();
  }

  // One step of a few edits, of every kind the editor makes.
  void randomStep() {
    const int edits = pick(1, 4);
    for (int i = 0; i < edits; ++i) randomEdit();
  }

 private:
  // Both bounds are inclusive, hence the "size - 1" where an index is picked.
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

  std::vector<pugi::xml_node> elements() {
    std::vector<pugi::xml_node> found;
    for (pugi::xpath_node node : store.getMainSourceFile()->select_nodes("//*")) found.push_back(node.node());
    return found;
  }

  pugi::xml_node any(const std::vector<pugi::xml_node>& from) {
    return from[pick(0, static_cast<int>(from.size()) - 1)];
  }

  // A node counts as inside itself, so the copy below is skipped for the element itself as well as
  // for its descendants.
  static bool inside(pugi::xml_node node, pugi::xml_node ancestor) {
    for (; node; node = node.parent()) {
      if (node == ancestor) return true;
    }
    return false;
  }

  void randomEdit() {
    // Listed anew for each edit, because earlier edits may have removed nodes. No edit removes or
    // moves the root, so the list is never empty.
    const std::vector<pugi::xml_node> all = elements();
    pugi::xml_node root = all.front();
    pugi::xml_node target = any(all);
    pugi::xml_node other = any(all);
    switch (pick(0, 9)) {
      case 0:
      case 1:
        store.setAttribute(target, kAttributes[pick(0, 3)], std::to_string(pick(0, 5)));
        break;
      case 2:
        store.removeAttribute(target, kAttributes[pick(0, 3)]);
        break;
      case 3: {
        pugi::xml_node added = store.appendChild(target, kNames[pick(0, 4)]);
        store.setAttribute(added, "x", pick(0, 9));
        break;
      }
      case 4:
        if (target != root) {
          pugi::xml_node parent = target.parent();
          store.removeChild(parent, target);
        }
        break;
      case 5:
        if (!inside(other, target)) store.appendCopy(other, target);
        break;
      case 6:  // moves, into a descendant included (refused by the tree)
        if (target != root) {
          if (pick(0, 1)) store.appendMove(other, target);
          else store.prependMove(other, target);
        }
        break;
      case 7:
        // The root is ruled out as a neighbour too: placing an element after it would give the
        // document a second top-level element.
        if (target != root && other != root && other != target) {
          pugi::xml_node parent = other.parent();
          store.insertMoveAfter(parent, target, other);
        }
        break;
      case 8: {  // a parent and its child change places within one step
        pugi::xml_node child = target.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; });
        if (target == root || !child) break;
        pugi::xml_node grand = target.parent();
        // From grand > target > child, the child first moves out beside target, and then target
        // moves into it, giving grand > child > target. The other order would move target into its
        // own descendant.
        store.insertMoveAfter(grand, child, target);
        store.appendMove(child, target);
        break;
      }
      case 9: {  // text content, changed by hand and reported
        pugi::xml_node code = store.getMainSourceFile()->find_node([](pugi::xml_node n) {
          return std::string(n.name()) == "Code";
        });
        if (code) {
          code.text().set(std::to_string(pick(0, 99)).c_str());
          // The text was set directly on the tree, so the store has to be told or the step might
          // go unrecorded.
          store.notifyChanged();
        }
        break;
      }
    }
  }

  ZrvSourceFiles& store;
  std::mt19937 random;
};

}  // namespace

TEST(ZrvUndoReplayProperty, undoAndRedoRestoreEveryStateOfAThousandRandomSequences) {
  for (unsigned seed = 1; seed <= 1000; ++seed) {
    auto store = std::make_shared<ZrvSourceFiles>();
    // Undo and redo deliver a whole document as text, and this callback loads it into the store.
    store->setOnSnapshotApplied([&](const std::string& text) { store->updateSourceFile(text); });
    RandomEdits edits(*store, seed);
    ASSERT_TRUE(store->addSourceFile(edits.randomDocument()));
    store->setHistoryEnabled(true);
    // The loaded document becomes the starting point, so undo ends there and not at an empty
    // store.
    store->resetHistory();
    auto state = [&] { return XmlCanonical::of(store->getMainSourceFile()->first_child()); };

    std::vector<std::string> states{state()};
    // Between 1 and 8 steps: seed 7 gives 8, seed 8 gives 1.
    const int steps = 1 + static_cast<int>(seed % 8);
    for (int i = 0; i < steps; ++i) {
      const std::size_t recorded = store->getHistory().getEntryCount();
      edits.randomStep();
      // Flushing closes the step at once, so its one to four edits are undone together.
      store->flushHistory();
      // A step may change nothing, for example when a move is refused or an attribute gets the
      // value it had. Then no entry is added, and the document must equal the last state.
      if (store->getHistory().getEntryCount() > recorded) {
        states.push_back(state());
      } else {
        ASSERT_EQ(state(), states.back()) << "seed " << seed << ": a change went unrecorded";
      }
    }

    // Goes from the last state back to the first: with three states, two undos restore states 1
    // and 0, and a third must report that nothing is left.
    for (std::size_t i = states.size() - 1; i > 0; --i) {
      ASSERT_TRUE(store->undo()) << "seed " << seed;
      ASSERT_EQ(state(), states[i - 1]) << "seed " << seed << " undo to state " << i - 1;
    }
    EXPECT_FALSE(store->undo());
    for (std::size_t i = 1; i < states.size(); ++i) {
      ASSERT_TRUE(store->redo()) << "seed " << seed;
      ASSERT_EQ(state(), states[i]) << "seed " << seed << " redo to state " << i;
    }
    EXPECT_FALSE(store->redo());
  }
}
