// An object made under a hidden parent starts hidden, whatever the parent
// is and however the object draws: at the load in edit mode, in play, and
// when the editor makes it live; showing the parent shows it, and a mesh
// rebuilt afterwards keeps what the parent says. An object is drawn only
// while it and every holder are visible: showing a holder leaves what is
// hidden itself hidden, on the load and on every live change.
#include "engine/core/DocumentPlayFixture.h"
#include "engine/scene/ZrvBase3D.h"
#include "engine/scene/ZrvLabel3D.h"
#include "engine/scene/ZrvMerge.h"

#include <OgreEntity.h>
#include <OgreManualObject.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class ParentVisibilityPlayTest : public DocumentPlayTest {
 protected:
  // Loads `body` as the document's level as the editor shows it.
  void loadForEditing(const std::string& body) {
    store->clear();
    ASSERT_TRUE(store->addSourceFile("<Quillmoor3D><Level name=\"L\">" + body + "</Level></Quillmoor3D>"));
    engine->updateScript(false, nullptr, false);
    frame();
    ASSERT_TRUE(framesUntilLoaded());
  }
  // Whether anything of the named object itself is drawn: its entity, a
  // label's billboard, a merge's buckets.
  bool drawn(const char* name) {
    ZrvBase3D* object = engine->getModelByName(name);
    EXPECT_NE(object, nullptr) << name;
    if (!object) return false;
    if (const auto* label = dynamic_cast<ZrvLabel3D*>(object)) {
      return label->getManualObject() && label->getManualObject()->isVisible();
    }
    if (const auto* merge = dynamic_cast<ZrvMerge*>(object); merge && merge->isMerged()) {
      for (const ZrvMerge::MergedBucket& bucket : merge->getBuckets()) {
        if (bucket.entity && bucket.entity->isVisible()) return true;
      }
      return false;
    }
    return object->getEntity() && object->getEntity()->isVisible();
  }
};

// Every kind of holder the generator builds on its own way, each holding a
// shape, a 3D label and a group with a shape of its own.
struct Holder {
  const char* element;
  const char* extra;
};
constexpr Holder kHolders[] = {
    {"Group", ""},
    {"Cube", R"( width="40" height="40" depth="40")"},
    {"Merge", ""},
};

std::string hiddenHolder(const Holder& holder) {
  return std::string("<") + holder.element + R"( name="top" visible="0")" + holder.extra + ">" +
         R"(<Sphere name="kid" x="100" radius="30"/>)"
         R"(<Label3D name="tag" text="hi" y="80"/>)"
         R"(<Group name="inner"><Cube name="deep" x="-100"/></Group>)" +
         "</" + holder.element + ">";
}

}  // namespace

TEST_F(ParentVisibilityPlayTest, whatIsMadeUnderAHiddenParentStartsHiddenInEditModeAndInPlay) {
  for (const Holder& holder : kHolders) {
    for (const bool playing : {false, true}) {
      SCOPED_TRACE(std::string(holder.element) + (playing ? " in play" : " in edit mode"));
      const std::string body = hiddenHolder(holder);
      if (playing) {
        playDocument("<Level name=\"L\">" + body + "</Level>");
      } else {
        loadForEditing(body);
      }
      for (const char* name : {"top", "kid", "tag", "deep"}) EXPECT_FALSE(drawn(name)) << name;
      for (const char* name : {"kid", "tag", "inner", "deep"}) {
        EXPECT_TRUE(engine->getModelByName(name)->getVisibility()) << name << " lost its own flag to its holder";
      }
      if (playing) stopGame();
    }
  }
}

TEST_F(ParentVisibilityPlayTest, showingTheParentShowsWhatItHoldsAndARebuiltMeshKeepsItsHoldersState) {
  for (const Holder& holder : kHolders) {
    SCOPED_TRACE(holder.element);
    loadForEditing(hiddenHolder(holder));
    // As the properties panel's checkbox reaches the running object.
    run("main.globalVars.top.visible = true");
    for (const char* name : {"kid", "tag", "deep"}) EXPECT_TRUE(drawn(name)) << name;
    run("main.globalVars.kid.radius = 45");
    EXPECT_TRUE(drawn("kid")) << "a rebuilt mesh under a shown parent shows";

    run("main.globalVars.top.visible = false");
    for (const char* name : {"top", "kid", "tag", "deep"}) EXPECT_FALSE(drawn(name)) << name;
    run("main.globalVars.kid.radius = 60 main.globalVars.deep.width = 80");
    EXPECT_FALSE(drawn("kid")) << "a rebuilt mesh under a hidden parent stays hidden";
    EXPECT_FALSE(drawn("deep"));
  }
}

