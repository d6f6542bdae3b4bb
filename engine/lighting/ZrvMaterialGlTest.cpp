/*
 * Builds material objects from C++ and from Lua, draws them on a square or an object, and checks
 * the pixels, the OGRE resources and the events that result. The fixture writes small pictures
 * into a temporary folder that OGRE searches, and collects the name from each creation event.
 * Several tests compare raw material pointers to tell an edit in place from a second material. The
 * last test plays a whole game script a hundred times and compares resource counts with those of
 * its first round.
 */
#include "engine/lighting/ZrvMaterial.h"

#include "engine/app/ZrvEvent.h"
#include "engine/app/ZrvEventManager.h"
#include "engine/lighting/FogTestScene.h"
#include "engine/lighting/MaterialTestScene.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/scene/TestSceneObject.h"
#include "engine/script/ZrvScriptErrors.h"
#include "engine/script/binding/LuaBinding.h"
#include "engine/shaders/RTShaderMaterialFade.h"

#include <OgreImage.h>
#include <OgreMaterialManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <pugixml.hpp>

#include <fstream>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Full red at alpha 0.5 over black: 255 x 0.5 is about 128.
const Ogre::ColourValue kHalfRed(128 / 255.0f, 0, 0, 1);

// Walks the manager's resource iterator, so it serves the material and the texture manager alike.
template <class Manager>
std::size_t resourceCount() {
  std::size_t count = 0;
  for (auto it = Manager::getSingleton().getResourceIterator(); it.hasMoreElements(); it.moveNext()) ++count;
  return count;
}

// A scene object showing a material, counting how often it is set on it.
class ShownObject : public TestSceneObject {
 public:
  using TestSceneObject::TestSceneObject;
  void setTexture(std::string value) override {
    // Calls from the test itself count too, so a test sets the counter back to 0 after its own
    // first call.
    ++timesSet;
    TestSceneObject::setTexture(std::move(value));
  }
  int timesSet = 0;
};

class MaterialObjectTest : public FogSceneTest {
 protected:
  void SetUp() override {
    FogSceneTest::SetUp();
    // A failed ASSERT in the base set-up returns only from that function; without this check the
    // lines below would go on with a half-made engine.
    if (HasFatalFailure()) return;
    // Lets the tests name a picture by its bare file name.
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(home.path().string(), "FileSystem",
                                                                   Ogre::RGN_DEFAULT);
    listener = ZrvEventManager::getInstance()->addEventListener(
        ZrvEventEnum::MaterialCreated, [this](std::shared_ptr<ZrvEvent> event) { created.push_back(event->data); },
        ZrvListenerMode::Always);
  }
  void TearDown() override {
    // The listener holds a pointer to this fixture, so it must be gone before the fixture is.
    ZrvEventManager::getInstance()->removeEventListener(ZrvEventEnum::MaterialCreated, listener);
    FogSceneTest::TearDown();
  }

  // A 4 x 4 picture of one colour in the default group.
  void writePicture(const std::string& name, const Ogre::ColourValue& colour) {
    // 16 pixels of 4 bytes each, 64 in all, which is why the loop steps by 4.
    std::vector<Ogre::uchar> pixels(4 * 4 * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
      Ogre::PixelUtil::packColour(colour, Ogre::PF_BYTE_RGBA, &pixels[i]);
    }
    Ogre::Image image;
    image.loadDynamicImage(pixels.data(), 4, 4, 1, Ogre::PF_BYTE_RGBA);
    image.save((home / name).string());
    // OGRE lists a folder's files when the folder is added, so a picture written later is found
    // only after removing and adding it again.
    Ogre::ResourceGroupManager::getSingleton().removeResourceLocation(home.path().string(), Ogre::RGN_DEFAULT);
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(home.path().string(), "FileSystem",
                                                                   Ogre::RGN_DEFAULT);
  }
  // The pointer keeps no reference and serves for comparing identity; null means there is no
  // material of that name.
  static Ogre::Material* ogreMaterial(const std::string& name) {
    return Ogre::MaterialManager::getSingleton().getByName(name, Ogre::RGN_DEFAULT).get();
  }
  void runLua(const std::string& code) {
    // A Lua error fails the test here, but the ASSERT returns only from this helper and the caller
    // runs on.
    const auto result = LuaState::run(engine->getLua(), code, "=test");
    ASSERT_TRUE(result) << result.error;
  }

