/*
 * Starts DesktopOpening with a fake xdg-open on a private PATH and checks the outcome, its
 * description and the argument received. The exit status is collected on a detached thread, so
 * tests must wait before they judge a started opener. Failures to start are known at once and need
 * no wait.
 */
#include "utils/desktop/DesktopOpener.h"

#include "testing/DialogProgramStandIn.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "utils/net/UrlUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using Outcome = DesktopOpening::Outcome;

namespace {

class DesktopOpenerTest : public ::testing::Test {
 protected:
  TempDir folder;
  ScopedEnv path{"PATH", folder.path().string()};
  ScopedEnv arguments{"ZRV_FAKE_ARGS", (folder / "args").string()};

  // Polls until the waiting thread stores a result. After 60 seconds it returns Pending, so a
  // stuck opener fails the comparison instead of hanging the test.
  static Outcome settled(const std::shared_ptr<DesktopOpening>& opening) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (opening->outcome() == Outcome::Pending && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return opening->outcome();
  }
};

// xdg-open says "no method available" by its exit status, which is all
// that tells the caller the desktop opened nothing.
TEST_F(DesktopOpenerTest, theOpenersExitStatusSaysWhetherTheUrlWasOpened) {
  installDialogStandIn(folder.path(), "xdg-open");
  const struct {
    const char* exit;
    Outcome outcome;
    const char* description;
  } cases[] = {
      {"0", Outcome::Opened, "xdg-open opened it"},
      {"3", Outcome::Failed, "xdg-open exited with status 3"},
      {"4", Outcome::Failed, "xdg-open exited with status 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exit);
    const ScopedEnv exit{"ZRV_FAKE_EXIT", c.exit};
    const auto opening = DesktopOpening::start("file:///tmp/some folder");
    // Settling comes first: the thread stores the exit status before the outcome, so once Failed
    // is seen the description has the right number.
    EXPECT_EQ(settled(opening), c.outcome);
    EXPECT_EQ(opening->description(), c.description);
    EXPECT_EQ(dialogStandInArguments(folder / "args"), std::vector<std::string>{"file:///tmp/some folder"})
        << "the URL is one argument, never read by a shell";
  }
}

TEST_F(DesktopOpenerTest, withoutAnOpenerOrAUrlNothingStartsAndItFailsAtOnce) {
  // No opener is installed yet, so the status keeps its initial -1, which the description words as
  // a failed start.
  const auto missing = DesktopOpening::start("https://example.invalid/");
  EXPECT_EQ(missing->outcome(), Outcome::Failed);
  EXPECT_EQ(missing->description(), "xdg-open could not be started");
  EXPECT_FALSE(UrlUtils::openUrl("https://example.invalid/"));

  installDialogStandIn(folder.path(), "xdg-open");
  const ScopedEnv exit{"ZRV_FAKE_EXIT", "0"};
  // The opener is now present, so the empty URL alone causes this failure.
  EXPECT_EQ(DesktopOpening::start("")->outcome(), Outcome::Failed);
  EXPECT_TRUE(UrlUtils::openUrl("https://example.invalid/"));
  // The stand-in has read itself once it wrote what it was given.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // openUrl returns only a bool, so the recorded arguments are the sign that the opener ran.
  while (dialogStandInArguments(folder / "args").empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(dialogStandInArguments(folder / "args"), std::vector<std::string>{"https://example.invalid/"});
}

}  // namespace
