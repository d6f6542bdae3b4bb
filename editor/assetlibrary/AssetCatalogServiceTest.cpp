// The catalogue's service lists, uploads and deletes against a stand-in.
#include "editor/assetlibrary/AssetCatalogTestFixture.h"
#include "testing/MultipartParts.h"
#include "utils/account/ApiConfig.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// What a completion callback reported.
struct Reported {
  int calls = 0;
  bool success = false;
  std::string text;
};

AssetCatalog::Done recordInto(const std::shared_ptr<Reported>& reported) {
  return [reported](bool success, const std::string& text) {
    ++reported->calls;
    reported->success = success;
    reported->text = text;
  };
}

class AssetCatalogServiceTest : public AssetCatalogTest {
 protected:
  // Lists get `listReply`; uploads and deletes get `actionReply`.
  void answer(const std::string& listReply, const std::string& actionReply) {
    server.setHandler([listReply, actionReply](const StubRequest& request) {
      const bool isList = request.body.rfind("action=get", 0) == 0;
      return StubReply::text(200, isList ? listReply : actionReply);
    });
  }
  // A textures catalogue that knows the user u1 from a list reply.
  std::shared_ptr<AssetCatalog> texturesOfU1() {
    auto catalog = make(AssetCatalog::texturesConfig());
    catalog->parseListResponse(R"({"username":"u1"})");
    EXPECT_EQ(catalog->username, "u1");
    return catalog;
  }
};

TEST_F(AssetCatalogServiceTest, listCallsDuringARequestCollapseIntoOneFollowUp) {
  answer(R"({"textures":["a.png"]})", "{}");
  auto catalog = make(AssetCatalog::texturesConfig());
  catalog->fetchList();
  catalog->fetchList();
  EXPECT_TRUE(catalog->loading);
  ASSERT_TRUE(pollUntil([&] { return catalog->listLoaded; }));
  ASSERT_TRUE(pollUntil([&] { return !catalog->requestInFlight; }));
  settle();
  const auto sent = posts();
  ASSERT_EQ(sent.size(), 2u) << "one request, then one more after its reply";
  EXPECT_EQ(sent[0].path, kEndpoint);
  EXPECT_EQ(sent[0].body, "action=getTextures");
  EXPECT_EQ(sent[1].body, "action=getTextures");
  EXPECT_THAT(catalog->publicList, ElementsAre("a.png"));
}

TEST_F(AssetCatalogServiceTest, aSignedInListRequestCarriesTheEncodedTokenAndTheLogNever) {
  answer("{}", "{}");
  signInThroughBrowser(AuthenticationManager::getInstance(), "a+b&c", "bob");
  auto catalog = make(AssetCatalog::modelsConfig());
  catalog->fetchList();
  ASSERT_TRUE(pollUntil([&] { return catalog->listLoaded; }));
  ASSERT_EQ(posts().size(), 1u);
  EXPECT_EQ(posts()[0].body, "action=getModels&token=a%2Bb%26c");
  EXPECT_FALSE(logMentions("a+b&c"));
  EXPECT_FALSE(logMentions("a%2Bb%26c"));
}

TEST_F(AssetCatalogServiceTest, videosSendNothingAndShadersTakeTheProvidersList) {
  auto videos = make(AssetCatalog::videosConfig());
  videos->fetchList();
  EXPECT_TRUE(videos->listLoaded);
  EXPECT_FALSE(videos->loading);

  AssetCatalog::Config config = AssetCatalog::shadersConfig();
  config.listProvider = [] { return std::vector<std::string>{"water", "fire"}; };
  auto shaders = make(std::move(config));
  shaders->userList = {"old"};
  shaders->fetchList();
  EXPECT_THAT(shaders->publicList, ElementsAre("water", "fire")) << "kept in the provider's order";
  EXPECT_THAT(shaders->userList, IsEmpty());
  EXPECT_TRUE(shaders->listLoaded);
  settle();
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(AssetCatalogServiceTest, aFailedListRequestKeepsTheListsAndCountsAsLoaded) {
  server.setHandler([](const StubRequest&) { return StubReply::text(503, "down"); });
  auto catalog = make(AssetCatalog::soundsConfig());
  catalog->publicList = {"kept.wav"};
  catalog->fetchList();
  ASSERT_TRUE(pollUntil([&] { return catalog->listLoaded; }));
  EXPECT_THAT(catalog->publicList, ElementsAre("kept.wav"));
  EXPECT_FALSE(catalog->loading);
  EXPECT_TRUE(logMentions("SoundsCatalog: Failed to fetch sounds, status=503"));
}

TEST_F(AssetCatalogServiceTest, listRepliesFillSortedListsAndStorageFigures) {
  auto catalog = make(AssetCatalog::texturesConfig());
  catalog->parseListResponse(
      R"({"textures":["b.png",7,"a.png"],"my_textures":[],"username":"u1",
          "storage":{"unlimited":false,"used_mb":12,"quota_mb":100}})");
  EXPECT_THAT(catalog->publicList, ElementsAre("a.png", "b.png"));
  EXPECT_THAT(catalog->userList, IsEmpty());
  EXPECT_EQ(catalog->username, "u1");
  EXPECT_TRUE(catalog->hasStorageInfo);
  EXPECT_FALSE(catalog->storageUnlimited);
  EXPECT_EQ(catalog->storageUsedMb, 12.0f);
  EXPECT_EQ(catalog->storageQuotaMb, 100.0f);

  struct Case {
    const char* reply;
    bool hasStorage;
    float used;
  };
  const Case cases[] = {
      {R"({"textures":[]})", false, 0},
      {R"({"storage":[1,2]})", false, 0},
      {R"({"storage":{"used_mb":"5","quota_mb":10}})", true, 0},
      {R"({"storage":{"used_mb":2.5,"quota_mb":10,"unlimited":true}})", true, 2.5f},
  };
  for (const Case& entry : cases) {
    auto fresh = make(AssetCatalog::texturesConfig());
    fresh->parseListResponse(entry.reply);
    EXPECT_EQ(fresh->hasStorageInfo, entry.hasStorage) << entry.reply;
    if (entry.hasStorage) {
      EXPECT_EQ(fresh->storageUsedMb, entry.used) << entry.reply;
    }
  }
}

