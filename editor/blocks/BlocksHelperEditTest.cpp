// The block edits on a headless engine with the shipped schema: adding,
// deleting, duplicating and inserting shaders, with the shell's callbacks
// faked and the block tree real.
#include "editor/blocks/Block.h"
#include "editor/blocks/BlockEditHost.h"
#include "editor/blocks/BlocksHelper.h"
#include "engine/core/TimedEngineFixture.h"
#include "engine/document/CodeSchema.h"
#include "engine/document/StillClockHistory.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/scene/TestSceneObject.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreAxisAlignedBox.h>
#include <OgreMeshManager.h>
#include <OgreResourceGroupManager.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The UI root as the edits see it, around a real block tree. Adding blocks
// rebuilds the tree (the Workflow adds in place; what counts here is that
// the tree holds the document as it is).
class TreeHost : public BlockEditHost {
 public:
  void reloadBlockTree(pugi::xml_node& root) override {
    // Counted apart from addBlock, so a test can tell a requested reload from an added block.
    ++reloads;
    load(root);
  }
  void addBlock(pugi::xml_node& node, pugi::xml_node& parent, pugi::xml_node after) override {
    // Ids are stored rather than nodes, because a later edit may remove the elements; an empty
    // node, such as a missing "after", is recorded as -1.
    added.push_back({node.attribute("id").as_int(-1), parent.attribute("id").as_int(-1),
                     after.attribute("id").as_int(-1)});
    // The tree is reloaded from the top element of the document, not from the new node, so the
    // blocks match the whole document after each add.
    pugi::xml_node top = node.root().first_child();
    load(top);
  }
  // Without a root block this gives an empty node, which is how a test brings about the case of no
  // parent.
  pugi::xml_node getRootBlockNode() const override { return rootBlock ? rootBlock->getXmlNode() : pugi::xml_node(); }
  void clearAttributesPanel() override { ++panelClears; }

  void load(pugi::xml_node& root) {
    // The root block is made once and then reloaded. A test that resets it gets a new one at the
    // next load.
    if (!rootBlock) {
      rootBlock = std::make_shared<Block>("mainBlock", ImVec4(1, 1, 1, 1), root, nullptr, false);
      rootBlock->init();
    }
    rootBlock->loadXml(root);
  }

  struct Added {
    int id, parent, after;
  };
  Block::Ptr rootBlock;
  std::vector<Added> added;
  int reloads = 0;
  int panelClears = 0;
};

// Fixture for the edits without a UI: the document store, the schema and the block tree are real,
// while the callbacks mostly write what they were asked into the vectors below for the tests to
// compare.
class BlocksHelperEditTest : public TimedEngineTest {
 protected:
  void SetUp() override {
    engine = std::make_unique<TimedEngine>();
    engine->setupHeadless(CodeSchema::fromFile(ZRV_MEDIA_DIR "/codeSchema.xml"));
    setupScene();
    // The store is shared by the whole process, and so is the state of Block, so both are emptied
    // before the helper is connected.
    store->clear();
    Block::resetClassState();
    helper->setSourceFiles(store);
    helper->setScriptParser(engine->getScriptParser());
    helper->setUI(&host);
    helper->setGetSourceXmlCallback([this] { return store->getMainSourceFile(); });
    helper->setShowErrorCallback([this](const std::string& text) { errors.push_back(text); });
    // The element is really registered with the engine, and its id is noted to show how often the
    // helper asked.
    helper->setRegisterXmlNodeCallback([this](pugi::xml_node& node) {
      engine->registerXmlNode(node);
      registered.push_back(node.attribute("id").as_int(-1));
    });
    // Nothing is run here. The note "Cube<Level" stands for a Cube run under a Level.
    helper->setRunPartialSourceCallback([this](pugi::xml_node& node, pugi::xml_node& parent) {
      runs.push_back(std::string(node.name()) + "<" + parent.name());
    });
    // The screen point is passed on as x and y with a fixed depth, so a drop at (10, 20) must show
    // up in the document as 10, 20, -500.
    helper->setConvert2DTo3DCallback([](ImVec2 point) { return Ogre::Vector3(point.x, point.y, -500.0f); });
    helper->setGetCurLevelCallback([this] { return level; });
    helper->setGetSelectedObjectCallback([this]() -> void* { return selected; });
    // A point unlike any other used here, so that 7 and 8 in an element prove that the scene
    // centre was asked for.
    helper->setGetSceneCenterScreenPosCallback([] { return ImVec2(7, 8); });
    // The whole sequence is kept: a stop must be followed by a resume, and {true, false} shows
    // both in order.
    helper->setStopRenderingCallback([this](bool stop) { rendering.push_back(stop); });
    helper->setSetXmlSourceStringCallback([this](const std::string& text) { engine->setXmlSourceString(text); });
    helper->setSetLevelCallback([this](const std::string& name) { levelsShown.push_back(name); });
    helper->setDeselectAllCallback([this] {
      ++deselections;
      Block::selectedBlock.reset();
    });
  }
  void TearDown() override {
    // The models must leave the engine's id map while the engine still exists, and before the
    // vector that keeps them alive is emptied.
    for (const auto& object : objects) engine->removeFromObjByXmlIdMap(object.get());
    objects.clear();
    // The helper holds a plain pointer to the host and callbacks into the fixture, so it is
    // released first; the blocks follow, and the static block state is reset after them.
    helper.reset();
    host.rootBlock.reset();
    Block::resetClassState();
    // The history works on the store, so it ends before the store is cleared.
    history.reset();
    store->clear();
    TimedEngineTest::TearDown();
  }

