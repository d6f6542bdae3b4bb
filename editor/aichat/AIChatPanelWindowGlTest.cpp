// The chat window in the editor at 1280 x 720: collapsed on a first start,
// expanded on the bottom bar between the workflow panel and the properties,
// at most 260 px tall, restored after a restart, hidden while a game runs.
#include "editor/aichat/AIChatPanel.h"
#include "editor/attributes/AttributesEditor.h"
#include "editor/chrome/BottomBar.h"
#include "editor/shell/EditorGlTestFixture.h"
#include "editor/shell/EditorSettings.h"
#include "testing/GlTestWindow.h"

#include <OgreImage.h>
#include <cstdlib>
#include <OgreRenderWindow.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

const char* const kWindow = "AI Assistant (Experimental)###AIAssistant";

}  // namespace

class AIChatPanelWindowGlTest : public EditorChromeGlTest {
 protected:
  // A first start: the settings singleton, which outlives each test's home,
  // reads the new home's (empty) settings.
  void beforeStart() override { EditorSettings::getInstance().dropCache(); }
  AIChatPanel& panel() { return *editor->allUI->aiChatPanel; }
  ImGuiWindow* chatWindow() { return ImGui::FindWindowByName(kWindow); }
  // The window's pixels as shown now.
  Ogre::ColourValue pixel(int x, int y) {
    return GlTestWindow::pixelOf(*editor->getWindow(), static_cast<unsigned>(x), static_cast<unsigned>(y));
  }
  static bool near(const Ogre::ColourValue& a, const Ogre::ColourValue& b) {
    return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
  }
};

TEST_F(AIChatPanelWindowGlTest, collapsedOnAFirstStartThenDockedOnTheBottomBarAndRestored) {
  ASSERT_NE(chatWindow(), nullptr);
  EXPECT_TRUE(panel().isCollapsed());
  EXPECT_FLOAT_EQ(chatWindow()->Size.y, ImGui::GetFrameHeight());

  // The title bar's arrow, which ImGui draws itself.
  const ImVec2 at = chatWindow()->Pos;
  clickAt(ImVec2(at.x + ImGui::GetStyle().FramePadding.x + ImGui::GetFontSize() * 0.5f,
                 at.y + ImGui::GetFrameHeight() * 0.5f));
  ASSERT_TRUE(framesUntil([this] { return !panel().isCollapsed(); }));
  frames(2);
  EXPECT_TRUE(framesUntil([] { return EditorSettings::getInstance().getBool("aiChatPanel.open", false); }));
  ImGuiWindow* window = chatWindow();
  const float floor = 720.0f - editor->allUI->bottomBar->getSize().y;
  const float left = editor->getViewInsets().left;
  AttributesEditor& attributes = *editor->allUI->attributesEditor;
  // A selected block shows the properties at the right.
  editor->onBlockSelected(std::atoi(element("box").attribute("id").value()));
  ASSERT_TRUE(framesUntil([&] { return attributes.isVisible() && attributes.getSize().x > 0.0f; }));
  frames(2);
  const float right = 1280.0f - attributes.getSize().x;
  EXPECT_GT(left, 0.0f) << "the workflow panel takes the left";
  EXPECT_FLOAT_EQ(window->Pos.x, left);
  EXPECT_FLOAT_EQ(window->Pos.x + window->Size.x, right);
  EXPECT_FLOAT_EQ(window->Pos.y + window->Size.y, floor);
  EXPECT_FLOAT_EQ(window->Size.y, 260.0f);

  // Seen on screen: the title bar starts 260 px above the bottom bar and
  // nothing of the window is drawn above it.
  const int x = static_cast<int>(left + window->Size.x / 2);
  const int top = static_cast<int>(floor - 260.0f);
  const Ogre::ColourValue title = pixel(x + 40, top + 3);
  const ImVec4 titleColour = ImGui::GetStyleColorVec4(ImGuiCol_TitleBgActive);
  const ImVec4 idleTitle = ImGui::GetStyleColorVec4(ImGuiCol_TitleBg);
  EXPECT_TRUE(near(title, Ogre::ColourValue(titleColour.x, titleColour.y, titleColour.z)) ||
              near(title, Ogre::ColourValue(idleTitle.x, idleTitle.y, idleTitle.z)))
      << title;
  EXPECT_FALSE(near(pixel(x + 40, top - 4), title)) << "the window is at most 260 px tall";

  // Restarted, the window comes back expanded.
  editor->onClose();
  editor->closeApp();
  editor.reset();
  ZrvSingleInstance::shutdown();
  EditorSettings::getInstance().dropCache();
  editor = std::make_unique<TestEditor>();
  editor->initApp();
  frames(6);
  EXPECT_FALSE(panel().isCollapsed());
  ASSERT_TRUE(framesUntil([this] { return chatWindow() && chatWindow()->Size.y > 200.0f; }));
}

TEST_F(AIChatPanelWindowGlTest, notDrawnWhileAGameRuns) {
  frames(2);
  ASSERT_TRUE(chatWindow() && chatWindow()->WasActive);
  editor->setPlaying(true);
  frames(3);
  EXPECT_FALSE(chatWindow()->WasActive);
  editor->setPlaying(false);
  frames(3);
  EXPECT_TRUE(chatWindow()->WasActive);
}
