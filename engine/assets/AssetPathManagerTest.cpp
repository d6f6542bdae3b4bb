/*
 * Pins the text rules of asset URLs with tables of inputs and exact results; no request is made.
 * The fixture sets the web root and then builds one path manager, which the tests use for both
 * schemes, for user ids, for version reading and for splitting URLs. Warnings are checked through
 * the captured OGRE log, and rejected ids through the text of the exception. One piece of state
 * outlives each test: the list of node names is captured once for the process.
 */
#include "engine/assets/AssetPathManager.h"
#include "engine/assets/AssetTestFixture.h"
#include "testing/HeadlessOgre.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>
#include <optional>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

const std::string kV1 = kWebRoot + "/editor/";
const std::string kV2 = kWebRoot + "/assets/";

class AssetPathManagerTest : public ::testing::Test {
 protected:
  // The parse result is ignored on purpose of the empty case: text without a root leaves an empty
  // document, which must read as version 1.
  int documentVersion(const char* xml) {
    pugi::xml_document document;
    document.load_string(xml);
    return paths.getVersionFromXml(&document);
  }
  // Gives the message as text so that it can be compared whole. "no error" marks a call that did
  // not throw, and an exception of another type is not caught here and fails the test.
  std::string invalidArgumentMessage(const std::function<void()>& call) {
    try {
      call();
    } catch (const std::invalid_argument& e) {
      return e.what();
    }
    return "no error";
  }

  // The order counts: the web root must be in place before the manager below is constructed,
  // because the manager copies its base URLs in its constructor.
  HeadlessOgre ogre;
  ScopedWebRoot webRoot;
  AssetPathManager paths;
};

TEST_F(AssetPathManagerTest, basesFollowTheServiceWebRoot) {
  EXPECT_EQ(paths.getBaseUrlV1(), kV1);
  EXPECT_EQ(paths.getBaseUrlV2(), kV2);
}

TEST_F(AssetPathManagerTest, nodeNamesMapToAssetTypesInKeyOrder) {
  // This is the process-wide list, so the expectation holds in any test order only if no test adds
  // a mapping before the list is first read.
  EXPECT_EQ(paths.getAllSupportedNodeNames(), (std::vector<std::string>{"Charictar", "LoadAnimation", "LoadSound",
                                                                        "Material", "Model", "SubModel", "Vehicle",
                                                                        "Video"}));
  EXPECT_EQ(AssetPathManager::getAllAssetTypeDirectories(), (std::vector<std::string>{"models", "sounds", "textures"}));
  EXPECT_EQ(AssetPathManager::getAssetTypeCount(), 3u);

  // The last three names are not mapped and fall back to "textures"; "model" shows that the lookup
  // is case-sensitive.
  const std::map<std::string, std::string> types = {
      {"Model", "models"},   {"SubModel", "models"},  {"Charictar", "models"},  {"LoadAnimation", "models"},
      {"Vehicle", "models"}, {"LoadSound", "sounds"}, {"Material", "textures"}, {"Picture", "textures"},
      {"", "textures"},      {"model", "textures"},
  };
  for (const auto& [node, type] : types) EXPECT_EQ(paths.getAssetType(node), type) << node;

  // Several nodes map to "models", and the first in key order is returned. "Models" matches no
  // type exactly and gives an empty name.
  const std::map<std::string, std::string> nodes = {
      {"models", "Charictar"}, {"sounds", "LoadSound"}, {"textures", "Material"}, {"videos", "Video"}, {"Models", ""}};
  for (const auto& [type, node] : nodes) {
    EXPECT_EQ(paths.getNodeNameForAssetType(type), node) << type;
    // The way back is checked for found names only; an empty name would give the fallback type.
    if (!node.empty()) {
      EXPECT_EQ(paths.getAssetType(node), type);
    }
  }
}