  void load(const std::string& text) {
    // On failure only load() is left, not the calling test.
    ASSERT_TRUE(store->updateSourceFile(text));
    pugi::xml_node top = root();
    host.load(top);
  }
  pugi::xml_node root() { return store->getMainSourceFile()->document_element(); }
  pugi::xml_node byName(const std::string& name) {
    // The name is pasted between single quotes in the query, so it must not contain one. An empty
    // node comes back when nothing matches.
    return root().select_node(("//*[@name='" + name + "']").c_str()).node();
  }
  std::string text() { return store->getMainSourceFileString(false, false); }
  // Undo history on, as in the editor; the clock stands still, so only
  // edit groups end steps.
  void recordHistory() { history.emplace(store); }
  // A live model for `element`, with a mesh whose box is `box`, at `scale`.
  TestSceneObject* liveModel(pugi::xml_node element, const Ogre::AxisAlignedBox& box, const Ogre::Vector3& scale) {
    // Mesh and object names are numbered by the size of the vector. Ogre refuses a second mesh of
    // the same name in a group, so the vector has to keep growing within a test.
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(
        "box" + std::to_string(objects.size()), Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    // Padding is off, so a box from -1 to 1 measures exactly 2 and the expected positions come out
    // whole.
    mesh->_setBounds(box, false);
    auto object = placeTestObject("model" + std::to_string(objects.size()), Ogre::Vector3::ZERO);
    object->giveMesh(mesh);
    object->setScale(scale);
    object->setXmlNode(element);
    // The id links the model to its element: the engine's map is keyed by it, so it has to be set
    // before the object is added.
    object->setXmlId(element.attribute("id").as_int(-1));
    engine->addToObjByXmlIdMap(object.get());
    objects.push_back(object);
    return object.get();
  }

  // The engine forgets the models of an earlier case (their ids return).
  void dropModels() {
    // The objects are taken out of the map but stay in the vector, which keeps the numbers in the
    // mesh names from being used twice.
    for (const auto& object : objects) engine->removeFromObjByXmlIdMap(object.get());
  }

  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
  std::optional<StillClockHistory> history;
  std::shared_ptr<BlocksHelper> helper = std::make_shared<BlocksHelper>();
  TreeHost host;
  std::vector<std::shared_ptr<TestSceneObject>> objects;
  std::vector<std::string> errors;
  std::vector<int> registered;
  std::vector<std::string> runs;
  std::vector<bool> rendering;
  std::vector<std::string> levelsShown;
  std::string level;
  void* selected = nullptr;
  int deselections = 0;
};

// A command entry as the schema gives it: one empty default, one "0".
pugi::xml_node testCommand(pugi::xml_document& holder) {
  // The returned node belongs to the holder, which therefore has to outlive it. The empty and the
  // "0" default differ on purpose: the first is not written to a new element, the second is.
  holder.load_string(R"(<command name="Cube" category="3D Models">
      <attribute name="name"/><attribute name="label" default=""/>
      <attribute name="alpha" default="0"/><attribute name="width" default="100"/></command>)");
  return holder.document_element();
}

}  // namespace

