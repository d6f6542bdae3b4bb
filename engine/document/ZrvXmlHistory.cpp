/*
 * Keeps the history as a row of entries with a cursor between them: entries before the cursor can
 * be undone, those from the cursor on can be redone. commit compares the private copy with the
 * given root in both directions, tries out each operation list, and stores a whole state where the
 * trial misses. undo and redo hand one entry to step, which changes the private copy, and then
 * move the cursor and serialize the copy. totalBytes must follow each push and pop, because
 * trimming decides by it.
 */
#include "engine/document/ZrvXmlHistory.h"

#include "engine/document/XmlCanonical.h"
#include "utils/storage/XmlTreeWalk.h"
#include "utils/core/ZrvLog.h"

#include <cstring>
#include <sstream>

namespace Zorvane3D {

namespace {

std::string serializeDoc(const pugi::xml_document& document) {
  std::ostringstream text;
  document.save(text, "", pugi::format_raw, pugi::encoding_auto);
  return text.str();
}

std::unique_ptr<pugi::xml_document> snapshotOf(pugi::xml_node root) {
  auto state = std::make_unique<pugi::xml_document>();
  if (root) state->append_copy(root);
  return state;
}

// A rough size of a kept state: a fixed cost per node and attribute plus
// its texts.
std::uint64_t stateBytes(const pugi::xml_document* state) {
  if (!state) return 0;
  std::uint64_t bytes = 0;
  XmlTreeWalk::preOrder(*state, [&](pugi::xml_node node) {
    bytes += 64 + std::strlen(node.name()) + std::strlen(node.value());
    for (pugi::xml_attribute attribute : node.attributes()) {
      bytes += 32 + std::strlen(attribute.name()) + std::strlen(attribute.value());
    }
    return XmlTreeWalk::Step::Into;
  });
  return bytes;
}

// Whether the operations turn a copy of `from` into `expected` (compared
// canonically).
bool replaysTo(pugi::xml_node from, const std::vector<XmlMerge::UserOp>& ops, const std::string& expected) {
  pugi::xml_document scratch;
  if (from) scratch.append_copy(from);
  std::string error;
  // Two checks are needed: the count shows that an operation was not applied, and the canonical
  // comparison below shows that all applied but gave another order or shape.
  if (XmlMerge::applyUserOps(scratch.first_child(), ops, error) != static_cast<int>(ops.size())) return false;
  return XmlCanonical::of(scratch.first_child()) == expected;
}

}  // namespace

void ZrvXmlHistory::clear() {
  entries.clear();
  cursor = 0;
  totalBytes = 0;
  seeded = false;
  doc.reset();
}

void ZrvXmlHistory::seedBaseline(pugi::xml_node root) {
  clear();
  if (root) doc.append_copy(root);
  seeded = true;
}

bool ZrvXmlHistory::commit(pugi::xml_node root) {
  if (!seeded) {
    seedBaseline(root);
    return false;
  }
  const pugi::xml_node base = doc.first_child();
  const std::string before = XmlCanonical::of(base);
  const std::string after = XmlCanonical::of(root);
  // Leaving here, before the tail is dropped further down, keeps the redo steps when the root
  // differs just in details the canonical form ignores.
  if (before == after) return false;

  Entry entry;
  entry.forwardOps = XmlMerge::computeUserDiff(base, root, true);
  entry.inverseOps = XmlMerge::computeUserDiff(root, base, true);
  // Operations are cheap to keep, but not every change replays through
  // them; a side that does not is kept whole.
  if (!replaysTo(base, entry.forwardOps, after)) entry.afterState = snapshotOf(root);
  if (!replaysTo(root, entry.inverseOps, before)) entry.beforeState = snapshotOf(base);

  // Entries past the cursor start from a state that this commit replaces, so they can no longer be
  // redone. With three entries and the cursor at 1, two go and the new one becomes the second.
  while (cursor < entries.size()) {
    totalBytes -= entries.back().bytes;
    entries.pop_back();
  }
  entry.bytes = estimateBytes(entry.forwardOps) + estimateBytes(entry.inverseOps) +
                stateBytes(entry.afterState.get()) + stateBytes(entry.beforeState.get());
  totalBytes += entry.bytes;
  entries.push_back(std::move(entry));
  cursor = entries.size();

  // `base` points into this document, so the copy may be replaced only after both diffs, both
  // trials and the snapshots are done.
  doc.reset();
  if (root) doc.append_copy(root);
  trimToBudget();
  return true;
}

bool ZrvXmlHistory::step(const std::vector<XmlMerge::UserOp>& ops, const pugi::xml_document* state,
                         const char* direction) {
  // A kept state takes precedence, since it exists just when the operations failed their trial in
  // commit.
  if (state) {
    doc.reset(*state);
    return true;
  }
  // Applied to a copy, so a failure leaves the history where it was.
  pugi::xml_document scratch;
  scratch.reset(doc);
  std::string error;
  if (XmlMerge::applyUserOps(scratch.first_child(), ops, error) != static_cast<int>(ops.size())) {
    ZrvLog::message(std::string("ZrvXmlHistory: ") + direction + " step could not be applied: " + error);
    return false;
  }
  doc = std::move(scratch);
  return true;
}

bool ZrvXmlHistory::undo(std::string& xml) {
  if (cursor == 0) return false;
  const Entry& entry = entries[cursor - 1];
  if (!step(entry.inverseOps, entry.beforeState.get(), "undo")) return false;
  // Moved after step has succeeded, so a failed undo still points at the same entry.
  --cursor;
  xml = serializeDoc(doc);
  return true;
}

bool ZrvXmlHistory::redo(std::string& xml) {
  if (cursor >= entries.size()) return false;
  const Entry& entry = entries[cursor];
  if (!step(entry.forwardOps, entry.afterState.get(), "redo")) return false;
  ++cursor;
  xml = serializeDoc(doc);
  return true;
}

std::string ZrvXmlHistory::currentXml() const { return serializeDoc(doc); }

std::uint64_t ZrvXmlHistory::estimateBytes(const std::vector<XmlMerge::UserOp>& ops) {
  std::uint64_t bytes = 0;
  for (const XmlMerge::UserOp& op : ops) {
    bytes += kOperationCost + op.guid.size() + op.parentGuid.size() + op.afterGuid.size() + op.attr.size() +
             op.value.size() + op.xml.size();
  }
  return bytes;
}

void ZrvXmlHistory::trimToBudget() {
  // Dropping from the front shifts the remaining indexes down by one, hence the cursor moves too:
  // 101 entries with the cursor at 101 become 100 and 100. The `cursor > 1` test spares the step
  // made last, even when it alone exceeds the byte budget.
  while ((entries.size() > kMaxSteps || totalBytes > kByteBudget) && cursor > 1 && !entries.empty()) {
    totalBytes -= entries.front().bytes;
    entries.pop_front();
    --cursor;
    ++droppedSteps;
  }
}

}  // namespace Zorvane3D
