// The shader tools on the whole editor: Shader blocks saved to the local
// store and to a stand-in service, and inserted back from presets, local
// files and cloud resources, with the slot used only on the cloud paths.
#include "editor/blocks/BlockDefaultsTemplate.h"
#include "editor/mcp/OperationTicket.h"
#include "editor/mcp/ZrvMcpTools.h"
#include "editor/shell/EditorGlTestFixture.h"
#include "editor/shell/ZrvLogRingBuffer.h"
#include "engine/document/CodeSchema.h"
#include "engine/script/ScriptParser.h"
#include "testing/FileText.h"
#include "testing/MultipartParts.h"
#include "utils/storage/FileManager.h"

#include <OgreResourceGroupManager.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Both blocks are named "fire" but differ in target and parameter, so a test can tell which was
// taken: "heat" belongs to the first in document order, "cold" to the one nested in the Level.
constexpr const char* kGame = R"(<Quillmoor3D name="shaded">
  <Shader name="fire" target="Material"><ShaderParam name="heat" type="float" value="1"/></Shader>
  <Level name="A">
    <Cube name="box" x="0" y="0" z="0" width="100" height="100" depth="100"/>
    <Shader name="fire" target="Screen"><ShaderParam name="cold" type="float" value="2"/></Shader>
  </Level>
</Quillmoor3D>)";
constexpr const char* kCloudShader = R"(<Shader name="cloudy" target="Screen"><ShaderParam name="fog"/></Shader>)";
// The tools' constants are local to their own source file, so the texts are repeated here; a
// change of wording has to be made in both places.
constexpr const char* kNotSignedIn = "Not logged in \xe2\x80\x94 cloud shaders need the user to log in first.";
constexpr const char* kProjectChanged =
    "The project changed while the shader was loading \xe2\x80\x94 nothing was inserted.";

// Yields the text alone and ignores whether the reply is an error. Comparing a reply with
// textResult or errorResult checks all of it.
std::string resultText(const json& result) { return result["content"][0]["text"].get<std::string>(); }

// Every regular file below `root` with its bytes.
std::map<std::string, std::string> filesBelow(const fs::path& root) {
  // Keyed by path with the content as value, so comparing two snapshots shows a file that was
  // added, removed or rewritten.
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[entry.path().string()] = readFileText(entry.path());
  }
  return files;
}

// Compares field by field; a field added to OperationSlot goes unnoticed by the tests until it is
// added here.
bool sameSlot(const OperationSlot& a, const OperationSlot& b) {
  return a.operation == b.operation && a.state == b.state && a.result == b.result && a.error == b.error &&
         a.progress == b.progress && a.phase == b.phase;
}

}  // namespace

