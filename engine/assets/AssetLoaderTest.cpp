/*
 * Checks how the loader turns XML elements into asset paths and then URLs, and how it maps
 * progress and writes to the cache. The tests start the engine through a shared fixture with
 * either the shipped schema or a small schema of their own, collect a document and compare the
 * whole resulting map, so an extra URL fails as surely as a missing one. Many also read the OGRE
 * log, since a refused name is often visible only there. A schema must be started before the
 * loader is asked to collect anything.
 */
#include "engine/assets/AssetPathManager.h"
#include "engine/assets/AssetTestFixture.h"
#include "utils/net/MyHttpClient.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/ImageResampler.h"
#include "utils/storage/ShippedPictures.h"

#include <OgreMaterialManager.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

namespace fs = std::filesystem;

const std::string kEditor = kWebRoot + "/editor/";
const std::string kAssets = kWebRoot + "/assets/";

// A game of ten elements: the first, then nine more with what they name and
// names that must not reach a URL.
constexpr const char* kFirstModel = R"(<Model fileName="trees/oak.obj"/>)";
// The text ends with the closing tag, so a test must put the opening one before it. The second
// "oak.obj" adds a record to an existing URL, the empty entry in "a.png,,b.png" is dropped, and
// the last three elements give no URL.
constexpr const char* kOtherElements = R"(
  <Model fileName="trees/oak.obj"/>
  <Material picture="Wood.PNG"/>
  <LoadSound fileName="jump.wav"/>
  <Image picture="local:logo.png"/>
  <Model version="2" fileName="42/car.gltf"/>
  <Terrain heightMap="a.png,,b.png"/>
  <Model fileName="../up.obj"/>
  <Image picture="%2e%2e/x.png"/>
  <Model fileName=""/>
</Quillmoor3D>)";

// URL to the asset paths of its records, in record order.
std::map<std::string, std::vector<std::string>> pathsByUrl(const AssetUrlMap& urlMap) {
  std::map<std::string, std::vector<std::string>> result;
  for (const auto& [url, records] : urlMap) {
    for (const AssetNode& record : records) {
      // Each record repeats the URL it is filed under, and the two must agree.
      EXPECT_EQ(record.url, url);
      result[url].push_back(record.assetPath);
    }
  }
  return result;
}

// Commands whose asset attributes have defaults, default sub-directories
// and companion rules.
constexpr const char* kDefaultsSchema = R"(<Zorvane3D><commands>
  <command name="Model" hasAssets="true">
    <attribute name="fileName" hasAssets="true" additionalFiles="obj=mtl;obj=png;gltf=bin,png;noRule;dds=png"/>
    <attribute name="skin" hasAssets="true" default="grass.png" defaultSubDir="textures"/>
    <attribute name="" hasAssets="true" default="never.png"/>
    <attribute name="note" default="notAnAsset.png"/>
  </command>
  <command name="Cue" hasAssets="true">
    <attribute name="sound" hasAssets="true" default="ding.wav" defaultSubDir="sounds" additionalFiles="wav=ogg"/>
  </command>
  <command name="Poster" hasAssets="true">
    <attribute name="picture" hasAssets="true" default="p.png" defaultSubDir="posters"/>
  </command>
  <command name="Flagged" hasAssets="1">
    <attribute name="picture" hasAssets="true" default="f.png"/>
  </command>
</commands><engineCommands/><globalCommands/></Zorvane3D>)";

// Runs the same loader on the small schema above, where defaults and companion rules can be tested
// without depending on the shipped one.
class AssetDefaultsTest : public AssetLoaderTest {
 protected:
  void SetUp() override { startWithSchemaText(kDefaultsSchema); }

  std::vector<std::string> assetsOf(const char* element) {
    pugi::xml_document single;
    EXPECT_TRUE(single.load_string(element)) << element;
    // The list starts with a stale entry to prove that HasAssets replaces what it is given.
    // Without clearing, an element with no assets would return "left over" and fail the check
    // below.
    std::vector<std::string> paths{"left over"};
    const bool has = loader->HasAssets(single.first_child(), paths);
    EXPECT_EQ(has, !paths.empty()) << element;
    return paths;
  }
};

