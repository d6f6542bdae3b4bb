// The asset tools as agents call them: imports into the local store with
// their refusals, the store's listing, and the cloud list as an operation.
#include "editor/mcp/ZrvMcpTools.h"
#include "editor/shell/ZrvLogRingBuffer.h"
#include "engine/core/EngineTestFixture.h"
#include "testing/StubHttpServer.h"
#include "testing/TexturedModels.h"
#include "utils/ai/AiKnowledgeBase.h"
#include "utils/account/AccountTestFixture.h"
#include "utils/storage/LocalStorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The same bytes as in the tools' messages, so the tests can compare whole texts.
const std::string kDash = "\xe2\x80\x94";

// For results known to hold a first content entry: on a const json, operator[] neither creates nor
// checks a missing key.
std::string textOf(const json& result) { return result["content"][0]["text"].get<std::string>(); }
// A result without the field counts as a success.
bool isError(const json& result) { return result.value("isError", false); }

// A file that cannot be opened reads as an empty string rather than an error, so absence is
// asserted with fs::exists and not through this.
std::string slurp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The stream is a temporary, so it is flushed and closed at the end
// of its statement and the next line finds the content on disk.
void put(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// A file of this size with no blocks written.
void sparse(const fs::path& path, std::uintmax_t size) {
  put(path, "");
  // resize_file() only works on an existing file, hence the empty one put first.
  fs::resize_file(path, size);
}

// The exact text of a reply for anything but a model. The keys stand in alphabetical order because
// the JSON library sorts them, with an indent of 2. The name goes in unescaped, so it must need no
// JSON escapes.
std::string importedText(const std::string& name) {
  return "{\n  \"imported\": \"" + name +
         "\",\n  \"note\": \"Use the reference value as the XML attribute. Projects with local assets play/export "
         "on this machine only.\",\n  \"reference\": \"local:" +
         name + "\"\n}";
}

// A model's reply: the fields of every import and what came with it.
json importedModel(const std::string& name, const std::vector<std::string>& sideFiles,
                   const std::vector<std::string>& warnings = {}) {
  // Compared with the parsed reply, so key order and indentation play no part. `sideFiles` and
  // `warnings` are there even when empty, while replies for other types lack both.
  return {{"imported", name},
          {"note", "Use the reference value as the XML attribute. Projects with local assets play/export on this "
                   "machine only."},
          {"reference", "local:" + name},
          {"sideFiles", sideFiles},
          {"warnings", warnings}};
}

// A real model for the imports that must succeed: a model's content is inspected, while the
// textures and sounds of these tests get by with plain words.
std::string glbBytes() { return TexturedModels::glbWithPicture().at("box.glb"); }

std::string existsText(const std::string& name) {
  return "An asset named '" + name + "' already exists (reference local:" + name +
         "). Pass overwrite:true to replace it.";
}

// Runs the tools against a temporary home. The order of the members matters: the folder exists
// before the variables that name it, and the tools are built last, when the environment is already
// set. Destruction runs the other way round.
class McpAssetTools : public ::testing::Test {
 protected:
  // The account manager is one instance shared by the whole process, so a session must not reach
  // the next test.
  void TearDown() override { AuthenticationManager::getInstance().dropSession(); }

  json call(const std::string& name, const json& arguments) { return tools.call(name, arguments); }
  // Spelt out by hand rather than asked of LocalStorage, so a store that moved would show as
  // failures here.
  fs::path store(const std::string& type) const { return home / "Documents/Zorvane3D/Assets" / type; }
  // Every file and link of the home outside the store, with what it holds.
  std::map<std::string, std::string> outsideStore() const {
    std::map<std::string, std::string> found;
    // An explicit iterator instead of a range-for, because disable_recursion_pending() is a member
    // of the iterator. By default the walk does not enter linked folders.
    for (auto entry = fs::recursive_directory_iterator(home.path()); entry != fs::recursive_directory_iterator();
         ++entry) {
      if (entry->path() == home / "Documents") {
        entry.disable_recursion_pending();
      } else if (entry->is_symlink()) {
        // Asked before is_regular_file(), which follows links and would record the target's
        // content as if it were the link's own.
        found[entry->path().string()] = "-> " + fs::read_symlink(entry->path()).string();
      } else if (entry->is_regular_file()) {
        // Size and content below 4096 bytes, the size alone from there on, so a file of 100 MB is
        // not read into memory. A file that may not be opened still counts by its size: "not
        // yours" with mode 000 gives "9:".
        found[entry->path().string()] = std::to_string(entry->file_size()) + ":" +
                                        (entry->file_size() < 4096 ? slurp(entry->path()) : std::string());
      }
    }
    return found;
  }

  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv configEnv{"XDG_CONFIG_HOME", std::nullopt};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  ScopedEnv documentsEnv{"XDG_DOCUMENTS_DIR", std::nullopt};
  HeadlessOgre ogre;
  ZrvLogRingBuffer logs;
  ZrvMcpTools tools{nullptr, logs};
};

// Rows with more than one fault pin the order of the checks: required arguments, absolute path,
// the source's extension, the target name, its extension, and the disk last.
TEST_F(McpAssetTools, importRefusalsComeInTheirOrderAndTouchNothing) {
  const fs::path tree = home / "downloads/tree.fbx";
  // No real model, which is enough here: the rows that use it are refused before anything looks
  // inside the file.
  put(tree, "model");
  put(home / "victim.png", "mine");
  fs::create_directories(home / "folder.fbx");
  // 100 * 1024 * 1024 = 104857600 is the limit, so this is one byte too many.
  sparse(home / "huge.fbx", 104857601);
  put(home / "secret.fbx", "not yours");
  fs::permissions(home / "secret.fbx", fs::perms::none);
  // Found out by trying rather than from the user id, so it holds for any process that the file
  // mode does not stop. The row's expected error is then left empty, which makes the loop skip it.
  const bool rootReadsAll = std::ifstream(home / "secret.fbx").is_open();
  // Taken once all the inputs are laid down, so any difference at the end comes from the calls.
  const std::map<std::string, std::string> before = outsideStore();
  const std::string required = "import_asset requires 'sourcePath' and 'assetType' (models | textures | sounds).";
  // The 100 is the byte limit shifted right by 20: 104857600 >> 20.
  const std::string notAFile = "sourcePath is not a readable file within the 100MB import limit: ";

  // a.png is deliberately never created: its rows still get the answer about the name, which shows
  // that the name is judged before the disk is asked. /dev/null likewise fails on its extension,
  // not as a device. The name with a NUL is given its length, 5 + 1 + 4 = 10, or it would end at
  // "a.png". tree.wav passes as a storable name and fails only on the type's extensions, while
  // tree.exe is no storable name at all.
  const struct {
    json arguments;
    std::string error;
  } cases[] = {
      {json::object(), required},
      {{{"assetType", "models"}}, required},
      {{{"sourcePath", tree.string()}}, required},
      {{{"sourcePath", tree.string()}, {"assetType", "shaders"}}, required},
      {{{"sourcePath", tree.string()}, {"assetType", "Models"}}, required},
      {{{"sourcePath", (home / "folder.fbx").string()}, {"assetType", "models"}},
       notAFile + (home / "folder.fbx").string()},
      {{{"sourcePath", (home / "gone.fbx").string()}, {"assetType", "models"}},
       notAFile + (home / "gone.fbx").string()},
      {{{"sourcePath", "/dev/null"}, {"assetType", "models"}},
       "Unsupported models extension for 'null'. Allowed: .obj .awd .gltf .glb .3ds .md5mesh .dae .fbx .blend .mesh .md5anim"},
      {{{"sourcePath", "/etc/passwd"}, {"assetType", "textures"}, {"name", "passwd.png"}},
       "Unsupported textures extension for 'passwd'. Allowed: .png .jpg .jpeg .gif .bmp .tga"},
      {{{"sourcePath", "downloads/tree.fbx"}, {"assetType", "models"}},
       "sourcePath must be an absolute path: downloads/tree.fbx"},
      {{{"sourcePath", (home / "huge.fbx").string()}, {"assetType", "models"}}, notAFile + (home / "huge.fbx").string()},
      {{{"sourcePath", (home / "secret.fbx").string()}, {"assetType", "models"}},
       rootReadsAll ? std::string() : notAFile + (home / "secret.fbx").string()},
      {{{"sourcePath", tree.string()}, {"assetType", "models"}, {"name", "/x/a.png"}}, "Invalid target name: /x/a.png"},
      {{{"sourcePath", (home / "a.png").string()}, {"assetType", "textures"}, {"name", "a/b.png"}}, "Invalid target name: a/b.png"},
      {{{"sourcePath", (home / "a.png").string()}, {"assetType", "textures"}, {"name", (home / "victim.png").string()}},
       "Invalid target name: " + (home / "victim.png").string()},
      {{{"sourcePath", (home / "a.png").string()}, {"assetType", "textures"}, {"name", "../../../victim.png"}},
       "Invalid target name: ../../../victim.png"},
      {{{"sourcePath", (home / "a.png").string()}, {"assetType", "textures"}, {"name", "..\\victim.png"}},
       "Invalid target name: ..\\victim.png"},
      {{{"sourcePath", (home / "a.png").string()}, {"assetType", "textures"}, {"name", "local:a.png"}},
       "Invalid target name: local:a.png"},
      {{{"sourcePath", (home / "a.png").string()}, {"assetType", "textures"}, {"name", std::string("a.png\0.fbx", 10)}},
       "Invalid target name: " + std::string("a.png\0.fbx", 10)},
      {{{"sourcePath", tree.string()}, {"assetType", "models"}, {"name", "tree.exe"}}, "Invalid target name: tree.exe"},
      {{{"sourcePath", tree.string()}, {"assetType", "sounds"}},
       "Unsupported sounds extension for 'tree.fbx'. Allowed: .wav .mp3 .ogg .flac"},
      {{{"sourcePath", (home / "a.png").string()}, {"assetType", "textures"}, {"name", "tree.wav"}},
       "Unsupported textures extension for 'tree.wav'. Allowed: .png .jpg .jpeg .gif .bmp .tga"},
  };
  for (const auto& c : cases) {
    // Root reads a file of mode 000: that case has nothing to show then.
    if (c.error.empty()) continue;
    EXPECT_EQ(call("import_asset", c.arguments), ZrvMcpTools::errorResult(c.error)) << c.arguments.dump();
  }
  EXPECT_EQ(outsideStore(), before);
  for (const char* type : {"models", "textures", "sounds"}) {
    // The folder itself may exist or not; what counts is that nothing lies in it.
    EXPECT_TRUE(!fs::exists(store(type)) || fs::is_empty(store(type))) << type;
  }
  // "idle" occurs only before the first operation, so this shows that importing never takes the
  // slot.
  EXPECT_EQ(tools.operationSlot().state, "idle");
}

TEST_F(McpAssetTools, argumentsOfTheWrongTypeThrowTheLibrarysError) {
  // value() falls back to its default only for a missing key; a key of another type throws.
  EXPECT_THROW(call("import_asset", {{"sourcePath", 5}}), json::type_error);
  // value() on anything but an object throws, so an array fails before a type is looked at.
  EXPECT_THROW(call("list_local_assets", json::array()), json::type_error);
  // The type is read before the login is checked, so this throws although nobody is signed in.
  EXPECT_THROW(call("list_user_assets", {{"assetType", true}}), json::type_error);
  // `overwrite` is read once the name is taken.
  put(home / "tree.glb", glbBytes());
  ASSERT_FALSE(isError(call("import_asset", {{"sourcePath", (home / "tree.glb").string()}, {"assetType", "models"}})));
  // importAsset reads the flag before it removes anything, so the stored file outlives the throw.
  EXPECT_THROW(call("import_asset", {{"sourcePath", (home / "tree.glb").string()}, {"assetType", "models"},
                                     {"overwrite", "yes"}}),
               json::type_error);
}

TEST_F(McpAssetTools, importStoresUnderTheSourcesNameWithItsThumbnail) {
  put(home / "dl/tree.glb", glbBytes());
  put(home / "dl/shot.png", "picture");
  const json result = call("import_asset", {{"sourcePath", (home / "dl/tree.glb").string()},
                                            {"assetType", "models"},
                                            {"thumbnailPath", (home / "dl/shot.png").string()}});
  ASSERT_FALSE(isError(result)) << result.dump();
  // Parsed first, because a model's reply carries two more fields than importedText() writes.
  EXPECT_EQ(json::parse(textOf(result)), importedModel("tree.glb", {}));
  EXPECT_EQ(slurp(store("models") / "tree.glb"), glbBytes());
  EXPECT_FALSE(fs::is_symlink(store("models") / "tree.glb")) << "a copy, not a link";
  // Under the asset's whole name: another model of the stem keeps its own.
  EXPECT_EQ(slurp(store("models") / "thumbs/tree.glb"), "picture");

  // Every type with a list is taken, videos too; a thumbnail that is no
  // readable file is left out.
  const std::string video("\0\0\0\x18" "ftypmp42", 12);
  // The explicit count of 4 + 8 = 12 keeps the leading NULs, which would otherwise end the string
  // at once. The literal is split because \x18 would take the f of "ftyp" as one more hex digit.
  put(home / "dl/clip.mp4", video);
  // Extensions match in either case and the name is kept as given. The thumbnail path is a folder
  // here: it is skipped without a word and the import still succeeds.
  EXPECT_EQ(call("import_asset", {{"sourcePath", (home / "dl/clip.mp4").string()},
                                  {"assetType", "videos"},
                                  {"name", "Intro.MP4"},
                                  {"thumbnailPath", (home / "dl").string()}}),
            ZrvMcpTools::textResult(importedText("Intro.MP4")));
  EXPECT_EQ(slurp(store("videos") / "Intro.MP4"), video);
  // A text that only bears a video's name is refused.
  put(home / "dl/notes.avi", "my holiday notes\n");
  // For videos the content check comes before the store is touched, so a refusal leaves nothing to
  // clean up.
  EXPECT_EQ(call("import_asset", {{"sourcePath", (home / "dl/notes.avi").string()}, {"assetType", "videos"}}),
            ZrvMcpTools::errorResult("'notes.avi' is not imported, nothing was written: Not an MP4, MOV, WebM, MKV, "
                                     "AVI, FLV, WMV, MPEG, MPEG-TS or Ogg video"));
  EXPECT_FALSE(fs::exists(store("videos") / "notes.avi"));
  EXPECT_EQ(slurp(home / "dl/notes.avi"), "my holiday notes\n");
  // The folder given as a thumbnail left no trace, not even an empty thumbs folder.
  EXPECT_FALSE(fs::exists(store("videos") / "thumbs"));
}

TEST_F(McpAssetTools, aModelComesWithTheFilesItNamesAndTheReplySaysWhatDidNot) {
  TexturedModels::write(home / "crate", TexturedModels::objWithLibrary());
  TexturedModels::Files bare = TexturedModels::objWithLibrary("bare");
  // The model still names its library, which is now missing: that earns a warning, not a refusal.
  bare.erase("bare.mtl");
  TexturedModels::write(home / "bare", bare);
  const json crate{{"sourcePath", (home / "crate/crate.obj").string()}, {"assetType", "models"}};
  const json imported = call("import_asset", crate);
  ASSERT_FALSE(isError(imported)) << imported.dump();
  EXPECT_EQ(json::parse(textOf(imported)), importedModel("crate.obj", {"crate.mtl", "crate.png"}));
  // Side files live in a folder named after the stored model plus ".files", so two models with
  // equal picture names do not collide.
  EXPECT_EQ(slurp(store("models") / "crate.obj.files/crate.png"), TexturedModels::redGreenPng());
  const json alone = call("import_asset", {{"sourcePath", (home / "bare/bare.obj").string()}, {"assetType", "models"}});
  EXPECT_EQ(json::parse(textOf(alone)),
            importedModel("bare.obj", {}, {"bare.obj names bare.mtl, which is not beside it: the model shows without it"}));
  // Agents list the models, not what came with them.
  EXPECT_EQ(json::parse(textOf(call("list_local_assets", {{"assetType", "models"}})))["models"],
            json::array({"bare.obj", "crate.obj"}));

  // A refused model is an error and replaces nothing, not even with overwrite.
  put(home / "broken/crate.obj", "# only a comment\n");
  put(home / "broken/empty.obj", "");
  const auto before = outsideStore();
  // The name is free, so this refusal comes from LocalModelImport::import() itself.
  EXPECT_EQ(call("import_asset", {{"sourcePath", (home / "broken/empty.obj").string()}, {"assetType", "models"}}),
            ZrvMcpTools::errorResult("'empty.obj' is not imported, nothing was written: Empty file"));
  // The name is taken and overwrite is given, so inspect() has to refuse before the old model is
  // deleted. Were it asked only afterwards, the stored crate.obj would already be lost.
  EXPECT_EQ(call("import_asset", {{"sourcePath", (home / "broken/crate.obj").string()},
                                  {"assetType", "models"},
                                  {"overwrite", true}}),
            ZrvMcpTools::errorResult("'crate.obj' is not imported, nothing was written: No mesh with a face to draw"));
  EXPECT_EQ(slurp(store("models") / "crate.obj"), TexturedModels::objWithLibrary().at("crate.obj"));
  EXPECT_FALSE(fs::exists(store("models") / "empty.obj"));

  // A model replaced takes the side files only it had along.
  json replacing = crate;
  replacing["sourcePath"] = (home / "bare/bare.obj").string();
  // The source is bare.obj, yet the warning below speaks of crate.obj: messages use the stored
  // name.
  replacing["name"] = "crate.obj";
  replacing["overwrite"] = true;
  EXPECT_EQ(json::parse(textOf(call("import_asset", replacing))),
            importedModel("crate.obj", {}, {"crate.obj names bare.mtl, which is not beside it: the model shows without it"}));
  for (const char* gone : {"crate.mtl", "crate.png"}) {
    // The new model brings no side files of its own, so anything found here would be left over
    // from the old one. That is why replacing goes through deleteLocalAsset() and not just a
    // removal of the model file.
    EXPECT_FALSE(fs::exists(store("models") / "crate.obj.files" / gone)) << gone;
  }
  EXPECT_EQ(outsideStore(), before) << "the user's files are unchanged";
}

TEST_F(McpAssetTools, theImportLimitIsOneHundredMebibytesInclusive) {
  // The check refuses sizes greater than the limit, so 104857600 bytes pass and 104857601 do not.
  // Sounds serve here because their content is not inspected.
  sparse(home / "limit.wav", 104857600);
  sparse(home / "over.wav", 104857601);
  EXPECT_EQ(call("import_asset", {{"sourcePath", (home / "limit.wav").string()}, {"assetType", "sounds"}}),
            ZrvMcpTools::textResult(importedText("limit.wav")));
  EXPECT_EQ(fs::file_size(store("sounds") / "limit.wav"), 104857600u);
  EXPECT_EQ(call("import_asset", {{"sourcePath", (home / "over.wav").string()}, {"assetType", "sounds"}}),
            ZrvMcpTools::errorResult("sourcePath is not a readable file within the 100MB import limit: " +
                                     (home / "over.wav").string()));
  EXPECT_FALSE(fs::exists(store("sounds") / "over.wav"));
}

TEST_F(McpAssetTools, aTakenNameIsReplacedOnlyWithOverwrite) {
  put(home / "v1/rock.png", "first");
  put(home / "v2/rock.png", "second");
  const json first{{"sourcePath", (home / "v1/rock.png").string()}, {"assetType", "textures"}};
  const json second{{"sourcePath", (home / "v2/rock.png").string()}, {"assetType", "textures"}};
  ASSERT_EQ(call("import_asset", first), ZrvMcpTools::textResult(importedText("rock.png")));
  EXPECT_EQ(call("import_asset", second), ZrvMcpTools::errorResult(existsText("rock.png")));
  // The refusal came before the removal, so the first file is still whole.
  EXPECT_EQ(slurp(store("textures") / "rock.png"), "first");

  json replacing = second;
  replacing["overwrite"] = true;
  EXPECT_EQ(call("import_asset", replacing), ZrvMcpTools::textResult(importedText("rock.png")));
  EXPECT_EQ(slurp(store("textures") / "rock.png"), "second");
  std::size_t files = 0;
  // Adds 1 for a regular file and 0 for a folder.
  for (const auto& entry : fs::directory_iterator(store("textures"))) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u) << "no numbered copy beside it";
}

