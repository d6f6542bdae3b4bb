// The gizmo and the selection outline keep their colours through every
// reload of the game in edit mode, as a user meets them: the editor as it
// starts with the sample game, in windows of 1280 x 720 and 1920 x 1080,
// real X input. After an undo, a redo, an agent's apply_edits, Source to
// Scene and a project opened after the first, a Shift+click on the box
// shows its yellow outline again, and the handles of Move, Rotate and
// Scale, hovered and let go under the sample's lights, show their own
// colours.
#include "editor/shell/GizmoOnScreen.h"
#include "editor/shell/OutlineOnScreen.h"
#include "editor/shell/SampleGameRealInputFixture.h"

#include "editor/mcp/ZrvMcpTools.h"
#include "engine/core/ScreenMapping.h"
#include "engine/engineui/Loader.h"
#include "engine/gizmo/GizmoGeometry.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/primitives/ZrvCube.h"
#include "engine/primitives/ZrvPlane.h"
#include "engine/primitives/ZrvTorus.h"
#include "engine/scene/ZrvPointLine3D.h"
#include "utils/storage/LocalStorage.h"

#include <OgreCamera.h>
#include <OgreSceneNode.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A handle of the gizmo and the colour it rests in.
struct RestingHandle {
  std::string name;
  ZrvBase3D* handle;
  Ogre::ColourValue colour;
};

