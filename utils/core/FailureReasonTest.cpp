// The words failure sentences end with: a tool's last lines, a system
// reason, and the one sentence they make.
#include <gtest/gtest.h>

#include <cerrno>

#include "utils/core/FailureReason.h"

using namespace Zorvane3D;

TEST(FailureReasonTest, aToolsLastMeaningfulLinesBecomeTheReason) {
  const std::string longLine(300, 'x');
  const std::string longUtf8 = std::string(159, 'a') + "\xC3\xA9" + "tail";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"\n \r\n\t\n", ""},
      {"one line\n", "one line"},
      // makensis on a full disk: the last three lines that say something.
      {"Processing script file: \"p.nsi\"\n\nOutput: \"/x/Big Two.exe.tmp\"\nError: can't write 155648 bytes to "
       "output\nError - aborting creation process\n\n",
       "Output: \"/x/Big Two.exe.tmp\"; Error: can't write 155648 bytes to output; Error - aborting creation "
       "process"},
      // A Java stack trace names code, not the failure.
      {"Exception in thread \"main\" brut.androlib.AndrolibException: brut.common.BrutException: could not exec\n"
       "\tat brut.androlib.Androlib.build(Androlib.java:12)\n\tat brut.apktool.Main.main(Main.java:3)\n"
       "Caused by: java.io.IOException: No space left on device\n\tat x.y(Z.java:1)\n\t... 5 more\n",
       "Exception in thread \"main\" brut.androlib.AndrolibException: brut.common.BrutException: could not exec; "
       "Caused by: java.io.IOException: No space left on device"},
      // Control bytes go, tabs are spaces, trailing stops and colons go.
      {"\x1b[31mfailed\x1b[0m\tbadly.\r\n", "[31mfailed[0m badly"},
      {"Error:\n", "Error"},
      // Only a frame is left out, not a sentence that starts alike.
      {"at least 6 characters are needed\n", "at least 6 characters are needed"},
      {longLine, std::string(160, 'x') + "\u2026"},
      // A cut never splits a character.
      {longUtf8, std::string(159, 'a') + "\u2026"},
      // A tool's lone warning tag is no reason.
      {"W: bad manifest\nW:\n", "W: bad manifest"},
  };
  for (const auto& [output, reason] : cases) EXPECT_EQ(toolOutputReason(output), reason) << output;
}

TEST(FailureReasonTest, aSecretAToolEchoesIsHiddenWhereverItStands) {
  EXPECT_EQ(toolOutputReason("wrong password s3cret!\nkey s3cret! refused\n", {"s3cret!", ""}),
            "wrong password (hidden); key (hidden) refused");
  EXPECT_EQ(toolOutputReason("hidden\n", {"hidden"}), "(hidden)");
  // Hidden before lines are cut: no piece of it is left at a cut.
  const std::string secret = "pw-0123456789";
  EXPECT_EQ(toolOutputReason(std::string(155, 'a') + secret, {secret}), std::string(155, 'a') + "(hidd\u2026");
}

TEST(FailureReasonTest, aSentenceAndItsReasonEndInOneFullStop) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"Failed to create the output zip archive.", "cannot write /x/a.zip.tmp: Permission denied",
       "Failed to create the output zip archive: cannot write /x/a.zip.tmp: Permission denied."},
      {"Installer build failed (makensis exit 1).", "Error - aborting creation process.",
       "Installer build failed (makensis exit 1): Error - aborting creation process."},
      {"Packaging failed", "Game name is empty.", "Packaging failed: Game name is empty."},
      {"Aligning the APK failed.", "", "Aligning the APK failed."},
      {"No stop", "", "No stop."},
      {"Cut line", "something\u2026", "Cut line: something\u2026."},
  };
  for (const auto& [sentence, reason, joined] : cases) EXPECT_EQ(withReason(sentence, reason), joined);
  EXPECT_EQ(systemReason("write", "/x/Big Two.zip.tmp", EACCES), "cannot write /x/Big Two.zip.tmp: Permission denied");
  EXPECT_EQ(systemReason("rename /a.tmp to", "/a", ENOSPC), "cannot rename /a.tmp to /a: No space left on device");
}