// Runs the tools against a real editor holding kGame. Tests start calls through call(), run frames
// until the slot leaves "running", then read the slot and the document.
class McpShaderToolsGlTest : public EditorChromeGlTest {
 protected:
  void SetUp() override {
    EditorChromeGlTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so without this check
    // the code below would go on with an editor that may not exist.
    if (HasFatalFailure()) return;
    tools = std::make_unique<ZrvMcpTools>(editor.get(), logs);
    ASSERT_TRUE(editor->applyAiEditedXml(kGame));
    settle();
  }
  void TearDown() override {
    // The tools hold a plain pointer to the editor, so they go before the base class tears it
    // down.
    tools.reset();
    // Set only by useShaderPresets; for other tests it is null and the parser's schema stays as it
    // is.
    if (shippedSchema) editor->getScriptParser()->schema = shippedSchema;
    // The template cache is not owned by the fixture, so templates read from this test's media
    // folder could otherwise be served to a later test.
    BlockDefaultsTemplate::dropCache();
    EditorChromeGlTest::TearDown();
  }
  json call(const std::string& name, const json& arguments = json::object()) { return tools->call(name, arguments); }
  // The assertion returns from this helper only. The caller continues after a timeout, though the
  // test is already marked as failed.
  void settle() { ASSERT_TRUE(framesUntil([this] { return editor->scriptLoadsInFlight == 0; })); }
  // A reference to the live slot: a test that wants to compare before and after must take a copy.
  const OperationSlot& slot() { return tools->operationSlot(); }
  // Any state but "running" ends the wait, "idle" included, so it also succeeds at once if no
  // operation was started. Tests therefore check the state and operation afterwards.
  bool slotSettles() { return framesUntil([this] { return slot().state != "running"; }); }
  fs::path shaderFolder() { return fs::path(LocalStorage::getRootPath()) / "Assets" / "shaders"; }
  // Counts blocks at every depth, so kGame yields 2 for "fire".
  int shadersNamed(const std::string& name) {
    int count = 0;
    for (const pugi::xpath_node& found : editor->getSourceXml()->select_nodes("//Shader")) {
      count += name == found.node().attribute("name").value() ? 1 : 0;
    }
    return count;
  }
  int shaderCount() { return static_cast<int>(editor->getSourceXml()->select_nodes("//Shader").size()); }
  // The shipped schema with four shader presets: targets Material, Screen
  // and none in their templates, and one without a template.
  void useShaderPresets() {
    const fs::path media = home / "media";
    // The file name is the preset's command name, while the name inside the template is what the
    // inserted block is called: "GlowPreset" against "glow". LostPreset gets no file.
    writeFileText(media / "shaders" / "GlowPreset.xml", R"(<Shader name="glow" target="Material"/>)");
    writeFileText(media / "shaders" / "BlurPreset.xml", R"(<Shader name="blur" target="Screen"/>)");
    writeFileText(media / "shaders" / "PlainPreset.xml", R"(<Shader name="plain"/>)");
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation(media.string(), "FileSystem", Ogre::RGN_DEFAULT);
    // Ogre throws when asked to destroy a group that doesn't exist, hence the test first. Group
    // and cache are both dropped so that templates are looked up again with the new location in
    // place.
    if (groups.resourceGroupExists("ShaderPresets")) groups.destroyResourceGroup("ShaderPresets");
    BlockDefaultsTemplate::dropCache();
    std::string text = FileManager::openFile("codeSchema.xml", Ogre::RGN_DEFAULT);
    const std::size_t end = text.find("</commands>");
    // This leaves only the helper, so the calling test has to check HasFatalFailure before it
    // relies on the presets.
    ASSERT_NE(end, std::string::npos);
    // PlainPreset has no caption, which makes its command name the caption. GroundPreset is a
    // preset of another kind and must not show up among the shaders. The listing test expects
    // exactly the other four, in this order.
    text.insert(end, R"xml(
      <command name="GlowPreset" en_caption="Glow" assetLibraryPreset="Shader"/>
      <command name="BlurPreset" en_caption="Blur (Screen)" assetLibraryPreset="Shader"/>
      <command name="PlainPreset" assetLibraryPreset="Shader"/>
      <command name="LostPreset" en_caption="Lost" assetLibraryPreset="Shader"/>
      <command name="GroundPreset" assetLibraryPreset="Material"/>
    )xml");
    writeFileText(home / "fixtureSchema.xml", text);
    // The shipped schema must be kept before it is replaced on the next line, since TearDown puts
    // it back from here.
    shippedSchema = editor->getScriptParser()->schema;
    editor->getScriptParser()->schema = CodeSchema::fromFile((home / "fixtureSchema.xml").string());
  }

  // Declared before the tools that are built with it: members are destroyed in reverse order, so
  // the buffer outlives them.
  ZrvLogRingBuffer logs;
  std::unique_ptr<ZrvMcpTools> tools;
  std::shared_ptr<CodeSchema> shippedSchema;
};