TEST_F(BlocksHelperEditTest, addingFromTheScenePicksLevelSelectionOrRoot) {
  // No level, or one that the document lacks, such as L9, leads to the root, and a known one to
  // that level. As a child, the selected object's element is the parent and no position is
  // written. As a child without a selection, the request falls back to the ordinary, positioned
  // case.
  const struct {
    const char* level;
    bool asChild;
    bool withSelection;
    const char* parent;  // name attribute of the expected parent, "" for the root
    bool positioned;
  } cases[] = {
      {"", false, false, "", true},    {"L2", false, false, "L2", true},  {"L9", false, false, "", true},
      {"L2", true, true, "sel", false}, {"", true, false, "", true},
  };
  pugi::xml_document holder;
  pugi::xml_node command = testCommand(holder);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.level) + (c.asChild ? " child" : "") + (c.withSelection ? " selected" : ""));
    load(R"(<Quillmoor3D><Level name="L1"/><Level name="L2"><Cube name="sel"/></Level></Quillmoor3D>)");
    // Each round loads the same document with the same ids, so a model left from the round before
    // would be found under the new element's id.
    dropModels();
    level = c.level;
    selected = c.withSelection ? liveModel(byName("sel"), Ogre::AxisAlignedBox(-1, -1, -1, 1, 1, 1), {1, 1, 1})
                               : nullptr;
    // The log keeps growing over the rounds, so the count is taken before the call and the
    // difference is compared.
    const long resets = logCount("addObject: resetting isChild to false because no selected object");
    helper->addObject(command, ImVec2(10, 20), c.asChild);

    pugi::xml_node parent = *c.parent ? byName(c.parent) : root();
    pugi::xml_node added = parent.last_child();
    ASSERT_STREQ(added.name(), "Cube");
    EXPECT_FALSE(added.attribute("name")) << "an empty default is not written";
    EXPECT_FALSE(added.attribute("label"));
    EXPECT_STREQ(added.attribute("alpha").value(), "0");
    EXPECT_STREQ(added.attribute("width").value(), "100");
    // A missing attribute reads as an empty string, so the same comparison covers both the placed
    // and the unplaced case.
    EXPECT_EQ(std::string(added.attribute("x").value()), c.positioned ? "10.000000" : "");
    EXPECT_EQ(std::string(added.attribute("z").value()), c.positioned ? "-500.000000" : "");
    EXPECT_EQ(logCount("addObject: resetting isChild") - resets, c.asChild && !c.withSelection ? 1 : 0);
    // The new element must be found by its id at once, without another load of the document.
    EXPECT_EQ(store->getXmlNodeById(added.attribute("id").as_int(-1)), added);
    EXPECT_EQ(registered.back(), added.attribute("id").as_int(-1));
    EXPECT_EQ(runs.back(), std::string("Cube<") + parent.name());
    ASSERT_FALSE(host.added.empty());
    EXPECT_EQ(host.added.back().parent, parent.attribute("id").as_int(-1));
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(BlocksHelperEditTest, addingToABlockUsesItsElementAndTheSceneCentreUnderAFreeParent) {
  pugi::xml_document holder;
  pugi::xml_node command = testCommand(holder);
  load(R"(<Quillmoor3D><Group name="g"/><If name="i"/></Quillmoor3D>)");
  // The blocks are looked up again for each call, because the host reloads its tree after every
  // add.
  helper->onBlockAdd(Block::getBlockById(byName("g").attribute("id").as_int()), command);
  helper->onBlockAdd(Block::getBlockById(byName("i").attribute("id").as_int()), command);
  // A null block means the root, whose element the helper gets from the host.
  helper->onBlockAdd(nullptr, command);
  EXPECT_STREQ(byName("g").last_child().attribute("x").value(), "7.000000") << "a Group places freely";
  EXPECT_FALSE(byName("i").last_child().attribute("x")) << "an If does not";
  EXPECT_STREQ(root().last_child().attribute("y").value(), "8.000000") << "the root places freely";
  EXPECT_TRUE(errors.empty());
}

TEST_F(BlocksHelperEditTest, addingWithoutAParentSaysSoAndChangesNothing) {
  pugi::xml_document holder;
  pugi::xml_node command = testCommand(holder);
  load("<Quillmoor3D/>");
  // The document still has a root element. What is missing is the host's block for it, and the
  // helper must report that instead of falling back to the document.
  host.rootBlock.reset();
  helper->onBlockAdd(nullptr, command);
  EXPECT_EQ(errors, std::vector<std::string>{"No parent node found"});
  EXPECT_FALSE(root().first_child());
}

