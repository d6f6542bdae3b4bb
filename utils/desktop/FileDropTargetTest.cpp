/*
 * Pushes handmade drop events into SDL's queue and compares the records that the watch collects.
 * The events need not be polled first, because SDL_PushEvent runs the watch before it returns. The
 * collected list and SDL's queue outlive a test, so SetUp empties both.
 */
#include "utils/desktop/FileDropTarget.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

using namespace Zorvane3D;

namespace {

// SDL's events stay up for the whole program: the watch is installed once
// per process, as in the editor.
class FileDropTargetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    FileDropTarget::install();
  }

  void SetUp() override {
    FileDropTarget::takeDroppedFiles();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  static void drop(const char* path, Uint32 type = SDL_DROPFILE) {
    SDL_Event event{};
    event.type = type;
    // The watch releases the name with SDL_free, so the copy has to come from SDL's own allocator.
    event.drop.file = path ? SDL_strdup(path) : nullptr;
    // SDL_PushEvent returns 1 when the event was queued, 0 when it was filtered out and a negative
    // value on error.
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
};

}  // namespace

TEST_F(FileDropTargetTest, threeDropsGiveThreeRecordsInOrderThenNone) {
  drop("/home/user/a.png");
  drop("/home/user/models/b.obj");
  drop("/home/user/c.wav");
  const std::vector<FileData> dropped = FileDropTarget::takeDroppedFiles();
  ASSERT_EQ(dropped.size(), 3u);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"/home/user/a.png", "a.png"}, {"/home/user/models/b.obj", "b.obj"}, {"/home/user/c.wav", "c.wav"}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(dropped[i].path, expected[i].first);
    EXPECT_EQ(dropped[i].name, expected[i].second);
    EXPECT_TRUE(dropped[i].data.empty());
    EXPECT_TRUE(dropped[i].thumbnailPath.empty());
    EXPECT_TRUE(dropped[i].link);
  }
  EXPECT_TRUE(FileDropTarget::takeDroppedFiles().empty());
}

TEST_F(FileDropTargetTest, watchTakesTheFileNameOverFromLaterHandlers) {
  drop("/home/user/a.png");
  SDL_Event event{};
  ASSERT_EQ(SDL_PollEvent(&event), 1);
  EXPECT_EQ(event.type, static_cast<Uint32>(SDL_DROPFILE));
  // The event enters the queue after the watch has changed it, so the polled copy carries the
  // null.
  EXPECT_EQ(event.drop.file, nullptr);
  EXPECT_EQ(FileDropTarget::takeDroppedFiles().size(), 1u);
}

TEST_F(FileDropTargetTest, secondInstallAddsNoSecondWatch) {
  FileDropTarget::install();
  drop("/home/user/a.png");
  EXPECT_EQ(FileDropTarget::takeDroppedFiles().size(), 1u);
}

TEST_F(FileDropTargetTest, otherEventsAndDropsWithoutANameAreIgnored) {
  drop(nullptr);
  drop("some dragged text", SDL_DROPTEXT);
  drop(nullptr, SDL_DROPBEGIN);
  // A trailing slash leaves an empty name, but the drop still counts and becomes the single
  // record.
  drop("/home/user/folder/");
  const auto dropped = FileDropTarget::takeDroppedFiles();
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0].path, "/home/user/folder/");
  EXPECT_EQ(dropped[0].name, "");
  SDL_Event event{};
  while (SDL_PollEvent(&event)) {
    // The watch leaves text drops alone, so their copied string still has to be freed here.
    if (event.type == SDL_DROPTEXT) SDL_free(event.drop.file);
  }
}