TEST_F(McpShaderToolsGlTest, aLocalSaveUnderAnotherNameLoadsBackOnce) {
  EXPECT_EQ(call("save_shader", {{"name", "fire"}, {"location", "local"}, {"saveAs", "blaze"}}),
            ZrvMcpTools::textResult("Saved local shader 'blaze.xml'."));

  // The first block of that name in document order, renamed, without ids.
  pugi::xml_document saved;
  ASSERT_TRUE(saved.load_string(readFileText(shaderFolder() / "blaze.xml").c_str()));
  const pugi::xml_node shader = saved.document_element();
  EXPECT_STREQ(shader.name(), "Shader");
  EXPECT_STREQ(shader.attribute("name").value(), "blaze");
  // "heat" shows that the Material block was saved and not the Screen block of the same name.
  EXPECT_STREQ(shader.child("ShaderParam").attribute("name").value(), "heat");
  EXPECT_TRUE(saved.select_nodes("//@id | //@guidId").empty());
  // The new name goes into the saved copy only; both blocks in the project keep theirs.
  EXPECT_EQ(shadersNamed("fire"), 2);
  EXPECT_EQ(shadersNamed("blaze"), 0);

  // Content decides, not the name: the unchanged block is the shader.
  const int before = shaderCount();
  // The file says "blaze", but apart from the name it equals the project's "fire" block, so that
  // block's name is the answer and the count stays the same.
  EXPECT_EQ(call("load_shader", {{"name", "blaze"}, {"source", "local"}}), ZrvMcpTools::shaderInsertResult("fire"));
  EXPECT_EQ(shaderCount(), before);
  pugi::xml_node heat = element("heat");
  // The project's block now has heat 5 while the file still has 1. They no longer match, so the
  // next load inserts a block of its own.
  editor->store().setAttribute(heat, "value", "5");
  EXPECT_EQ(call("load_shader", {{"name", "blaze"}, {"source", "local"}}), ZrvMcpTools::shaderInsertResult("blaze"));
  EXPECT_EQ(shaderCount(), before + 1);
  // An inserted shader becomes the last child of the root element, not of the Level.
  const pugi::xml_node inserted = editor->getSourceXml()->document_element().last_child();
  EXPECT_STREQ(inserted.attribute("name").value(), "blaze");
  EXPECT_STREQ(inserted.child("ShaderParam").attribute("name").value(), "heat");
  // The same shader again, by its file name: the block already there answers.
  EXPECT_EQ(call("load_shader", {{"name", "blaze.xml"}, {"source", "local"}}),
            ZrvMcpTools::shaderInsertResult("blaze"));
  EXPECT_EQ(shaderCount(), before + 1);

  // A present empty saveAs is used as given, not replaced by the name.
  EXPECT_EQ(call("save_shader", {{"name", "fire"}, {"location", "local"}, {"saveAs", ""}}),
            ZrvMcpTools::errorResult("Local shader save failed."));
  // The file exists and is well-formed, so reading succeeds and it is the insertion that fails.
  // That gives another error than a file that isn't found.
  writeFileText(shaderFolder() / "ground.xml", R"(<Material name="ground"/>)");
  EXPECT_EQ(call("load_shader", {{"name", "ground"}, {"source", "local"}}),
            ZrvMcpTools::errorResult("Shader XML could not be inserted."));
  // Local saves and loads finish within the call and don't claim the slot, not even when they
  // fail.
  EXPECT_EQ(slot().state, "idle");
}