TEST_F(ParentVisibilityPlayTest, anObjectTheEditorAddsUnderAHiddenGroupStartsHidden) {
  loadForEditing(R"(<Group name="top" visible="0"><Sphere name="kid"/></Group><Group name="open"/>)");
  pugi::xml_node level = store->getMainSourceFile()->document_element().child("Level");
  int id = 100;
  for (const char* holder : {"top", "open"}) {
    pugi::xml_node group = level.find_child_by_attribute("Group", "name", holder);
    pugi::xml_node made = group.append_child("Cube");
    made.append_attribute("name") = (std::string("new_") + holder).c_str();
    made.append_attribute("id") = ++id;
    ASSERT_TRUE(engine->runPartialSource(made, group));
  }
  EXPECT_FALSE(drawn("new_top"));
  EXPECT_TRUE(drawn("new_open"));
}

namespace {

// A holder hidden in the document over an object hidden itself, and what
// showing the holder must draw: the issue's group of a red cube and a blue
// sphere, a cube under two hidden groups, a sphere inside a cube, a merge.
struct Nesting {
  const char* what;
  const char* body;
  std::vector<const char*> drawnOnceShown;
  std::vector<const char*> hiddenStill;
  // In play the holder merges: its buckets draw what it holds.
  bool merges = false;
};

const Nesting kNestings[] = {
    {"a group over a hidden sphere",
     R"(<Group name="top" visible="0"><Cube name="red"/><Sphere name="blue" x="100" visible="0"/></Group>)",
     {"red"},
     {"blue"}},
    {"a group over a hidden group",
     R"(<Group name="top" visible="0"><Group name="mid" visible="0"><Cube name="red"/></Group>)"
     R"(<Sphere name="blue" x="100"/></Group>)",
     {"blue"},
     {"red"}},
    {"a cube over a hidden sphere",
     R"(<Cube name="top" visible="0"><Sphere name="blue" x="100" visible="0"/>)"
     R"(<Label3D name="tag" text="hi" visible="0"/><Cube name="red" y="100"/></Cube>)",
     {"top", "red"},
     {"blue", "tag"}},
    {"a merge over a hidden group",
     R"(<Merge name="top" visible="0"><Cube name="red"/><Group name="mid" visible="0"><Sphere name="blue"/></Group>)"
     R"(<Label3D name="tag" text="hi" visible="0"/></Merge>)",
     {"red"},
     {"blue", "tag"},
     true},
};

}  // namespace

TEST_F(ParentVisibilityPlayTest, showingAHolderLeavesWhatIsHiddenItselfHiddenOnEveryPath) {
  for (const Nesting& nesting : kNestings) {
    for (const bool playing : {false, true}) {
      SCOPED_TRACE(std::string(nesting.what) + (playing ? " in play" : " in edit mode"));
      const std::string level = std::string("<Level name=\"L\">") + nesting.body + "</Level>";
      if (playing) {
        playDocument(level);
      } else {
        loadForEditing(nesting.body);
      }
      const auto expectShown = [&](bool holderShown, const char* when) {
        SCOPED_TRACE(when);
        if (playing && nesting.merges) {
          EXPECT_EQ(drawn("top"), holderShown) << "the merge's buckets";
        } else {
          for (const char* name : nesting.drawnOnceShown) EXPECT_EQ(drawn(name), holderShown) << name;
        }
        for (const char* name : nesting.hiddenStill) EXPECT_FALSE(drawn(name)) << name;
      };
      expectShown(false, "as loaded");
      // As the properties panel's checkbox reaches the live object.
      const int top = engine->getModelByName("top")->getXmlId();
      ASSERT_TRUE(engine->updateLuaAttribute(top, "visible", "1", "boolean"));
      expectShown(true, "ticked");
      ASSERT_TRUE(engine->updateLuaAttribute(top, "visible", "0", "boolean"));
      expectShown(false, "unticked");
      run("main.globalVars.top.visible = true");
      expectShown(true, "shown by a script");
      // Each object below keeps the flag its element gives it.
      for (const auto* names : {&nesting.drawnOnceShown, &nesting.hiddenStill}) {
        for (const char* name : *names) {
          if (std::string(name) == "top") continue;
          const ZrvBase3D& object = *engine->getModelByName(name);
          EXPECT_EQ(object.getVisibility(), object.getXmlNode().attribute("visible").as_int(1) != 0) << name;
        }
      }
      if (playing) stopGame();
    }
    // The document with the holder shown, as an undo, an agent's edit or a
    // reload brings it.
    SCOPED_TRACE(std::string(nesting.what) + " loaded shown");
    std::string shown = nesting.body;
    shown.replace(shown.find(R"(name="top" visible="0")"), 22, R"(name="top" visible="1")");
    loadForEditing(shown);
    for (const char* name : nesting.drawnOnceShown) EXPECT_TRUE(drawn(name)) << name;
    for (const char* name : nesting.hiddenStill) EXPECT_FALSE(drawn(name)) << name;
  }
}