  int listener = 0;
  std::vector<std::string> created;
};

}  // namespace

TEST_F(MaterialObjectTest, aPictureWinsOverAColourAndEachBuildIsAnnouncedOnce) {
  writePicture("green.png", kFogTestGreen);
  ZrvMaterial material;
  material.setName("grass");
  material.picture = "green.png";
  // Both sources are set; green in the middle shows that the picture was taken and the red
  // ignored.
  material.color = "0xFF0000";
  material.init();
  ASSERT_TRUE(material.isBuilt());
  squareAhead("grass", 500);
  EXPECT_TRUE(nearColour(centre(), kFogTestGreen, 6));
  EXPECT_EQ(created, std::vector<std::string>{"grass"});
  material.init();
  EXPECT_EQ(created.size(), 1u) << "a second init of a built material makes nothing";
}

// A file that is no picture is said on the material's block, in its
// cached name's document form; one not there at all was said by the asset
// loader, which looked for it, and is not said again.
TEST_F(MaterialObjectTest, aPictureThatCannotBeDecodedIsSaidOnTheMaterialsBlock) {
  std::vector<ZrvScriptErrors::Report> heard;
  // The listener writes into a local vector, so it is taken off again before the test ends.
  engine->getScriptErrors().setListener([&](const ZrvScriptErrors::Report& report) { heard.push_back(report); });
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // folder is listed again.
  std::ofstream(home / "local_words.png") << "not a picture";
  Ogre::ResourceGroupManager::getSingleton().removeResourceLocation(home.path().string(), Ogre::RGN_DEFAULT);
  Ogre::ResourceGroupManager::getSingleton().addResourceLocation(home.path().string(), "FileSystem",
                                                                 Ogre::RGN_DEFAULT);
  for (const char* picture : {"local_words.png", "local_missing.png"}) {
    ZrvMaterial material;
    material.setXmlId(12);
    material.setName(std::string("wall_") + picture);
    material.picture = picture;
    material.init();
    EXPECT_FALSE(material.isBuilt()) << picture;
  }
  engine->getScriptErrors().setListener(nullptr);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].blockId, 12);
  EXPECT_TRUE(heard[0].failure);
  // The file "local_words.png" is reported as "words.png", without the prefix.
  EXPECT_EQ(heard[0].message, "cannot read the picture 'words.png': not a picture that can be read");
}

TEST_F(MaterialObjectTest, aReflectionAloneBuildsAMaterialShowingTheCube) {
  writePicture("sky.png", kFogTestBlue);
  ZrvMaterial mirror;
  mirror.setName("mirror");
  // With neither picture nor colour set, init() takes the branch that makes a bare material to
  // carry the cube.
  mirror.reflectionPicture = "sky.png";
  mirror.init();
  ASSERT_TRUE(mirror.isBuilt());
  squareAhead("mirror", 500);
  // The picture is a single colour, so it does not matter which part of the cube the square
  // reflects.
  EXPECT_TRUE(nearColour(centre(), kFogTestBlue, 6));
  mirror.clear();
  EXPECT_EQ(ogreMaterial("mirror"), nullptr);
}

TEST_F(MaterialObjectTest, anAdoptedDocumentColourTakesItsAlphaAndBothSides) {
  pugi::xml_document document;
  document.load_string(
      R"(<Quillmoor3D><Material name="glass" color="0xFF0000" alpha="0.5" bothSides="1"/></Quillmoor3D>)");
  engine->getMaterialManager()->loadColorMaterials(&document, true);
  // Taken before init(), so that the comparison below can tell adoption from a new material.
  Ogre::Material* prePass = ogreMaterial("glass");
  ASSERT_NE(prePass, nullptr);
  ZrvMaterial glass;
  glass.setName("glass");
  glass.color = "0xFF0000";
  glass.alpha = 0.5f;
  glass.bothSides = 1;
  glass.init();
  EXPECT_TRUE(glass.isBuilt());
  EXPECT_EQ(ogreMaterial("glass"), prePass) << "adopted, not made again";
  EXPECT_TRUE(created.empty()) << "an adoption is no new material";
  // Shows the square's back, which would be culled if bothSides had not reached the adopted
  // material.
  squareAhead("glass", 500, true);
  EXPECT_TRUE(nearColour(centre(), kHalfRed, 6)) << "half red on black, back face shown";
  glass.alpha = 0.5f;
  EXPECT_TRUE(glass.refresh(false)) << "the snapshot matches what the material holds";
}

