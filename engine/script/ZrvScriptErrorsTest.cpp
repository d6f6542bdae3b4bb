/*
 * Feeds a ZrvScriptErrors with repeated, differing and hostile messages and checks what comes out
 * on two sides: the lines in the Ogre log and the reports handed to a listener. Script errors go
 * in through report, failed work of a block through reportFailure, and the two are counted apart.
 * What has been said is remembered until endRun, which writes the closing counts and starts
 * afresh; forgetBlocks and reportMended drop part of that memory earlier. Between holdFailures and
 * releaseHeldFailures, failures wait instead of being said. Since the log keeps growing during a
 * test, checks look at its last lines or compare its size.
 */
#include "engine/script/ZrvScriptErrors.h"

#include "engine/core/LoggedLuaErrors.h"
#include "testing/HeadlessOgre.h"

#include <gmock/gmock.h>

#include <algorithm>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::ElementsAre;

namespace {

// Members are built in the order declared and destroyed in reverse, so ogre exists before errors
// is built and is still there when errors goes.
class ZrvScriptErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Block 7 alone has a name. The empty string for other ids leads to a label with just the
    // number, such as (#12).
    errors.setBlockNamer([](std::int64_t id) { return id == 7 ? std::string("Animate") : std::string(); });
    // Keeps a copy of each report, so a test can look at it after the call that made it has
    // returned.
    errors.setListener([this](const ZrvScriptErrors::Report& report) { heard.push_back(report); });
  }
  // The log's script error lines.
  std::vector<std::string> said() { return loggedLuaErrors(ogre.log().lines()); }

  HeadlessOgre ogre;
  ZrvScriptErrors errors;
  std::vector<ZrvScriptErrors::Report> heard;
};

// The shape Lua gives an error: chunk name, line, then the message. The tests expect the part up
// to ":57: " to be gone from both log and report.
constexpr const char* kArgument =
    "[string \"objects = {}...\"]:57: bad argument #5 to 'PlayAnimation' (number expected, got nil)";

}  // namespace

// Of 240 reports the 1st gives the full line and the 10th and 100th give a count; 1000 is not
// reached, so three lines stand before the run ends.
TEST_F(ZrvScriptErrorsTest, anErrorEveryFrameIsSaidOnceWithItsCountAtEachPowerOfTenAndAtTheEnd) {
  for (int frame = 0; frame < 240; ++frame) errors.report(7, "", kArgument);
  EXPECT_THAT(said(), ElementsAre("⚠️ Lua Error (Animate #7): bad argument #5 to 'PlayAnimation' (number expected, got nil)",
                                  "⚠️ Lua Error (Animate #7): the same error 10 times so far",
                                  "⚠️ Lua Error (Animate #7): the same error 100 times so far"));
  EXPECT_EQ(errors.countOf(7, "", kArgument), 240u);
  ASSERT_EQ(heard.size(), 1u) << "the listener hears it once";
  EXPECT_EQ(heard[0].blockId, 7);
  EXPECT_EQ(heard[0].message, "bad argument #5 to 'PlayAnimation' (number expected, got nil)");

  // Ending the run writes the exact total, which the powers of ten leave open, and drops the
  // counts. The same message is therefore new afterwards and the listener hears it a second time.
  errors.endRun();
  EXPECT_EQ(said().back(), "⚠️ Lua Error (Animate #7): the same error 240 times in all");
  EXPECT_EQ(errors.countOf(7, "", kArgument), 0u) << "a new run starts afresh";
  errors.report(7, "", kArgument);
  EXPECT_EQ(heard.size(), 2u);
}

