/*
 * Runs whole bundle jobs on a temporary home folder, with a stub HTTP server behind a
 * MyHttpClient, and checks which files land in the media folder, what the callbacks report and
 * which requests reached the server. A test fills the asset library with library() and the server
 * with serve(), builds the job with input(), changes the fields it is about, and hands it to
 * run(), which returns one Outcome. Files and replies must be in place before run(), since a
 * purely local job ends before bundle returns. The list file, the client's cache, the server's
 * request record and the media folder last for a whole test, so a test with several jobs has to
 * clear or count around them.
 */
#include "utils/export/AssetBundler.h"

#include "testing/HeadlessOgre.h"
#include "testing/ScopedEnv.h"
#include "testing/StubHttpServer.h"
#include "testing/TempDir.h"
#include "testing/TexturedModels.h"
#include "utils/net/MyHttpClient.h"
#include "utils/storage/ModelSideFileNames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

namespace Zorvane3D {
// Failures name what was left out in words.
void PrintTo(const LeftOutAsset& asset, std::ostream* out) { *out << asset.name << " (" << asset.reason << ")"; }
}  // namespace Zorvane3D

namespace {

// The game's rule of what comes with a model, as the engine gives it less
// its model reader: what the model's text names, then what its libraries
// name.
Strings namedByText(const std::string& model, const Bytes& bytes, const AssetBundleInput::SideFileRead& read) {
  Strings names = ModelSideFileNames::namedBy(bytes, fs::path(model).extension().string());
  // Iterated as a copy, because the loop appends to names and growing a vector invalidates its
  // iterators. It also limits the search to one level: a name found inside a library is returned
  // but not opened in its turn.
  const Strings direct = names;
  for (const std::string& name : direct) {
    const std::string extension = fs::path(name).extension().string();
    if (!ModelSideFileNames::namesFilesItself(extension)) continue;
    // A library that cannot be read adds no names, but its own name stays in the result, so the
    // bundler still meets it and can say why it was left out.
    if (const auto library = read(name)) {
      for (std::string& named : ModelSideFileNames::namedBy(*library, extension)) names.push_back(std::move(named));
    }
  }
  return names;
}

// What one job reported.
struct Outcome {
  // The (completed, total) pairs in the order of the calls, so a test can check how the total
  // grows and not just where it ends.
  std::vector<std::pair<int, int>> progress;
  // A count and not a flag, so that a second completion call shows up in run()'s check.
  int completions = 0;
  bool ok = false;
  std::string message;
  std::vector<LeftOutAsset> leftOut;
  bool progressAfterCompletion = false;
  // True when the completion came before bundle returned, that is, when the job had nothing to
  // wait for from the network.
  bool completedInsideBundle = false;
};

// Member order matters: members are built from top to bottom, so the environment variables point
// into home before the client is made, and they are destroyed in reverse, so the client goes
// before the server, the environment and the folder.
class AssetBundlerTest : public ::testing::Test {
 protected:
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  ScopedEnv configEnv{"XDG_CONFIG_HOME", std::nullopt};
  ScopedEnv documentsEnv{"XDG_DOCUMENTS_DIR", std::nullopt};
  HeadlessOgre ogre;
  StubHttpServer server;
  std::shared_ptr<MyHttpClient> client = std::make_shared<MyHttpClient>("Zorvane3D");
  // Not made here: the job has to create it, and a job that writes nothing leaves it absent.
  fs::path media = home / "export" / "media";
  // Filled by the resolver that input() sets; a test that puts its own resolver in place leaves
  // this empty.
  Strings resolved;  // every value handed to the resolver

  std::string url(const std::string& path) const { return server.baseUrl() + path; }

  // Builds a job that is ready to run and that tests then alter. The list goes to one fixed path,
  // so a second call in the same test replaces the list an earlier input points to.
  AssetBundleInput input(const std::string& listXml) {
    const fs::path list = home / "work" / "assets.xml";
    put(list, listXml);
    AssetBundleInput in;
    in.assetsXmlPath = list.string();
    in.outputMediaDir = media.string();
    in.httpClient = client;
    in.resolver = [this](const std::string& value, const std::string&) {
      // Recorded before the answer is given, so a test can tell that a repeated or refused value
      // never got as far as the resolver. The value x.png becomes the server's address followed by
      // /c/x.png.
      resolved.push_back(value);
      return url("/c/" + value);
    };
    in.modelSideFiles = namedByText;
    return in;
  }

