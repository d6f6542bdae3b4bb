// The graphics settings dialog in the editor's UI root on a whole engine
// under Xvfb, with both GL render systems loaded: pressed through the UI
// item recorder, read back from what it drew, from OGRE's render systems,
// from OGRE's configuration file and from what a new process restores.
#include "editor/chrome/AllUI.h"
#include "editor/chrome/AllUIGlFixture.h"
#include "editor/dialogs/GraphicsSettingsDialog.h"
#include "editor/dialogs/GraphicsSettingsTestSupport.h"
#include "editor/dialogs/RefusingRenderSystem.h"
#include "engine/engineui/DrawnTextTestSupport.h"
#include "testing/FileText.h"
#include "testing/GlTestWindow.h"

#include <OgreRenderSystem.h>
#include <OgreRoot.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A snapshot by value: later changes on the render system do not reach it, so one comparison of
// two maps covers all the options.
std::map<std::string, std::string> currentValues(const Ogre::RenderSystem& renderSystem) {
  std::map<std::string, std::string> values;
  for (const auto& [name, option] : renderSystem.getConfigOptions()) values[name] = option.currentValue;
  return values;
}

// The drawn text is read back without spaces, so expected text has to lose them too: "OpenGL 3+
// Rendering Subsystem" is looked for as "OpenGL3+RenderingSubsystem".
std::string withoutSpaces(std::string text) {
  std::erase(text, ' ');
  return text;
}

// Works the dialog as a user would, through synthetic clicks, keys and wheel turns. The helpers
// that look at windows see the last frame drawn, so frames have to pass between an action and the
// check of its effect.
class GraphicsSettingsGlTest : public AllUIGlTest {
 protected:
  void SetUp() override {
    AllUIGlTest::SetUp();
    // A fatal assertion in the base SetUp() leaves only that function; without this check the
    // lines below would go on with what it failed to build.
    if (HasFatalFailure()) return;
    dialog = ui->graphicsSettingsDialog.get();
    gl3Plus = engine->getRoot()->getRenderSystemByName(kGl3PlusName);
    gl = engine->getRoot()->getRenderSystemByName(kGlName);
    ASSERT_NE(gl3Plus, nullptr);
    ASSERT_NE(gl, nullptr) << "the test's plugins file loads the GL render system too";
    ASSERT_EQ(engine->getRoot()->getRenderSystem(), gl3Plus);
  }