TEST_F(AssetCatalogServiceTest, aReplyThatIsNoJsonKeepsEverythingAndLogsOnce) {
  auto catalog = make(AssetCatalog::texturesConfig());
  catalog->parseListResponse(R"({"textures":["a.png"],"my_textures":["m.png"],"username":"u1"})");
  catalog->parseListResponse("<html>oops");
  EXPECT_THAT(catalog->publicList, ElementsAre("a.png"));
  EXPECT_THAT(catalog->userList, ElementsAre("m.png"));
  EXPECT_EQ(catalog->username, "u1");
  EXPECT_EQ(countLogLinesWith("TexturesCatalog: JSON parse error: "), 1u);
}

TEST_F(AssetCatalogServiceTest, namesTheAssetLoaderWouldRefuseAreDroppedWithOneLogLine) {
  auto catalog = make(AssetCatalog::texturesConfig());
  ogre.log().clear();
  catalog->parseListResponse(
      R"({"textures":["../x.png","/a.png","a#b.png","x?.png","my tree.png","ok.png"],
          "my_textures":["a%2e.png","mine.png"]})");
  EXPECT_THAT(catalog->publicList, ElementsAre("my tree.png", "ok.png"));
  EXPECT_THAT(catalog->userList, ElementsAre("mine.png"));
  EXPECT_EQ(countLogLinesWith("TexturesCatalog: Skipped 5 list entries"), 1u);
  EXPECT_EQ(ogre.log().lines().size(), 1u) << "one line for the whole reply";
}

TEST_F(AssetCatalogServiceTest, aUserNameThatCouldChangeTheUrlIsIgnored) {
  const char* const refused[] = {"a/b", "a\\\\b", "..", "x..y", "50%", "who?", "a#b", "tab\\tname"};
  for (const char* name : refused) {
    auto catalog = make(AssetCatalog::texturesConfig());
    catalog->parseListResponse(R"({"username":"u1"})");
    catalog->parseListResponse(std::string(R"({"username":")") + name + "\"}");
    EXPECT_EQ(catalog->username, "u1") << name;
  }
  auto catalog = make(AssetCatalog::texturesConfig());
  catalog->parseListResponse(R"({"username":"Ann-B.c_1"})");
  EXPECT_EQ(catalog->username, "Ann-B.c_1");
}

TEST_F(AssetCatalogServiceTest, anUploadSendsItsPartsInOrder) {
  answer("{}", R"({"success":false})");
  auto catalog = make(AssetCatalog::texturesConfig());
  const std::vector<std::uint8_t> bytes{1, 2, 3};
  catalog->uploadToServer("tree.png", bytes, {}, "", nullptr);
  EXPECT_TRUE(catalog->uploading);
  ASSERT_TRUE(pollUntil([&] { return !catalog->uploading; }));
  signInThroughBrowser(AuthenticationManager::getInstance(), "tok", "u1");
  catalog->uploadToServer("tree.png", bytes, {9, 9}, "", nullptr);
  ASSERT_TRUE(pollUntil([&] { return !catalog->uploading; }));

  const auto sent = posts();
  ASSERT_EQ(sent.size(), 2u);
  const auto signedOut = multipartPartsOf(sent[0]);
  EXPECT_THAT(multipartNamesOf(signedOut), ElementsAre("action", "fileName", "imageData"));
  EXPECT_EQ(signedOut[0].value, "uploadTexture");
  EXPECT_EQ(signedOut[1].value, "tree.png");
  EXPECT_EQ(signedOut[2].filename, "tree.png");
  EXPECT_EQ(signedOut[2].contentType, "application/octet-stream");
  EXPECT_EQ(signedOut[2].value, std::string("\x01\x02\x03"));
  const auto signedIn = multipartPartsOf(sent[1]);
  EXPECT_THAT(multipartNamesOf(signedIn), ElementsAre("action", "fileName", "token", "imageData", "thumbData"));
  EXPECT_EQ(signedIn[2].value, "tok");
  EXPECT_EQ(signedIn[4].filename, "thumb");
  EXPECT_FALSE(logMentions("tok"));
}