TEST_F(McpAssetTools, overwritingALinkReplacesTheLinkNotItsTarget) {
  put(home / "mine/original.png", "the user's own");
  put(home / "new.png", "imported");
  fs::create_directories(store("textures"));
  fs::create_symlink(home / "mine/original.png", store("textures") / "linked.png");
  // A link to nothing must still count as a taken name. The tool asks symlink_status(), which sees
  // the link itself; following it would report a free name, and a copy could then be written
  // through the link.
  fs::create_symlink(home / "nowhere.png", store("textures") / "dangling.png");

  for (const char* name : {"linked.png", "dangling.png"}) {
    const json arguments{{"sourcePath", (home / "new.png").string()}, {"assetType", "textures"}, {"name", name}};
    EXPECT_EQ(call("import_asset", arguments), ZrvMcpTools::errorResult(existsText(name)));
    json replacing = arguments;
    replacing["overwrite"] = true;
    EXPECT_EQ(call("import_asset", replacing), ZrvMcpTools::textResult(importedText(name)));
    // The link was removed first, so the copy is a file of its own.
    EXPECT_FALSE(fs::is_symlink(store("textures") / name)) << name;
    EXPECT_EQ(slurp(store("textures") / name), "imported") << name;
  }
  EXPECT_EQ(slurp(home / "mine/original.png"), "the user's own");
  // Nothing was created at the place the dangling link pointed to.
  EXPECT_FALSE(fs::exists(home / "nowhere.png"));
}

