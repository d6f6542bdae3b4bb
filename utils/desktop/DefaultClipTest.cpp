/*
 * Round-trips text through SDL's clipboard under the dummy video driver, then checks reads and
 * writes without the video subsystem.
 */
#include "utils/desktop/DefaultClip.h"

#include "testing/ScopedEnv.h"

#include <gtest/gtest.h>

#include <SDL.h>

using namespace Zorvane3D;

TEST(DefaultClip, textRoundTripsThroughTheDesktopClipboard) {
  // SDL picks its driver when video starts, so the variable must be set before SDL_InitSubSystem.
  Testing::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  DefaultClip clip;
  const std::string text = "Zorvane3D \xe2\x96\xb6 line\nnext";
  clip.setText(text);
  std::string read = "stale";
  clip.getText(read);
  EXPECT_EQ(read, text);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(DefaultClip, withoutVideoReadsNothingAndWritesNothing) {
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  DefaultClip clip;
  clip.setText("ignored");
  std::string read = "stale";
  clip.getText(read);
  EXPECT_EQ(read, "");
}