// The text is "boom" in each case, so only block and context tell the reports apart. Were the
// message alone the key, one line would appear instead of five.
TEST_F(ZrvScriptErrorsTest, theBlockAndWhatRanNameAnErrorAndTellSameMessagesApart) {
  struct Case {
    std::int64_t block;
    const char* context;
    const char* line;
  };
  // The label is built from what is known: name and number, number alone for an unnamed block,
  // context alone without a block, both parts with a comma, and no brackets when there is neither.
  const Case cases[] = {
      {7, "", "⚠️ Lua Error (Animate #7): boom"},
      {12, "", "⚠️ Lua Error (#12): boom"},
      {-1, "script loop 'loop3'", "⚠️ Lua Error (script loop 'loop3'): boom"},
      {7, "timeout", "⚠️ Lua Error (Animate #7, timeout): boom"},
      {-5, "", "⚠️ Lua Error: boom"},
  };
  for (const Case& c : cases) errors.report(c.block, c.context, "boom");
  std::vector<std::string> expected;
  for (const Case& c : cases) expected.push_back(c.line);
  EXPECT_EQ(said(), expected);
  EXPECT_EQ(heard.size(), std::size(cases));
  // The last case reported block -5. Negative ids stand for no block and reach the listener as -1,
  // so a listener has one value to test for.
  EXPECT_EQ(heard.back().blockId, -1) << "no block is -1";
}

TEST_F(ZrvScriptErrorsTest, aMessageLosesItsChunkNameAndTracebackAndHostileTextStaysOneLine) {
  EXPECT_EQ(ZrvScriptErrors::plainMessage("[string \"a = 1\"]:3: attempt to index a nil value\nstack traceback:\n\t..."),
            "attempt to index a nil value");
  EXPECT_EQ(ZrvScriptErrors::plainMessage("plain"), "plain");
  const std::string huge(100000, 'x');
  // A message that is too long keeps kLongestMessage bytes and gains three more that mark the cut.
  EXPECT_EQ(ZrvScriptErrors::plainMessage(huge).size(), ZrvScriptErrors::kLongestMessage + 3);
  // Cut on a whole character.
  std::string accents;
  while (accents.size() < ZrvScriptErrors::kLongestMessage + 10) accents += "\xC3\xA9";
  const std::string cut = ZrvScriptErrors::plainMessage(accents);
  // Each letter here takes two bytes. Without the three added bytes an even size means that no
  // letter was split, which would leave invalid UTF-8 in the log.
  EXPECT_EQ((cut.size() - 3) % 2, 0u);

  // The newline byte comes out as the four characters \x0a, so one report cannot look like two log
  // lines.
  errors.report(-1, "", "first\nsecond");
  EXPECT_EQ(said().back(), "⚠️ Lua Error: first\\x0asecond");
}

TEST_F(ZrvScriptErrorsTest, pastItsLimitOfDifferentErrorsARunCountsTheRestAndSaysSoOnce) {
  // The number makes each message a different error. The first kMostKept are said, the next one
  // brings the single notice, and the others add no line.
  for (std::size_t i = 0; i < ZrvScriptErrors::kMostKept + 500; ++i) errors.report(-1, "", "error " + std::to_string(i));
  const std::vector<std::string> lines = said();
  EXPECT_EQ(lines.size(), ZrvScriptErrors::kMostKept + 1);
  EXPECT_THAT(lines.back(), ::testing::HasSubstr("the others are counted, not said"));
  errors.endRun();
  // The 500 include the error that brought the notice, since that one was not said either.
  EXPECT_EQ(said().back(), "⚠️ Lua Error: 500 more errors went unsaid in this run");
  EXPECT_EQ(heard.size(), ZrvScriptErrors::kMostKept);
}

TEST_F(ZrvScriptErrorsTest, aListenerThatThrowsDoesNotReachTheGame) {
  errors.setListener([](const ZrvScriptErrors::Report&) { throw std::runtime_error("listener"); });
  // report must catch what the listener throws, and the log line is still written, as the next
  // check shows.
  EXPECT_NO_THROW(errors.report(1, "", "boom"));
  EXPECT_EQ(said().size(), 1u);
}