  // show() only asks for the popup, and the frames after it open and draw it. The assertion ends
  // this helper, not the test that called it.
  void open() {
    dialog->show();
    frames(3);
    ASSERT_TRUE(shown());
  }
  ImGuiWindow* dialogWindow() { return ImGui::FindWindowByName(kTitle); }
  bool shown() {
    ImGuiWindow* window = dialogWindow();
    // ImGui keeps a window's record after it closes, so finding it is not enough; WasActive tells
    // whether the last frame drew it.
    return window && window->WasActive;
  }
  // The options' scrolling region inside the dialog.
  ImGuiWindow* optionsRegion() {
    ImGuiWindow* parent = dialogWindow();
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      // The child flag tells the region from a popup opened over the dialog, which can have the
      // same parent.
      if (parent && window->ParentWindow == parent && (window->Flags & ImGuiWindowFlags_ChildWindow) &&
          window->WasActive) {
        return window;
      }
    }
    return nullptr;
  }
  // What the dialog drew last frame outside the options region, and inside
  // it, spaces left out.
  std::string dialogText() { return shown() ? drawnText(dialogWindow()) : ""; }
  // ImGui emits no text for rows scrolled out of sight, so an option far down the list needs
  // reveal() before its name can be found here.
  std::string optionsText() {
    ImGuiWindow* region = optionsRegion();
    return region ? drawnText(region) : "";
  }
  // A combo drawn last frame: its id is its "##" label in its window.
  ZrvImguiUiTracker::UiTarget comboIn(ImGuiWindow* window, const std::string& label) {
    if (!window) return {};
    // ImGui hashes a widget's label with its window's id as the seed when nothing else is on the
    // id stack. The same hash finds a combo that shows no label of its own.
    return tracker.findTarget("", ImHashStr(label.c_str(), 0, window->ID), true, false);
  }
  // "FSAA" becomes "##FSAA", the id that drawOptionsList() builds for that option.
  ZrvImguiUiTracker::UiTarget optionCombo(const std::string& name) { return comboIn(optionsRegion(), "##" + name); }
  // Whether a combo's list is open.
  static bool comboListOpen() {
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      // ImGui names the popup of a combo "##Combo_" and a number; rfind() from position 0 tests
      // just the start of the name.
      if (window->WasActive && std::string(window->Name).rfind("##Combo_", 0) == 0) return true;
    }
    return false;
  }
  // Once drawn in its place: a list opens in the frames after the click
  // that asks for it.
  void clickLabel(const std::string& label) {
    ImVec2 centre;
    ASSERT_TRUE(settledAt(label, centre)) << label;
    agentClick(centre);
  }
  void clickTarget(const ZrvImguiUiTracker::UiTarget& found, const std::string& what) {
    // Being enabled is not asked for, so that a test can also click a combo that must not react.
    ASSERT_TRUE(found.found && found.visible) << what;
    agentClick(found.center);
  }
  // Scrolls the options region with the wheel until the option's combo is
  // in sight.
  void reveal(const std::string& name) {
    // Scrolls down only and stops after 40 turns without failing; a caller that then clicks or
    // checks the option reports that it is not in sight.
    for (int i = 0; i < 40 && !optionCombo(name).visible; ++i) {
      ImGuiWindow* region = optionsRegion();
      ASSERT_NE(region, nullptr);
      std::string error;
      const ImVec2 centre = region->Rect().GetCenter();
      ASSERT_TRUE(engine->queueSyntheticScroll(static_cast<int>(centre.x), static_cast<int>(centre.y), -1.0f, error))
          << error;
      playQueued();
    }
  }
  // Takes two clicks, one to open the option's list and one on the value in it, with a frame
  // between them for the list to appear.
  void chooseOption(const std::string& name, const std::string& value) {
    reveal(name);
    clickTarget(optionCombo(name), name);
    frames(1);
    clickLabel(value);
    frames(2);
  }
  void chooseRenderSystem(const std::string& name) {
    frames(1);
    // "##rs" is the id that drawRenderSystemCombo() gives its combo, which sits in the dialog
    // itself and not in the options region.
    clickTarget(comboIn(dialogWindow(), "##rs"), "render system combo");
    frames(1);
    clickLabel(name);
    frames(2);
  }
  void press(const std::string& key) {
    std::string error;
    ASSERT_TRUE(engine->queueSyntheticKeys({key}, 0.05f, error)) << error;
    playQueued();
  }
  void clickCloseButton() {
    // The title bar's close button sits at its right end.
    ImGuiWindow* window = dialogWindow();
    ASSERT_NE(window, nullptr);
    const float font = ImGui::GetCurrentContext()->FontSize;
    // Aims at the middle of a square one font size wide, set in by the frame padding. For a window
    // at x = 100 and 520 wide, with padding 4 and font size 13, that is x = 609.5, and 10.5 below
    // the top edge.
    agentClick(ImVec2(window->Pos.x + window->Size.x - ImGui::GetStyle().FramePadding.x - font / 2,
                      window->Pos.y + ImGui::GetStyle().FramePadding.y + font / 2));
  }

  // Has to equal the dialog's own title, which is local to its source file: the window is looked
  // up by this exact name.
  static constexpr const char* kTitle = "Zorvane3D \xE2\x80\x94 Rendering Setup";
  static constexpr const char* kSrgb = "sRGB Gamma Conversion";
  static constexpr const char* kReversedZ = "Reversed Z-Buffer";

  // As a member it is in place before SetUp() runs and stays until after TearDown().
  TwoRendererCacheHome cache;
  // Borrowed from the UI root and from OGRE's root in SetUp(); the fixture does not delete them.
  GraphicsSettingsDialog* dialog = nullptr;
  Ogre::RenderSystem* gl3Plus = nullptr;
  Ogre::RenderSystem* gl = nullptr;
};

