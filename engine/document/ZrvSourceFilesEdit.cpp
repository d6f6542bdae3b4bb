// Edit operations of the store and the driving of its undo history: edits
// mark a pending change, which becomes one step once it has settled.
#include "engine/document/ZrvSourceFiles.h"

#include "engine/document/ZrvDocumentHost.h"
#include "utils/core/ZrvGuarded.h"
#include "utils/storage/XmlTreeWalk.h"
#include "utils/storage/XmlUtils.h"

#include <chrono>

namespace Zorvane3D {

// Reads the steady clock, so a change of the system's wall clock cannot shorten or stretch the
// settle interval. The absolute value has no meaning; only differences between two readings are
// used.
double ZrvSourceFiles::nowSeconds() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count()) / 1e9;
}

void ZrvSourceFiles::setClock(std::function<double()> source) {
  // An empty source restores the default clock, so mark() and the settle check never call an empty
  // function.
  clock = source ? std::move(source) : std::function<double()>(&ZrvSourceFiles::nowSeconds);
}

void ZrvSourceFiles::mark() {
  // Edits made while a snapshot is being delivered are the history's own work and must not become
  // a new step. Before seeding there is no baseline to compare with, so such edits simply end up
  // in the baseline.
  if (!historyEnabled || applyingSnapshot || !history.isSeeded()) return;
  pendingEdit = true;
  // Each further edit restarts the settle interval, so a run of quick edits stays one step that is
  // timed from its last edit.
  lastEditTime = clock();
}

// ---- Edit operations ----

void ZrvSourceFiles::setAttribute(pugi::xml_node& node, const char* name, const char* value) {
  // If the helper throws, as it does for an empty node, mark() is not reached and nothing becomes
  // pending. A value equal to the old one still marks; the later commit then finds no difference
  // and adds no step. The other overloads behave alike.
  XmlUtils::setAttribute(node, name, value);
  mark();
}

void ZrvSourceFiles::setAttribute(pugi::xml_node& node, const char* name, const std::string& value) {
  XmlUtils::setAttribute(node, name, value);
  mark();
}

void ZrvSourceFiles::setAttribute(pugi::xml_node& node, const char* name, int value) {
  XmlUtils::setAttribute(node, name, value);
  mark();
}

void ZrvSourceFiles::setAttribute(pugi::xml_node& node, const char* name, float value) {
  XmlUtils::setAttribute(node, name, value);
  mark();
}

void ZrvSourceFiles::setAttribute(pugi::xml_node& node, const char* name, double value) {
  XmlUtils::setAttribute(node, name, value);
  mark();
}

void ZrvSourceFiles::setAttribute(pugi::xml_node& node, const char* name, bool value) {
  XmlUtils::setAttribute(node, name, value);
  mark();
}

void ZrvSourceFiles::removeAttribute(pugi::xml_node& node, const char* name) {
  // pugixml returns false when the attribute is absent, so removing nothing does not start a
  // pending change.
  if (node.remove_attribute(name)) mark();
}

pugi::xml_node ZrvSourceFiles::appendChild(pugi::xml_node& parent, const char* name) {
  pugi::xml_node child = parent.append_child(name);
  if (child) mark();
  return child;
}

void ZrvSourceFiles::removeChild(pugi::xml_node& parent, pugi::xml_node& child) {
  // The subtree's index entries go with it, so no lookup returns a handle
  // into freed memory even when the caller did not unregister it.
  // Removed leaf first: pugixml frees a subtree recursively, which a deep
  // document from outside would turn into a stack overflow.
  if (!child || !parent || child.parent() != parent) return;
  // Must run before the removal, while the subtree can still be walked.
  forgetSubtree(child);
  if (XmlTreeWalk::removeSubtree(child)) mark();
}

pugi::xml_node ZrvSourceFiles::appendMove(pugi::xml_node& parent, pugi::xml_node& node) {
  // pugixml refuses an impossible move, such as an element into its own descendant, and returns an
  // empty handle. The tree is then unchanged and nothing is marked. The other two moves follow the
  // same rule.
  pugi::xml_node moved = parent.append_move(node);
  if (moved) mark();
  return moved;
}

