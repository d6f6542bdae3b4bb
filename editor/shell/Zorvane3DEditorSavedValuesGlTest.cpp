// A game's saved values in the editor: building the scene for editing (a
// project opened, an undo or a redo, a Stop) runs none of the blocks that
// save or load them; each Play runs them once.
#include "editor/shell/EditorGlTestFixture.h"
#include "engine/script/ZrvSaveLoad.h"
#include "utils/storage/DataPersist.h"

#include <filesystem>
#include <fstream>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Loads the count of its runs, adds one and saves it.
constexpr const char* kFallsGame = R"(<Quillmoor3D name="falls"><Level name="A">
  <Var var="falls" value="0"/>
  <Load file="save" fileKey="falls" target="falls"/>
  <Increment var="falls"/>
  <Save file="save" fileKey="falls" value="falls"/>
  <Cube name="hero" x="0" y="0" z="0"/>
</Level></Quillmoor3D>)";

class SavedValuesGlTest : public EditorGlTest {
 protected:
  // The saved-values file of the game, as stored.
  static std::string stored() {
    std::string text;
    if (!DataPersist::LoadPersistText(ZrvSaveLoad::buildStorageKey("save", false), text)) return "(nothing)";
    return text;
  }
  bool built(PlayStatus status) {
    return framesUntil([&] {
      return !editor->reloading() && editor->getPlayStatus() == status && editor->getModelByName("hero");
    });
  }
  void open() {
    std::string error;
    ASSERT_TRUE(editor->openLocalProjectHeadless("Falls", error)) << error;
    ASSERT_TRUE(built(Stopped));
  }
};

}  // namespace

TEST_F(SavedValuesGlTest, editingLeavesTheSavedValuesAsTheyWereAndEachPlayAddsExactlyOne) {
  const std::filesystem::path project = home / "Documents" / "Zorvane3D" / "Projects" / "Falls";
  std::filesystem::create_directories(project);
  std::ofstream(project / "src.xml") << kFallsGame;
  ASSERT_NO_FATAL_FAILURE(open());
  EXPECT_EQ(stored(), "(nothing)") << "opened";

  pugi::xml_node hero = element("hero");
  editor->store().setAttribute(hero, "x", "50");
  editor->store().flushHistory();
  ASSERT_TRUE(editor->doUndo());
  ASSERT_TRUE(built(Stopped));
  ASSERT_TRUE(editor->doRedo());
  ASSERT_TRUE(built(Stopped));
  EXPECT_EQ(std::string(element("hero").attribute("x").value()), "50");
  EXPECT_EQ(stored(), "(nothing)") << "undone and redone";

  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    editor->play();
    ASSERT_TRUE(built(Playing));
    EXPECT_EQ(stored(), "{\"falls\":" + std::to_string(run) + "}") << "played";
    editor->stop(nullptr);
    ASSERT_TRUE(built(Stopped));
    EXPECT_EQ(stored(), "{\"falls\":" + std::to_string(run) + "}") << "stopped";
  }

  ASSERT_NO_FATAL_FAILURE(open());
  EXPECT_EQ(stored(), "{\"falls\":3}") << "opened again";
}
