// The editor's one running export: who holds it, who joins it, and when it
// is free again.
#include "editor/dialogs/RunningExport.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

namespace {

using Starter = RunningExport::Starter;
using Platform = ExportService::Platform;

RunningExport exportOf(Starter starter, const std::string& name, Platform platform) {
  return RunningExport{starter, name, platform};
}

}  // namespace

TEST(RunningExportTest, describesThePlatformTheNameAndWhoStartedIt) {
  EXPECT_EQ(exportOf(Starter::exportDialog, "Big Two", Platform::web).describe(),
            "Web, \"Big Two\", from the Export dialog");
  EXPECT_EQ(exportOf(Starter::agent, "Big Two", Platform::mac).describe(), "macOS, \"Big Two\", from an AI agent");
  EXPECT_EQ(exportOf(Starter::unnamed, "Big Two", Platform::android).describe(), "Android, \"Big Two\"");
  // An agent's name of any length is cut, never inside a character.
  const std::string longName = std::string(79, 'a') + "\xc3\xa9" + std::string(1 << 20, 'b');
  EXPECT_EQ(exportOf(Starter::agent, longName, Platform::web).describe(),
            "Web, \"" + std::string(79, 'a') + "\xe2\x80\xa6\", from an AI agent");
}

TEST(RunningExportTest, aClaimRefusesEveryOtherUntilItsLastHolderLetsGo) {
  RunningExport holder;
  auto dialog = ExportClaim::take(exportOf(Starter::exportDialog, "Demo", Platform::win), holder);
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(ExportClaim::running());
  EXPECT_EQ(ExportClaim::running()->describe(), "Windows, \"Demo\", from the Export dialog");

  EXPECT_FALSE(ExportClaim::take(exportOf(Starter::agent, "Other", Platform::web), holder));
  EXPECT_EQ(holder.describe(), "Windows, \"Demo\", from the Export dialog");

  // The caller's run joins it once; a second run of the same is refused,
  // as is a run of anything else.
  auto run = ExportClaim::forRun(exportOf(Starter::unnamed, "Demo", Platform::win), holder);
  EXPECT_EQ(run, dialog);
  holder = {};
  EXPECT_FALSE(ExportClaim::forRun(exportOf(Starter::unnamed, "Demo", Platform::win), holder));
  EXPECT_EQ(holder.describe(), "Windows, \"Demo\", from the Export dialog");
  EXPECT_FALSE(ExportClaim::forRun(exportOf(Starter::unnamed, "Demo", Platform::web), holder));
  EXPECT_FALSE(ExportClaim::forRun(exportOf(Starter::unnamed, "Demo 2", Platform::win), holder));

  // The dialog forgets its run (shown again): the run still holds it.
  dialog.reset();
  EXPECT_TRUE(ExportClaim::running());
  run->endRun();
  run.reset();
  EXPECT_FALSE(ExportClaim::running());
  EXPECT_TRUE(ExportClaim::take(exportOf(Starter::agent, "Other", Platform::web), holder));
  EXPECT_FALSE(ExportClaim::running()) << "the claim was dropped at once";
}

TEST(RunningExportTest, aRunWithoutACallersClaimHoldsTheRecordItselfWithNoStarter) {
  RunningExport holder;
  auto run = ExportClaim::forRun(exportOf(Starter::agent, "Demo", Platform::web), holder);
  ASSERT_TRUE(run);
  EXPECT_EQ(ExportClaim::running()->describe(), "Web, \"Demo\"");
  EXPECT_FALSE(ExportClaim::forRun(exportOf(Starter::unnamed, "Demo", Platform::web), holder));
  EXPECT_FALSE(ExportClaim::take(exportOf(Starter::exportDialog, "Demo", Platform::web), holder));
  run.reset();
  EXPECT_FALSE(ExportClaim::running());
}