TEST_F(McpAssetTools, aFolderAtTheNameIsNeverRemoved) {
  put(home / "tree.fbx", "model");
  put(store("models") / "tree.fbx/inside.txt", "kept");
  // The empty folder is the telling case: fs::remove() deletes an empty folder but fails on a full
  // one, so only the check of the file type protects this one.
  fs::create_directories(store("models") / "empty.fbx");
  for (const char* name : {"tree.fbx", "empty.fbx"}) {
    for (const bool overwrite : {false, true}) {
      // The answer is the same with and without overwrite, and it comes before the model is
      // inspected, so the source need not be a real one.
      EXPECT_EQ(call("import_asset", {{"sourcePath", (home / "tree.fbx").string()},
                                      {"assetType", "models"},
                                      {"name", name},
                                      {"overwrite", overwrite}}),
                ZrvMcpTools::errorResult(existsText(name)))
          << name << " " << overwrite;
    }
    EXPECT_TRUE(fs::is_directory(store("models") / name)) << name;
  }
  EXPECT_EQ(slurp(store("models") / "tree.fbx/inside.txt"), "kept");
}

// The shipped assets guide names the user's own assets as import_asset
// answers and list_local_assets tells: "local:" and the file name.
TEST_F(McpAssetTools, theAssetsGuideWritesLocalNamesAsTheToolsGiveThem) {
  // The name has to be the one in the guide's example, since the phrase searched for below is
  // built from the tool's reply.
  put(home / "dl/coin.wav", "sound");
  const json imported = json::parse(
      textOf(call("import_asset", {{"sourcePath", (home / "dl/coin.wav").string()}, {"assetType", "sounds"}})));
  ASSERT_EQ(imported["reference"], "local:coin.wav");
  std::ifstream file(ZRV_TEST_MEDIA_DIR "/ai_kb.dat", std::ios::binary);
  // at() throws when the guide has no such section, which fails the test.
  const std::string guide =
      AiKnowledgeBase::decode(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()))
          .sections.at("assets");
  EXPECT_NE(guide.find("are named `local:` followed by the file name, for example `local:grass.png`"),
            std::string::npos);
  // Built from the live reply, so the guide and the tool cannot drift apart unnoticed.
  EXPECT_NE(guide.find("as its `reference`, for example `" + imported["reference"].get<std::string>() + "`"),
            std::string::npos);
  EXPECT_EQ(guide.find("local://"), std::string::npos) << "the engine's URL form is no name to write";
}

