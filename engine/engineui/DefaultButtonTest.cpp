/*
 * Presses Enter in a small screen of fields and reads whether the dialog's default button took it.
 * Frames are drawn until the field under test has the keyboard; then Enter goes down, stays down
 * for one more frame and goes up, with the button's answer checked after every step. Keys are set
 * straight in ImGui's input state, so no window system is involved.
 */
#include "engine/engineui/DefaultButton.h"

#include "engine/ui2d/ImGuiFrames.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Where the keyboard is when Enter goes down.
enum class Field { OneLine, MultiLine, InChildWindow, InOtherWindow, None };

// A dialog with a one-line field, a multi-line one, one in a child window
// and its default button; another window with a field of its own.
struct Screen {
  Field focused = Field::OneLine;
  bool focusPending = true;
  bool buttonDisabled = false;
  bool fieldActive = false;
  bool pressed = false;
  char oneLine[32] = "Quarry";
  char multiLine[64] = "first line";
  char inChild[32] = "";
  char other[32] = "";

  // Draws `drawField` with the keyboard asked for it while `field` is the
  // one to focus.
  template <class DrawField>
  void field(Field which, DrawField&& drawField) {
    // Asked again in every frame until the field reports itself active, as ImGui may grant the
    // focus a frame later.
    const bool focusHere = focusPending && focused == which;
    if (focusHere) ImGui::SetKeyboardFocusHere();
    drawField();
    if (focused == which) fieldActive = ImGui::IsItemActive();
  }

  void draw() {
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::SetNextWindowSize(ImVec2(500, 400));
    ImGui::Begin("Dialog");
    field(Field::OneLine, [&] { ImGui::InputText("##oneLine", oneLine, sizeof oneLine); });
    field(Field::MultiLine, [&] { ImGui::InputTextMultiline("##multiLine", multiLine, sizeof multiLine); });
    ImGui::BeginChild("rows", ImVec2(300, 60), true);
    field(Field::InChildWindow, [&] { ImGui::InputText("##inChild", inChild, sizeof inChild); });
    ImGui::EndChild();
    ImGui::BeginDisabled(buttonDisabled);
    pressed = DefaultButton::button("Save");
    ImGui::EndDisabled();
    ImGui::End();
    ImGui::SetNextWindowPos(ImVec2(600, 10));
    ImGui::Begin("Other", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
    field(Field::InOtherWindow, [&] { ImGui::InputText("##other", other, sizeof other); });
    ImGui::End();
    // With Field::None no field matches, so the request stays pending and has no effect.
    if (fieldActive) focusPending = false;
  }
};

class DefaultButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ImGuiIO& io = ImGui::GetIO();
    // As OGRE's input listener maps it; a bare context maps no key.
    io.KeyMap[ImGuiKey_Enter] = kEnter;
  }
  void frame(Screen& screen) {
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    screen.draw();
    ImGui::EndFrame();
  }
  void setEnter(bool down) { ImGui::GetIO().KeysDown[kEnter] = down; }

  static constexpr int kEnter = 13;
  ImGuiContextScope imgui{ImVec2(1280, 720)};
};

}  // namespace

TEST_F(DefaultButtonTest, enterInAOneLineFieldOfItsDialogPressesTheButtonOnce) {
  struct Case {
    const char* name;
    Field focused;
    bool disabled;
    bool presses;
  };
  const std::vector<Case> cases{
      {"a one-line field of the dialog", Field::OneLine, false, true},
      {"a field in a child window of the dialog", Field::InChildWindow, false, true},
      {"a multi-line field, where Enter is a new line", Field::MultiLine, false, false},
      {"a field of another window", Field::InOtherWindow, false, false},
      {"no field", Field::None, false, false},
      {"a disabled button", Field::OneLine, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    screen.focused = c.focused;
    screen.buttonDisabled = c.disabled;
    // Field::None uses up all four frames, and the check below then expects that no field became
    // active.
    for (int i = 0; i < 4 && !screen.fieldActive; ++i) frame(screen);
    ASSERT_EQ(screen.fieldActive, c.focused != Field::None);
    frame(screen);
    EXPECT_FALSE(screen.pressed) << "pressed before Enter";
    setEnter(true);
    frame(screen);
    EXPECT_EQ(screen.pressed, c.presses);
    // Enter is still down, but 1/60 s is far shorter than ImGui's default delay before a held key
    // repeats.
    frame(screen);
    EXPECT_FALSE(screen.pressed) << "pressed again while Enter is held";
    setEnter(false);
    frame(screen);
    EXPECT_FALSE(screen.pressed);
    EXPECT_STREQ(screen.oneLine, "Quarry") << "the field keeps its text";
    // The cases share one context. The multi-line field keeps the keyboard after Enter, so it is
    // taken away here before the next screen asks for its own field.
    ImGui::ClearActiveID();
  }
}
