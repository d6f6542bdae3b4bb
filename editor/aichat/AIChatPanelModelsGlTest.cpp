// The chat header's model combo and the reasoning controls beside the input,
// chosen by clicks and stored in the AI preferences at once.
#include "editor/aichat/AiChatTestFixture.h"

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

// Runs with two providers that both offer a model called m1, so a choice is told apart by its
// provider alone. The tests check what loadPrefs() returns as well as what the panel draws.
class AIChatPanelModelsGlTest : public AiChatGlTest {
 protected:
  void SetUp() override {
    AiChatGlTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function; without this check
    // configure() would run on an unfinished fixture.
    if (HasFatalFailure()) return;
    configure("beta");
  }
  // The same model from two providers; only beta offers effort levels.
  Json catalogue() const override {
    Json alpha = providerEntry("alpha", {"m1"});
    alpha["label"] = "Alpha";
    Json beta = providerEntry("beta", {"m1"});
    beta["label"] = "Beta";
    beta["effort_levels"] = {"low", "high"};
    return Json::array({alpha, beta});
  }
  // Opens the model combo left of "AI Settings" and clicks `item`.
  void choose(const std::string& item) {
    ImVec2 settingsButton;
    ASSERT_TRUE(findLabel("AI Settings", true, settingsButton));
    // Distance from the button's centre to the click: half the button (half its text plus
    // padding), the gap, then 75 px into the combo. With text 80 wide, padding 4 and spacing 8
    // that is 40 + 4 + 8 + 75 = 127.
    const float comboCentre = 75.0f + ImGui::GetStyle().ItemSpacing.x + ImGui::CalcTextSize("AI Settings").x / 2 +
                              ImGui::GetStyle().FramePadding.x;
    clickAt(ImVec2(settingsButton.x - comboCentre, settingsButton.y));
    clickWhenDrawn(item);
  }
};

TEST_F(AIChatPanelModelsGlTest, oneModelOfTwoProvidersGivesTwoItemsThatSelectApart) {
  choose("Beta - m1");
  EXPECT_TRUE(framesUntil([] { return ai().loadPrefs().provider == "beta"; })) << "Beta - m1";
  AiPrefs prefs = ai().loadPrefs();
  EXPECT_FALSE(prefs.automatic);
  EXPECT_EQ(prefs.provider, "beta");
  EXPECT_EQ(prefs.model, "m1");

  choose("Alpha - m1");
  EXPECT_TRUE(framesUntil([] { return ai().loadPrefs().provider == "alpha"; })) << "Alpha - m1";
  prefs = ai().loadPrefs();
  EXPECT_EQ(prefs.provider, "alpha");
  EXPECT_EQ(prefs.model, "m1");

  choose("Auto (by priority)");
  EXPECT_TRUE(framesUntil([] { return ai().loadPrefs().automatic; })) << "Auto (by priority)";
  prefs = ai().loadPrefs();
  EXPECT_TRUE(prefs.automatic);
  EXPECT_EQ(prefs.provider, "alpha") << "the manual choice is kept";
  EXPECT_EQ(prefs.model, "m1");
}

TEST_F(AIChatPanelModelsGlTest, withAutoTheEffortFollowsTheFirstKeyedProviderOfThePriority) {
  struct Case {
    std::vector<std::string> priority;
    // Empty levels stand for "no reasoning controls": activeReasoningCaps() must then return false
    // and no "Effort:" may be drawn.
    std::vector<std::string> levels;
  };
  const Case cases[] = {
      {{"beta", "alpha"}, {"low", "high"}},
      {{"alpha", "beta"}, {}},
      {{"gone", "beta"}, {"low", "high"}},  // no key for "gone"
  };
  for (const Case& c : cases) {
    AiPrefs prefs = ai().loadPrefs();
    prefs.automatic = true;
    prefs.priority = c.priority;
    ai().savePrefs(prefs);
    std::vector<std::string> levels;
    // Starts true so that the check below passes only if the call itself writes false, even when
    // it returns false.
    bool deepThink = true;
    EXPECT_EQ(panel().activeReasoningCaps(levels, deepThink), !c.levels.empty()) << c.priority[0];
    EXPECT_EQ(levels, c.levels) << c.priority[0];
    EXPECT_FALSE(deepThink);
    EXPECT_EQ(drawnChat().find("Effort:") != std::string::npos, !c.levels.empty()) << c.priority[0];
  }
}