pugi::xml_node ZrvSourceFiles::prependMove(pugi::xml_node& parent, pugi::xml_node& node) {
  pugi::xml_node moved = parent.prepend_move(node);
  if (moved) mark();
  return moved;
}

pugi::xml_node ZrvSourceFiles::insertMoveAfter(pugi::xml_node& parent, pugi::xml_node& node,
                                               const pugi::xml_node& sibling) {
  pugi::xml_node moved = parent.insert_move_after(node, sibling);
  if (moved) mark();
  return moved;
}

pugi::xml_node ZrvSourceFiles::appendCopy(pugi::xml_node& parent, const pugi::xml_node& source) {
  pugi::xml_node copy = parent.append_copy(source);
  if (copy) {
    // The copy arrives with the GUIDs of its source. They are replaced before anyone sees the
    // copy, since two elements under one GUID would make lookups ambiguous.
    updateSourceXmlNodeGuids(mainSourceName, copy, true);
    mark();
  }
  return copy;
}

pugi::xml_node ZrvSourceFiles::insertCopyAfter(pugi::xml_node& parent, const pugi::xml_node& source,
                                               const pugi::xml_node& sibling) {
  pugi::xml_node copy = parent.insert_copy_after(source, sibling);
  if (copy) {
    updateSourceXmlNodeGuids(mainSourceName, copy, true);
    mark();
  }
  return copy;
}

// ---- Groups and history control ----

void ZrvSourceFiles::notifyChanged() { mark(); }

// The hold covers only the next tick and must be renewed every frame. With frameTicks at 7 it is
// set to 8: the next tick counts up to 8 and is still held, the one after reaches 9 and may
// commit.
void ZrvSourceFiles::holdPendingEdit() { heldThroughTick = frameTicks + 1; }

void ZrvSourceFiles::releaseHeldEdit() {
  if (heldThroughTick == 0) return;
  heldThroughTick = 0;
  // Backdating the last edit by the whole interval lets the next tick commit without a further
  // wait. Without a hold the method returns early and leaves the running settle time alone.
  lastEditTime = clock() - kSettleSeconds;
}

void ZrvSourceFiles::beginEditGroup() {
  if (historyEnabled) ++editGroupDepth;
}

void ZrvSourceFiles::endEditGroup() {
  // A surplus end is ignored, so the depth cannot fall below zero and swallow a later begin.
  if (!historyEnabled || editGroupDepth == 0) return;
  --editGroupDepth;
  // Only closing the outermost group commits, and it does so at once instead of waiting for the
  // settle interval.
  if (editGroupDepth == 0 && pendingEdit) commitLiveState(false);
}

void ZrvSourceFiles::flushHistory() {
  if (historyEnabled && pendingEdit) commitLiveState(false);
}

void ZrvSourceFiles::commitPendingChange() { commitLiveState(false); }

void ZrvSourceFiles::commitFullLoad() {
  if (historyEnabled) commitLiveState(true);
}

void ZrvSourceFiles::commitLiveState(bool saveOnSeed) {
  pendingEdit = false;
  // Runs before the root is handed to the history, so the recorded state includes the GUIDs set
  // here.
  updateSourceXmlNodeGuids(mainSourceName, false);
  pugi::xml_document* main = getMainSourceFile();
  const pugi::xml_node root = main ? main->first_child() : pugi::xml_node();
  // An unseeded history takes the document as its baseline and not as a step, so there is nothing
  // to undo afterwards. A backup is then written only for callers that ask for it, such as a full
  // load.
  if (!history.isSeeded()) {
    history.seedBaseline(root);
    if (saveOnSeed) saveAutoBackup();
  } else if (history.commit(root)) {
    // Reached only when the history reports a new step; a commit of an unchanged document writes
    // no backup.
    saveAutoBackup();
  }
}