TEST_F(BlocksHelperEditTest, newElementsTakeIdsPastTheLoadedDocumentNotTheProcessCounter) {
  // Root, level, group, cube and sphere make 5 elements, and 495 more cubes bring them to 500 with
  // the ids 0 to 499.
  std::string game = "<Quillmoor3D><Level name=\"L\"><Group name=\"g\"><Cube/><Sphere/></Group>";
  for (int i = 0; i < 495; ++i) game += "<Cube/>";
  load(game + "</Level></Quillmoor3D>");
  ASSERT_EQ(store->getSourceNodeListByIdMap().size(), 500u);
  // The process counter is set to an id already in use, so taking a new id from it would give a
  // duplicate.
  Zorvane3DUtils::id = 1;
  pugi::xml_document holder;
  pugi::xml_node command = testCommand(holder);
  helper->addObject(command, ImVec2(0, 0), false);
  EXPECT_EQ(root().last_child().attribute("id").as_int(), 500);

  // The three edits take ids in turn: the new cube 500, the copied group with its two members 501
  // to 503, and the shader with its parameter 504 and 505, which leaves 506 as the next.
  helper->onBlockDuplicate(Block::getBlockById(byName("g").attribute("id").as_int()), "Same");
  helper->insertShaderSubtree(R"(<Shader name="s"><ShaderParam name="p"/></Shader>)");
  EXPECT_EQ(Block::getNextId(), 506);

  std::set<int> seen;
  for (pugi::xpath_node found : root().select_nodes("descendant-or-self::*")) {
    const int id = found.node().attribute("id").as_int(-1);
    // Two things are required of each element: its id occurs once, and the store leads from that
    // id back to this very node.
    EXPECT_TRUE(seen.insert(id).second) << "id " << id << " twice";
    EXPECT_EQ(store->getXmlNodeById(id), found.node()) << id;
  }
  EXPECT_EQ(seen.size(), 506u);
}