TEST_F(ZrvScriptErrorsTest, aBlocksFailedWorkIsSaidOnceAsAnErrorOfThatBlockAndAgainOnceTheBlockIsEdited) {
  // Failures begin with "Error" right after the sign, script errors with "Lua Error", so this
  // prefix picks out failures alone. rfind with position 0 tests just the start of the line.
  const auto failures = [this] {
    std::vector<std::string> lines;
    for (const std::string& line : ogre.log().lines()) {
      if (line.rfind("⚠️ Error", 0) == 0) lines.push_back(line);
    }
    return lines;
  };
  // Ten builds reach the first power of ten: one full line and one count. The script error with
  // the same text that follows must not raise that count to 11.
  for (int build = 0; build < 10; ++build) errors.reportFailure(7, "the shader does not compile: boom");
  errors.report(7, "", "the shader does not compile: boom");
  EXPECT_THAT(failures(), ElementsAre("⚠️ Error (Animate #7): the shader does not compile: boom",
                                      "⚠️ Error (Animate #7): the same error 10 times so far"));
  ASSERT_EQ(heard.size(), 2u) << "a failure and a script error of one text are told apart";
  EXPECT_EQ(heard[0].blockId, 7);
  EXPECT_EQ(heard[0].message, "the shader does not compile: boom");

  // Block 8 brings the third report. After block 7 is forgotten its old failure counts as new and
  // is the fourth, while the repeated failure of block 8 stays silent.
  errors.reportFailure(8, "other");
  errors.forgetBlocks({7});
  errors.reportFailure(7, "the shader does not compile: boom");
  errors.reportFailure(8, "other");
  EXPECT_EQ(heard.size(), 4u) << "the edited block is heard again, the other is not";
  EXPECT_EQ(heard.back().blockId, 7);
  // countOf looks at script errors: the failure reported again just above does not show in it, and
  // the script error's own count of 1 went with forgetBlocks.
  EXPECT_EQ(errors.countOf(7, "", "the shader does not compile: boom"), 0u) << "after the edit the script error is new too";
}

TEST_F(ZrvScriptErrorsTest, theForgetListenerHearsEveryForgottenBlockAlsoOnesThisRunNeverHeardOf) {
  std::vector<std::unordered_set<std::int64_t>> forgotten;
  errors.setForgetListener([&](const std::unordered_set<std::int64_t>& ids) { forgotten.push_back(ids); });
  errors.reportFailure(7, "boom");
  // Ending the run clears what was known of block 7, and block 9 never reported anything. Both ids
  // must still be passed on, because a listener may keep marks of its own from earlier runs.
  errors.endRun();
  errors.forgetBlocks({7, 9});
  errors.forgetBlocks({});
  ASSERT_EQ(forgotten.size(), 1u) << "nothing forgotten, nothing said";
  EXPECT_EQ(forgotten[0], (std::unordered_set<std::int64_t>{7, 9}));
}

TEST_F(ZrvScriptErrorsTest, aFailureIsToldApartFromAScriptErrorAndTheEndOfARunIsTold) {
  int ended = 0;
  errors.setRunEndListener([&] { ++ended; });
  errors.reportFailure(3, "cannot read the picture 'a.png': not found");
  errors.report(3, "", "boom");
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_TRUE(heard[0].failure);
  EXPECT_FALSE(heard[1].failure);
  EXPECT_EQ(ended, 0);
  errors.endRun();
  EXPECT_EQ(ended, 1) << "the listener may drop what the ended run's objects failed to do";
  errors.reportFailure(3, "cannot read the picture 'a.png': not found");
  EXPECT_EQ(heard.size(), 3u) << "the next run's object is heard again";
  // As with the report listener, an exception from this one must not leave endRun.
  errors.setRunEndListener([] { throw std::runtime_error("listener"); });
  EXPECT_NO_THROW(errors.endRun());
}

TEST_F(ZrvScriptErrorsTest, aMendedBlockIsHeardInEveryRunAndOnlyItsFailuresAreForgotten) {
  std::vector<std::int64_t> mended;
  errors.setForgetListener([&](const std::unordered_set<std::int64_t>& ids) {
    for (const std::int64_t id : ids) mended.push_back(id);
  });
  errors.report(7, "", "boom");
  errors.reportFailure(7, "the terrain is not built: it has no base picture");
  errors.reportFailure(8, "other");
  // Mending reaches the forget listener like an edit does, but drops just the block's failures. Of
  // the three reports that follow, only block 7's failure is heard, which brings the count from 3
  // to 4.
  errors.reportMended(7);
  EXPECT_THAT(mended, ElementsAre(7));
  errors.reportFailure(7, "the terrain is not built: it has no base picture");
  errors.report(7, "", "boom");
  errors.reportFailure(8, "other");
  ASSERT_EQ(heard.size(), 4u) << "the mended failure is new again; the script error and the other block are not";
  EXPECT_EQ(heard.back().message, "the terrain is not built: it has no base picture");
  // A block that failed in an earlier run is mended in this one: heard all
  // the same, so a mark the earlier run left goes.
  errors.endRun();
  errors.reportMended(8);
  // -1 means no block, so there is nothing to mend and the listener is not called; the list stays
  // at 7 and 8.
  errors.reportMended(-1);
  EXPECT_THAT(mended, ElementsAre(7, 8));
}