TEST_F(McpShaderToolsGlTest, namesThatLeaveTheShaderFolderAreRefused) {
  // An ordinary save first shows that the tool works here, so the refusals below are due to the
  // names.
  ASSERT_EQ(resultText(call("save_shader", {{"name", "fire"}, {"location", "local"}})),
            "Saved local shader 'fire.xml'.");
  // Shaders a traversing name would reach, were it joined as given.
  const fs::path root = LocalStorage::getRootPath();
  // Seen from Assets/shaders, "../x" and "sub/../../x" would both end at this file, and "../../x"
  // at the one in the root.
  writeFileText(root / "Assets" / "x.xml", R"(<Shader name="assetsLevel"/>)");
  writeFileText(root / "x.xml", R"(<Shader name="rootLevel"/>)");
  // Loading tries the name as given before it adds ".xml", so the file without extension covers
  // that first attempt.
  writeFileText(root / "x", R"(<Shader name="rootLevelBare"/>)");
  const auto before = filesBelow(home / "Documents");
  // The machine may already have such a file, so the test compares its existence before and after
  // instead of expecting it to be absent.
  const bool rootedExisted = fs::exists("/tmp/x.xml");
  const int shaders = shaderCount();

  for (const char* name : {"../x", "../../x", "/tmp/x", "sub/../../x"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(call("save_shader", {{"name", "fire"}, {"location", "local"}, {"saveAs", name}}),
              ZrvMcpTools::errorResult("Local shader save failed: cannot write " + std::string(name) +
                                       ".xml: an asset cannot be stored under that name"));
    // The load reports a refused name like a missing file, although files that it would reach
    // exist.
    EXPECT_EQ(call("load_shader", {{"name", name}, {"source", "local"}}),
              ZrvMcpTools::errorResult("Local shader '" + std::string(name) + "' not found."));
  }
  // Compares content as well as paths, so overwriting one of the planted files would also fail the
  // test.
  EXPECT_EQ(filesBelow(home / "Documents"), before);
  EXPECT_EQ(fs::exists("/tmp/x.xml"), rootedExisted);
  EXPECT_EQ(shaderCount(), shaders);
  EXPECT_EQ(slot().state, "idle");
}

TEST_F(McpShaderToolsGlTest, presetsAreListedWithTheirTargetAndInsertedAsShaderBlocks) {
  useShaderPresets();
  ASSERT_FALSE(HasFatalFailure());
  writeFileText(shaderFolder() / "b.xml", "<Shader name=\"b\"/>");
  // The listing doesn't filter by extension; whatever lies in the shader folder is reported.
  writeFileText(shaderFolder() / "a notes.txt", "not a shader, listed all the same");
  // A file name that is not UTF-8 is listed, not a reason to fail.
  writeFileText(shaderFolder() / "c\xff.xml", "<Shader name=\"c\"/>");

  const std::string listing = resultText(call("list_shaders"));
  // Parsing and dumping again must give the same text, which fixes the two-space indentation and
  // shows that the reply is valid JSON.
  EXPECT_EQ(listing, json::parse(listing).dump(2));
  // The invalid byte in the file name arrives as the replacement character U+FFFD. PlainPreset and
  // LostPreset show the fallback target "Material", one for a template without target, the other
  // for no template.
  EXPECT_EQ(json::parse(listing),
            json::parse(R"json({
              "cloudShaders": "skipped \u2014 not logged in",
              "localShaders": ["a notes.txt", "b.xml", "c\ufffd.xml"],
              "publicShaders": [
                {"caption": "Glow", "command": "GlowPreset", "target": "Material"},
                {"caption": "Blur (Screen)", "command": "BlurPreset", "target": "Screen"},
                {"caption": "PlainPreset", "command": "PlainPreset", "target": "Material"},
                {"caption": "Lost", "command": "LostPreset", "target": "Material"}
              ]})json"));
  EXPECT_EQ(slot().state, "idle");

  // "Cube" is no shader preset, "GroundPreset" is a preset of another kind and "Nothing" is
  // unknown, so these three stop at the preset check. "LostPreset" passes it and fails only for
  // want of a template.
  const struct {
    const char* name;
    const char* error;
  } refused[] = {
      {"Cube", "'Cube' is not a shader preset \xe2\x80\x94 list_shaders shows the available preset command names."},
      {"GroundPreset",
       "'GroundPreset' is not a shader preset \xe2\x80\x94 list_shaders shows the available preset command names."},
      {"Nothing", "'Nothing' is not a shader preset \xe2\x80\x94 list_shaders shows the available preset command names."},
      {"LostPreset", "Preset template missing for LostPreset."},
  };
  const int before = shaderCount();
  for (const auto& c : refused) {
    EXPECT_EQ(call("load_shader", {{"name", c.name}, {"source", "public"}}), ZrvMcpTools::errorResult(c.error))
        << c.name;
  }
  EXPECT_EQ(shaderCount(), before);

  EXPECT_EQ(call("load_shader", {{"name", "BlurPreset"}, {"source", "public"}}),
            ZrvMcpTools::shaderInsertResult("blur"));
  const pugi::xml_node inserted = editor->getSourceXml()->document_element().last_child();
  EXPECT_STREQ(inserted.name(), "Shader");
  EXPECT_STREQ(inserted.attribute("name").value(), "blur");
  // The template file has no shaderType; the attribute is added on the way to the document and
  // holds the preset's command name.
  EXPECT_STREQ(inserted.attribute("shaderType").value(), "BlurPreset");
  EXPECT_STREQ(inserted.attribute("target").value(), "Screen");
  // A second load meets an equal block and answers with its name, so the count stays one above the
  // start.
  EXPECT_EQ(call("load_shader", {{"name", "BlurPreset"}, {"source", "public"}}),
            ZrvMcpTools::shaderInsertResult("blur"));
  EXPECT_EQ(shaderCount(), before + 1);
  EXPECT_EQ(slot().state, "idle");
}

TEST_F(McpShaderToolsGlTest, theCloudListIsFetchedOnlyWhenSignedInAndTheSlotIsFree) {
  const std::string reply = R"({"resources":[{"id":"4","name":"cloudy"}]})";
  service.replyToBody("POST", "/api/resources.php", "action=list&resource_type=shader", StubReply::text(200, reply));
  // Each evaluation is a complete list_shaders call, which may itself start a fetch; it is not a
  // look at a stored value.
  const auto cloudShaders = [this] { return json::parse(resultText(call("list_shaders")))["cloudShaders"]; };

  EXPECT_EQ(cloudShaders(), "skipped \xe2\x80\x94 not logged in");
  EXPECT_EQ(slot().state, "idle");

  signIn();
  json refusal;
  // The test claims the slot by hand, so it stays busy until finishOperation below, however many
  // frames pass.
  ASSERT_TRUE(tools->beginOperation("export_game", refusal));
  // Gives progress and phase distinct values, so the comparison below would notice if the refused
  // claim reset them.
  tools->updateOperationProgress(0.5f, "Zipping");
  // This has to be a copy. A reference from slot() would be compared with itself and match
  // whatever happened.
  const OperationSlot running = slot();
  EXPECT_EQ(cloudShaders(), "skipped \xe2\x80\x94 another operation is running, retry for the cloud list");
  EXPECT_TRUE(sameSlot(slot(), running));
  tools->finishOperation(true, "/tmp/game.zip");

  EXPECT_EQ(cloudShaders(), "fetching \xe2\x80\x94 poll get_operation_status");
  EXPECT_EQ(slot().operation, "list_shaders");
  ASSERT_TRUE(slotSettles());
  EXPECT_EQ(slot().state, "done");
  // The result is the body of the service's reply, unparsed.
  EXPECT_EQ(slot().result, reply);
  const auto sent = posts();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().body, "action=list&resource_type=shader&token=tok");
}