TEST_F(MaterialObjectTest, aForeignMaterialIsLeftAloneAndOutlivesTheObject) {
  ZrvMaterial intruder;
  // This material belongs to the engine and not to the game, so init() warns and returns before
  // any build step.
  intruder.setName("defaultMaterial");
  intruder.alpha = 0.5f;
  intruder.color = "0xFF0000";
  intruder.init();
  EXPECT_FALSE(intruder.isBuilt());
  EXPECT_TRUE(log.recorder().contains("ZrvMaterial [defaultMaterial]"));
  const Ogre::Pass* pass =
      MaterialManager::getFirstPass(Ogre::MaterialManager::getSingleton().getByName("defaultMaterial"));
  ASSERT_NE(pass, nullptr);
  // The alpha of 0.5 would have made the pass transparent if a build step had run.
  EXPECT_FALSE(pass->isTransparent()) << "still opaque";
  // Nothing was built, so clear() returns at once and the material has to be there still.
  intruder.clear();
  EXPECT_NE(Ogre::MaterialManager::getSingleton().getByName("defaultMaterial"), nullptr);
  engine->getSceneManager()->setAmbientLight(Ogre::ColourValue::White);
  squareAhead("defaultMaterial", 500);
  const Ogre::ColourValue grey(0.56f, 0.56f, 0.56f, 1);
  EXPECT_TRUE(nearColour(centre(), grey, 6)) << "objects still draw it, opaque and untouched";
}

TEST_F(MaterialObjectTest, liveEditsChangeTheMaterialInPlaceOrRebuildIt) {
  writePicture("green.png", kFogTestGreen);
  // Entries sit in the table under their xmlId, where rebuildMaterialObject() finds them. Entry 8
  // is a plain number, there to be passed over.
  runLua(R"(
    objects = {}
    local colour = ZrvMaterial.new()
    colour.xmlId = 7; colour.name = "paint"; colour.color = "0xFF0000"
    objects[7] = colour; colour:init()
    local picture = ZrvMaterial.new()
    picture.xmlId = 9; picture.name = "wall"; picture.picture = "green.png"
    objects[9] = picture; picture:init()
    objects[8] = 5
  )");
  Ogre::Material* paint = ogreMaterial("paint");
  ASSERT_NE(paint, nullptr);
  auto* square = squareAhead("paint", 500);
  EXPECT_TRUE(nearColour(centre(), kFogTestRed, 6));
  // The write only stores the value; the material changes with the call that follows.
  runLua("objects[7].color = '0x0000FF'");
  engine->rebuildMaterialObject(7, false);
  EXPECT_TRUE(nearColour(centre(), kFogTestBlue, 6)) << "next frame";
  EXPECT_EQ(ogreMaterial("paint"), paint) << "the same OGRE material";

  auto wall = std::make_shared<ShownObject>("wall object");
  wall->init();
  wall->addToScene(nullptr);
  wall->giveEntity();
  wall->setTexture("wall");
  // Drops the call just made, so the count below is of the refresh alone.
  wall->timesSet = 0;
  square->setMaterialName(0, "wall");
  EXPECT_TRUE(nearColour(centre(), kFogTestGreen, 6));
  // Alpha is a continuous change, so the material is edited in place and its objects are told
  // once.
  runLua("objects[9].alpha = 0.5");
  engine->rebuildMaterialObject(9, false);
  // The fade itself is drawn by the shader stage that reads the fade table.
  EXPECT_EQ(RTShaderMaterialFade::getFadeAlpha("wall"), 0.5f);
  EXPECT_TRUE(MaterialManager::getFirstPass(Ogre::MaterialManager::getSingleton().getByName("wall"))->isTransparent());
  EXPECT_EQ(wall->timesSet, 1) << "set again on its objects";

  Ogre::Material* wallMaterial = ogreMaterial("wall");
  // Filtering is part of the structure, so this change goes through a rebuild and not through an
  // edit in place.
  runLua("objects[9].smooth = 0");
  engine->rebuildMaterialObject(9, false);
  EXPECT_EQ(ogreMaterial("wall"), wallMaterial) << "rebuilt under the same name";
  EXPECT_EQ(MaterialManager::getFirstPass(Ogre::MaterialManager::getSingleton().getByName("wall"))
                ->getTextureUnitState(0)
                ->getTextureFiltering(Ogre::FT_MAG),
            Ogre::FO_POINT);

  // The object still refers to "paint" as built, so the new name is a missing material and init()
  // makes it.
  runLua("objects[7].name = 'paint2'");
  engine->rebuildMaterialObject(7, false);
  EXPECT_NE(ogreMaterial("paint2"), nullptr) << "a new name builds a second material";
  EXPECT_EQ(ogreMaterial("paint"), paint) << "the first stays";

  // Empties the log, so the two checks on errors see only what the calls below write.
  log.recorder().clear();
  engine->rebuildMaterialObject(8, false);
  engine->rebuildMaterialObject(99, false);
  EXPECT_FALSE(log.recorder().contains("Error rebuilding")) << "other values are ignored";
  // The table is empty, so reading any key runs the function and the lookup itself raises the
  // error. It has to be logged with the object's number and must not escape to the caller.
  runLua("objects = setmetatable({}, {__index = function() error('no such object') end})");
  engine->rebuildMaterialObject(7, false);
  EXPECT_TRUE(log.recorder().contains("Error rebuilding material object 7: "));
  EXPECT_TRUE(log.recorder().contains("no such object"));
  wall->clear();
}