TEST_F(AssetPathManagerTest, addedMappingsAreFoundButTheNodeNameListStaysAsFirstRead) {
  // Read before "Avatar" is added, which fixes the shared list without it, whichever test runs
  // first.
  const auto before = paths.getAllSupportedNodeNames();
  EXPECT_FALSE(paths.addNodeNameMapping("", "models"));
  // A refused name must also keep its old type, which the next line checks.
  EXPECT_FALSE(paths.addNodeNameMapping("Model", "sounds"));
  EXPECT_EQ(paths.getAssetType("Model"), "models");
  EXPECT_TRUE(paths.addNodeNameMapping("Avatar", "models"));
  EXPECT_EQ(paths.getAssetType("Avatar"), "models");
  EXPECT_EQ(paths.getAllSupportedNodeNames(), before);
  // A new instance returns the same list, since the list belongs to the process and not to the
  // object.
  EXPECT_EQ(AssetPathManager().getAllSupportedNodeNames(), before);
}

TEST_F(AssetPathManagerTest, lenientIntegerReading) {
  // Covers both edges of the 32-bit range: 2147483647 is read, while one more, or one below the
  // minimum, gives nothing. Reading stops at the first character that is not a digit, so "2.5" is
  // 2, but ".5" and "- 3" have no digit where one is needed.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"2", 2},    {" 2", 2},          {"2.5", 2},          {"+5", 5},
      {"-3", -3},  {"12abc", 12},      {"007", 7},          {"2147483647", 2147483647},
      {"abc", {}}, {"2147483648", {}}, {"-2147483649", {}}, {"", {}},
      {"- 3", {}}, {".5", {}},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(AssetPathManager::readLenientInt(text), value) << text;
}

TEST_F(AssetPathManagerTest, documentVersionIsTheRootsVersionOrOne) {
  EXPECT_EQ(paths.getVersionFromXml(nullptr), 1);
  // Unreadable and overflowing values become 1, but 7 and -1 come through unchanged because the
  // document's version has no range check.
  const std::pair<const char*, int> cases[] = {
      {"", 1},
      {"<Quillmoor3D/>", 1},
      {"<Quillmoor3D version=\"abc\"/>", 1},
      {"<Quillmoor3D version=\"2147483648\"/>", 1},
      {"<Quillmoor3D version=\"2\"/>", 2},
      {"<Quillmoor3D version=\" 2\"/>", 2},
      {"<Quillmoor3D version=\"2.5\"/>", 2},
      {"<Quillmoor3D version=\"7\"/>", 7},
      {"<Quillmoor3D version=\"-1\"/>", -1},
  };
  for (const auto& [xml, version] : cases) EXPECT_EQ(documentVersion(xml), version) << xml;
}

TEST_F(AssetPathManagerTest, assetVersionIsOneOrTwoElseTheDocumentsWithAWarning) {
  struct Case {
    const char* element;
    int documentVersion;
    int version;
    // Null when nothing may be logged.
    const char* warning;
  };
  // A missing attribute takes the document's version silently, even 7, because only the element's
  // own value is limited to 1 and 2. An empty attribute is present but unreadable, so it does
  // warn.
  const Case cases[] = {
      {"<Model/>", 2, 2, nullptr},
      {"<Model/>", 7, 7, nullptr},
      {"<Model version=\"1\"/>", 2, 1, nullptr},
      {"<Model version=\"2\"/>", 1, 2, nullptr},
      {"<Model version=\"3\"/>", 2, 2,
       "AssetPathManager: Warning - Invalid version '3' in asset node 'Model', using document default: 2"},
      {"<Model version=\"x\"/>", 2, 2,
       "AssetPathManager: Warning - Cannot parse version 'x' in asset node 'Model', using document default: 2"},
      {"<Model version=\"\"/>", 2, 2,
       "AssetPathManager: Warning - Cannot parse version '' in asset node 'Model', using document default: 2"},
  };
  for (const Case& c : cases) {
    pugi::xml_document document;
    document.load_string(c.element);
    ogre.log().clear();
    EXPECT_EQ(paths.getAssetVersion(document.first_child(), c.documentVersion), c.version) << c.element;
    if (c.warning) {
      // The whole log is compared, so a second warning would fail as well.
      EXPECT_EQ(ogre.log().lines(), std::vector<std::string>{c.warning});
    } else {
      EXPECT_TRUE(ogre.log().lines().empty()) << c.element;
    }
  }
}