  // A file of the local asset library.
  void library(const std::string& type, const std::string& name, const std::string& content) {
    // The name may hold folders of its own, such as one.obj.files/shared.mtl, because put() makes
    // the parents. The path relies on the bundler finding the user's documents folder below the
    // HOME set above.
    put(home / "Documents/Zorvane3D/Assets" / type / name, content);
  }
  void serve(const std::string& path, const std::string& body, int status = 200) {
    server.reply("GET", path, StubReply::text(status, body));
  }
  std::size_t requestsFor(const std::string& path) const {
    std::size_t count = 0;
    for (const StubRequest& request : server.requests()) count += request.path == path ? 1 : 0;
    return count;
  }

  // Runs the job, polling the client as the frame loop does until it ends.
  Outcome run(const AssetBundleInput& in) {
    // Shared with both callbacks, not a local they refer to: if the deadline passes first, a
    // callback that the client still holds would otherwise write to a variable that is gone.
    auto outcome = std::make_shared<Outcome>();
    AssetBundler::bundle(
        in,
        [outcome](int completed, int total) {
          if (outcome->completions > 0) outcome->progressAfterCompletion = true;
          outcome->progress.emplace_back(completed, total);
        },
        [outcome](bool ok, const std::string& message, const std::vector<LeftOutAsset>& leftOut) {
          ++outcome->completions;
          outcome->ok = ok;
          outcome->message = message;
          outcome->leftOut = leftOut;
        });
    // Must be read before the first poll; afterwards it could no longer tell a completion inside
    // bundle from one that a poll delivered.
    outcome->completedInsideBundle = outcome->completions > 0;
    // The limit turns a job that never completes into a failed check on the completion count
    // instead of a test that hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (outcome->completions == 0 && std::chrono::steady_clock::now() < deadline) client->pollEvents(14);
    // Anything left to come would arrive now.
    for (int i = 0; i < 5; ++i) client->pollEvents(5);
    // Catches both a job that never ended (0) and one that ended twice (2); the extra polls above
    // give a second call the time to arrive.
    EXPECT_EQ(outcome->completions, 1);
    EXPECT_FALSE(outcome->progressAfterCompletion);
    return *outcome;
  }

  // Every file below the media folder, as "type/name".
  std::set<std::string> mediaFiles() const {
    std::set<std::string> files;
    // The directory iterator throws on a path that does not exist, and a job that wrote nothing is
    // a valid result here.
    if (!fs::exists(media)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(media)) {
      // Folders are skipped, so an empty type folder does not show. The generic form has forward
      // slashes on any platform, as the expected sets do.
      if (!entry.is_directory()) files.insert(entry.path().lexically_relative(media).generic_string());
    }
    return files;
  }