TEST_F(GraphicsSettingsGlTest, isInTheTreeUnderItsKey) {
  // Compares pointers, so the key has to lead to the very dialog that the UI root holds.
  EXPECT_EQ(BaseUI::getElementByName("graphicsSettingsDialog"), ui->graphicsSettingsDialog.get());
}

TEST_F(GraphicsSettingsGlTest, opensOnTheRunningRenderSystemWithEveryOptionItOffers) {
  open();
  const std::string text = dialogText();
  EXPECT_NE(text.find("RenderingSubsystem"), std::string::npos) << text;
  EXPECT_NE(text.find("OpenGL3+RenderingSubsystem"), std::string::npos) << text;
  EXPECT_NE(text.find("Options"), std::string::npos) << text;
  // The dialog draws its options in the order of this same map, so reveal() has to scroll in one
  // direction only.
  for (const auto& [name, option] : gl3Plus->getConfigOptions()) {
    SCOPED_TRACE(name);
    reveal(name);
    const auto combo = optionCombo(name);
    EXPECT_TRUE(combo.found && combo.visible);
    // An immutable option is drawn between BeginDisabled() and EndDisabled(), so its combo has to
    // be recorded as disabled.
    EXPECT_EQ(combo.enabled, !option.immutable);
    EXPECT_NE(optionsText().find(withoutSpaces(name)), std::string::npos);
  }
  EXPECT_EQ(optionsText().find("FixedPipelineEnabled"), std::string::npos) << "an option of the GL render system";
}

TEST_F(GraphicsSettingsGlTest, anImmutableOptionIsListedButItsComboDoesNotOpen) {
  const auto& options = gl3Plus->getConfigOptions();
  const auto immutable = options.find("RTT Preferred Mode");
  ASSERT_NE(immutable, options.end());
  ASSERT_TRUE(immutable->second.immutable);
  // Copied before the click, since the iterator refers to the render system's live map and would
  // show a changed value as the old one.
  const std::string value = immutable->second.currentValue;
  open();
  reveal(immutable->first);
  clickTarget(optionCombo(immutable->first), immutable->first);
  frames(2);
  EXPECT_FALSE(comboListOpen());
  EXPECT_EQ(gl3Plus->getConfigOptions().at(immutable->first).currentValue, value);
  // A mutable one opens, as a check of the probe above.
  clickTarget(optionCombo(kReversedZ), kReversedZ);
  EXPECT_TRUE(framesUntil([] { return comboListOpen(); })) << "the mutable option's list";
}