// The base URL shows that the path manager was set up, and a recognised Model element shows that
// the schema reached the loader.
TEST_F(AssetLoaderTest, theEngineMakesTheLoaderWithItsCoreServices) {
  startWithShippedSchema();
  EXPECT_EQ(loader->getAssetPathManager().getBaseUrlV1(), kEditor);
  pugi::xml_document single;
  single.load_string("<Model fileName=\"oak.obj\"/>");
  std::vector<std::string> paths;
  EXPECT_TRUE(loader->HasAssets(single.first_child(), paths)) << "the schema comes through the generator";
}

TEST_F(AssetLoaderTest, aGameDocumentGivesExactlyTheUrlsOfItsAssets) {
  startWithShippedSchema();
  const AssetUrlMap urlMap = collect(std::string("<Quillmoor3D>") + kFirstModel + kOtherElements);
  using Paths = std::vector<std::string>;
  // Ten elements give seven URLs. "oak.obj" is listed twice because two elements name it. For the
  // version 2 path "42/car.gltf" the type folder goes in after the user id, giving
  // "42/models/car.gltf". "Wood.PNG" keeps its case.
  const std::map<std::string, Paths> expected = {
      {kEditor + "models/trees/oak.obj", Paths{"trees/oak.obj", "trees/oak.obj"}},
      {kEditor + "textures/Wood.PNG", Paths{"Wood.PNG"}},
      {kEditor + "sounds/jump.wav", Paths{"jump.wav"}},
      {"local://textures/logo.png", Paths{"local:logo.png"}},
      {kAssets + "users/000/42/models/car.gltf", Paths{"42/car.gltf"}},
      {kEditor + "textures/a.png", Paths{"a.png"}},
      {kEditor + "textures/b.png", Paths{"b.png"}},
  };
  EXPECT_EQ(pathsByUrl(urlMap), expected) << "a model's side files are what it names, not its extension's guess";

  // Records carry the element's name, not a handle into the document.
  for (const AssetNode& record : urlMap.at(kEditor + "models/trees/oak.obj")) EXPECT_EQ(record.elementName, "Model");
  const auto& log = ogre.log();
  EXPECT_TRUE(log.contains("AssetLoader: Using Version 1 as document default version."));
  EXPECT_TRUE(log.contains("AssetLoader: Built URL '" + kAssets +
                           "users/000/42/models/car.gltf' from asset path '42/car.gltf' using version 2"));
  // The count is exact, so a name refused once must not be logged again by another pass over the
  // same element.
  EXPECT_EQ(countLines(log,
                       "AssetLoader: Skipping asset path '%2e%2e/x.png': '%', '?', '#' and control characters "
                       "are not allowed in asset names"),
            1u);
}

// Names in ShippedPictures give no URL even when they stand in a list with others: of
// "zrv_terrain_grass.png,moss.png" only "moss.png" is left. The empty Terrain gives none, as its
// defaults are the program's own pictures.
TEST_F(AssetLoaderTest, theProgramsOwnPicturesAreInItsMediaFolderAndNeverFetched) {
  startWithShippedSchema();
  // A terrain as the palette places it names them by the schema's defaults.
  const auto found = pathsByUrl(collect(R"(<Quillmoor3D><Terrain/>
    <Terrain texturePicture="zrv_terrain_base.png" grassPicture="zrv_terrain_grass.png,moss.png"/></Quillmoor3D>)"));
  const std::map<std::string, std::vector<std::string>> expected = {{kEditor + "textures/moss.png", {"moss.png"}}};
  EXPECT_EQ(found, expected);
  // Since these names are never fetched, each must exist in the media folder and have a readable
  // header.
  for (const std::string_view name : ShippedPictures::kAll) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(FileManager::readBinaryFile(ZRV_TEST_MEDIA_DIR "/" + std::string(name), bytes)) << name;
    int width = 0;
    int height = 0;
    EXPECT_TRUE(ImageResampler::readDimensions(bytes, width, height)) << name;
    EXPECT_EQ(width, 256) << name;
    EXPECT_EQ(height, 256) << name;
  }
}

