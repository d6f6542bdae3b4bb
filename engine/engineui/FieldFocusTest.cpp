#include "engine/engineui/FieldFocus.h"

#include "engine/ui2d/ImGuiFrames.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A dialog with one name field, opened by `open` in a frame of its own
// before it is first drawn, as a menu row opens one.
struct NameDialog {
  FieldFocus focus;
  char name[64] = "";
  bool shown = false;
  bool active = false;

  void draw() {
    if (!shown) return;
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::Begin("Name dialog", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
    focus.around([this] {
      ImGui::InputText("##name", name, sizeof name);
      active = ImGui::IsItemActive();
    });
    ImGui::End();
  }
};

class FieldFocusTest : public ::testing::Test {
 protected:
  // One frame, with `typed` arriving in it.
  template <class Body>
  void frame(const std::string& typed, Body body) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60.0f;
    for (const char c : typed) io.AddInputCharacter(static_cast<unsigned>(c));
    ImGui::NewFrame();
    body();
    ImGui::EndFrame();
  }

  ImGuiContextScope imgui{ImVec2(1280, 720)};
  NameDialog dialog;
};

}  // namespace

// Typing that starts in the frame the dialog is asked for and goes on a
// letter a frame lands whole and in order, over the name the field showed,
// however the field's last edit left its cursor.
TEST_F(FieldFocusTest, typingFromTheOpeningOnLandsInTheFieldOverItsName) {
  for (const char* before : {"", "Old Name"}) {
    SCOPED_TRACE(before);
    dialog.shown = false;
    frame("", [] {});
    std::strcpy(dialog.name, before);
    frame("Q", [&] {
      dialog.shown = true;
      dialog.focus.request();
    });
    for (const char* letter : {"u", "a", "r", "r", "y"}) frame(letter, [&] { dialog.draw(); });
    for (int i = 0; i < 3; ++i) frame("", [&] { dialog.draw(); });
    EXPECT_TRUE(dialog.active);
    EXPECT_STREQ(dialog.name, "Quarry");
    EXPECT_FALSE(dialog.focus.pending());
    // Left, so that the next showing finds the field as a user left it.
    ImGui::ClearActiveID();
  }
}

// A field elsewhere that had the keyboard keeps what was typed into it; the
// dialog takes only what no field took.
TEST_F(FieldFocusTest, typingThatAnotherFieldTookIsNotTypedAgain) {
  char other[32] = "";
  bool otherFocused = false;
  const auto drawOther = [&] {
    ImGui::SetNextWindowPos(ImVec2(400, 10));
    ImGui::Begin("Other", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
    if (!otherFocused) ImGui::SetKeyboardFocusHere();
    otherFocused = true;
    ImGui::InputText("##other", other, sizeof other);
    ImGui::End();
  };
  for (int i = 0; i < 3; ++i) frame("", drawOther);
  frame("ab", [&] {
    drawOther();
    dialog.shown = true;
    dialog.focus.request();
  });
  const auto both = [&] {
    dialog.draw();
    drawOther();
  };
  for (int i = 0; i < 4 && !dialog.active; ++i) frame("", both);
  ASSERT_TRUE(dialog.active);
  frame("c", both);
  frame("", both);
  EXPECT_STREQ(other, "ab");
  EXPECT_STREQ(dialog.name, "c");
}