// The three ways run one after another on one engine. Each round has to find both options at "No"
// again, so the assertions at its start also check what the round before left behind.
TEST_F(GraphicsSettingsGlTest, everyWayOfClosingWithoutOkRestoresEveryOptionOfOpening) {
  const struct {
    const char* name;
    std::function<void()> close;
  } cases[] = {
      {"Cancel", [this] { clickLabel("Cancel"); }},
      {"close button", [this] { clickCloseButton(); }},
      {"Escape", [this] { press("Esc"); }},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const auto atOpening = currentValues(*gl3Plus);
    ASSERT_EQ(atOpening.at(kSrgb), "No");
    ASSERT_EQ(atOpening.at(kReversedZ), "No");
    open();
    chooseOption(kSrgb, "Yes");
    chooseOption(kReversedZ, "Yes");
    // Choices take effect in a later frame, so this waits for both; the expectations after it then
    // name the one that failed.
    EXPECT_TRUE(framesUntil([this] {
      return gl3Plus->getConfigOptions().at(kSrgb).currentValue == "Yes" &&
             gl3Plus->getConfigOptions().at(kReversedZ).currentValue == "Yes";
    })) << "the choices";
    EXPECT_EQ(gl3Plus->getConfigOptions().at(kSrgb).currentValue, "Yes") << "set on the render system at once";
    EXPECT_EQ(gl3Plus->getConfigOptions().at(kReversedZ).currentValue, "Yes");
    each.close();
    EXPECT_TRUE(framesUntil([this] { return !dialog->isShowing() && !shown(); })) << "closed";
    EXPECT_FALSE(dialog->isShowing());
    EXPECT_FALSE(shown());
    // Compares the whole map, which also catches an option that changed along with the two chosen
    // ones.
    EXPECT_EQ(currentValues(*gl3Plus), atOpening);
    EXPECT_EQ(engine->getRoot()->getRenderSystem(), gl3Plus);
  }
  // Only OK writes the file, so after three rounds of closing without it there must be none.
  EXPECT_FALSE(std::filesystem::exists(cache.configFile())) << "nothing was saved";
}

TEST_F(GraphicsSettingsGlTest, anotherRenderSystemChosenThenCancelledLeavesOgresAndUndoesOnlyTheOpeningOnesOptions) {
  const auto atOpening = currentValues(*gl3Plus);
  open();
  chooseOption(kSrgb, "Yes");
  // The option set just before belongs to the render system shown at opening; the switch must not
  // make the dialog forget to undo it.
  chooseRenderSystem(kGlName);
  EXPECT_TRUE(framesUntil([this] {
    // The two names cannot be confused: "OpenGL3+RenderingSubsystem" does not contain
    // "OpenGLRenderingSubsystem", because "3+" stands in between.
    return dialogText().find("OpenGLRenderingSubsystem") != std::string::npos &&
           optionsText().find("FixedPipelineEnabled") != std::string::npos;
  })) << "the GL render system";
  EXPECT_NE(dialogText().find("OpenGLRenderingSubsystem"), std::string::npos) << dialogText();
  EXPECT_NE(optionsText().find("FixedPipelineEnabled"), std::string::npos) << "the GL render system's options";
  EXPECT_EQ(engine->getRoot()->getRenderSystem(), gl3Plus) << "nothing reaches OGRE's choice before OK";
  // The same option is now "Yes" on both render systems, so after Cancel the two values show which
  // one was undone.
  chooseOption(kSrgb, "Yes");
  EXPECT_TRUE(framesUntil([this] { return gl->getConfigOptions().at(kSrgb).currentValue == "Yes"; }));
  clickLabel("Cancel");
  EXPECT_TRUE(framesUntil([this] { return !dialog->isShowing(); })) << "Cancel";
  EXPECT_EQ(engine->getRoot()->getRenderSystem(), gl3Plus);
  EXPECT_EQ(currentValues(*gl3Plus), atOpening);
  EXPECT_EQ(gl->getConfigOptions().at(kSrgb).currentValue, "Yes") << "the other render system's options stay";
  EXPECT_FALSE(std::filesystem::exists(cache.configFile()));
}

TEST_F(GraphicsSettingsGlTest, okWritesAChangedOptionThatANewProcessRestores) {
  open();
  chooseOption(kSrgb, "Yes");
  clickLabel("OK");
  EXPECT_TRUE(framesUntil([this] { return !dialog->isShowing() && !shown(); })) << "OK";
  EXPECT_FALSE(dialog->isShowing());
  EXPECT_FALSE(shown());
  EXPECT_TRUE(log.recorder().contains("Graphics settings saved. Some changes may require restart."));
  // A separate process has none of this one's settings in memory, so what it reports comes from
  // the file that OK wrote.
  const RestoredConfig restored = restoreInNewProcess(cache);
  EXPECT_TRUE(restored.restored) << restored.report;
  EXPECT_EQ(restored.renderSystem, kGl3PlusName) << restored.report;
  EXPECT_EQ(restored.options, currentValues(*gl3Plus)) << restored.report;
  // count() guards at(), which would throw on a missing option before the report could be printed.
  EXPECT_EQ(restored.options.count(kSrgb) ? restored.options.at(kSrgb) : "", "Yes") << restored.report;
  // Written whole through a temporary file that is gone.
  for (const auto& entry : std::filesystem::directory_iterator(cache.configFolder())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  }
}