class GizmoReloadGlTest : public SampleGameRealInputGlTest {
 protected:
  ZrvGizmo& gizmo() { return *editor->getGizmo(); }
  ZrvBase3D& box() { return *editor->getModelByName("box"); }
  GizmoOnScreen drawn() {
    return GizmoOnScreen(*editor, [this](int count) { frames(count); });
  }
  Ogre::Vector2 onScreen(const Ogre::Vector3& world) {
    Ogre::Vector2 pixel(-1, -1);
    ScreenMapping::projectToWindow(*editor->getCamera(), world, pixel);
    return pixel;
  }
  void moveTo(const Ogre::Vector2& at) {
    x.moveTo(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
  }
  // The item nearest the top (a tab) or the bottom (a bottom bar button).
  void clickItem(const std::string& label, bool nearestTop) {
    ImVec2 at;
    ASSERT_TRUE(findLabel(label, nearestTop, at)) << label;
    clickAt(at);
    frames(1);
  }

  // Once the reload that `ask` starts has ended with the box in the scene.
  void reload(const std::function<void()>& ask) {
    ask();
    ASSERT_TRUE(framesUntil([this] { return editor->reloading(); })) << "no reload";
    ASSERT_TRUE(framesUntil([this] {
      return !editor->reloading() && !editor->getLoader()->isVisible() && editor->getModelByName("box");
    })) << "the reload did not end";
  }

  // Where the box's middle shows, once the view has come to rest: panels
  // that open or close as the reload ends give the view room a frame later.
  Ogre::Vector2 restingBoxMiddle() {
    Ogre::Vector2 last(-1, -1);
    Ogre::Vector2 now;
    EXPECT_TRUE(framesUntil([&] {
      now = onScreen(box().getNode()->_getWorldAABB().getCenter());
      const bool resting = now == last;
      last = now;
      return resting;
    }));
    return now;
  }
  // Escape lets go of what the gizmo holds; then a Shift+click on the
  // box's middle, in one burst as a touchpad sends it, picks the box.
  void shiftClickBox() {
    x.tap("Escape");
    ASSERT_TRUE(framesUntil([&] { return inputTaken() && !gizmo().getAttachedObj(); })) << "Escape let go of nothing";
    const Ogre::Vector2 at = restingBoxMiddle();
    ASSERT_TRUE(editor->isEntityUnderScreenPoint(static_cast<int>(at.x), static_cast<int>(at.y), &box(), ChildObject,
                                                 true, 1, true));
    x.keyDown("Shift_L");
    x.clickAt(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
    x.keyUp("Shift_L");
    ASSERT_TRUE(framesUntil([&] { return inputTaken() && gizmo().getAttachedObj() == &box(); }))
        << "the box was not picked";
  }

  std::vector<RestingHandle> handlesOf(GizmoType mode) {
    using namespace GizmoGeometry;
    const char* axis[3] = {"X", "Y", "Z"};
    const char* plane[3] = {"XY", "XZ", "YZ"};
    std::vector<RestingHandle> handles;
    for (int i = 0; i < 3; ++i) {
      if (mode == GizmoType::Move) {
        handles.push_back({std::string(axis[i]) + " arrow", gizmo().getMoveAxis(i).get(), kAxisColour[i]});
        handles.push_back({std::string(plane[i]) + " plane", gizmo().getMovePlane(i).get(), kPlaneColour[i]});
      } else if (mode == GizmoType::Rotate) {
        handles.push_back({std::string(axis[i]) + " ring", gizmo().getRotationRing(i).get(), kAxisColour[i]});
      } else {
        handles.push_back({std::string(axis[i]) + " scale axis", gizmo().getScaleAxis(i).get(), kAxisColour[i]});
        handles.push_back({std::string(plane[i]) + " scale plane", gizmo().getScalePlane(i).get(), kPlaneColour[i]});
      }
    }
    if (mode == GizmoType::Scale) {
      handles.push_back({"uniform scale cube", gizmo().getUniformScaleCube().get(), Ogre::ColourValue(1, 1, 1, 0.5f)});
    }
    return handles;
  }
  // A point of the handle's shape: along a line, on a ring, a plane's or
  // the cube's middle.
  Ogre::Vector2 pointOn(const ZrvBase3D& handle) {
    const Ogre::Affine3& placed = handle.getNode()->_getFullTransform();
    if (dynamic_cast<const ZrvPointLine3D*>(&handle)) return onScreen(placed * Ogre::Vector3(60, 0, 0));
    if (dynamic_cast<const ZrvTorus*>(&handle)) return onScreen(placed * Ogre::Vector3(70.710678f, 0, 70.710678f));
    return onScreen(placed * Ogre::Vector3::ZERO);
  }
  // Whether the handle shows its colour under the pointer.
  static bool hovered(const RestingHandle& resting) {
    if (const auto* line = dynamic_cast<const ZrvPointLine3D*>(resting.handle)) return line->getColor().a > 0.6f;
    return resting.handle->getTexture() != MaterialManager::getMarkMaterialName(resting.colour, false);
  }
  void chooseMode(const char* label, GizmoType mode) {
    clickItem(label, false);
    ASSERT_TRUE(framesUntil([&] { return gizmo().getGizmoType() == mode; })) << label;
  }

  // A Shift+click on the box shows its yellow outline; in each mode, the
  // handles, each hovered and then let go, show their resting colours.
  void expectOutlineAndHandleColours() {
    ASSERT_NO_FATAL_FAILURE(shiftClickBox());
    OutlineSeen seen;
    EXPECT_TRUE(framesUntil([&] {
      seen = OutlineOnScreen(*editor).of(shot(), box(), nullptr);
      return seen.edgesInView >= 4 && seen.edgesYellow * 2 >= seen.edgesInView;
    })) << seen.edgesYellow << " of " << seen.edgesInView << " edges in view are yellow";
    const Ogre::Vector2 away(editor->getViewInsets().left + 20, editor->getViewInsets().top + 20);
    const std::pair<const char*, GizmoType> modes[] = {
        {"Move", GizmoType::Move}, {"Rotate", GizmoType::Rotate}, {"Scale", GizmoType::Scale}};
    for (const auto& [label, mode] : modes) {
      SCOPED_TRACE(label);
      ASSERT_NO_FATAL_FAILURE(chooseMode(label, mode));
      const std::vector<RestingHandle> handles = handlesOf(mode);
      for (const RestingHandle& resting : handles) {
        moveTo(pointOn(*resting.handle));
        EXPECT_TRUE(framesUntil([&] { return inputTaken() && hovered(resting); })) << resting.name << " not hovered";
      }
      moveTo(away);
      ASSERT_TRUE(framesUntil([&] {
        return inputTaken() && std::none_of(handles.begin(), handles.end(), hovered);
      })) << "a handle stays hovered";
      for (const RestingHandle& resting : handles) {
        const GizmoOnScreen::HandleSeen shown = drawn().handleSeen(*resting.handle, resting.colour);
        // An arrow seen along its length shows its tip over its shaft.
        EXPECT_TRUE(shown.drawn >= 20 && shown.inColour * 3 >= shown.drawn * 2)
            << resting.name << ": " << shown.inColour << " of " << shown.drawn << " pixels in its colour";
      }
    }
    ASSERT_NO_FATAL_FAILURE(chooseMode("Move", GizmoType::Move));
  }

};

}  // namespace

TEST_P(GizmoReloadGlTest, theOutlineAndTheHandlesKeepTheirColoursThroughEveryReload) {
  ASSERT_TRUE(framesUntil([this] { return editor->getModelByName("box") && !editor->reloading(); }));
  // What starts the reload, and what the document holds after it.
  struct Reload {
    const char* kind;
    std::function<void()> ask;
    std::function<bool()> applied;
  };
  const auto boxHas = [this](const char* attribute, const char* value) {
    return [this, attribute, value] { return std::string(element("box").attribute(attribute).value()) == value; };
  };
  const Reload reloads[] = {
      {"an undo",
       [this] {
         pugi::xml_node shown = element("box");
         editor->store().setAttribute(shown, "y", "7");
         editor->store().flushHistory();
         x.chord({"Control_L", "z"});
       },
       boxHas("y", "")},
      {"a redo", [this] { x.chord({"Control_L", "y"}); }, boxHas("y", "7")},
      {"an agent's apply_edits",
       [this] {
         const std::string base = ZrvMcpTools::revisionOf(editor->getSourceXmlString(true, false));
         const nlohmann::json ops = nlohmann::json::array(
             {{{"op", "update"}, {"id", element("box").attribute("id").value()}, {"attrs", {{"x", "-140"}}}}});
         const std::string answer = textOf(agentCall("apply_edits", {{"ops", ops}, {"baseRevision", base}}));
         EXPECT_EQ(answer.rfind("Applied.", 0), 0u) << answer;
       },
       boxHas("x", "-140")},
      {"Source to Scene",
       [this] {
         clickItem("Source", true);
         SourceEditor& view = *editor->allUI->sourceEditor;
         std::string text = view.getText();
         const std::size_t at = text.find("name=\"box\"");
         ASSERT_NE(at, std::string::npos) << text;
         text.insert(at, "z=\"5\" ");
         view.setText(text);
         clickItem("Scene", true);
       },
       boxHas("z", "5")},
      {"a project opened after another",
       [this] {
         ASSERT_TRUE(LocalStorage::writeProjectXml("Other", sampleGame()));
         std::string error;
         ASSERT_TRUE(editor->openLocalProjectHeadless("Other", error)) << error;
       },
       [this] { return documentName() == "First game" && std::string(element("box").attribute("x").value()) == "-150"; }},
  };
  {
    SCOPED_TRACE("as the editor starts");
    ASSERT_NO_FATAL_FAILURE(expectOutlineAndHandleColours());
  }
  for (const Reload& next : reloads) {
    SCOPED_TRACE(std::string("after ") + next.kind);
    ASSERT_NO_FATAL_FAILURE(reload(next.ask));
    EXPECT_TRUE(next.applied()) << persisted();
    ASSERT_NO_FATAL_FAILURE(expectOutlineAndHandleColours());
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, GizmoReloadGlTest, ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}),
                         screenSizeName);
