// Enter in the save dialog's name field that leaves the dialog open, with
// the real keyboard, in the editor on screens of 1280 x 720 and 1920 x
// 1080: a name already taken, one the name rule refuses, or none at all.
// What is typed next lands in the name field, and the dialog shows it; an
// Enter then saves under the mended name.
#include "editor/shell/EditorOnScreenFixture.h"

#include "editor/dialogs/SaveProjectDialog.h"
#include "engine/engineui/DrawnTextTestSupport.h"
#include "utils/storage/LocalStorage.h"

#include <imgui_internal.h>

#include <filesystem>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class NameEnterGlTest : public EditorOnScreenRealInputGlTest {
 protected:
  SaveProjectDialog& dialog() { return *editor->allUI->saveProjectDialog; }
  // What the dialog drew last frame, spaces left out.
  std::string drawnByTheDialog() {
    return drawnTextWithChildren(ImGui::FindWindowByName(dialog().popupId().c_str()));
  }
  static std::string spaceless(std::string text) {
    std::erase(text, ' ');
    return text;
  }
  // File > Save Project As..., until the name field has the keyboard.
  void openSaveAs() {
    userClickBar("File");
    userClickLabel("Save Project As...");
    ASSERT_TRUE(framesUntil([this] { return dialog().isShowing() && ImGui::GetActiveID() != 0; }))
        << "the name field took no keyboard";
  }
  // Typed with the real keyboard; nothing is one BackSpace.
  void typeOrErase(const std::string& text) {
    if (text.empty()) {
      x.tap("BackSpace");
    } else {
      x.type(text);
    }
  }
  static bool savedLocally(const std::string& name) {
    return std::filesystem::exists(std::filesystem::path(LocalStorage::getProjectsPath()) / name / "src.xml");
  }
};

}  // namespace

TEST_P(NameEnterGlTest, typingAfterAnEnterThatLeftTheSaveDialogOpenLandsInTheNameField) {
  ASSERT_TRUE(
      LocalStorage::writeProjectXml("My Game 1", R"(<Quillmoor3D name="taken"><Level name="A"/></Quillmoor3D>)"));
  struct Case {
    const char* name;
    // Typed over the name the dialog opened with, selected; then after the
    // Enter. Nothing is a BackSpace.
    std::string first;
    std::string status;
    std::string then;
    std::string mended;
  };
  const Case cases[] = {
      {"a taken name", "My Game 1", "A local project named My Game 1 already exists.", "b", "My Game 1b"},
      {"a refused name", "Pond:", "Name cannot contain : * \" < > | / \\ or ..", "", "Pond"},
      {"no name", "", "", "Fresh", "Fresh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openSaveAs();
    typeOrErase(c.first);
    ASSERT_TRUE(framesUntil([&] { return dialog().getName() == c.first; })) << dialog().getName();
    x.tap("Return");
    if (!c.status.empty()) {
      ASSERT_TRUE(framesUntil([&] {
        return dialog().getStatusMessage() == c.status && !dialog().saving &&
               spaceless(drawnByTheDialog()).find(spaceless(c.status)) != std::string::npos;
      })) << "shown: " << dialog().getStatusMessage();
    }
    // Letters typed at once are held until the field has the keyboard
    // back; a key waits for it.
    if (c.then.empty()) {
      ASSERT_TRUE(framesUntil([&] { return fieldWithTheKeyboard() == c.first; })) << "the field took no keyboard";
    }
    typeOrErase(c.then);
    EXPECT_TRUE(framesUntil([&] {
      return dialog().getName() == c.mended && fieldWithTheKeyboard() == c.mended &&
             spaceless(drawnByTheDialog()).find(spaceless(c.mended)) != std::string::npos;
    })) << "the name field holds \"" << dialog().getName() << "\"";
    // The keyboard is still there for the Enter that saves.
    x.tap("Return");
    EXPECT_TRUE(framesUntil([&] { return savedLocally(c.mended) && !dialog().isShowing(); }))
        << "not saved as " << c.mended << ": " << dialog().getStatusMessage();
    ASSERT_TRUE(framesUntil([] { return !ImGui::GetTopMostPopupModal(); })) << "a dialog stayed open";
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, NameEnterGlTest, ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}),
                         screenSizeName);