  static void put(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // content is on disk before the job reads it. An existing file is truncated.
    std::ofstream(path, std::ios::binary) << content;
  }
  static std::string slurp(const fs::path& path) {
    // A file that cannot be opened reads as an empty string, so comparing with non-empty content
    // also proves that the file is there.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  static Bytes bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }
  // Wraps the nodes in a root element with a guidId attribute, so the lists built here also carry
  // a root attribute that must not be taken for an asset.
  static std::string list(const std::string& body) {
    return "<Quillmoor3D guidId=\"{6f1c2a9e-0000-4000-8000-000000000001}\">" + body + "</Quillmoor3D>";
  }
};

// A model stored before models had a folder of their own finds its files
// flat in the store, or in the texture library; the export carries them in
// the model's folder, under the paths the model gives them.
TEST_F(AssetBundlerTest, aLocalObjModelBringsItsLibraryAndTexturesWithTheTotalGrowing) {
  library("models", "tree.obj", "mtllib tree.mtl\no tree\n");
  library("models", "tree.mtl", "newmtl bark\nmap_Kd bark.png\nnewmtl leaf\nmap_Kd textures/leaf.png\n");
  library("models", "bark.png", "BARK");
  library("textures", "leaf.png", "LEAF");

  // The folder in the reference is dropped: local:trees/tree.obj is looked up as tree.obj in the
  // library and exported as local_tree.obj.
  const Outcome outcome = run(input(list("<Model name=\"tree\" model=\"local:trees/tree.obj\"/>")));

  EXPECT_EQ(mediaFiles(), (std::set<std::string>{"models/local_tree.obj", "models/local_tree.obj.files/bark.png",
                                                 "models/local_tree.obj.files/textures/leaf.png",
                                                 "models/local_tree.obj.files/tree.mtl"}));
  EXPECT_EQ(slurp(media / "models/local_tree.obj.files/textures/leaf.png"), "LEAF");
  // The job starts with one task, the model. Each of its three side files raises the total and
  // finishes at once, giving 1 of 2, 2 of 3 and 3 of 4; the model itself is counted last, giving 4
  // of 4.
  EXPECT_EQ(outcome.progress, (std::vector<std::pair<int, int>>{{1, 2}, {2, 3}, {3, 4}, {4, 4}}));
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.message, "");
  EXPECT_TRUE(outcome.completedInsideBundle);
  EXPECT_TRUE(resolved.empty()) << "the root's guidId is no asset";
  EXPECT_EQ(server.requestCount(), 0u);
}

// The same rule says what the model names as what the game's loader looks
// for: what the library lacks, or a name the loader refuses, is left out
// with why; the model goes without it.
TEST_F(AssetBundlerTest, whatALocalModelNamesAndTheLibraryLacksIsLeftOutWithWhy) {
  library("models", "tree.obj", "mtllib tree.mtl\no tree\n");
  library("models", "tree.mtl", "newmtl bark\nmap_Kd bark.png\nnewmtl leaf\nmap_Kd gone.png\nmap_Ks ../up.png\n");
  library("models", "bark.png", "BARK");
  put(home / "Documents/Zorvane3D/up.png", "outside");

  const Outcome outcome = run(input(list("<Model model=\"local:tree.obj\"/><Cube picture=\"local:halves.png\"/>")));

  EXPECT_EQ(mediaFiles(), (std::set<std::string>{"models/local_tree.obj", "models/local_tree.obj.files/bark.png",
                                                 "models/local_tree.obj.files/tree.mtl"}));
  // The order is the one in which the rule returned the names, not that of the library's text,
  // where gone.png stands before ../up.png. The picture comes last because it is a later entry of
  // the list.
  EXPECT_EQ(outcome.leftOut, (std::vector<LeftOutAsset>{{"../up.png named by tree.obj", "it leads outside the asset folders"},
                                                        {"gone.png named by tree.obj", "not in the library"},
                                                        {"halves.png", "not in the library"}}));
  // rfind with position 0 is a test for how the text starts; what follows is the system's own
  // reason. The message starting with the picture shows that the model's two absent files added no
  // error of their own, as they are only listed in leftOut.
  EXPECT_EQ(outcome.message.rfind("local asset copy failed (textures/halves.png): ", 0), 0u) << outcome.message;
}

// Needs both rounds of fetching: the model's text names only the library, and the two pictures
// become known once the library is in the media folder and can be read there.
TEST_F(AssetBundlerTest, aCloudObjModelFetchesItsLibraryAndTexturesBesideItsUrl) {
  serve("/m/a/model.obj", "mtllib mats/model.mtl\n");
  // The pictures are named relative to the model, not to the library: wood.png is asked for at
  // /m/a/wood.png, although the library lies in /m/a/mats.
  serve("/m/a/mats/model.mtl", "newmtl a\nmap_Kd wood.png\nmap_Ks gone.png\n");
  serve("/m/a/wood.png", "WOOD");
  AssetBundleInput in = input(list("<Group><Model model=\"a/model.obj\"/></Group>"));
  in.resolver = [this](const std::string&, const std::string&) { return url("/m/a/model.obj"); };

  const Outcome outcome = run(in);

  // Below the model's folder as below its URL folder, where the game's
  // loader asks for them.
  EXPECT_EQ(mediaFiles(), (std::set<std::string>{"models/mats/model.mtl", "models/model.obj", "models/wood.png"}));
  EXPECT_EQ(slurp(media / "models/wood.png"), "WOOD");
  EXPECT_TRUE(ogre.log().contains("AssetBundler: companion not on server, skipped: " + url("/m/a/gone.png")));
  EXPECT_TRUE(outcome.ok) << outcome.message;
  EXPECT_FALSE(outcome.completedInsideBundle);
  // The model, its library and two pictures make 4. The picture the server does not have counts as
  // finished too, or the job would never end.
  EXPECT_EQ(outcome.progress.back(), std::make_pair(4, 4));
  EXPECT_EQ(requestsFor("/m/a/gone.png"), 1u) << "a 404 is final";
  EXPECT_EQ(outcome.leftOut, (std::vector<LeftOutAsset>{{"gone.png named by model.obj", "not on the server"}}));
}

// A companion is first looked up in the cache by its full URL, then by its lower-cased file name.
// The library is stored the first way and the picture the second, under an unrelated URL, so the
// model's own download is the only request left.
TEST_F(AssetBundlerTest, companionsInTheCacheByUrlOrLowerCasedNameAreWrittenWithoutARequest) {
  serve("/m/a/model.obj", "mtllib mats/model.mtl\n");
  ASSERT_TRUE(client->addToCache(url("/m/a/mats/model.mtl"), bytes("map_Kd Wood.PNG\n"), false));
  // Where a played game's asset loader left the model's texture.
  ASSERT_TRUE(client->addToCache(url("/elsewhere/wood.png"), bytes("WOOD"), true));
  AssetBundleInput in = input(list("<Model model=\"a/model.obj\"/>"));
  in.resolver = [this](const std::string&, const std::string&) { return url("/m/a/model.obj"); };

  const Outcome outcome = run(in);

  EXPECT_TRUE(outcome.ok) << outcome.message;
  EXPECT_EQ(slurp(media / "models/mats/model.mtl"), "map_Kd Wood.PNG\n");
  // The cache entry is wood.png, but the file is written with the letter case the model uses,
  // since that is the name the exported model asks for.
  EXPECT_EQ(slurp(media / "models/Wood.PNG"), "WOOD");
  EXPECT_EQ(server.requestCount(), 1u);
  EXPECT_EQ(requestsFor("/m/a/model.obj"), 1u);
}

// Destinations are claimed by their full path, so the two shared.mtl files do not collide: one
// goes to local_one.obj.files and the other to local_two.obj.files. Two models with two files each
// make the 6 tasks.
TEST_F(AssetBundlerTest, twoLocalModelsFilesOfOneNameTravelEachInItsOwnModelsFolder) {
  library("models", "one.obj", "mtllib shared.mtl\n");
  library("models", "one.obj.files/shared.mtl", "map_Kd maps/bark.png\n");
  library("models", "one.obj.files/maps/bark.png", "ONE");
  library("models", "two.obj", "mtllib shared.mtl\n");
  library("models", "two.obj.files/shared.mtl", "map_Kd maps/bark.png\n");
  library("models", "two.obj.files/maps/bark.png", "TWO");
  // Another model's flat file of the name is neither's.
  library("models", "bark.png", "FLAT");

  const Outcome outcome = run(
      input(list("<Model model=\"local:one.obj\"/><Charictar model=\"local:two.obj\"/>")));

  EXPECT_TRUE(outcome.ok) << outcome.message;
  EXPECT_EQ(outcome.progress.back(), std::make_pair(6, 6));
  EXPECT_EQ(mediaFiles(), (std::set<std::string>{"models/local_one.obj", "models/local_one.obj.files/maps/bark.png",
                                                 "models/local_one.obj.files/shared.mtl", "models/local_two.obj",
                                                 "models/local_two.obj.files/maps/bark.png",
                                                 "models/local_two.obj.files/shared.mtl"}));
  EXPECT_EQ(slurp(media / "models/local_one.obj.files/maps/bark.png"), "ONE");
  EXPECT_EQ(slurp(media / "models/local_two.obj.files/maps/bark.png"), "TWO");
}

// Downloaded models share one folder, so both want models/shared.mtl. The first to claim it
// fetches it; the other finds it taken and adds no task. That leaves two models, one library and
// one picture, hence 4.
TEST_F(AssetBundlerTest, twoCloudModelsNamingOneLibraryFetchItAndEachTextureOnce) {
  serve("/m/one.obj", "mtllib shared.mtl\n");
  serve("/m/two.obj", "mtllib shared.mtl\n");
  serve("/m/shared.mtl", "map_Kd bark.png\n");
  serve("/m/bark.png", "BARK");
  AssetBundleInput in = input(list("<Model model=\"one.obj\"/><Vehicle model=\"two.obj\"/>"));
  in.resolver = [this](const std::string& value, const std::string&) { return url("/m/" + value); };

  const Outcome outcome = run(in);

  EXPECT_TRUE(outcome.ok) << outcome.message;
  EXPECT_EQ(outcome.progress.back(), std::make_pair(4, 4));
  EXPECT_EQ(requestsFor("/m/shared.mtl"), 1u);
  EXPECT_EQ(requestsFor("/m/bark.png"), 1u);
  EXPECT_EQ(slurp(media / "models/bark.png"), "BARK");
}

// The node decides the folder where the attribute does not: file goes to models under
// LoadAnimation and to sounds under LoadSound. On the Cube, name, id and the empty picture are
// passed over while Name is taken, so letter case counts. The nested Sky shows that inner nodes
// are visited.
TEST_F(AssetBundlerTest, eachNodeNameSendsItsAssetsToItsTypeFolder) {
  for (const char* model : {"m.obj", "s.obj", "c.obj", "a.obj", "v.obj"}) library("models", model, "o");
  library("sounds", "s.ogg", "OggS");
  library("videos", "clip.avi", "RIFF");
  for (const char* picture : {"t.png", "u.png", "x.png"}) library("textures", picture, "png");
  const Outcome outcome = run(input(list(
      "<Model model=\"local:m.obj\"/><SubModel model=\"local:s.obj\"/><Charictar model=\"local:c.obj\"/>"
      "<LoadAnimation file=\"local:a.obj\"/><Vehicle model=\"local:v.obj\"/><LoadSound file=\"local:s.ogg\"/>"
      "<Video fileName=\"local:clip.avi\"/><Material texture=\"local:t.png\"/><Cube name=\"n.png\" id=\"i.png\" Name=\"local:u.png\" picture=\"\"/>"
      "<Level><If><Sky front=\"local:x.png\"/></If></Level>")));

  EXPECT_TRUE(outcome.ok) << outcome.message;
  EXPECT_EQ(mediaFiles(),
            (std::set<std::string>{"models/local_a.obj", "models/local_c.obj", "models/local_m.obj",
                                   "models/local_s.obj", "models/local_v.obj", "sounds/local_s.ogg",
                                   "textures/local_t.png", "textures/local_u.png", "textures/local_x.png",
                                   "videos/local_clip.avi"}));
}

TEST_F(AssetBundlerTest, everyFailureIsReportedWithItsOwnSentence) {
  serve("/c/broken.png", "", 500);
  serve("/c/taken.png", "PNG");
  const std::string cacheDir = client->getCacheDir();
  struct Case {
    std::string what;
    std::string body;
    std::function<void(AssetBundleInput&)> change;
    std::string message;  // exact, or a prefix when `prefixOnly`
    bool prefixOnly = false;
    // What the export's result names, each reason exact or its start.
    std::vector<LeftOutAsset> leftOut;
  };
  // In the unwritable download the message carries status 200, because the server did answer and
  // only the write failed; leftOut gives the real reason.
  const std::vector<Case> cases{
      {"no resolver", "<Cube picture=\"x.png\"/>", [](AssetBundleInput& in) { in.resolver = {}; },
       "could not resolve URL for asset: x.png", false, {{"x.png", "it has no download address"}}},
      {"local:// from the resolver", "<Cube picture=\"x.png\"/>",
       [](AssetBundleInput& in) { in.resolver = [](const std::string&, const std::string&) { return "local://x"; }; },
       "resolver returned local:// url, expected a local: attrValue: x.png", false,
       {{"x.png", "it has no download address"}}},
      {"no client", "<Cube picture=\"x.png\"/>", [](AssetBundleInput& in) { in.httpClient.reset(); },
       "no http client to download " + url("/c/x.png"), false, {{"x.png", "download failed: no network client"}}},
      {"cache entry unreadable", "<Cube picture=\"cached.png\"/>",
       [&](AssetBundleInput&) {
         // A folder under the entry's name: listed in the cache, but no file to read.
         fs::create_directories(cacheDir + MyHttpClient::getCacheFileName(MyHttpClient::getUrlPath(url("/c/cached.png"))));
       },
       "cache read/write failed for " + url("/c/cached.png"), false,
       {{"cached.png", "could not be read from the download cache"}}},
      {"500 after retries", "<Cube picture=\"broken.png\"/>", {},
       "download failed (status 500) for " + url("/c/broken.png"), false,
       {{"broken.png", "download failed: status 500"}}},
      {"unwritable download", "<Cube picture=\"taken.png\"/>",
       [this](AssetBundleInput&) { fs::create_directories(media / "textures/taken.png"); },
       "download failed (status 200) for " + url("/c/taken.png"), false,
       {{"taken.png", "could not be written to the export"}}},
      {"unwritable copy", "<Cube picture=\"local:here.png\"/>",
       [this](AssetBundleInput&) {
         // The source is present, and the folder made next under the destination's name is what
         // keeps the copy from being written.
         library("textures", "here.png", "PNG");
         fs::create_directories(media / "textures/local_here.png");
       },
       "local asset copy failed (textures/here.png): ", true, {{"here.png", "could not be copied: "}}},
      {"missing library file", "<Cube picture=\"local:nowhere.png\"/>", {},
       "local asset copy failed (textures/nowhere.png): ", true, {{"nowhere.png", "not in the library"}}},
      {"a link to a file that is gone", "<Cube picture=\"local:moved.png\"/>",
       [this](AssetBundleInput&) {
         // The link's target is never created, so the entry exists in the folder but leads
         // nowhere; it is reported just like a file the library does not have.
         const fs::path link = home / "Documents/Zorvane3D/Assets/textures/moved.png";
         fs::create_directories(link.parent_path());
         fs::create_symlink(home / "gone.png", link);
       },
       "local asset copy failed (textures/moved.png): ", true, {{"moved.png", "not in the library"}}},
      {"two failures", "<Cube picture=\"a.png\" texture=\"b.png\"/>", [](AssetBundleInput& in) { in.resolver = {}; },
       "could not resolve URL for asset: a.png\ncould not resolve URL for asset: b.png", false,
       {{"a.png", "it has no download address"}, {"b.png", "it has no download address"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Comes before the case's change, which may put a folder into the media folder to block a
    // write; clearing it later would undo that.
    fs::remove_all(media);
    AssetBundleInput in = input(list(c.body));
    // Several cases leave this empty, and calling an empty std::function throws.
    if (c.change) c.change(in);
    const Outcome outcome = run(in);
    EXPECT_FALSE(outcome.ok);
    if (c.prefixOnly) {
      EXPECT_EQ(outcome.message.rfind(c.message, 0), 0u) << outcome.message;
      EXPECT_GT(outcome.message.size(), c.message.size()) << "the system's reason follows";
    } else {
      EXPECT_EQ(outcome.message, c.message);
    }
    // Errors are logged one at a time, while the message joins them with line feeds, so only the
    // first line can be looked for. With a single line, find returns npos and the whole text is
    // used.
    EXPECT_TRUE(ogre.log().contains("AssetBundler: " + c.message.substr(0, c.message.find('\n'))));
    // Stops the test here when the sizes differ, because the loop indexes both lists by the same
    // position.
    ASSERT_EQ(outcome.leftOut.size(), c.leftOut.size());
    for (std::size_t i = 0; i < c.leftOut.size(); ++i) {
      EXPECT_EQ(outcome.leftOut[i].name, c.leftOut[i].name);
      EXPECT_EQ(outcome.leftOut[i].reason.rfind(c.leftOut[i].reason, 0), 0u) << outcome.leftOut[i].reason;
    }
  }
  EXPECT_EQ(requestsFor("/c/broken.png"), 4u) << "three retries";
}

TEST_F(AssetBundlerTest, aJobThatCannotStartEndsAtOnceWithoutProgress) {
  AssetBundleInput noMedia = input(list("<Cube picture=\"local:x.png\"/>"));
  noMedia.outputMediaDir.clear();
  AssetBundleInput noList = input(list(""));
  noList.assetsXmlPath = (home / "missing.xml").string();
  // This is the last list written to the shared path. The first case therefore rests on its empty
  // media folder alone and the second on a path that does not exist, not on the lists they were
  // built with.
  AssetBundleInput nothing = input(list("<Cube name=\"a.png\"/>"));
  const std::vector<std::tuple<AssetBundleInput, bool, std::string>> cases{
      {noMedia, false, "outputMediaDir is empty"},
      {noList, false, "failed to parse assets.xml: File was not found"},
      {nothing, true, ""},
  };
  for (const auto& [in, ok, message] : cases) {
    SCOPED_TRACE(message);
    const Outcome outcome = run(in);
    EXPECT_TRUE(outcome.progress.empty());
    EXPECT_TRUE(outcome.completedInsideBundle);
    EXPECT_EQ(outcome.ok, ok);
    EXPECT_EQ(outcome.message, message);
  }
  // Holds for the third case as well: a list without assets is a success that creates no folder.
  EXPECT_FALSE(fs::exists(media));
}

// The last part of a/.. and of local:.. is no file name, and local: leaves nothing. Two different
// values that end in tree.png compete for one destination and the first keeps it, while the
// repeated a/tree.png, like the two spellings of ok.png, is the same asset again and no error.
TEST_F(AssetBundlerTest, namesThatWouldLeaveOrShareTheirFileAreRefused) {
  serve("/c/a/tree.png", "FIRST");
  serve("/c/b/tree.png", "SECOND");
  library("textures", "ok.png", "OK");
  const Outcome outcome = run(input(list("<Cube picture=\"a/..\"/><Cube picture=\"local:..\"/><Cube picture=\"local:\"/>"
                                         "<Cube picture=\"a/tree.png\"/><Sphere picture=\"b/tree.png\"/>"
                                         "<Plane picture=\"a/tree.png\"/><Cone texture=\"local:ok.png\"/>"
                                         "<Torus texture=\"local:x/ok.png\"/>")));

  EXPECT_EQ(outcome.message,
            "unusable asset name: a/..\nunusable asset name: local:..\nunusable asset name: local:\n"
            "two assets share the file name tree.png: a/tree.png, b/tree.png");
  EXPECT_EQ(mediaFiles(), (std::set<std::string>{"textures/local_ok.png", "textures/tree.png"}));
  EXPECT_EQ(slurp(media / "textures/tree.png"), "FIRST");
  EXPECT_EQ(requestsFor("/c/b/tree.png"), 0u);
  EXPECT_EQ(resolved, (Strings{"a/tree.png"}));
  // All eight references of the list are counted, also the refused and the repeated ones.
  EXPECT_EQ(outcome.progress.back(), std::make_pair(8, 8));
  // An unusable name is reported as the list has it, with its local: prefix; a usable local name
  // is reported without it, as halves.png is further up.
  EXPECT_EQ(outcome.leftOut,
            (std::vector<LeftOutAsset>{{"a/..", "its name is no file name"},
                                       {"local:..", "its name is no file name"},
                                       {"local:", "its name is no file name"},
                                       {"b/tree.png", "its file name is taken by a/tree.png"}}));
}

// The rule is called from the download's callback, where an escaping exception would skip the
// count of that task. It is recorded as an error instead, costs the model only its side files, and
// both tasks still finish.
TEST_F(AssetBundlerTest, aDownloadCallbackThatThrowsStillEndsTheJob) {
  serve("/c/car.gltf", "{}");
  AssetBundleInput in = input(list("<Model model=\"car.gltf\"/><Cube picture=\"local:x.png\"/>"));
  library("textures", "x.png", "X");
  in.modelSideFiles = [](const std::string&, const Bytes&, const AssetBundleInput::SideFileRead&) -> Strings {
    throw std::runtime_error("model unreadable");
  };

  const Outcome outcome = run(in);

  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.message, "AssetBundler exception: model unreadable");
  EXPECT_EQ(outcome.progress.back(), std::make_pair(2, 2));
  EXPECT_TRUE(fs::exists(media / "models/car.gltf"));
}

TEST_F(AssetBundlerTest, theLoadersRulesExpandValuesAndNameWhatComesWithAModel) {
  for (const auto& [name, bytes] : TexturedModels::gltfWithBuffer("car")) serve("/c/" + name, bytes);
  serve("/c/paint.png", "PAINT");
  serve("/c/a.png", "A");
  serve("/c/b.png", "B");
  AssetBundleInput in = input(list("<Model model=\"car.gltf\"/><Cube picture=\"a.png,b.png\"/>"));
  // One attribute value becomes two tasks here: a.png,b.png is split into two pictures, while the
  // model's value stays whole.
  in.expandValue = [](const std::string& node, const std::string&, const std::string& value) -> Strings {
    if (node == "Model") return {value};
    return {"a.png", "b.png"};
  };
  Strings asked;
  bool bufferAtHand = false;
  in.modelSideFiles = [&](const std::string& model, const Bytes& bytes, const AssetBundleInput::SideFileRead& read) {
    asked.push_back(model);
    // What the model's reader needs came first.
    bufferAtHand = read("car.bin").has_value();
    Strings names = namedByText(model, bytes, read);
    // Of these only paint.png may be fetched; the other four are refused by name before any
    // request is made. A refusal is no error, so the job still ends with ok true.
    for (const char* more : {"paint.png", ".", "../paint.png", "/etc/paint.png", "notes.txt"}) names.push_back(more);
    return names;
  };

  const Outcome outcome = run(in);

  EXPECT_TRUE(outcome.ok) << outcome.message;
  EXPECT_EQ(asked, Strings{"car.gltf"}) << "asked once, for the model";
  EXPECT_TRUE(bufferAtHand);
  EXPECT_EQ(requestsFor("/c/paint.png"), 1u);
  EXPECT_EQ(mediaFiles(), (std::set<std::string>{"models/car.bin", "models/car.gltf", "models/car.png",
                                                 "models/paint.png", "textures/a.png", "textures/b.png"}));
  // The six are car.gltf, car.bin, car.png, paint.png, a.png and b.png, one request for each
  // exported file.
  EXPECT_EQ(server.requestCount(), 6u) << "nothing refused is asked for";
}

// A model brings what it names, and nothing it does not: without the rule
// nothing, and a file carrying its picture inside it nothing either.
TEST_F(AssetBundlerTest, aModelBringsOnlyWhatItNames) {
  TexturedModels::Files files = TexturedModels::objWithLibrary();
  files.merge(TexturedModels::glbWithPicture());
  for (const auto& [name, bytes] : files) {
    serve("/c/" + name, bytes);
    // The same files are on the server and in the library, so a cloud case and its local twin
    // differ only in the prefix of the reference.
    library("models", name, bytes);
  }
  struct Case {
    std::string label, list;
    bool rule;
    std::set<std::string> media;
  };
  const Case cases[] = {
      {"a cloud OBJ", "<Model model=\"crate.obj\"/>", true,
       {"models/crate.mtl", "models/crate.obj", "models/crate.png"}},
      {"a local OBJ", "<Model model=\"local:crate.obj\"/>", true,
       {"models/local_crate.obj", "models/local_crate.obj.files/crate.mtl", "models/local_crate.obj.files/crate.png"}},
      {"a cloud OBJ without the rule", "<Model model=\"crate.obj\"/>", false, {"models/crate.obj"}},
      {"a local OBJ without the rule", "<Model model=\"local:crate.obj\"/>", false, {"models/local_crate.obj"}},
      {"a cloud GLB", "<Model model=\"box.glb\"/>", true, {"models/box.glb"}},
      {"a local GLB", "<Model model=\"local:box.glb\"/>", true, {"models/local_box.glb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(media);
    // Without this, crate.obj would come from the cache in the later cloud case, and the count of
    // requests would fall short.
    client->clearCache();
    // The server counts over all cases, so only the difference belongs to this one.
    const std::size_t before = server.requestCount();
    AssetBundleInput in = input(list(c.list));
    if (!c.rule) in.modelSideFiles = {};
    const Outcome outcome = run(in);
    EXPECT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(mediaFiles(), c.media);
    const bool cloud = c.list.find("local:") == std::string::npos;
    // A cloud case makes exactly one request per exported file, 3 for the OBJ with its rule and 1
    // for the GLB. A needless request would show here even when the server had no such file and
    // nothing was written.
    EXPECT_EQ(server.requestCount() - before, cloud ? c.media.size() : 0u) << "nothing else is asked for";
  }
}

TEST_F(AssetBundlerTest, aListNestedVeryDeeplyIsWalkedWithoutRecursion) {
  library("sounds", "deep.ogg", "OGG");
  std::string body;
  // Deep enough that a walk using a stack frame for each level would be likely to exhaust the
  // stack. The list comes to about 3 MB: 200000 times the 7 characters of the opening tag and the
  // 8 of the closing one.
  constexpr int depth = 200000;
  for (int i = 0; i < depth; ++i) body += "<Group>";
  body += "<LoadSound file=\"local:deep.ogg\"/>";
  for (int i = 0; i < depth; ++i) body += "</Group>";

  const Outcome outcome = run(input(list(body)));

  EXPECT_TRUE(outcome.ok) << outcome.message;
  EXPECT_EQ(mediaFiles(), (std::set<std::string>{"sounds/local_deep.ogg"}));
}

}  // namespace