TEST_F(BlocksHelperEditTest, aDuplicateMovesByOneObjectSizeInItsDirection) {
  // Scaled by 3 in x, this box gives a step of 6 along x but still 2 along y and z.
  const Ogre::AxisAlignedBox spans2(-1, -1, -1, 1, 1, 1);
  const Ogre::AxisAlignedBox infinite(Ogre::AxisAlignedBox::EXTENT_INFINITE);
  // An image moves by 50 with y growing downwards: Right takes 100 to 150 and Up takes 70 to 20.
  // The scaled cube moves by its size: Left takes 4 to -2, Up takes 5 to 7 and Forward takes z
  // from 6 to 4. Without a model, or with an infinite box, the step is 1, so Left takes 4 to 3.
  // The two "Same" directions leave the text of the position as it was.
  const struct {
    const char* element;
    const char* direction;
    int model;  // 0: none, 1: box spanning 2 at scale x 3, 2: infinite box
    const char* x;
    const char* y;
    const char* z;
  } cases[] = {
      {R"(<Image x="100" y="70"/>)", "Right", 0, "150.000000", "70.000000", "0.000000"},
      {R"(<Image x="100" y="70"/>)", "Up", 0, "100.000000", "20.000000", "0.000000"},
      {R"(<Image x="100" y="70"/>)", "Down", 0, "100.000000", "120.000000", "0.000000"},
      {R"(<Image x="100" y="70"/>)", "Forward", 0, "100.000000", "70.000000", "0.000000"},
      {R"(<Cube x="4" y="5" z="6"/>)", "Left", 1, "-2.000000", "5.000000", "6.000000"},
      {R"(<Cube x="4" y="5" z="6"/>)", "Left", 0, "3.000000", "5.000000", "6.000000"},
      {R"(<Cube x="4" y="5" z="6"/>)", "Left", 2, "3.000000", "5.000000", "6.000000"},
      {R"(<Cube x="4" y="5" z="6"/>)", "Up", 1, "4.000000", "7.000000", "6.000000"},
      {R"(<Cube x="4" y="5" z="6"/>)", "Forward", 1, "4.000000", "5.000000", "4.000000"},
      {R"(<Cube x="4" y="5" z="6"/>)", "Same", 1, "4", "5", "6"},
      {R"(<Cube x="4" y="5" z="6"/>)", "Same Position", 1, "4", "5", "6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.element) + " " + c.direction + " model " + std::to_string(c.model));
    // The Set behind the original makes the place of the copy visible: it has to come between the
    // two, not at the end of the level.
    load(std::string("<Quillmoor3D><Level name=\"L\">") + c.element + "<Set/></Level></Quillmoor3D>");
    dropModels();
    pugi::xml_node original = root().first_child().first_child();
    if (c.model) liveModel(original, c.model == 1 ? spans2 : infinite, {3, 1, 1});
    helper->onBlockDuplicate(Block::getBlockById(original.attribute("id").as_int()), c.direction);
    pugi::xml_node copy = original.next_sibling();
    ASSERT_STREQ(copy.name(), original.name()) << "right after the original";
    EXPECT_STREQ(copy.attribute("x").value(), c.x);
    EXPECT_STREQ(copy.attribute("y").value(), c.y);
    EXPECT_STREQ(copy.attribute("z").value(), c.z);
    // An infinite box must not reach the document as a number.
    EXPECT_EQ(text().find("inf"), std::string::npos);
    ASSERT_FALSE(host.added.empty());
    // The host must learn which element the new block follows, so that the tree can keep the
    // document's order.
    EXPECT_EQ(host.added.back().after, original.attribute("id").as_int());
  }
}

TEST_F(BlocksHelperEditTest, aDuplicatedSubtreeGetsFreshIdsInDocumentOrderAndOneUndoRemovesIt) {
  load(R"(<Quillmoor3D><Group name="g" x="1"><Cube name="a"/><Sphere name="b"/></Group></Quillmoor3D>)");
  // Started after the load, so undoing everything leads back to the loaded document and not to an
  // empty one.
  recordHistory();
  const std::string before = text();
  pugi::xml_node group = byName("g");
  helper->onBlockDuplicate(Block::getBlockById(group.attribute("id").as_int()), "Right");
  // An edit right after, within the settle time, is a step of its own.
  pugi::xml_node first = root().first_child();
  store->setAttribute(first, "x", 9);
  store->flushHistory();

  pugi::xml_node copy = group.next_sibling();
  std::vector<int> ids;
  for (pugi::xpath_node found : copy.select_nodes("descendant-or-self::*")) {
    ids.push_back(found.node().attribute("id").as_int(-1));
  }
  // The loaded elements hold the ids 0 to 3, so the copied group takes 4 and its members 5 and 6,
  // parents before children.
  EXPECT_EQ(ids, (std::vector<int>{4, 5, 6}));
  // One registration, for the top of the copy; the members are not registered one by one.
  EXPECT_EQ(registered, std::vector<int>{4});
  // Once for the whole copy, whose generator makes its members, as the load does.
  EXPECT_EQ(runs, (std::vector<std::string>{"Group<Quillmoor3D"}));
  // The first undo takes back the x of 9, the second the whole duplicate.
  ASSERT_TRUE(store->undo());
  ASSERT_TRUE(store->undo());
  EXPECT_EQ(text(), before);
}

TEST_F(BlocksHelperEditTest, aLevelIsDeletedByAFullReloadAndItsLevelShownAgain) {
  std::function<void()> completion;
  std::function<void()> dropReport;
  // The two functions are kept instead of called, so the test decides when the reload ends and can
  // look at the state in between.
  helper->setUpdateScriptCallback([&](bool play, std::function<void()> done, std::function<void()> dropped) {
    EXPECT_FALSE(play);
    completion = std::move(done);
    dropReport = std::move(dropped);
  });
  load(R"(<Quillmoor3D><Level name="L1"><Cube name="a"/></Level><Level name="L2"><Cube name="b"/></Level></Quillmoor3D>)");
  level = "L2";
  const int reloadsBefore = host.reloads;
  helper->onBlockDelete(Block::getBlockById(byName("L1").attribute("id").as_int()));

  // Rendering is stopped and not yet resumed, because the reload is still pending at this point.
  EXPECT_EQ(rendering, std::vector<bool>{true});
  EXPECT_EQ(host.reloads, reloadsBefore + 1) << "the tree follows the replaced source at once";
  EXPECT_TRUE(Block::isTreeCurrent());
  // The document and the tree have already lost the level, although the script has not been
  // reloaded.
  EXPECT_FALSE(byName("L1"));
  ASSERT_EQ(host.rootBlock->getChilds().size(), 1u);
  EXPECT_STREQ(host.rootBlock->getChilds()[0]->getXmlNode().attribute("name").value(), "L2");
  EXPECT_EQ(deselections, 1);
  EXPECT_EQ(host.panelClears, 1);

  ASSERT_TRUE(completion);
  // Only when the reload reports its end is the level shown again and rendering resumed.
  completion();
  EXPECT_EQ(levelsShown, std::vector<std::string>{"L2"});
  EXPECT_EQ(rendering, (std::vector<bool>{true, false}));
}

TEST_F(BlocksHelperEditTest, renderingResumesWhenTheReloadIsDroppedOrCannotBeAskedFor) {
  helper->setUpdateScriptCallback([this](bool play, std::function<void()> done, std::function<void()> dropped) {
    // The request goes to the real engine with both functions passed on, so its own report of a
    // dropped load reaches the helper.
    engine->updateScript(play, std::move(done), false, std::move(dropped));
  });
  load(R"(<Quillmoor3D><Level name="L1"/><Level name="L2"/></Quillmoor3D>)");
  level = "L1";
  // The reload fails: the game cannot be generated.
  auto parser = std::move(engine->scriptParser);
  helper->onBlockDelete(Block::getBlockById(byName("L2").attribute("id").as_int()));
  // Loading ends some frames later. The limit of 10 turns a load that hangs into a failed check
  // instead of an endless loop.
  for (int frame = 0; frame < 10 && engine->scriptLoadsInFlight > 0; ++frame) engine->wholeFrame();
  engine->scriptParser = std::move(parser);
  EXPECT_EQ(engine->scriptLoadsInFlight, 0);
  EXPECT_EQ(rendering, (std::vector<bool>{true, false}));
  // A dropped reload resumes rendering but does not show the level, since there is no new scene to
  // show it in.
  EXPECT_TRUE(levelsShown.empty());

  // With no callback to ask for a reload, nobody would report its end, so the helper has to resume
  // rendering by itself. The element is deleted all the same.
  helper->setUpdateScriptCallback(nullptr);
  rendering.clear();
  helper->onBlockDelete(Block::getBlockById(byName("L1").attribute("id").as_int()));
  EXPECT_EQ(rendering, (std::vector<bool>{true, false}));
  EXPECT_FALSE(root().first_child());
}

TEST_F(BlocksHelperEditTest, aShaderStatementIsDeletedInPlace) {
  load(R"(<Quillmoor3D><Shader name="s"><ShaderParam name="p"/><ShaderParam name="q"/></Shader></Quillmoor3D>)");
  int sourceReplaced = 0;
  // Replaces the fixture's callback to count how often the source is exchanged; deleting part of a
  // shader must do without that and without stopping the rendering.
  helper->setSetXmlSourceStringCallback([&](const std::string&) { ++sourceReplaced; });
  pugi::xml_node param = byName("p");
  // The id is read before the deletion, because the node can no longer be asked afterwards.
  const int paramId = param.attribute("id").as_int();
  helper->deleteObject(param);
  EXPECT_EQ(sourceReplaced, 0);
  EXPECT_TRUE(rendering.empty());
  EXPECT_FALSE(byName("p"));
  EXPECT_FALSE(store->getXmlNodeById(paramId));
  EXPECT_TRUE(Block::isTreeCurrent()) << "the tree was rebuilt";
  EXPECT_FALSE(Block::getBlockById(paramId));
}

TEST_F(BlocksHelperEditTest, deletingNothingOrTheRootSaysWhatIsMissing) {
  load("<Quillmoor3D><Level/></Quillmoor3D>");
  pugi::xml_node none;
  // An empty node and the top element are refused for different reasons, and the list of messages
  // checks both in order.
  helper->deleteObject(none);
  pugi::xml_node top = root();
  helper->deleteObject(top);
  EXPECT_EQ(errors, (std::vector<std::string>{"No node found", "No parent node found"}));
  EXPECT_TRUE(root().child("Level"));
}

TEST_F(BlocksHelperEditTest, anEqualShaderIsReusedAndTheDocumentLeftAlone) {
  load(R"(<Quillmoor3D><Level name="L"/><Shader name="Glow" target="Material"><ShaderParam name="p" value="1"/>
          <ShaderChannel name="c" shader="Glow"/></Shader><Shader name="Other"><ShaderChannel shader="Glow"/></Shader></Quillmoor3D>)");
  const std::string before = text();
  // Equality ignores ids, the guidId, attributes starting with an underscore and the shader's own
  // name. "Shine" refers to itself just as "Glow" does, so the two are equal. "Copy" refers to
  // Glow and not to itself, so it equals "Other".
  const struct {
    const char* xml;
    const char* name;
  } cases[] = {
      // Other ids, another name (with its self-reference) and underscore attributes.
      {R"(<Shader id="90" guidId="x" name="Shine" _open="1" target="Material"><ShaderParam id="91" name="p" value="1"/>
          <ShaderChannel name="c" shader="Shine" _note="n"/></Shader>)", "Glow"},
      {R"(<Shader name="Copy"><ShaderChannel shader="Glow"/></Shader>)", "Other"},
  };
  for (const auto& c : cases) EXPECT_EQ(helper->insertShaderSubtree(c.xml), c.name) << c.xml;
  // Reuse must leave no trace in the document, not even a new id.
  EXPECT_EQ(text(), before);
  EXPECT_TRUE(registered.empty());
}

TEST_F(BlocksHelperEditTest, aShaderThatNamesAnotherIsNotEqualToOneThatNamesItself) {
  load(R"(<Quillmoor3D><Shader name="A"><ShaderChannel shader="A"/></Shader><Shader name="B"/></Quillmoor3D>)");
  // A refers to itself and C refers to B. Leaving reference names out of the comparison would make
  // them equal, and the caller would get a shader that uses another one.
  const std::string name = helper->insertShaderSubtree(R"(<Shader name="C"><ShaderChannel shader="B"/></Shader>)");
  EXPECT_EQ(name, "C");
  EXPECT_STREQ(root().last_child().child("ShaderChannel").attribute("shader").value(), "B");
}

TEST_F(BlocksHelperEditTest, aTakenNameIsReplacedAndTheSelfReferencesFollow) {
  // "Wood2" is taken by a material, not by a shader, and still has to give way: its number is
  // raised to 3. The name "123" consists of digits alone and comes out as "shader1". A free name
  // is kept.
  const struct {
    const char* xml;
    const char* expected;
  } cases[] = {
      {R"(<Shader name="Wood2"><ShaderChannel shader="Wood2"/><ShaderParam name="Wood2"/></Shader>)", "Wood3"},
      {R"(<Shader name="123"><ShaderParam name="x"/></Shader>)", "shader1"},
      {R"(<Shader name="Fresh"><ShaderParam name="f"/></Shader>)", "Fresh"},
  };
  for (const auto& c : cases) {
    load(R"(<Quillmoor3D><Level name="L"/><Material name="Wood2"/><Shader name="123"/></Quillmoor3D>)");
    // The notes of the runs add up over the rounds, while the check below expects one entry for
    // this insertion.
    runs.clear();
    const std::string name = helper->insertShaderSubtree(c.xml);
    EXPECT_EQ(name, c.expected) << c.xml;
    pugi::xml_node inserted = root().last_child();
    EXPECT_STREQ(inserted.name(), "Shader") << "last child of the root, not of the level";
    EXPECT_EQ(inserted.attribute("name").value(), name);
    if (std::string(c.expected) == "Wood3") {
      EXPECT_STREQ(inserted.child("ShaderChannel").attribute("shader").value(), "Wood3");
      // The parameter has the same text as the old shader name, but it is a name of its own and
      // must not be changed with the references.
      EXPECT_STREQ(inserted.child("ShaderParam").attribute("name").value(), "Wood2") << "no shader reference";
    }
    EXPECT_EQ(runs, std::vector<std::string>{"Shader<Quillmoor3D"});
    for (pugi::xpath_node found : inserted.select_nodes("descendant-or-self::*")) {
      // The inserted elements are found by id down to the deepest one, not just the shader itself.
      EXPECT_EQ(store->getXmlNodeById(found.node().attribute("id").as_int(-1)), found.node());
    }
  }
}

TEST_F(BlocksHelperEditTest, aNamelessShaderCarriesTheNameItIsReportedUnder) {
  load(R"(<Quillmoor3D><Shader><ShaderParam name="p"/></Shader></Quillmoor3D>)");
  const std::string name = helper->insertShaderSubtree(R"(<Shader><ShaderParam name="p"/></Shader>)");
  EXPECT_EQ(name, "shader") << "the equal shader has no name: inserted anew";
  EXPECT_STREQ(root().last_child().attribute("name").value(), "shader");
  // The first insertion has taken "shader", so an empty name, treated like a missing one, gets the
  // next free name.
  EXPECT_EQ(helper->insertShaderSubtree(R"(<Shader name=""/>)"), "shader1");
}

TEST_F(BlocksHelperEditTest, textThatIsNoShaderIsRefusedSayingWhereItDoesNotParse) {
  load("<Quillmoor3D/>");
  struct Case {
    const char* xml;
    const char* error;
  };
  // The place is counted from 1: "plain text" has ten characters and the error is reported after
  // them, at column 11. The material is well formed, so its message names no place.
  const Case cases[] = {
      {"<Shader", "Invalid shader XML at line 1, column 7: Error parsing start element tag"},
      {"<Material name=\"m\"/>", "Invalid shader XML."},
      {"", "Invalid shader XML at line 1, column 1: No document element found"},
      {"plain text", "Invalid shader XML at line 1, column 11: No document element found"},
  };
  for (const Case& c : cases) {
    errors.clear();
    EXPECT_EQ(helper->insertShaderSubtree(c.xml), "") << c.xml;
    EXPECT_EQ(errors, std::vector<std::string>{c.error});
  }
  // None of the refused texts may have left a partly inserted element behind.
  EXPECT_FALSE(root().first_child());
}

TEST_F(BlocksHelperEditTest, aDeeplyNestedShaderIsInsertedWithoutRecursion) {
  load("<Quillmoor3D/>");
  std::string xml = "<Shader name=\"deep\">";
  // Deep enough that a function calling itself once per level could exhaust the stack.
  const int depth = 100000;
  for (int i = 0; i < depth; ++i) xml += "<ShaderCode>";
  for (int i = 0; i < depth; ++i) xml += "</ShaderCode>";
  xml += "</Shader>";
  // The block tree and the host are taken away, so the test covers the insertion into the document
  // and not the building of blocks.
  host.rootBlock.reset();
  helper->setUI(nullptr);
  EXPECT_EQ(helper->insertShaderSubtree(xml), "deep");
  // The nested elements plus the shader and the root, so ids were given all the way down.
  EXPECT_EQ(store->getSourceNodeListByIdMap().size(), static_cast<std::size_t>(depth + 2));
}

TEST_F(BlocksHelperEditTest, insertingAShaderIsOneUndoStep) {
  load(R"(<Quillmoor3D><Level name="L"/></Quillmoor3D>)");
  recordHistory();
  const std::string before = text();
  helper->insertShaderSubtree(R"(<Shader name="s"><ShaderParam name="p"/></Shader>)");
  pugi::xml_node level = root().first_child();
  // This edit follows while the clock stands still. If the insertion did not close its own step,
  // the two would merge and the second undo would find nothing left.
  store->setAttribute(level, "name", "M");
  store->flushHistory();
  ASSERT_TRUE(store->undo());
  ASSERT_TRUE(store->undo());
  EXPECT_EQ(text(), before);
}

TEST_F(BlocksHelperEditTest, eachAddIsOneUndoStepEvenWhenAnotherEditFollowsAtOnce) {
  pugi::xml_document holder;
  pugi::xml_node command = testCommand(holder);
  load(R"(<Quillmoor3D><Level name="L"/></Quillmoor3D>)");
  recordHistory();
  const std::string before = text();
  helper->onBlockAdd(nullptr, command);
  // The state between the two adds is kept to show later that the second one can be taken back
  // alone.
  const std::string afterBlockAdd = text();
  helper->addObject(command, ImVec2(1, 2), false);
  pugi::xml_node level = root().first_child();
  store->setAttribute(level, "name", "M");
  store->flushHistory();
  // The rename goes first, then the second add, which leaves the document with the first add in
  // place. The third undo takes that back too.
  ASSERT_TRUE(store->undo());
  ASSERT_TRUE(store->undo());
  EXPECT_EQ(text(), afterBlockAdd);
  ASSERT_TRUE(store->undo());
  EXPECT_EQ(text(), before);
}