TEST_F(AssetLoaderTest, aBadUserIdSkipsOnlyItsOwnPaths) {
  startWithShippedSchema();
  for (const char* id : {"0", "-3"}) {
    // Cleared on each round, so that the count below covers this id alone.
    ogre.log().clear();
    const std::string path = std::string(id) + "/oak.obj";
    // The first model is left out here, so "oak.obj" has one record instead of two. The bad id
    // costs only its own path and the seven other URLs remain.
    const AssetUrlMap urlMap = collect("<Quillmoor3D><Model version=\"2\" fileName=\"" + path + "\"/>" + kOtherElements);
    const std::string message = std::string("AssetLoader: Failed to build user asset path for user ID '") + id +
                                "': User ID must be a positive integer, got: " + id;
    EXPECT_EQ(countLines(ogre.log(), message), 1u);
    EXPECT_FALSE(ogre.log().contains("from asset path '" + path + "'"));
    const auto found = pathsByUrl(urlMap);
    EXPECT_EQ(found.size(), 7u);
    EXPECT_EQ(found.at(kEditor + "models/trees/oak.obj"), std::vector<std::string>{"trees/oak.obj"});
    EXPECT_EQ(found.at(kEditor + "textures/b.png"), std::vector<std::string>{"b.png"});
  }
}

// The blank becomes "%20" in the URL only. The record and the cached file keep "my tree.png", so a
// lookup by the name in the document finds the file.
TEST_F(AssetLoaderTest, namesWithBlanksAreEncodedInTheUrlAndCachedUnderTheirOwnName) {
  startWithShippedSchema();
  const AssetUrlMap urlMap = collect("<Quillmoor3D><Image picture=\"my tree.png\"/></Quillmoor3D>");
  const std::string url = kEditor + "textures/my%20tree.png";
  ASSERT_EQ(urlMap.size(), 1u);
  ASSERT_EQ(urlMap.count(url), 1u);
  EXPECT_EQ(urlMap.at(url).front().assetPath, "my tree.png");

  const auto client = engine->getHttpClient();
  ASSERT_NE(client, nullptr);
  // The cache name is worked out from the URL, so the encoding has to be undone on the way back.
  EXPECT_EQ(MyHttpClient::getCacheFileName(MyHttpClient::getUrlPath(url)), "my tree.png");
  ASSERT_TRUE(client->addToCache(url, {'p', 'n', 'g'}, false));
  EXPECT_TRUE(fs::is_regular_file(client->getCacheDir() + "my tree.png"));
}

// Two kinds of refusal: names that are absolute or climb out of the folder are dropped silently,
// while names with characters that would change the meaning of the URL are dropped with one log
// line each.
TEST_F(AssetLoaderTest, namesThatLeaveTheAssetFolderOrBreakTheUrlAreDropped) {
  startWithShippedSchema();
  struct Case {
    std::string name;
    bool logged;
  };
  // The control characters stand in a string of their own because a hex escape takes in every hex
  // digit after it: "\x01b" would be read as the single character 0x1b.
  const Case cases[] = {
      {"/etc/a.png", false},
      {"C:a.png", false},
      {"local:../a.png", false},
      {"../up.png", false},
      {"a/../../b.png", false},
      {"%2e%2e/x.png", true},
      {"a%20b.png", true},
      {"a.png?x=1.png", true},
      {"a.png#b.png", true},
      {std::string("a\x01") + "b.png", true},
      {"a\nb.png", true},
      {std::string("a\x7f") + "b.png", true},
  };
  for (const Case& c : cases) {
    ogre.log().clear();
    pugi::xml_document single;
    // The value is set directly rather than parsed from text, because pugixml by default turns a
    // newline in an attribute into a blank while parsing, and that case would be lost.
    single.append_child("Image").append_attribute("picture").set_value(c.name.c_str());
    std::vector<std::string> paths;
    EXPECT_FALSE(loader->HasAssets(single.first_child(), paths)) << c.name;
    const auto lines = ogre.log().lines();
    const auto skipped = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.rfind("AssetLoader: Skipping asset path '", 0) == 0;
    });
    EXPECT_EQ(skipped, c.logged ? 1 : 0) << c.name;
    // The name with a newline must not carry it into the log, where it could start a line of its
    // own.
    for (const std::string& line : lines) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  }
}

TEST_F(AssetLoaderTest, skipLoadedMaterialsLeavesOutMaterialsThatAreLoaded) {
  startWithShippedSchema();
  // Only the existence of a material with this name matters; no picture is loaded for it.
  Ogre::MaterialManager::getSingleton().create("Stone", Ogre::RGN_DEFAULT);
  const std::string xml =
      "<Quillmoor3D><Material name=\"Stone\" picture=\"stone.png\"/><Material name=\"Wood\" picture=\"wood.png\"/>"
      "<Image name=\"Stone\" picture=\"logo.png\"/></Quillmoor3D>";
  const auto skipping = pathsByUrl(collect(xml, true));
  // The Image is also named "Stone" but stays, because the rule applies to Material elements only.
  EXPECT_EQ(skipping.count(kEditor + "textures/stone.png"), 0u);
  EXPECT_EQ(skipping.size(), 2u) << "the other material and the image stay";
  // The URL is built and logged before the record is left out, so the log line appears even for
  // the skipped material.
  EXPECT_TRUE(ogre.log().contains("AssetLoader: Built URL '" + kEditor +
                                  "textures/stone.png' from asset path 'stone.png' using version 1"));
  EXPECT_EQ(pathsByUrl(collect(xml, false)).size(), 3u);
}

