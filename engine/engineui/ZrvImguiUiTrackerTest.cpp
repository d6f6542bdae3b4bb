/*
 * Checks how the tracker keeps records: nothing while disarmed, one record per id once armed,
 * labels cut to valid UTF-8, and a bounded capture with a count of what did not fit. The tests
 * feed it made-up rectangles and frame numbers, so no ImGui window is drawn. They share the one
 * tracker of the process, so all but the disarmed test call arm() first to drop earlier records.
 */
#include "engine/engineui/TrackerTestFixture.h"
#include "engine/engineui/ZrvImguiUiTracker.h"

#include "utils/net/Utf8Validator.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zorvane3D;

namespace {

using Record = ZrvImguiUiTracker::ItemRecord;

// Records made by hand.
class TrackerTest : public Testing::TrackerTestBase {
 protected:
  // Window 7, 10 by 10 pixels, inside a 100 by 100 clip; `left` and `frame` tell a later add from
  // an earlier one.
  void add(ImGuiID id, float left, int frame = 1) {
    tracker.addItem(id, 7, ImVec2(left, 0), ImVec2(left + 10, 10), ImVec2(0, 0), ImVec2(100, 100), true, frame);
  }
  // A wrong count is reported without ending the test, so call it once a record exists. The
  // reference points into the tracker's vector and holds only until a record is appended or arm()
  // clears them.
  const Record& only() {
    EXPECT_EQ(tracker.getRecords().size(), 1u);
    return tracker.getRecords().front();
  }

};

std::string repeat(const std::string& piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

const std::string kFffd = "\xEF\xBF\xBD";

}  // namespace

TEST_F(TrackerTest, disarmedCallsChangeNothing) {
  add(1, 0);
  tracker.setItemInfo(1, "OK", 0);
  tracker.setItemText(2, "a", 0);
  EXPECT_TRUE(tracker.getRecords().empty());
  EXPECT_EQ(tracker.instance(), &tracker);
}

TEST_F(TrackerTest, anItemSeenInTwoFramesHasOneRecordWithTheLaterRectangleAndFrame) {
  tracker.arm();
  add(5, 0, 1);
  tracker.setItemInfo(5, "OK", 3);
  add(5, 40, 2);
  const Record& record = only();
  EXPECT_EQ(record.id, 5u);
  EXPECT_EQ(record.windowId, 7u);
  EXPECT_EQ(record.rectMin.x, 40);
  EXPECT_EQ(record.rectMax.x, 50);
  EXPECT_EQ(record.clipMax.y, 100);
  EXPECT_EQ(record.lastSeenFrame, 2);
  EXPECT_TRUE(record.enabled);
  EXPECT_TRUE(record.hasInfo) << "added again without info, it keeps what it had";
  EXPECT_EQ(record.label, "OK");
  EXPECT_EQ(record.statusFlags, 3);
}

// setItemInfo() creates the record through findOrCreateRecord(), so the fields addItem() would
// fill keep their defaults.
TEST_F(TrackerTest, infoWithoutAnAddCreatesARecordWithAnEmptyRectangle) {
  tracker.arm();
  tracker.setItemInfo(9, "Lone", 0);
  const Record& record = only();
  EXPECT_TRUE(record.hasInfo);
  EXPECT_EQ(record.rectMin.x, record.rectMax.x);
  EXPECT_FALSE(record.enabled);
}

TEST_F(TrackerTest, armingTwiceLeavesAnEmptyArmedTracker) {
  tracker.arm();
  add(1, 0);
  tracker.arm();
  tracker.arm();
  EXPECT_TRUE(tracker.armed);
  EXPECT_TRUE(tracker.getRecords().empty());
  // Id 1 again on purpose: a leftover index entry would point at position 0 of the emptied vector.
  add(1, 0);
  EXPECT_EQ(only().id, 1u) << "the index was dropped with the records";
}

TEST_F(TrackerTest, anImGuiLabelIsKeptUpToItsFirstDoubleHash) {
  struct Case {
    const char* label;
    std::string kept;
  };
  tracker.arm();
  ImGuiID id = 0;
  for (const Case& c : {Case{"Cancel##aiCancel", "Cancel"}, Case{"General###accGeneral", "General"},
                        Case{"##search", ""}, Case{nullptr, ""}, Case{"a#b", "a#b"}, Case{"Plain", "Plain"}}) {
    // A fresh id each time appends a record, so back() is this case's.
    tracker.setItemInfo(++id, c.label, 0);
    EXPECT_EQ(tracker.getRecords().back().label, c.kept) << (c.label ? c.label : "null");
  }
  tracker.setItemText(++id, "a##b", 0);
  EXPECT_EQ(tracker.getRecords().back().label, "a##b") << "text as drawn keeps its hashes";
}

TEST_F(TrackerTest, anItemDrawnWithANewLabelKeepsTheNewOne) {
  tracker.arm();
  // "Row" after "Row 10" shows that a mere prefix does not count as unchanged, and "Row" after the
  // bad byte that the old label is cleared first.
  const std::string texts[] = {"Row 1", "Row 10", "Row", "\xFF", "Row"};
  for (const std::string& text : texts) tracker.setItemText(4, text, 0);
  EXPECT_EQ(only().label, "Row");
  tracker.setItemText(4, "\xFF", 0);
  EXPECT_EQ(only().label, kFffd);
}

TEST_F(TrackerTest, labelsAreCutTo256BytesOfValidUtf8) {
  struct Case {
    const char* name;
    std::string text;
    std::string kept;
  };
  const std::string x300 = repeat("x", 300);
  // Only whole characters count towards the 256 bytes: one byte plus 63 four-byte characters is
  // 253, and a 64th would make 257. Likewise 85 replacements take 255 bytes and an 86th would need
  // 258. A byte that breaks a sequence is read again as a possible start, which is why "("
  // survives after \xE2 and the surrogate gives three replacements.
  const Case cases[] = {
      {"1 MB of ASCII", repeat("x", 1 << 20), repeat("x", 256)},
      {"1 MB of two-byte characters", repeat("\xC3\xA9", 1 << 19), repeat("\xC3\xA9", 128)},
      {"four-byte characters after one byte", "a" + repeat("\xF0\x9F\x98\x80", 1 << 18),
       "a" + repeat("\xF0\x9F\x98\x80", 63)},
      {"1 MB of bytes that are never UTF-8", repeat("\xFF", 1 << 20), repeat(kFffd, 85)},
      {"a stray byte", "ab\xFF" "cd", "ab" + kFffd + "cd"},
      {"a broken sequence, then ASCII", "\xE2(x", kFffd + "(x"},
      {"an overlong form", "\xC0\xAF", kFffd + kFffd},
      {"a surrogate", "\xED\xA0\x80!", kFffd + kFffd + kFffd + "!"},
      {"a character cut short at the end", "ab\xE2\x82", "ab" + kFffd},
      {"exactly 256 bytes", repeat("y", 256), repeat("y", 256)},
  };
  tracker.arm();
  ImGuiID id = 0;
  for (const Case& c : cases) {
    tracker.setItemText(++id, c.text, 0);
    const std::string& label = tracker.getRecords().back().label;
    EXPECT_EQ(label, c.kept) << c.name;
    EXPECT_LE(label.size(), ZrvImguiUiTracker::kMaxLabelBytes) << c.name;
    EXPECT_TRUE(Utf8Validator::isValid(label)) << c.name;
    // A label that was changed on the way in never equals its text, so this converts it again; an
    // unchanged one is only compared.
    tracker.setItemText(id, c.text, 0);
    EXPECT_EQ(tracker.getRecords().back().label, c.kept) << c.name << ", drawn again";
  }
  // The scan stops after 260 bytes, before the hashes at 300, so the cut comes from the length
  // limit alone.
  const std::string megabyte = x300 + "##" + repeat("z", 1 << 20);
  tracker.setItemInfo(++id, megabyte.c_str(), 0);
  EXPECT_EQ(tracker.getRecords().back().label, repeat("x", 256)) << "a 1 MB ImGui label, its hashes past the limit";
}

TEST_F(TrackerTest, aCaptureKeeps20000RecordsAndCountsTheIdsLeftOutOncePerFrame) {
  tracker.arm();
  for (int frame = 1; frame <= 2; ++frame) {
    for (ImGuiID id = 1; id <= 30000; ++id) {
      add(id, static_cast<float>(frame), frame);
      // For ids past 20000 this finds no room either, but only addItem() counts them, so each is
      // counted once a frame.
      tracker.setItemInfo(id, "Item", 0);
    }
  }
  EXPECT_EQ(tracker.getRecords().size(), 20000u);
  EXPECT_EQ(tracker.getRecords().back().id, 20000u);
  EXPECT_EQ(tracker.getRecords().back().rectMin.x, 2) << "kept records still follow their items";
  // Each frame leaves out ids 20001 to 30000; the count is the largest of any frame, not the sum
  // of 20000.
  EXPECT_EQ(tracker.getDroppedRecords(), 10000u);
  add(40000, 0, 3);
  EXPECT_EQ(tracker.getDroppedRecords(), 10000u) << "a frame leaving out fewer keeps the count";
  tracker.arm();
  EXPECT_EQ(tracker.getDroppedRecords(), 0u);
  EXPECT_TRUE(tracker.getRecords().empty());
  add(40000, 0, 4);
  EXPECT_EQ(only().id, 40000u);
}