void ZrvSourceFiles::onFrameTick() {
  // Counts even when the checks below return, because holds are measured in ticks and must lapse
  // on time.
  ++frameTicks;
  if (!historyEnabled || !pendingEdit || editGroupDepth > 0 || heldThroughTick >= frameTicks) return;
  if (clock() - lastEditTime >= kSettleSeconds) commitLiveState(false);
}

void ZrvSourceFiles::setHistoryEnabled(bool enabled) {
  if (enabled == historyEnabled) return;
  historyEnabled = enabled;
  ZrvDocumentHost* host = ZrvDocumentHost::get();
  if (enabled) {
    // A negative id means no listener is registered. Without a host, history still works, but
    // steps then come only from explicit commits, group ends and undo, not from the settle timer.
    if (host && frameListenerId < 0) {
      frameListenerId =
          host->addFrameTick([this] { guarded("ZrvSourceFiles::onFrameTick", [this] { onFrameTick(); }); });
    }
    return;
  }
  if (host && frameListenerId >= 0) {
    host->removeFrameTick(frameListenerId);
    frameListenerId = -1;
  }
  // Switching off drops all steps and the baseline. Switching on again does not seed, so edits
  // stay unmarked until resetHistory() or a commit supplies a baseline.
  clearHistoryState();
}

void ZrvSourceFiles::resetHistory() {
  if (!historyEnabled) return;
  clearHistoryState();
  pugi::xml_document* main = getMainSourceFile();
  history.seedBaseline(main ? main->first_child() : pugi::xml_node());
}

void ZrvSourceFiles::clearHistoryState() {
  history.clear();
  pendingEdit = false;
  applyingSnapshot = false;
  lastEditTime = 0;
  editGroupDepth = 0;
}

// A pending edit counts as undoable although it is no step yet, because undo() commits it first.
bool ZrvSourceFiles::canUndo() const { return historyEnabled && (history.getCursor() > 0 || pendingEdit); }

bool ZrvSourceFiles::canRedo() const { return historyEnabled && history.getCursor() < history.getEntryCount(); }

bool ZrvSourceFiles::deliverSnapshot(const std::string& xmlText, const char* operation) {
  applyingSnapshot = true;
  // The guard turns an exception of the loader into false, so the flag below is reset on either
  // path. With no callback set, the delivery counts as successful.
  const bool delivered = guarded(std::string("ZrvSourceFiles::") + operation, [&] {
    if (onSnapshotApplied) onSnapshotApplied(xmlText);
  });
  applyingSnapshot = false;
  pendingEdit = false;
  if (!delivered) {
    // The loader may have changed the live document part way: let the next
    // settle check record whatever it holds now.
    pendingEdit = history.isSeeded() && historyEnabled;
    lastEditTime = clock();
  }
  return delivered;
}

bool ZrvSourceFiles::undo() {
  if (!historyEnabled) return false;
  // Turns the unsettled edit into a step, which the next lines then take back.
  if (pendingEdit) commitLiveState(false);
  std::string text;
  if (!history.undo(text)) return false;
  if (!deliverSnapshot(text, "undo")) {
    std::string unused;
    history.redo(unused);  // the live document never reached that state
    return false;
  }
  saveAutoBackup();
  return true;
}

bool ZrvSourceFiles::redo() {
  if (!historyEnabled) return false;
  std::string text;
  if (!history.redo(text)) return false;
  if (!deliverSnapshot(text, "redo")) {
    std::string unused;
    // The mirror of undo(): the cursor goes back to where it stood, since the state was not
    // loaded.
    history.undo(unused);
    return false;
  }
  saveAutoBackup();
  return true;
}

void ZrvSourceFiles::applyHistoryXml(const std::string& xmlText) {
  if (deliverSnapshot(xmlText, "applyHistoryXml")) saveAutoBackup();
}

void ZrvSourceFiles::setOnSnapshotApplied(std::function<void(const std::string&)> callback) {
  onSnapshotApplied = std::move(callback);
}

}  // namespace Zorvane3D