TEST_F(GraphicsSettingsGlTest, okOnTheGlRenderSystemKeepsTheWindowDrawingAndReopensOnIt) {
  open();
  chooseRenderSystem(kGlName);
  clickLabel("OK");
  ASSERT_TRUE(framesUntil([this] { return !dialog->isShowing(); })) << "OK";
  EXPECT_EQ(engine->getRoot()->getRenderSystem(), gl3Plus) << "the running render system is never switched";
  // Frames after OK still reach the window: a white backdrop comes and goes
  // at a point clear of the panels.
  engine->whiteBackdrop = true;
  frames(2);
  const Ogre::ColourValue lit = GlTestWindow::pixelOf(*engine->getWindow(), 700, 150);
  // White sums to 3 over the three channels, so 2.5 asks for nearly full brightness: a grey of 0.8
  // gives 2.4 and does not pass. The second reading, below 2.5, shows that the frames are new and
  // not one left standing.
  EXPECT_GT(lit.r + lit.g + lit.b, 2.5f);
  engine->whiteBackdrop = false;
  frames(2);
  const Ogre::ColourValue unlit = GlTestWindow::pixelOf(*engine->getWindow(), 700, 150);
  EXPECT_LT(unlit.r + unlit.g + unlit.b, 2.5f);

  // OGRE still runs the other render system here, so the dialog can know the choice only from the
  // name it kept after the save.
  open();
  EXPECT_NE(dialogText().find("OpenGLRenderingSubsystem"), std::string::npos) << dialogText();
  EXPECT_EQ(dialogText().find("OpenGL3+RenderingSubsystem"), std::string::npos) << dialogText();
  EXPECT_NE(optionsText().find("FixedPipelineEnabled"), std::string::npos);
  clickLabel("Cancel");
  frames(2);
  // Read after a Cancel that followed the OK: cancelling a later visit must leave the saved choice
  // in the file.
  const RestoredConfig restored = restoreInNewProcess(cache);
  EXPECT_TRUE(restored.restored) << restored.report;
  EXPECT_EQ(restored.renderSystem, kGlName) << restored.report;
}

// Over the test's own render system, which refuses its "Rejected" mode: it
// must outlive OGRE's root, so it is a member here.
class RefusedSettingsGlTest : public GraphicsSettingsGlTest {
 protected:
  void SetUp() override {
    GraphicsSettingsGlTest::SetUp();
    if (HasFatalFailure()) return;
    // OGRE's root exists only once the base SetUp() has built the engine. The root is given a
    // pointer to the member, not a copy.
    engine->getRoot()->addRenderSystem(&refusing);
  }
  RefusingRenderSystem refusing;
};

