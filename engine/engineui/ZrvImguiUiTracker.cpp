#include "engine/engineui/ZrvImguiUiTracker.h"

#include "utils/net/Utf8Validator.h"

#include <algorithm>
#include <cstring>

namespace Zorvane3D {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// A kept label never takes more bytes of its text than it has itself (a bad
// byte becomes three), so the first kMaxLabelBytes plus one character's
// worth of a label are all that is ever read, however long it is.
constexpr std::size_t kLabelScanBytes = ZrvImguiUiTracker::kMaxLabelBytes + 4;

// The part of an ImGui label that is shown: up to its first "##".
std::string_view visibleLabel(const char* label) {
  if (!label) return {};
  const std::string_view text(label, strnlen(label, kLabelScanBytes));
  return text.substr(0, text.find("##"));
}

// Copies `text` into `label` (reusing its storage) as valid UTF-8 of at most
// kMaxLabelBytes, whole characters only; a sequence that is not UTF-8 becomes
// U+FFFD, so agents can always encode what they read.
void assignLabel(std::string& label, std::string_view text) {
  label.clear();
  if (text.size() <= ZrvImguiUiTracker::kMaxLabelBytes && Utf8Validator::isValid(text)) {
    label.append(text);
    return;
  }
  const bool cut = text.size() > kLabelScanBytes;
  text = text.substr(0, kLabelScanBytes);
  Utf8Validator check;
  std::size_t start = 0;  // first byte of the character being read
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!check.feed(text.substr(i, 1))) {
      check.reset();
      if (label.size() + kReplacement.size() > ZrvImguiUiTracker::kMaxLabelBytes) return;
      label.append(kReplacement);
      if (i > start) --i;  // the byte that broke a sequence may begin the next one
      start = i + 1;
      continue;
    }
    if (!check.complete()) continue;
    const std::size_t length = i + 1 - start;
    if (label.size() + length > ZrvImguiUiTracker::kMaxLabelBytes) return;
    label.append(text.substr(start, length));
    start = i + 1;
  }
  if (!cut && start < text.size() && label.size() + kReplacement.size() <= ZrvImguiUiTracker::kMaxLabelBytes) {
    label.append(kReplacement);  // a character cut short at the end
  }
}

}  // namespace

ZrvImguiUiTracker* ZrvImguiUiTracker::instance() {
  static ZrvImguiUiTracker tracker;
  return &tracker;
}

void ZrvImguiUiTracker::arm() {
  records.clear();
  indexById.clear();
  droppedRecords = 0;
  droppedInFrame = 0;
  dropFrame = -1;
  armed = true;
}

ZrvImguiUiTracker::ItemRecord* ZrvImguiUiTracker::findOrCreateRecord(ImGuiID id) {
  if (const auto found = indexById.find(id); found != indexById.end()) return &records[found->second];
  if (records.size() >= kMaxRecords) return nullptr;
  indexById.emplace(id, records.size());
  ItemRecord& record = records.emplace_back();
  record.id = id;
  return &record;
}

// Counts per frame, so ids left out again in every frame of a capture count
// once.
void ZrvImguiUiTracker::countDropped(int frame) {
  if (frame != dropFrame) {
    dropFrame = frame;
    droppedInFrame = 0;
  }
  ++droppedInFrame;
  droppedRecords = std::max(droppedRecords, droppedInFrame);
}

void ZrvImguiUiTracker::addItem(ImGuiID id, ImGuiID windowId, ImVec2 rectMin, ImVec2 rectMax, ImVec2 clipMin,
                                ImVec2 clipMax, bool enabled, int frame) {
  if (!armed) return;
  ItemRecord* record = findOrCreateRecord(id);
  if (!record) {
    countDropped(frame);
    return;
  }
  record->windowId = windowId;
  record->rectMin = rectMin;
  record->rectMax = rectMax;
  record->clipMin = clipMin;
  record->clipMax = clipMax;
  record->enabled = enabled;
  record->lastSeenFrame = frame;
}

void ZrvImguiUiTracker::setItemInfo(ImGuiID id, const char* label, int statusFlags) {
  setItemText(id, visibleLabel(label), statusFlags);
}

void ZrvImguiUiTracker::setItemText(ImGuiID id, std::string_view text, int statusFlags) {
  if (!armed) return;
  ItemRecord* record = findOrCreateRecord(id);
  if (!record) return;
  // A kept label is valid and short, so one equal to the text is what
  // copying it again would give: drawn every frame, it is compared only.
  if (record->label != text) assignLabel(record->label, text);
  record->statusFlags = statusFlags;
  record->hasInfo = true;
}

}  // namespace Zorvane3D