TEST_F(AssetLoaderTest, aDocumentNestedVeryDeeplyIsCollectedWithoutRecursion) {
  startWithShippedSchema();
  constexpr int kDepth = 300000;
  std::string xml = "<Quillmoor3D>";
  // Each level takes 15 characters, 7 to open and 8 to close, so 16 per level plus 100 holds the
  // whole text without reallocation.
  xml.reserve(kDepth * 16 + 100);
  // At this depth a collector that called itself once per level could run out of stack, so the
  // test would crash rather than fail.
  for (int level = 0; level < kDepth; ++level) xml += "<Group>";
  xml += "<Model fileName=\"deep.obj\"/>";
  for (int level = 0; level < kDepth; ++level) xml += "</Group>";
  xml += "</Quillmoor3D>";
  const auto found = pathsByUrl(collect(xml));
  EXPECT_EQ(found, (std::map<std::string, std::vector<std::string>>{{kEditor + "models/deep.obj", {"deep.obj"}}}));
}

TEST_F(AssetLoaderTest, assetBaseUrlFollowsTheElementsAssetType) {
  startWithShippedSchema();
  const std::pair<const char*, std::string> cases[] = {
      {"Model", kEditor + "models/"},         {"SubModel", kEditor + "models/"}, {"Charictar", kEditor + "models/"},
      {"LoadAnimation", kEditor + "models/"}, {"Vehicle", kEditor + "models/"},  {"LoadSound", kEditor + "sounds/"},
      {"Material", kEditor + "textures/"},    {"Image", kEditor + "textures/"},
  };
  pugi::xml_document elements;
  // Only the element's name is given, with no attributes, so the folder must follow from the name
  // alone.
  for (const auto& [name, url] : cases) EXPECT_EQ(loader->getAssetBaseUrl(elements.append_child(name)), url) << name;
}

TEST_F(AssetLoaderTest, progressWindowsMapFractionsUnclamped) {
  std::vector<double> reported;
  const auto window = AssetLoader::mapProgressWindow([&](double value) { reported.push_back(value); }, 0.85, 1.0);
  for (double fraction : {0.0, 0.5, 1.0, 2.0}) window(fraction);
  ASSERT_EQ(reported.size(), 4u);
  // The window is linear: 0.5 gives 0.85 + 0.5 * 0.15 = 0.925. A fraction of 2.0 gives 1.15, which
  // shows that nothing is cut off at the upper end.
  const double expected[] = {0.85, 0.925, 1.0, 1.15};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(reported[i], expected[i]) << i;
  // An empty callback stays empty instead of being wrapped, so callers can still test whether
  // there is one.
  EXPECT_FALSE(AssetLoader::mapProgressWindow({}, 0.85, 1.0));
}

TEST_F(AssetLoaderTest, cacheWritesStayInsideTheCacheFolder) {
  const fs::path cache = FileManager::getAssetsCachePath("Zorvane3D");
  // An assertion that stops the test, since the writes below must not touch a cache outside the
  // temporary home.
  ASSERT_EQ(cache.string().rfind(home.path().string(), 0), 0u) << "the cache lies in the test's home";
  for (const char* name : {"", "../x.png", "/x.png", "sub/../../x.png", "sub/x.png"}) {
    AssetLoader::writeAssetToCache(name, {'x'});
  }
  std::vector<std::string> written;
  // The walk covers the whole home and not just the cache, so a file that escaped by "../x.png"
  // would show up in the list with its relative path.
  for (const auto& entry : fs::recursive_directory_iterator(home.path())) {
    if (entry.is_regular_file()) written.push_back(entry.path().lexically_relative(cache).generic_string());
  }
  EXPECT_EQ(written, std::vector<std::string>{"sub/x.png"});
  // The root lies outside the walk above and has to be looked at separately.
  EXPECT_FALSE(fs::exists("/x.png"));
}