TEST_F(MaterialObjectTest, reloadsWithFogsAndMaterialObjectsGiveEverythingBack) {
  writePicture("sky.png", kFogTestBlue);
  writePicture("green.png", kFogTestGreen);
  // Covers three ways of building: a colour bound to one fog, a reflection alone, and a picture
  // with a reflection on top. One fog affects all materials, the other only those bound to it.
  const std::string game = R"(
    objects = {}
    local haze = ZrvFog.new(); haze.name = "Haze"; haze.effectAllMaterials = 1; haze:addToScene(nil)
    local mist = ZrvFog.new(); mist.name = "Mist"; mist:addToScene(nil)
    local paint = ZrvMaterial.new(); paint.name = "paint"; paint.color = "0xFF0000"; paint.fog = "Mist"; paint:init()
    local mirror = ZrvMaterial.new(); mirror.name = "mirror"; mirror.reflectionPicture = "sky.png"; mirror:init()
    local grass = ZrvMaterial.new(); grass.name = "grass"; grass.picture = "green.png"
    grass.reflectionPicture = "sky.png"; grass.fog = "Haze"; grass:init()
  )";
  auto materials = engine->getMaterialManager();
  std::size_t firstMaterials = 0;
  std::size_t firstTextures = 0;
  for (int reload = 0; reload < 100; ++reload) {
    // A game reload's order: the scene, the game's materials, the lights,
    // then a new Lua state.
    materials->cleanGameMaterials();
    materials->clearLightPickers();
    ZrvLightManager::getInstance()->clear();
    // Destroys the Lua objects, but a material object's destructor does not release its OGRE
    // material; that has to come from the cleaning before it.
    engine->resetLuaState();
    runLua(game);
    // Drawn before counting, so that what is made only at drawing time is in the numbers as well.
    renderFrame();
    // The first round sets the measure, since it also makes whatever the engine creates once on
    // first use.
    if (reload == 0) {
      firstMaterials = resourceCount<Ogre::MaterialManager>();
      firstTextures = resourceCount<Ogre::TextureManager>();
    }
    // The counts must match exactly, so a single resource left behind in a round already fails the
    // next one.
    ASSERT_EQ(resourceCount<Ogre::MaterialManager>(), firstMaterials) << reload;
    ASSERT_EQ(resourceCount<Ogre::TextureManager>(), firstTextures) << reload;
  }
}