TEST_F(AssetCatalogServiceTest, anAcceptedUploadIsServedFromTheCacheAndItsThumbnailFetchedAnew) {
  answer("{}", R"({"success":true})");
  auto catalog = texturesOfU1();
  catalog->requestThumbnail("tree.png", true);
  ASSERT_TRUE(pollUntil([&] { return server.requestCount() == 1; }));
  settle();

  const auto reported = std::make_shared<Reported>();
  const std::vector<std::uint8_t> bytes{'T', 'R', 'E', 'E'};
  catalog->uploadToServer("tree.png", bytes, {}, "", recordInto(reported));
  ASSERT_TRUE(pollUntil([&] { return reported->calls > 0; }));
  EXPECT_TRUE(reported->success);
  EXPECT_EQ(reported->text, "u1/tree.png");
  EXPECT_EQ(catalog->lastMessage, "Uploaded!");
  ASSERT_TRUE(pollUntil([&] { return !catalog->requestInFlight; })) << "a list request follows";

  const std::size_t before = server.requestCount();
  std::vector<std::uint8_t> served;
  bool delivered = false;
  catalog->fetchAssetBytes("tree.png", true, [&](std::vector<std::uint8_t> body) {
    served = std::move(body);
    delivered = true;
  });
  ASSERT_TRUE(pollUntil([&] { return delivered; }));
  EXPECT_EQ(served, bytes);
  EXPECT_EQ(server.requestCount(), before) << "no download of the new asset";

  catalog->requestThumbnail("tree.png", true);
  ASSERT_TRUE(pollUntil([&] { return server.requestCount() == before + 1; }));
  const StubRequest last = server.requests().back();
  EXPECT_EQ(last.method, "GET");
  EXPECT_EQ(last.path, "/editor/textures/u1/thumbs/tree.jpg");
}

TEST_F(AssetCatalogServiceTest, uploadRepliesGiveTheirOutcomeTexts) {
  struct Case {
    const char* reply;
    const char* message;
  };
  const Case cases[] = {
      {R"({"success":false,"error":"Quota"})", "Quota"},
      {"{}", "Upload failed"},
      {"[]", "Error parsing response"},
      {R"({"success":"yes"})", "Error parsing response"},
      {"not json", "Error parsing response"},
  };
  for (const Case& entry : cases) {
    answer("{}", entry.reply);
    auto catalog = texturesOfU1();
    const auto reported = std::make_shared<Reported>();
    catalog->uploadToServer("tree.png", {1}, {}, "", recordInto(reported));
    ASSERT_TRUE(pollUntil([&] { return reported->calls > 0; })) << entry.reply;
    EXPECT_FALSE(reported->success) << entry.reply;
    EXPECT_EQ(reported->text, "u1/tree.png") << entry.reply;
    EXPECT_EQ(catalog->lastMessage, entry.message) << entry.reply;
    EXPECT_FALSE(catalog->uploading);
  }
  server.setHandler([](const StubRequest&) { return StubReply::text(500, ""); });
  auto catalog = make(AssetCatalog::texturesConfig());
  const auto reported = std::make_shared<Reported>();
  catalog->uploadToServer("tree.png", {1}, {}, "", recordInto(reported));
  ASSERT_TRUE(pollUntil([&] { return reported->calls > 0; }));
  EXPECT_EQ(catalog->lastMessage, "Upload failed");
  EXPECT_EQ(reported->text, "") << "no user name known";
  EXPECT_TRUE(logMentions("TexturesCatalog: Upload failed, status=500"));
}