TEST_F(AssetDefaultsTest, defaultsApplyOnlyWhereTheAttributeIsMissing) {
  using Paths = std::vector<std::string>;
  // Only "skin" supplies a default: "fileName" has none, the attribute with an empty name is
  // passed over, and "note" is not marked as an asset.
  EXPECT_EQ(assetsOf("<Model/>"), Paths{"grass.png"});
  EXPECT_EQ(assetsOf("<Model skin=\"\"/>"), Paths{}) << "an empty value names no asset, default or not";
  // The order follows the schema, not the element, so "fileName" comes before "skin". The list is
  // split at commas without trimming, which keeps the blank in " b.png", and the empty entry after
  // the last comma is dropped.
  EXPECT_EQ(assetsOf("<Model skin=\"bark.png\" fileName=\"a.png, b.png,\"/>"), (Paths{"a.png", " b.png", "bark.png"}));
  // Duplicates are kept at this level.
  EXPECT_EQ(assetsOf("<Model skin=\"x.png,x.png\"/>"), (Paths{"x.png", "x.png"}));
  EXPECT_EQ(assetsOf("<Flagged/>"), Paths{}) << "hasAssets must be exactly \"true\"";
  EXPECT_EQ(assetsOf("<Unknown fileName=\"a.png\"/>"), Paths{});
}

TEST_F(AssetDefaultsTest, companionRulesMatchTheExtensionExactly) {
  using Paths = std::vector<std::string>;
  // An extension may have several rules, or one rule with several targets, and "noRule" without an
  // equals sign adds nothing. Companions do not depend on the named file being kept: "tex.dds"
  // yields only "tex.png", and "obj", which has no dot, yields two companions but not itself. A
  // refused path yields none.
  const std::pair<const char*, Paths> cases[] = {
      {"trees/oak.obj", {"trees/oak.obj", "trees/oak.mtl", "trees/oak.png"}},
      {"trees/oak.OBJ", {"trees/oak.OBJ"}},
      {"car.gltf", {"car.gltf", "car.bin", "car.png"}},
      {"tex.dds", {"tex.png"}},
      {"../up.obj", {}},
      {"obj", {"obj.mtl", "obj.png"}},
  };
  for (const auto& [file, paths] : cases) {
    // The empty "skin" keeps the default "grass.png" out of each result.
    EXPECT_EQ(assetsOf(("<Model skin=\"\" fileName=\"" + std::string(file) + "\"/>").c_str()), paths) << file;
  }
}

TEST_F(AssetDefaultsTest, defaultSubDirectoriesChooseTheAssetTypeFolder) {
  pugi::xml_document single;
  single.load_string("<Cue/>");
  std::vector<std::string> paths;
  // Unlike the path list, this table is added to and not replaced: the entry put in beforehand
  // must survive.
  AssetLoader::SubDirTable subDirs{{"kept.png", "textures"}};
  EXPECT_TRUE(loader->HasAssetsWithSubDirs(single.first_child(), paths, subDirs));
  EXPECT_EQ(paths, (std::vector<std::string>{"ding.wav", "ding.ogg"}));
  // Only the default value itself gets the sub-directory. Its companion "ding.ogg" has no entry
  // and so lands in the textures folder in the document below.
  EXPECT_EQ(subDirs, (AssetLoader::SubDirTable{{"kept.png", "textures"}, {"ding.wav", "sounds"}}));

  const auto found = pathsByUrl(collect(R"(<Quillmoor3D>
    <Model fileName="m.obj"/><Model fileName="m.obj" skin="own.png"/><Cue/><Poster/>
  </Quillmoor3D>)"));
  using Paths = std::vector<std::string>;
  // Only the first Model lacks a "skin", so "grass.png" appears once, under textures as its
  // default says. "own.png" is named outright and stays in the models folder. The "posters"
  // default does not become a folder of its own: "p.png" is under textures.
  const std::map<std::string, Paths> expected = {
      {kEditor + "models/m.obj", {"m.obj", "m.obj"}}, {kEditor + "models/m.mtl", {"m.mtl", "m.mtl"}},
      {kEditor + "models/m.png", {"m.png", "m.png"}}, {kEditor + "textures/grass.png", {"grass.png"}},
      {kEditor + "models/own.png", {"own.png"}},      {kEditor + "sounds/ding.wav", {"ding.wav"}},
      {kEditor + "textures/ding.ogg", {"ding.ogg"}},  {kEditor + "textures/p.png", {"p.png"}},
  };
  EXPECT_EQ(found, expected);
}

}  // namespace