TEST_F(McpAssetTools, listingKeepsTheFilesOfEachTypesExtensions) {
  const std::string note = "  \"note\": \"Reference a file in game XML as local:<fileName>.\"";
  // With no store yet, each listed type still appears with an empty list. "note" sorts between
  // "models" and "sounds".
  EXPECT_EQ(call("list_local_assets", json::object()),
            ZrvMcpTools::textResult("{\n  \"models\": [],\n" + note + ",\n  \"sounds\": [],\n  \"textures\": []\n}"));

  put(store("models") / "Hero.FBX", "m");
  put(store("models") / "Tree.OBJ", "m");
  put(store("models") / "notes.txt", "text");
  put(store("models") / "noextension", "m");
  put(store("models") / "thumbs/Hero.png", "thumb");
  // Named like a model, but a folder, so it must not be listed.
  fs::create_directories(store("models") / "folder.obj");
  put(store("textures") / "b.png", "t");
  // One letter short of .jpeg: an extension has to match as a whole.
  put(store("textures") / "a.jpe", "t");
  put(store("sounds") / "beep.wav", "s");
  // Videos can be imported but are not among the listed types, so this file shows up nowhere and
  // "videos" is refused as a type below.
  put(store("videos") / "clip.mp4", "v");
  EXPECT_EQ(call("list_local_assets", json::object()),
            ZrvMcpTools::textResult("{\n  \"models\": [\n    \"Hero.FBX\",\n    \"Tree.OBJ\"\n  ],\n" + note +
                                    ",\n  \"sounds\": [\n    \"beep.wav\"\n  ],\n  \"textures\": [\n    \"b.png\"\n"
                                    "  ]\n}"));
  EXPECT_EQ(call("list_local_assets", {{"assetType", "sounds"}}),
            ZrvMcpTools::textResult("{\n" + note + ",\n  \"sounds\": [\n    \"beep.wav\"\n  ]\n}"));

  const json unknown = ZrvMcpTools::errorResult("Unknown assetType " + kDash +
                                                " use models | textures | sounds (or omit for all).");
  // The comparison is exact, in case and in spaces. A type that matches none leaves the listing
  // empty, and that is what yields the error.
  for (const char* type : {"Models", "videos", "shaders", "models "}) {
    EXPECT_EQ(call("list_local_assets", {{"assetType", type}}), unknown) << type;
  }
}