TEST_F(ZrvScriptErrorsTest, whileAFieldIsTypedInOnlyTheLastFailureOfEachBlockIsSaidWithItsStoryWhenItIsLeft) {
  const auto failures = [this] {
    std::vector<std::string> lines;
    for (const std::string& line : ogre.log().lines()) {
      if (line.rfind("⚠️ Error", 0) == 0 || line.rfind("story", 0) == 0) lines.push_back(line);
    }
    return lines;
  };
  struct Case {
    const char* name;
    // What happens to block 7 after its failures while the field is typed in.
    void (*then)(ZrvScriptErrors&);
    // Lines come in pairs, a story and then its error, so half the size is the number of reports
    // the listener should hear.
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"built again at every key", [](ZrvScriptErrors&) {},
       {"story of 8", "⚠️ Error (#8): other", "story of ve", "⚠️ Error (Animate #7): `ve' undeclared"}},
      {"mended by the last key", [](ZrvScriptErrors& e) { e.reportMended(7); }, {"story of 8", "⚠️ Error (#8): other"}},
      {"edited", [](ZrvScriptErrors& e) { e.forgetBlocks({7}); }, {"story of 8", "⚠️ Error (#8): other"}},
  };
  for (const Case& c : cases) {
    // Starts each case as a new run. Otherwise block 8's "other" would be a repeat from the case
    // before and would not be said.
    errors.endRun();
    heard.clear();
    const std::size_t before = ogre.log().lines().size();
    errors.holdFailures();
    // Holding twice is the same as holding once: the single release below must end it.
    errors.holdFailures();
    EXPECT_TRUE(errors.holdingFailures());
    // Block 8 fails first; 7 is built again at each key, the way a shader
    // is while its value is typed.
    errors.reportFailure(8, "other", "story of 8");
    // The failure for "v" is held and then forgotten when "ve" is built, so one failure of block 7
    // is left to say.
    for (const char* typed : {"v", "ve"}) {
      // Built afresh: what it failed at before is forgotten.
      errors.forgetBlocks({7});
      errors.reportFailure(7, std::string("`") + typed + "' undeclared", std::string("story of ") + typed);
    }
    c.then(errors);
    EXPECT_EQ(ogre.log().lines().size(), before) << c.name << ": logged while typed in";
    EXPECT_TRUE(heard.empty()) << c.name;
    errors.releaseHeldFailures();
    EXPECT_FALSE(errors.holdingFailures());
    const std::vector<std::string> all = failures();
    // The log still has the lines of earlier cases, so only the tail is compared. The min keeps
    // the iterator inside the vector when fewer lines than expected were written.
    const std::vector<std::string> lines(all.end() - std::min(all.size(), c.said.size()), all.end());
    EXPECT_EQ(lines, c.said) << c.name;
    EXPECT_EQ(heard.size(), c.said.size() / 2) << c.name;
    // The first release emptied what was held, so a second one has nothing to say.
    errors.releaseHeldFailures();
    EXPECT_EQ(heard.size(), c.said.size() / 2) << c.name << ": said twice";
    // No longer holding: a failure is said at once.
    errors.reportFailure(9, "now");
    EXPECT_EQ(heard.size(), c.said.size() / 2 + 1) << c.name;
  }
  // A run that ends takes the failures held with it.
  errors.endRun();
  heard.clear();
  errors.holdFailures();
  errors.reportFailure(7, "gone");
  // endRun comes before the release here, so the held failure is dropped and never reaches the
  // listener.
  errors.endRun();
  errors.releaseHeldFailures();
  EXPECT_TRUE(heard.empty());
}
