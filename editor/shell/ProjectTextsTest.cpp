// What Exit and Don't Save say of the work kept, for each thing an autosave
// can come to: written, not written with no older one of the project, not
// written while an older one holds the same work or earlier work, or none
// at all while autosave is off.
#include "editor/shell/ProjectTexts.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;
using namespace Zorvane3D::ProjectTexts;

namespace {

// The texts name the folder and not the file, so this path has to appear as "/d/zrvAutoSave" in
// the expected strings.
const SaveOutcome kWritten = SaveOutcome::wrote("/d/zrvAutoSave/xml");
const SaveOutcome kFull = SaveOutcome::failed("/d/zrvAutoSave/xml", "No space left on device");
// What kFull.failure() has to read. The texts insert it unchanged, so the expected strings below
// are built around it.
const std::string kCannot = "cannot write /d/zrvAutoSave/xml: No space left on device";

}  // namespace

TEST(ProjectTexts, exitAndDontSaveSayWhatWasKept) {
  struct Case {
    const char* name;
    // Empty stands for autosave being off, which is distinct from a KeptWork whose newest write
    // failed: that one has a reason to show.
    std::optional<KeptWork> kept;
    std::string exit;
    // Starts with a blank line, as the text continues a question already begun, while `exit` is a
    // whole message.
    std::string dontSave;
  };
  // One case for each of the five returns in both functions. A written newest is tested first,
  // then an older one with holdsAll, then any older one, so the last two cases part on holdsAll
  // alone: true promises that the changes come back, false says that those made since are lost.
  // Their times, "14:32" and "2026-05-03 14:32", show that `when` is inserted as given, with or
  // without a date.
  const Case cases[] = {
      {"autosave off", std::nullopt, "You have unsaved changes that will be lost.\n\nExit anyway?",
       "\n\nDon't Save loses them (auto-save is off)."},
      {"written", KeptWork{kWritten, std::nullopt},
       "You have unsaved changes.\n\nExit anyway? You'll be able to recover them the next time you open the editor "
       "(the auto-save is kept in /d/zrvAutoSave).",
       "\n\nDon't Save sets them aside: File > Recover Last Auto Save brings them back (kept in /d/zrvAutoSave)."},
      {"nothing kept", KeptWork{kFull, std::nullopt},
       "You have unsaved changes that will be lost.\n\nThey cannot be kept for recovery: " + kCannot +
           ".\n\nExit anyway?",
       "\n\nDon't Save loses them: they cannot be kept for recovery (" + kCannot + ")."},
      {"an older one holds it all", KeptWork{kFull, KeptWork::Older{"/d/zrvAutoSave/xml", "14:32", true}},
       "You have unsaved changes.\n\nExit anyway? You'll be able to recover them the next time you open the editor "
       "(the auto-save of 14:32 holds them, kept in /d/zrvAutoSave). A newer auto-save cannot be written (" +
           kCannot + ").",
       "\n\nDon't Save sets them aside: File > Recover Last Auto Save brings them back (the auto-save of 14:32 "
       "holds them, kept in /d/zrvAutoSave). A newer auto-save cannot be written (" +
           kCannot + ")."},
      {"an older one holds earlier work",
       KeptWork{kFull, KeptWork::Older{"/d/zrvAutoSave/xml", "2026-05-03 14:32", false}},
       "You have unsaved changes.\n\nThe changes made since the auto-save of 2026-05-03 14:32 will be lost: they "
       "cannot be kept for recovery: " +
           kCannot +
           ".\n\nExit anyway? You'll be able to recover the auto-save of 2026-05-03 14:32 the next time you open the "
           "editor (it is kept in /d/zrvAutoSave).",
       "\n\nDon't Save sets the auto-save of 2026-05-03 14:32 aside: File > Recover Last Auto Save brings it back "
       "(kept in /d/zrvAutoSave). The changes made since then will be lost: they cannot be kept for recovery (" +
           kCannot + ")."},
  };
  // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the name tells
  // which one failed.
  for (const Case& c : cases) {
    EXPECT_EQ(exitQuestion(c.kept), c.exit) << c.name;
    EXPECT_EQ(dontSaveConsequence(c.kept), c.dontSave) << c.name;
  }
}