TEST_F(AssetPathManagerTest, exampleTableOfAModelElement) {
  struct Case {
    const char* path;
    std::string v1, v2, metaJson, thumbnail;
  };
  // Each path is followed through four URLs. For "1234567/trees/oak.obj" the group is 1234567 /
  // 1000 = 1234, the metadata lies in the "trees" folder, and the thumbnail lies in "thumbs"
  // directly under the type. The metadata and thumbnail builders do not treat "local:" specially,
  // so such a path, having no slash, falls under "system".
  const Case cases[] = {
      {"oak.obj", kV1 + "models/oak.obj", kV2 + "system/models/oak.obj", kV2 + "system/models/meta.json",
       kV2 + "system/models/thumbs/oak.png"},
      {"trees/oak.obj", kV1 + "models/trees/oak.obj", kV2 + "system/models/trees/oak.obj",
       kV2 + "system/models/trees/meta.json", kV2 + "system/models/thumbs/oak.png"},
      {"1234567/trees/oak.obj", kV1 + "models/1234567/trees/oak.obj", kV2 + "users/1234/1234567/models/trees/oak.obj",
       kV2 + "users/1234/1234567/models/trees/meta.json", kV2 + "users/1234/1234567/models/thumbs/oak.png"},
      {"42/oak.obj", kV1 + "models/42/oak.obj", kV2 + "users/000/42/models/oak.obj",
       kV2 + "users/000/42/models/meta.json", kV2 + "users/000/42/models/thumbs/oak.png"},
      {"local:oak.obj", "local://models/oak.obj", "local://models/oak.obj", kV2 + "system/models/meta.json",
       kV2 + "system/models/thumbs/local:oak.png"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(paths.buildAssetUrl(1, "Model", c.path), c.v1) << c.path;
    EXPECT_EQ(paths.buildAssetUrl(2, "Model", c.path), c.v2) << c.path;
    EXPECT_EQ(paths.buildV2MetaJsonUrl("Model", c.path), c.metaJson) << c.path;
    EXPECT_EQ(paths.buildV2ThumbnailUrl("Model", c.path), c.thumbnail) << c.path;
  }
}

TEST_F(AssetPathManagerTest, onlyVersionTwoChoosesTheSecondSchemeAndLocalPathsIgnoreTheVersion) {
  // In the first scheme the leading 42 is an ordinary part of the path.
  for (int version : {0, 1, 3, 7, -2}) {
    EXPECT_EQ(paths.buildAssetUrl(version, "LoadSound", "42/jump.wav"), kV1 + "sounds/42/jump.wav") << version;
  }
  for (int version : {1, 2}) {
    EXPECT_EQ(paths.buildAssetUrl(version, "Image", "local:logo.png"), "local://textures/logo.png");
    // With nothing after the prefix the URL simply ends after the type folder.
    EXPECT_EQ(paths.buildAssetUrl(version, "Model", "local:"), "local://models/");
  }
  // The prefix is case-sensitive, so this is a service path, and its colon stays unencoded.
  EXPECT_EQ(paths.buildAssetUrl(2, "Model", "Local:oak.obj"), kV2 + "system/models/Local:oak.obj");
}

TEST_F(AssetPathManagerTest, userIdsOfVersionTwoPaths) {
  // The group has three digits up to 999999 and grows to four at 1000000. "12abc" reads as 12, so
  // its group is 000 while the whole segment stays the id. "abc" has no number and "99999999999"
  // does not fit 32 bits, so both are plain folders under "system".
  const std::pair<const char*, std::string> cases[] = {
      {"5/a.png", kV2 + "users/000/5/textures/a.png"},
      {"999999/a.png", kV2 + "users/999/999999/textures/a.png"},
      {"1000000/a.png", kV2 + "users/1000/1000000/textures/a.png"},
      {"007/a.png", kV2 + "users/000/007/textures/a.png"},
      {"12abc/a.png", kV2 + "users/000/12abc/textures/a.png"},
      {"abc/a.png", kV2 + "system/textures/abc/a.png"},
      {"99999999999/a.png", kV2 + "system/textures/99999999999/a.png"},
  };
  for (const auto& [path, url] : cases) EXPECT_EQ(paths.buildAssetUrl(2, "Image", path), url) << path;

  // Both read as integers, so they count as user ids and are refused when the folder is built, not
  // treated as folder names. The expected text holds the outer message and the inner one joined.
  for (const char* id : {"0", "-3"}) {
    const std::string path = std::string(id) + "/oak.obj";
    const std::string message = std::string("Failed to build user asset path for user ID '") + id +
                                "': User ID must be a positive integer, got: " + id;
    EXPECT_EQ(invalidArgumentMessage([&] { paths.buildAssetUrl(2, "Model", path); }), message);
    EXPECT_EQ(invalidArgumentMessage([&] { paths.buildV2MetaJsonUrl("Model", path); }), message);
    EXPECT_EQ(invalidArgumentMessage([&] { paths.buildV2ThumbnailUrl("Model", path); }), message);
    EXPECT_EQ(paths.buildAssetUrl(1, "Model", path), kV1 + "models/" + path) << "version 1 keeps the id as written";
  }
}

TEST_F(AssetPathManagerTest, userPathsAndPaddedNumbers) {
  EXPECT_EQ(paths.userIdToPath("5"), "000/5");
  EXPECT_EQ(paths.userIdToPath("1234567"), "1234/1234567");
  EXPECT_EQ(paths.userIdToPath("007"), "000/007");
  EXPECT_EQ(invalidArgumentMessage([&] { paths.userIdToPath(""); }), "User ID cannot be empty");
  EXPECT_EQ(invalidArgumentMessage([&] { paths.userIdToPath("0"); }), "User ID must be a positive integer, got: 0");
  // Only the type is checked, because this message comes from the standard library.
  EXPECT_THROW(paths.userIdToPath("abc"), std::invalid_argument);
  // Anchored at 0, rfind tests the prefix; the rest of the message is the library's wording.
  EXPECT_EQ(invalidArgumentMessage([&] {
              paths.userIdToPath("99999999999");
            }).rfind("Failed to parse user ID '99999999999': ", 0),
            0u);
  EXPECT_EQ(AssetPathManager::numberToPaddedString(5, 3), "005");
  // A number already wider than the width is not cut.
  EXPECT_EQ(AssetPathManager::numberToPaddedString(1234, 3), "1234");
  EXPECT_EQ(AssetPathManager::numberToPaddedString(-5, 3), "0-5");
}

TEST_F(AssetPathManagerTest, userIdsAndSubdirectoriesOfPaths) {
  struct Case {
    const char* path;
    const char* userId;
    bool hasSubdirectories;
    const char* subdirectory;
  };
  // " 42" is an id because leading blanks are accepted, and the blank is kept. "/oak.obj" has an
  // empty first segment, so there is no id but still a slash, which counts as a subdirectory with
  // an empty name. Of "trees/big" only the first folder is returned.
  const Case cases[] = {
      {"oak.obj", "", false, ""},
      {"42/oak.obj", "42", false, ""},
      {"42/trees/oak.obj", "42", true, "trees"},
      {"trees/oak.obj", "", true, "trees"},
      {"42/trees/big/oak.obj", "42", true, "trees"},
      {" 42/oak.obj", " 42", false, ""},
      {"/oak.obj", "", true, ""},
      {"", "", false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(paths.extractUserIdFromPath(c.path), c.userId) << c.path;
    EXPECT_EQ(paths.hasSubdirectories(c.path), c.hasSubdirectories) << c.path;
    EXPECT_EQ(paths.extractSubdirectory(c.path), c.subdirectory) << c.path;
  }
}

TEST_F(AssetPathManagerTest, thumbnailsUseTheFileStemWithoutTheSubdirectory) {
  // The cut is at the last dot, so "oak.tar.gz" keeps "oak.tar" and a name without a dot stays
  // whole. "trees/" has an empty file name, and the dot of ".hidden" is its first character, so
  // both leave an empty stem.
  const std::pair<const char*, std::string> cases[] = {
      {"42/trees/oak.tar.gz", kV2 + "users/000/42/models/thumbs/oak.tar.png"},
      {"42/README", kV2 + "users/000/42/models/thumbs/README.png"},
      {"trees/", kV2 + "system/models/thumbs/.png"},
      {"trees/.hidden", kV2 + "system/models/thumbs/.png"},
  };
  for (const auto& [path, url] : cases) EXPECT_EQ(paths.buildV2ThumbnailUrl("Model", path), url) << path;
}

TEST_F(AssetPathManagerTest, blanksAndBytesAboveAsciiArePercentEncodedInServiceUrls) {
  EXPECT_EQ(paths.buildAssetUrl(1, "Image", "my tree.png"), kV1 + "textures/my%20tree.png");
  // The accented letter is two UTF-8 bytes, each encoded by itself, while slashes stay as
  // separators.
  EXPECT_EQ(paths.buildAssetUrl(2, "Image", "42/my trees/caf\xC3\xA9.png"),
            kV2 + "users/000/42/textures/my%20trees/caf%C3%A9.png");
  EXPECT_EQ(paths.buildV2MetaJsonUrl("Image", "my trees/a.png"), kV2 + "system/textures/my%20trees/meta.json");
  EXPECT_EQ(paths.buildV2ThumbnailUrl("Image", "my tree.png"), kV2 + "system/textures/thumbs/my%20tree.png");
  // What could change the request is encoded too, whoever builds the URL.
  EXPECT_EQ(paths.buildAssetUrl(1, "Image", "a?b#c%2e.png"), kV1 + "textures/a%3Fb%23c%252e.png");
  EXPECT_EQ(paths.buildAssetUrl(1, "Image", "local:my tree.png"), "local://textures/my tree.png");
}

TEST_F(AssetPathManagerTest, parseUrlGivesPositionalEntries) {
  using Parts = std::map<std::string, std::string>;
  struct Case {
    std::string url;
    int version;
    Parts parts;
  };
  // The full set of keys for a user's asset; the first three cases must all give it.
  const Parts userTree = {{"type", "user"},        {"group", "000"},          {"userId", "42"},
                          {"assetType", "models"}, {"subdirectory", "trees"}, {"filename", "oak.obj"}};
  // Parts are assigned by position alone. Doubled and trailing slashes vanish and a seventh
  // segment is ignored. Without a subdirectory the file name lands under "subdirectory", and a
  // query stays attached to the last part. The empty results come from too few segments, an
  // unknown first segment or the other scheme's base.
  const Case cases[] = {
      {kV2 + "users/000/42/models/trees/oak.obj", 2, userTree},
      {kV2 + "users//000/42//models/trees/oak.obj/", 2, userTree},
      {kV2 + "users/000/42/models/trees/oak.obj/extra", 2, userTree},
      {kV2 + "users/000/42/models/oak.obj",
       2,
       {{"type", "user"}, {"group", "000"}, {"userId", "42"}, {"assetType", "models"}, {"subdirectory", "oak.obj"}}},
      {kV2 + "system/models", 2, {{"type", "system"}, {"assetType", "models"}}},
      {kV2 + "system/models/trees/oak.obj?x=1",
       2,
       {{"type", "system"}, {"assetType", "models"}, {"subdirectory", "trees"}, {"filename", "oak.obj?x=1"}}},
      {kV2 + "users/000/42", 2, {}},
      {kV2 + "other/models/oak.obj", 2, {}},
      {kV2 + "system", 2, {}},
      {kV1 + "models/oak.obj", 2, {}},
      {"", 2, {}},
      {kV1 + "models/oak.obj", 1, {{"assetType", "models"}, {"filename", "oak.obj"}}},
      {kV1 + "models//42/oak.obj", 1, {{"assetType", "models"}, {"filename", "42"}}},
      {kV1 + "models/oak.obj", 7, {{"assetType", "models"}, {"filename", "oak.obj"}}},
      {kV1, 1, {}},
      {kV2 + "system/models/oak.obj", 1, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(paths.parseUrl(c.url, c.version), c.parts) << c.url << " v" << c.version;
}

}  // namespace
