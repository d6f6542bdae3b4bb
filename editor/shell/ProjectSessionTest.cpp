/*
 * Drives a ProjectSession without an editor: one test follows serial, identity and saved hash
 * across replacements, the other records what listeners are told. Hashes are plain numbers, since
 * the session only compares them.
 */
#include "editor/shell/ProjectSession.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zorvane3D;

TEST(ProjectSession, replacingTheProjectMovesTheSerialAndSetsIdentityAndSavedStateTogether) {
  ProjectSession session;
  session.identity().resourceId = "42";
  session.markSaved(7);
  const std::uint64_t opened = session.serial();
  EXPECT_FALSE(session.isChanged(7));

  ProjectIdentity other;
  other.localProjectFolder = "Other";
  session.replaceProject(other, 9);
  EXPECT_FALSE(session.isCurrent(opened)) << "work begun for the earlier project sees the change";
  EXPECT_TRUE(session.isCurrent(session.serial()));
  // The "42" set above is gone because the whole identity is replaced, not merged field by field.
  EXPECT_EQ(session.identity().resourceId, "");
  EXPECT_EQ(session.identity().localProjectFolder, "Other");
  EXPECT_TRUE(session.isChanged(7));
  EXPECT_FALSE(session.isChanged(9));

  // Recovered work has never been saved: any text counts as changed.
  session.replaceProject({}, std::nullopt);
  // Even 0, the saved hash a new session starts with, counts as changed once there is none.
  EXPECT_TRUE(session.isChanged(0));
  EXPECT_TRUE(session.isChanged(9));
}

TEST(ProjectSession, listenersHearEachReplacementAndTheSameProjectKeepsItsSerial) {
  ProjectSession session;
  std::vector<ProjectSession::Replacement> heard;
  const int id = session.addReplacementListener([&](ProjectSession::Replacement what) { heard.push_back(what); });
  const std::uint64_t serial = session.serial();
  session.documentReplaced();
  EXPECT_TRUE(session.isCurrent(serial)) << "an edit of the whole document is still this project";
  session.replaceProject({}, 0);
  EXPECT_EQ(heard, (std::vector{ProjectSession::Replacement::Document, ProjectSession::Replacement::Project}));

  // A listener may take itself off while it is told.
  int calls = 0;
  int self = 0;
  // The lambda captures self by reference, because the id is known only after this call returns.
  self = session.addReplacementListener([&](ProjectSession::Replacement) {
    ++calls;
    session.removeReplacementListener(self);
  });
  session.removeReplacementListener(id);
  session.documentReplaced();
  session.documentReplaced();
  EXPECT_EQ(calls, 1);
  // The recorder was removed before the last two replacements, so it still holds its first two
  // entries.
  EXPECT_EQ(heard.size(), 2u);
}
