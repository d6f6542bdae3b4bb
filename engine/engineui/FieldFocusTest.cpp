#include "engine/engineui/FieldFocus.h"

#include "engine/engineui/DefaultButton.h"
#include "engine/ui2d/ImGuiFrames.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A dialog with one name field (or a multi-line one) and its default
// button, opened by `open` in a frame of its own before it is first drawn,
// as a menu row opens one.
struct NameDialog {
  FieldFocus focus;
  char name[64] = "";
  bool multiLine = false;
  bool shown = false;
  bool active = false;
  // The names the default button was pressed with.
  std::vector<std::string> saved;

  void draw() {
    if (!shown) return;
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::Begin("Name dialog", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
    focus.around([this] {
      if (multiLine) {
        ImGui::InputTextMultiline("##name", name, sizeof name);
      } else {
        ImGui::InputText("##name", name, sizeof name);
      }
      active = ImGui::IsItemActive();
    });
    if (DefaultButton::button("Save")) saved.emplace_back(name);
    ImGui::End();
  }
};

class FieldFocusTest : public ::testing::Test {
 protected:
  void SetUp() override { ImGui::GetIO().KeyMap[ImGuiKey_Enter] = kEnter; }
  // One frame, with `typed` arriving in it, and then Enter when `enter`.
  template <class Body>
  void frame(const std::string& typed, Body body, bool enter = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60.0f;
    for (const char c : typed) io.AddInputCharacter(static_cast<unsigned>(c));
    io.KeysDown[kEnter] = enter;
    ImGui::NewFrame();
    body();
    ImGui::EndFrame();
  }
  // Opens the dialog as a menu row does, in a frame of its own that brings
  // `typed` (and Enter when `enter`).
  void open(const std::string& typed, bool enter = false) {
    dialog.shown = false;
    frame("", [] {});
    frame(
        typed,
        [&] {
          dialog.shown = true;
          dialog.focus.request();
        },
        enter);
  }

  static constexpr int kEnter = 13;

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

// Enter typed straight after the name, before the field has the keyboard,
// presses the default button once the name is in the field.
TEST_F(FieldFocusTest, anEnterTypedWhileTheFieldWaitsPressesTheDefaultButtonWithTheName) {
  std::strcpy(dialog.name, "Old Name");
  open("Q");
  frame("uarry", [&] { dialog.draw(); }, true);
  for (int i = 0; i < 6; ++i) frame("", [&] { dialog.draw(); });
  EXPECT_EQ(dialog.saved, std::vector<std::string>{"Quarry"});
  EXPECT_STREQ(dialog.name, "Quarry");
}

// The Enter of the frame that opens the dialog (one that ended another
// dialog, say) is not the user's answer to this one.
TEST_F(FieldFocusTest, theEnterOfTheFrameThatOpensTheDialogPressesNothing) {
  std::strcpy(dialog.name, "Old Name");
  open("", true);
  for (int i = 0; i < 6; ++i) frame("", [&] { dialog.draw(); });
  EXPECT_TRUE(dialog.active);
  EXPECT_TRUE(dialog.saved.empty());
  EXPECT_STREQ(dialog.name, "Old Name");
}

// A multi-line field keeps its text, the typing going after it; an Enter
// typed while it waited is a new line there, not a press.
TEST_F(FieldFocusTest, aMultiLineFieldKeepsItsTextAndTakesTypingAndEnterAfterIt) {
  dialog.multiLine = true;
  std::strcpy(dialog.name, "first line");
  open("s");
  frame("", [&] { dialog.draw(); }, true);
  for (int i = 0; i < 4; ++i) frame("", [&] { dialog.draw(); });
  ASSERT_TRUE(dialog.active);
  frame("t", [&] { dialog.draw(); });
  frame("", [&] { dialog.draw(); });
  EXPECT_STREQ(dialog.name, "first lines\nt");
  EXPECT_TRUE(dialog.saved.empty());
}

// Enter lets go of a one-line field; the dialog, still open (its name
// refused, or none given), gives the field the keyboard back, the cursor
// where Enter found it, and what is typed from the next frame on lands
// there, whole and in order.
TEST_F(FieldFocusTest, typingAfterAnEnterThatLeftTheDialogOpenLandsInTheField) {
  struct Case {
    const char* name;
    const char* expected;
  };
  for (const Case& c : {Case{"Quarry", "Quarryxyz"}, Case{"", "xyz"}}) {
    SCOPED_TRACE(c.name);
    dialog.saved.clear();
    dialog.name[0] = '\0';
    dialog.active = false;
    open(c.name);
    // Until the name typed at the opening is in.
    for (int i = 0; i < 6 && std::strcmp(dialog.name, c.name) != 0; ++i) frame("", [&] { dialog.draw(); });
    for (int i = 0; i < 4 && !dialog.active; ++i) frame("", [&] { dialog.draw(); });
    ASSERT_TRUE(dialog.active);
    frame("", [&] { dialog.draw(); }, true);
    EXPECT_FALSE(dialog.active) << "ImGui's one-line field keeps the keyboard after Enter";
    for (const char* letter : {"x", "y", "z"}) frame(letter, [&] { dialog.draw(); });
    for (int i = 0; i < 4; ++i) frame("", [&] { dialog.draw(); });
    EXPECT_TRUE(dialog.active);
    EXPECT_STREQ(dialog.name, c.expected);
    EXPECT_EQ(dialog.saved, std::vector<std::string>{c.name});
    ImGui::ClearActiveID();
  }
}