// The cloud list through the engine's HTTP client against a stand-in.
class McpUserAssets : public HeadlessEngineTest {
 protected:
  // The base comes first, as it sets up the engine; the tools are held by pointer so that they can
  // be made after it.
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    tools = std::make_unique<ZrvMcpTools>(nullptr, logs);
  }
  // The reverse of SetUp: the tools go while the engine still stands.
  void TearDown() override {
    tools.reset();
    AuthenticationManager::getInstance().dropSession();
    HeadlessEngineTest::TearDown();
  }
  void signIn() { signInThroughBrowser(AuthenticationManager::getInstance(), kToken, "bob"); }
  json call(const json& arguments) { return tools->call("list_user_assets", arguments); }
  std::string slotText() { return textOf(tools->call("get_operation_status", json::object())); }
  // Polls the engine's client, as the frame loop does, until the slot
  // leaves "running" or the bound is reached (some 30 s of 10 ms waits: a
  // request left at the default 30 s time-out would not end within it).
  bool settle() {
    for (int i = 0; i < 3000 && tools->operationSlot().state == "running"; ++i) {
      engine->getHttpClient()->pollEvents(10);
    }
    // False when the bound ran out with the operation still running.
    return tools->operationSlot().state != "running";
  }
  std::vector<StubRequest> listPosts() const {
    std::vector<StubRequest> found;
    for (const StubRequest& request : service.requests()) {
      // Filtered by path alone, so a request with the wrong method would still be seen.
      if (request.path == "/api/resources.php") found.push_back(request);
    }
    return found;
  }
  // The slot's end after one list request answered with `reply`.
  void fetch(const std::string& assetType, StubReply reply) {
    // The reply is set before the call, so the request cannot meet an older one. A failed ASSERT
    // in here ends only fetch(); the calling test goes on to its own checks.
    service.replaceReplies("POST", "/api/resources.php", std::move(reply));
    ASSERT_EQ(call({{"assetType", assetType}}),
              ZrvMcpTools::textResult("Fetching your cloud " + assetType + " " + kDash +
                                      " poll get_operation_status."));
    ASSERT_EQ(tools->operationSlot().state, "running");
    ASSERT_TRUE(settle());
  }

  // Made of characters that a form body must escape: / becomes %2F, + %2B, = %3D, & %26 and the
  // space %20. Unescaped, the & would start a new field and the + would be read as a space.
  static constexpr const char* kToken = "t/k+n=1&x y";
  StubHttpServer service;
  // Needs the address of the running stub, so it stays declared after it.
  ServiceAt serviceAt{service.baseUrl()};
  ZrvLogRingBuffer logs;
  std::unique_ptr<ZrvMcpTools> tools;
};