TEST_F(AssetCatalogServiceTest, deleteRepliesAndTheirUpkeep) {
  answer("{}", "{}");
  auto catalog = texturesOfU1();
  auto reported = std::make_shared<Reported>();
  catalog->deleteAsset("tree.png", recordInto(reported));
  ASSERT_TRUE(pollUntil([&] { return reported->calls > 0; }));
  EXPECT_FALSE(reported->success);
  EXPECT_EQ(reported->text, "Delete failed");
  EXPECT_EQ(catalog->lastMessage, "Delete failed");
  ASSERT_EQ(posts().size(), 1u);
  EXPECT_EQ(posts()[0].body, "action=deleteAsset&assetType=textures&fileName=tree.png");

  answer("{}", R"({"success":true})");
  const std::string url = catalog->assetUrl("tree.png", true);
  ASSERT_TRUE(client().addToCache(url, {1, 2}, false));
  catalog->listLoaded = true;
  reported = std::make_shared<Reported>();
  catalog->deleteAsset("tree.png", recordInto(reported));
  ASSERT_TRUE(pollUntil([&] { return reported->calls > 0; }));
  EXPECT_TRUE(reported->success);
  EXPECT_EQ(reported->text, "");
  EXPECT_FALSE(client().isUrlInCache(url));
  ASSERT_TRUE(pollUntil([&] { return catalog->listLoaded; }));
  settle();
  const auto sent = posts();
  ASSERT_EQ(sent.size(), 3u) << "the delete is followed by one list request";
  EXPECT_EQ(sent[2].body, "action=getTextures");
}

TEST_F(AssetCatalogServiceTest, anUnknownShaderCannotBeDeleted) {
  auto shaders = make(AssetCatalog::shadersConfig());
  const auto reported = std::make_shared<Reported>();
  shaders->deleteAsset("X", recordInto(reported));
  EXPECT_EQ(reported->calls, 1) << "at once";
  EXPECT_FALSE(reported->success);
  EXPECT_EQ(reported->text, "Could not resolve cloud id for 'X'");
  EXPECT_EQ(shaders->lastMessage, reported->text);
}

TEST_F(AssetCatalogServiceTest, aResourceListMapsNamesToIds) {
  auto shaders = make(AssetCatalog::shadersConfig());
  shaders->parseResourceListResponse(
      R"({"resources":[{"name":"water","id":"7"},{"name":"fire"},{"id":"9"},"x",{"name":3}]})");
  EXPECT_THAT(shaders->userList, ElementsAre("fire", "water"));
  EXPECT_EQ(shaders->resourceIds.at("water"), "7");
  EXPECT_EQ(shaders->resourceIds.at("fire"), "");
  shaders->parseResourceListResponse("nope");
  EXPECT_THAT(shaders->userList, ElementsAre("fire", "water"));
}

TEST_F(AssetCatalogServiceTest, repliesReachingADestroyedCatalogueTouchNothing) {
  server.setHandler([](const StubRequest&) {
    StubReply reply = StubReply::text(200, R"({"success":true,"textures":["a.png"]})");
    reply.delay = std::chrono::milliseconds(100);
    return reply;
  });
  auto catalog = texturesOfU1();
  const auto reported = std::make_shared<Reported>();
  catalog->fetchList();
  catalog->uploadToServer("a.png", {1}, {}, "", recordInto(reported));
  catalog->deleteAsset("a.png", recordInto(reported));
  catalog->requestThumbnail("a.png", false);
  catalog.reset();
  ASSERT_TRUE(pollUntil([&] { return server.requestCount() == 4; }));
  ASSERT_TRUE(pollUntil([&] { return !client().hasActiveRequests(); }));
  EXPECT_EQ(reported->calls, 0);
}

TEST_F(AssetCatalogServiceTest, assetAndThumbnailUrls) {
  auto models = make(AssetCatalog::modelsConfig());
  const std::string base = ApiConfig::getAssetsBaseUrl();
  EXPECT_EQ(models->assetUrl("car.glb", true), base + "models/car.glb") << "no user name known yet";
  models->parseListResponse(R"({"username":"u1"})");
  struct Case {
    const char* name;
    bool user;
    std::string asset;
    std::string thumbnail;
  };
  const Case cases[] = {
      {"car.glb", true, "models/u1/car.glb", "models/u1/thumbs/car.jpg"},
      {"car.glb", false, "models/car.glb", "models/thumbs/car.jpg"},
      {"tree.final.png", false, "models/tree.final.png", "models/thumbs/tree.final.jpg"},
      {"noDot", false, "models/noDot", "models/thumbs/noDot.jpg"},
      {"my tree 1.png", false, "models/my%20tree%201.png", "models/thumbs/my%20tree%201.jpg"},
      {"\xC3\xA9.png", false, "models/%C3%A9.png", "models/thumbs/%C3%A9.jpg"},
      {"Ab-9_x.y.glb", false, "models/Ab-9_x.y.glb", "models/thumbs/Ab-9_x.y.jpg"},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(models->assetUrl(entry.name, entry.user), base + entry.asset) << entry.name;
    EXPECT_EQ(models->thumbnailUrl(entry.name, entry.user), base + entry.thumbnail) << entry.name;
  }
}

}  // namespace
