/*
 * Checks what reaches OGRE's log, what stays silent without it, and how outside text is escaped.
 */
#include "utils/core/ZrvLog.h"

#include "testing/HeadlessOgre.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

TEST(ZrvLog, linesGoToOgresDefaultLog) {
  Testing::HeadlessOgre ogre;
  ZrvLog::message("ZrvRuntime: loaded");
  ZrvLog::error("play", "no document");
  ZrvLog::unknownError("stop");
  EXPECT_TRUE(ogre.log().contains("ZrvRuntime: loaded"));
  EXPECT_TRUE(ogre.log().contains("Error in play: no document"));
  EXPECT_TRUE(ogre.log().contains("Unknown error in stop"));
}

TEST(ZrvLog, withoutOgreNothingIsWritten) {
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  // The test makes no log manager, so the line is dropped instead of going to a console stream.
  ZrvLog::error("load", "missing file");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ZrvLog, printableEscapesControlBytesOnly) {
  EXPECT_EQ(ZrvLog::printable("a\nb\rc\x7f"), "a\\x0ab\\x0dc\\x7f");
  // The length 3 is given because a plain literal would end at the NUL.
  EXPECT_EQ(ZrvLog::printable(std::string("x\0y", 3)), "x\\x00y");
  EXPECT_EQ(ZrvLog::printable("my tree \xC3\xA9.png"), "my tree \xC3\xA9.png");
}