TEST_F(McpShaderToolsGlTest, aCloudLoadAnsweredAfterAnotherProjectOpenedInsertsNothing) {
  signIn();
  service.replyToBody("POST", "/api/resources.php", "action=getByName", StubReply::text(200, kCloudShader));
  const fs::path other = home / "Documents" / "Zorvane3D" / "Projects" / "Other";
  writeFileText(other / "src.xml", kStartupGame);

  // Two different ways to replace the open project; either must make the pending load give up.
  const struct {
    const char* how;
    std::function<void()> open;
  } cases[] = {
      {"local open_project",
       [this] {
         std::string error;
         // Inside a lambda the assertion returns from the lambda only; the test goes on, marked as
         // failed.
         ASSERT_TRUE(editor->openLocalProjectHeadless("Other", error)) << error;
       }},
      {"new_project",
       [this] {
         std::string error;
         ASSERT_TRUE(editor->newProjectHeadless(error)) << error;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // This reply only says that the load has started; the outcome comes later through the slot.
    EXPECT_EQ(call("load_shader", {{"name", "cloudy"}, {"source", "cloud"}}),
              ZrvMcpTools::textResult("Cloud shader load started \xe2\x80\x94 poll get_operation_status."));
    // In the same frame: the reply is handled only by a later frame's pump.
    c.open();
    ASSERT_TRUE(slotSettles());
    EXPECT_EQ(slot().operation, "load_shader");
    EXPECT_EQ(slot().state, "failed");
    EXPECT_EQ(slot().error, kProjectChanged);
    // Lets the newly opened project finish its script loads before its document is searched.
    settle();
    EXPECT_EQ(shadersNamed("cloudy"), 0);
  }
  EXPECT_EQ(posts().back().body, "action=getByName&name=cloudy&resource_type=shader&token=tok");

  // Answered in the project it was asked for, it is inserted.
  EXPECT_EQ(resultText(call("load_shader", {{"name", "cloudy"}, {"source", "cloud"}})),
            "Cloud shader load started \xe2\x80\x94 poll get_operation_status.");
  // No project is opened between this call and its reply, so the serial still matches and the same
  // stubbed answer is inserted into the project opened by the last case.
  ASSERT_TRUE(slotSettles());
  EXPECT_EQ(slot().state, "done");
  EXPECT_EQ(slot().result, "Inserted shader 'cloudy'.");
  EXPECT_EQ(shadersNamed("cloudy"), 1);
  EXPECT_STREQ(editor->getSourceXml()->document_element().last_child().attribute("name").value(), "cloudy");
}

TEST_F(McpShaderToolsGlTest, aCloudLoadOfWhatIsNoShaderFailsTheSlot) {
  signIn();
  // The answer is well-formed XML with status 200, so the download counts as a success and the
  // failure comes from the insertion.
  service.replyToBody("POST", "/api/resources.php", "action=getByName",
                      StubReply::text(200, R"(<Material name="m"/>)"));
  const int before = shaderCount();
  // The call must not report an error, because the outcome is unknown until the reply arrives. The
  // default false stands in when the reply has no "isError".
  ASSERT_FALSE(call("load_shader", {{"name", "m"}, {"source", "cloud"}}).value("isError", false));
  ASSERT_TRUE(slotSettles());
  EXPECT_EQ(slot().state, "failed");
  EXPECT_EQ(slot().error, "Shader XML could not be inserted.");
  EXPECT_EQ(shaderCount(), before);
}

TEST_F(McpShaderToolsGlTest, aCloudSaveListsThenCreatesAndHoldsTheSlotMeanwhile) {
  signIn();
  // The save asks for the list first. "blaze" is not in it, so the upload has to create a resource
  // and must not reuse id 4, which belongs to "other".
  service.replyToBody("POST", "/api/resources.php", "action=list&resource_type=shader",
                      StubReply::text(200, R"({"resources":[{"id":"4","name":"other"}]})"));
  serveResource(StubReply::text(200, R"({"success":true,"id":"9"})"));

  EXPECT_EQ(call("save_shader", {{"name", "fire"}, {"location", "cloud"}, {"saveAs", "blaze"}}),
            ZrvMcpTools::textResult("Cloud shader save started \xe2\x80\x94 poll get_operation_status."));
  // No frame runs between the two calls, so the save still holds the slot and the load is refused
  // with the name of the running operation.
  EXPECT_EQ(call("load_shader", {{"name", "cloudy"}, {"source", "cloud"}}),
            ZrvMcpTools::errorResult(
                "Another operation (save_shader) is still running \xe2\x80\x94 poll get_operation_status first."));
  ASSERT_TRUE(slotSettles());
  EXPECT_EQ(slot().operation, "save_shader");
  EXPECT_EQ(slot().state, "done");
  EXPECT_EQ(slot().result, "Saved cloud shader 'blaze'.");

  const auto sent = posts();
  ASSERT_GE(sent.size(), 2u);
  // The last two requests are the list and then the upload, so the list is the last but one.
  EXPECT_EQ(sent[sent.size() - 2].body, "action=list&resource_type=shader&token=tok");
  // No listed shader has the name: a new resource, the first block renamed.
  std::map<std::string, std::string> fields;
  for (const MultipartPart& part : multipartPartsOf(sent.back())) fields[part.name] = part.value;
  EXPECT_EQ(fields["action"], "saveResource");
  EXPECT_EQ(fields["resource_name"], "blaze");
  EXPECT_EQ(fields["resource_type"], "shader");
  // count() is used because operator[] would insert the missing key and hide its absence.
  EXPECT_EQ(fields.count("id"), 0u);
  pugi::xml_document uploaded;
  ASSERT_TRUE(uploaded.load_string(fields["xml_content"].c_str()));
  EXPECT_STREQ(uploaded.document_element().attribute("name").value(), "blaze");
  EXPECT_STREQ(uploaded.document_element().child("ShaderParam").attribute("name").value(), "heat");
  EXPECT_TRUE(uploaded.select_nodes("//@id | //@guidId").empty());
  EXPECT_EQ(shadersNamed("fire"), 2);
}

TEST_F(McpShaderToolsGlTest, failuresOfCloudWorkLandInTheSlotsError) {
  signIn();
  // One stub serves two cases: list_shaders asks for this list directly, and a cloud save asks for
  // it before it uploads.
  service.replyToBody("POST", "/api/resources.php", "action=list&resource_type=shader",
                      StubReply::text(404, "{}"));
  // The trailing "&" ends the name, so the stub answers for "junk" and not for a longer name that
  // starts with it. The body isn't XML, so the load fails before anything reaches the insertion.
  service.replyToBody("POST", "/api/resources.php", "action=getByName&name=junk&",
                      StubReply::text(200, "no document here"));
  const struct {
    const char* tool;
    json arguments;
    const char* error;
  } cases[] = {
      {"save_shader", {{"name", "fire"}, {"location", "cloud"}}, "Server returned status 404"},
      {"load_shader", {{"name", "junk"}, {"source", "cloud"}}, "Invalid resource format"},
      {"list_shaders", json::object(), "Server returned status 404"},
  };
  const int before = shaderCount();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    ASSERT_FALSE(call(c.tool, c.arguments).value("isError", false));
    ASSERT_TRUE(slotSettles());
    // The slot still holds the previous case's failure when the next one starts, so the new
    // operation name shows that a failed slot can be claimed again.
    EXPECT_EQ(slot().operation, c.tool);
    EXPECT_EQ(slot().state, "failed");
    EXPECT_EQ(slot().error, c.error);
    EXPECT_EQ(slot().result, "");
  }
  EXPECT_EQ(shaderCount(), before);
}

TEST_F(McpShaderToolsGlTest, badInputIsRefusedAndLeavesTheSlotAsItWas) {
  json refusal;
  // A finished operation leaves recognisable content in the slot without blocking it. A call that
  // claimed the slot by mistake would succeed in doing so and change that content.
  ASSERT_TRUE(tools->beginOperation("list_projects", refusal));
  tools->finishOperation(true, "earlier result");
  const OperationSlot earlier = slot();
  const std::string before = persisted();

  const std::string saveUsage = "save_shader requires 'name' and location local | cloud.";
  const std::string loadUsage = "load_shader requires 'name' and source public | local | cloud.";
  // The test is signed out, so "ghost" with location "cloud" shows that a missing block is
  // reported before the missing sign-in. "Fire" and "Local" show that names and locations are
  // case-sensitive.
  const struct {
    const char* tool;
    json arguments;
    std::string error;
  } cases[] = {
      {"save_shader", json::object(), saveUsage},
      {"save_shader", {{"name", "fire"}}, saveUsage},
      {"save_shader", {{"name", "fire"}, {"location", "Local"}}, saveUsage},
      {"save_shader", {{"name", ""}, {"location", "local"}}, saveUsage},
      {"save_shader", {{"name", "ghost"}, {"location", "cloud"}}, "No <Shader name=\"ghost\"> block in the project."},
      {"save_shader", {{"name", "ghost"}, {"location", "local"}}, "No <Shader name=\"ghost\"> block in the project."},
      {"save_shader", {{"name", "Fire"}, {"location", "local"}}, "No <Shader name=\"Fire\"> block in the project."},
      {"save_shader", {{"name", "fire"}, {"location", "cloud"}}, kNotSignedIn},
      {"load_shader", json::object(), loadUsage},
      {"load_shader", {{"name", "fire"}, {"source", "web"}}, loadUsage},
      {"load_shader", {{"name", ""}, {"source", "local"}}, loadUsage},
      {"load_shader", {{"name", "cloudy"}, {"source", "cloud"}}, kNotSignedIn},
      {"load_shader", {{"name", "missing"}, {"source", "local"}}, "Local shader 'missing' not found."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call(c.tool, c.arguments), ZrvMcpTools::errorResult(c.error)) << c.tool << " " << c.arguments;
    // Checked after each case, so a failure points to the call that touched the slot.
    EXPECT_TRUE(sameSlot(slot(), earlier)) << c.tool << " " << c.arguments;
  }
  // A wrong type is not a usage error: the JSON library throws while the argument is read, before
  // anything is written.
  EXPECT_THROW(call("save_shader", {{"name", "fire"}, {"location", "local"}, {"saveAs", 5}}), json::type_error);
  EXPECT_THROW(call("load_shader", {{"name", 5}, {"source", "local"}}), json::type_error);
  // An array has no named values to read, so even the lookup with a default throws.
  EXPECT_THROW(call("load_shader", json::array()), json::type_error);
  EXPECT_TRUE(sameSlot(slot(), earlier));
  EXPECT_EQ(persisted(), before);
  // The save with a numeric saveAs must not have fallen back to the block's own name.
  EXPECT_FALSE(fs::exists(shaderFolder() / "fire.xml"));
}