TEST_F(RefusedSettingsGlTest, okOnAConfigurationTheRenderSystemRejectsStaysOpenWithTheReason) {
  // Gives the file known content, so that the comparison after the refused OK can show that
  // nothing was written.
  const std::string old = "Render System=OpenGL 3+ Rendering Subsystem\n";
  writeFileText(cache.configFile(), old);
  open();
  chooseRenderSystem(RefusingRenderSystem::kName);
  chooseOption("Mode", "Rejected");
  clickLabel("OK");
  const std::string reason = std::string("Graphics settings invalid: ") + RefusingRenderSystem::kRefusal;
  // The wait is on the dialog's own message; the checks that follow expect the same text in the
  // drawn window and in the log.
  EXPECT_TRUE(framesUntil([&] { return dialog->getStatusMessage() == reason; })) << dialog->getStatusMessage();
  EXPECT_TRUE(dialog->isShowing());
  EXPECT_TRUE(shown());
  EXPECT_EQ(dialog->getStatusMessage(), reason);
  EXPECT_NE(dialogText().find(withoutSpaces(reason)), std::string::npos) << dialogText();
  EXPECT_TRUE(log.recorder().contains(reason));
  EXPECT_EQ(readFileText(cache.configFile()), old);
  EXPECT_EQ(engine->getRoot()->getRenderSystem(), gl3Plus);
  EXPECT_FALSE(log.recorder().contains("Graphics settings saved."));

  // A value the render system throws at is logged and leaves the list as it was.
  chooseOption("Mode", "Unavailable");
  EXPECT_TRUE(framesUntil([this] { return log.recorder().contains("Failed to set Mode: "); }));
  EXPECT_TRUE(log.recorder().contains("cannot take Unavailable"));
  // setConfigOption() threw, so the option keeps "Rejected" and the combo still shows it.
  EXPECT_NE(optionsText().find("Rejected"), std::string::npos) << optionsText();

  // The dialog stayed open after both failures, so the same visit can be corrected and saved.
  chooseOption("Mode", "Accepted");
  clickLabel("OK");
  EXPECT_TRUE(framesUntil([this] { return !dialog->isShowing(); })) << "corrected, the configuration is saved";
  EXPECT_TRUE(log.recorder().contains("Graphics settings saved. Some changes may require restart."));
}

TEST_F(RefusedSettingsGlTest, aFailureWhileTheRenderSystemListIsOpenIsLoggedAndTheDialogGoesOn) {
  open();
  // The closed combo shows the name of the selected render system, so the failing name is first
  // asked for when the list opens. The exception then leaves drawRenderSystemCombo() between
  // beginCombo() and EndCombo(), with ImGui's popup still begun.
  refusing.namesFail = true;
  clickTarget(comboIn(dialogWindow(), "##rs"), "render system combo");
  EXPECT_TRUE(framesUntil([this] {
    return log.recorder().contains("Error in GraphicsSettingsDialog::draw: name unavailable");
  }));
  // Lifted before the next frames, so that they can draw the list whole again.
  refusing.namesFail = false;
  frames(2);
  EXPECT_TRUE(dialog->isShowing());
  EXPECT_TRUE(shown());
  // The list, the dialog and the panels around it draw on.
  clickLabel(kGlName);
  EXPECT_TRUE(framesUntil([this] { return optionsText().find("FixedPipelineEnabled") != std::string::npos; }));
  clickLabel("Cancel");
  EXPECT_TRUE(framesUntil([this] { return !dialog->isShowing() && !shown(); })) << "Cancel";
  EXPECT_FALSE(dialog->isShowing());
  EXPECT_FALSE(shown());
  // A modal keeps clicks from the windows behind it, so a menu that opens shows that no popup was
  // left up by the failed frame.
  clickLabel("Settings");
  EXPECT_TRUE(framesUntil([this] { return tracker.findTarget("Graphics Settings...", 0, false, false).visible; }))
      << "the menu opens";
}

// A folder made read-only for whoever runs the test: permission bits bind
// other users, the immutable attribute binds root as well. Both are taken
// back at the end, so the folder can be removed.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::filesystem::path& folder) : path(folder) {
    // Replaces all permission bits: the owner can still list and enter the folder but not create,
    // rename or remove entries in it.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Setting the immutable attribute takes root's privilege, and for other users the permission
    // bits already do the work.
    if (geteuid() != 0) return;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    // The flags are read first and one bit is added, so the others stay as they are. On a file
    // system without such flags the call fails, immutable stays false and holds() decides whether
    // the test can run.
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) ::close(fd);
  }
  ~ReadOnlyFolder() {
    // The attribute has to go first: while it is set, the permissions of the folder cannot be
    // changed either.
    if (immutable) {
      const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      int flags = 0;
      if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      if (fd >= 0) ::close(fd);
    }
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  // Whether a new entry really cannot be made in it.
  bool holds() const {
    const std::filesystem::path probe = path / "probe";
    // Tries a real creation instead of reading the bits, which do not bind root. If it succeeds,
    // the probe is removed again and the answer is false.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return true;
    ::close(fd);
    std::filesystem::remove(probe);
    return false;
  }

 private:
  std::filesystem::path path;
  bool immutable = false;
};