TEST_F(McpUserAssets, aReplyWithoutTheListKeyIsAnEmptyList) {
  signIn();
  // The reply has a list, but under the key of another type; it must not be passed off as the
  // models.
  fetch("models", StubReply::text(200, R"({"username":"bob","my_textures":[{"name":"a.png"}]})"));
  // The result is itself JSON text held in a JSON string, hence the doubled escapes.
  EXPECT_EQ(slotText(), "{\n  \"operation\": \"list_user_assets\",\n  \"result\": \"{\\n  \\\"my_models\\\": []\\n}\","
                        "\n  \"state\": \"done\"\n}");
  const std::vector<StubRequest> posts = listPosts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].method, "POST");
  EXPECT_EQ(posts[0].body, "action=getModels&token=t%2Fk%2Bn%3D1%26x%20y");
  EXPECT_EQ(posts[0].header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(McpUserAssets, eachTypeAsksForItsListAndPassesItThrough) {
  signIn();
  const struct {
    const char* type;
    const char* action;
    const char* key;
  } cases[] = {{"models", "getModels", "my_models"},
               {"textures", "getTextures", "my_textures"},
               {"sounds", "getSounds", "my_sounds"}};
  for (const auto& c : cases) {
    // Non-ASCII text and entries of mixed kinds: the tool hands the list on without looking into
    // it.
    const json list = json::array({{{"name", "x \xc3\xa9"}, {"size", 3}}, "plain"});
    fetch(c.type, StubReply::text(200, json{{c.key, list}, {"storage", {{"used_mb", 1}}}, {"username", "bob"}}.dump()));
    EXPECT_EQ(tools->operationSlot().state, "done") << c.type;
    // The reply's other fields are dropped. The inner parentheses keep the macro from splitting
    // its argument at the comma in the braces.
    EXPECT_EQ(tools->operationSlot().result, (json{{c.key, list}}.dump(2))) << c.type;
    // Requests pile up over the loop, so the last one belongs to this round.
    EXPECT_EQ(listPosts().back().body, std::string("action=") + c.action + "&token=t%2Fk%2Bn%3D1%26x%20y");
  }
}

TEST_F(McpUserAssets, failedRequestsAndBadRepliesFailTheSlot) {
  signIn();
  // The body is a valid list, yet the operation fails: the status is judged before the body is
  // read.
  fetch("models", StubReply::text(500, R"({"my_models":[]})"));
  EXPECT_EQ(tools->operationSlot().state, "failed");
  EXPECT_EQ(tools->operationSlot().error, "Request failed (status 500)");
  EXPECT_EQ(listPosts().size(), 1u) << "not asked again";

  std::string deep;
  // The brackets are never closed either, but the depth limit of 64 is met long before the end of
  // the text, so that is the reason given.
  for (int i = 0; i < 200; ++i) deep += "[";
  const struct {
    StubReply reply;
    std::string error;
  } cases[] = {
      {StubReply::text(404, "gone"), "Request failed (status 404)"},
      {StubReply::close(), "Request failed (status 0)"},
      {StubReply::text(200, "<html>"),
       "Bad response: [json.exception.parse_error.101] parse error at line 1, column 1: syntax error while parsing "
       "value - invalid literal; last read: '<'"},
      {StubReply::text(200, "[]"), "Bad response: [json.exception.type_error.306] cannot use value() with array"},
      {StubReply::text(200, deep), "Bad response: nested deeper than 64 levels"},
  };
  for (const auto& c : cases) {
    // Each round starts from the failed slot of the one before, which shows that a failure does
    // not block the next operation.
    fetch("models", c.reply);
    EXPECT_EQ(tools->operationSlot().state, "failed") << c.error;
    EXPECT_EQ(tools->operationSlot().error, c.error);
    EXPECT_EQ(tools->operationSlot().result, "");
  }

}

TEST_F(McpUserAssets, aServiceThatNeverAnswersFailsAfterTheRequestsTimeOut) {
  signIn();
  // Short enough to end well within the 30 s that settle() waits.
  tools->userAssetsTimeout = std::chrono::milliseconds(300);
  fetch("sounds", StubReply::hang());
  EXPECT_EQ(tools->operationSlot().state, "failed");
  EXPECT_EQ(tools->operationSlot().error, "Request failed (status 0)");
  // One connection: the request that timed out is not sent again.
  EXPECT_EQ(service.connectionCount(), 1u);
}

TEST_F(McpUserAssets, refusalsLeaveTheSlotAsItWas) {
  json refusal;
  // Begun and ended by hand to leave a known outcome in the slot; a refusal that reached
  // beginOperation() would replace it.
  ASSERT_TRUE(tools->beginOperation("list_projects", refusal));
  tools->finishOperation(true, "2 projects");
  const std::string finished = slotText();

  EXPECT_EQ(call({{"assetType", "models"}}),
            ZrvMcpTools::errorResult("Not logged in " + kDash + " cloud assets need the user to log in first."));
  const json wrongType = ZrvMcpTools::errorResult("list_user_assets requires assetType models | textures | sounds.");
  // Nobody is signed in, yet the answer is about the type: the type is checked before the login.
  for (const char* type : {"", "Models", "videos"}) EXPECT_EQ(call({{"assetType", type}}), wrongType) << type;
  EXPECT_EQ(call(json::object()), wrongType);
  EXPECT_EQ(slotText(), finished);

  signIn();
  EXPECT_EQ(call({{"assetType", "videos"}}), wrongType);
  engine.reset();
  // Made after the engine is gone: the type and the login pass, and the call stops at the missing
  // client, still before an operation begins.
  ZrvMcpTools engineless(nullptr, logs);
  EXPECT_EQ(engineless.call("list_user_assets", {{"assetType", "models"}}),
            ZrvMcpTools::errorResult("No HTTP client available."));
  EXPECT_EQ(slotText(), finished);
  EXPECT_TRUE(listPosts().empty());
}

TEST_F(McpUserAssets, aRunningOperationRefusesTheList) {
  signIn();
  json refusal;
  // Never finished, so the slot stays "running" for the rest of the test.
  ASSERT_TRUE(tools->beginOperation("save_shader", refusal));
  // The refusal comes from beginOperation(), and the tool returns it before it builds a request.
  EXPECT_EQ(call({{"assetType", "models"}}),
            ZrvMcpTools::errorResult("Another operation (save_shader) is still running " + kDash +
                                     " poll get_operation_status first."));
  EXPECT_EQ(tools->operationSlot().operation, "save_shader");
  EXPECT_TRUE(listPosts().empty());
}

TEST_F(McpUserAssets, aReplyAfterTheToolsAreGoneChangesNothing) {
  signIn();
  service.replaceReplies("POST", "/api/resources.php", StubReply::text(200, R"({"my_models":[]})"));
  ASSERT_FALSE(isError(call({{"assetType", "models"}})));
  // The request's callback still holds its ticket, but the ticket knows the tools only through a
  // weak pointer, so its report finds no owner and does nothing.
  tools.reset();
  MyHttpClient& client = *engine->getHttpClient();
  // Waits for both: the stub has seen the request and the client has no request left, which means
  // the callback's turn has passed. The bound is 2000 waits of 10 ms, some 20 s.
  for (int i = 0; i < 2000 && (service.requestCount() == 0 || client.hasActiveRequests()); ++i) client.pollEvents(10);
  EXPECT_EQ(service.requestCount(), 1u);
  EXPECT_FALSE(client.hasActiveRequests());
}

}  // namespace

TEST_F(McpAssetTools, aProjectFolderWhoseNameIsNotUtf8IsListedRepairedWithTheOthers) {
  const fs::path projects = LocalStorage::getProjectsPath();
  // The byte 0xff occurs in no UTF-8 text. Writing it as JSON makes the library throw by default,
  // so one such folder could cost the agent the whole list.
  for (const std::string name : {std::string("Good"), std::string("Bad\xff")}) {
    put(projects / name / "src.xml", "<Quillmoor3D/>");
  }
  const json result = call("list_projects", json::object());
  // The failure message uses the replacing handler, or printing a bad result could throw in its
  // turn.
  ASSERT_FALSE(result.value("isError", false)) << result.dump(-1, ' ', false, json::error_handler_t::replace);
  const json answer = json::parse(result["content"][0]["text"].get<std::string>());
  std::vector<std::string> listed = answer["localProjects"].get<std::vector<std::string>>();
  // A folder is read in no promised order.
  std::sort(listed.begin(), listed.end());
  // The bad byte comes back as U+FFFD, the replacement character, which is ef bf bd in UTF-8.
  EXPECT_EQ(listed, (std::vector<std::string>{"Bad\xef\xbf\xbd", "Good"}));
}