TEST_F(GraphicsSettingsGlTest, okInAReadOnlyConfigFolderStaysOpenWithTheReasonAndLeavesTheFile) {
  const std::string old = "Render System=OpenGL 3+ Rendering Subsystem\n\n[OpenGL 3+ Rendering Subsystem]\nFSAA=0\n";
  writeFileText(cache.configFile(), old);
  // Made after the file is written, since nothing can be created in the folder from here on. As a
  // local it is undone when the test ends, before the fixture's cache folder goes.
  const ReadOnlyFolder readOnly(cache.configFolder());
  if (!readOnly.holds()) GTEST_SKIP() << "this user can write into a read-only folder (root without the immutable attribute)";
  open();
  chooseOption(kSrgb, "Yes");
  clickLabel("OK");
  EXPECT_TRUE(framesUntil([this] { return !dialog->getStatusMessage().empty(); })) << "OK";
  EXPECT_TRUE(dialog->isShowing());
  EXPECT_TRUE(shown());
  const std::string reason = dialog->getStatusMessage();
  // Only the start is compared, because the rest depends on the path and on the system's reason.
  EXPECT_EQ(reason.rfind("Error applying graphics settings: cannot create ", 0), 0u) << reason;
  EXPECT_NE(dialogText().find(withoutSpaces(reason)), std::string::npos) << dialogText();
  EXPECT_TRUE(log.recorder().contains(reason));
  EXPECT_EQ(readFileText(cache.configFile()), old);
  EXPECT_FALSE(log.recorder().contains("Graphics settings saved."));
}

TEST_F(GraphicsSettingsGlTest, okWhereTheConfigFolderIsAFileStaysOpenWithTheReason) {
  // A regular file where the folder was fails every user, root included;
  // the old file waits aside and comes back untouched.
  const std::string old = "Render System=OpenGL 3+ Rendering Subsystem\n";
  writeFileText(cache.configFile(), old);
  const std::filesystem::path aside = cache.configFolder().string() + ".aside";
  // Renaming moves the folder with the file in it, which frees its path for the regular file
  // written next.
  std::filesystem::rename(cache.configFolder(), aside);
  writeFileText(cache.configFolder(), "not a folder");
  open();
  // No option was changed: OK writes the configuration all the same, so the failure shows without
  // a choice.
  clickLabel("OK");
  EXPECT_TRUE(framesUntil([this] { return !dialog->getStatusMessage().empty(); })) << "OK";
  EXPECT_TRUE(dialog->isShowing());
  const std::string reason = dialog->getStatusMessage();
  EXPECT_EQ(reason.rfind("Error applying graphics settings: cannot create ", 0), 0u) << reason;
  EXPECT_NE(reason.find("Not a directory"), std::string::npos) << reason;
  EXPECT_NE(dialogText().find(withoutSpaces(reason)), std::string::npos) << dialogText();
  EXPECT_EQ(readFileText(cache.configFolder()), "not a folder");
  std::filesystem::remove(cache.configFolder());
  std::filesystem::rename(aside, cache.configFolder());
  EXPECT_EQ(readFileText(cache.configFile()), old);
  // A dialog kept open by a failed save can still be cancelled.
  clickLabel("Cancel");
  EXPECT_TRUE(framesUntil([this] { return !dialog->isShowing(); })) << "Cancel";
}

}  // namespace
