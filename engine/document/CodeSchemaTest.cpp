/*
 * Pins down how CodeSchema answers lookups on a loaded schema file and how it words the error when
 * that file cannot be used. The lookup tests share one XML text, which is written to disk and
 * loaded anew for each test, and they compare node lists by turning them into strings. Their
 * expectations rest on small oddities in that text, such as repeated names and flags spelled in
 * several ways, so an edit to one element can change several tests. The later tests write their
 * own files and compare whole exception messages, through the resource fixture, through fromFile
 * and through a bare OGRE root.
 */
#include "engine/document/SchemaTestFixture.h"

#include <OgreResourceGroupManager.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Zorvane3D;
using Zorvane3D::Testing::SchemaTest;
namespace fs = std::filesystem;

namespace {

// The irregularities are what the expectations test. Cube stands twice with different captions and
// attributes, its Width and width differ only in case, Lower's category differs from "3D Models"
// only in case, flags are spelled "1", "true", "yes", "no", "0" and "False", and the last command
// has no name. Order matters too, because lists are compared in document order and group
// priorities are positions.
const char* const kFixture = R"(<?xml version="1.0" encoding="utf-8"?>
<Zorvane3D>
  <commands>
    <command name="Cube" category="3D Models" en_caption="First cube"/>
    <command name="Sphere" category="3D Models" hasAssets="1" varPicker="1">
      <attribute name="texture" type="picture" hasAssets="true"/>
    </command>
    <command name="Cube" category="3D Models" en_caption="Cube" editor="False" varPicker="true" hasAssets="true">
      <attribute name="Width" type="number" default="100" glow="1"/>
      <attribute name="texture" type="picture" hasAssets="true" default="stone.jpg"/>
      <attribute name="assetsFolder" type="string"/>
      <attribute name="normalMap" type="picture" assetConfig="true" hasAssets="1" glow="yes"/>
      <attribute name="name" type="string" autoName="true" default=""/>
      <attribute name="width" type="int" default="7"/>
    </command>
    <command name="Label" category="2D Models" editor="0"/>
    <command name="Sun" category="Light" editor="false" en_caption=""/>
    <command name="Lower" category="3d models"/>
    <command name="Wait" assetLibraryPreset="Shader">
      <attribute name="seconds" type="number" autoName="true"/>
      <attribute name="name" type="string" autoName="no"/>
    </command>
    <command name="Loose"/>
    <command category="Assets"/>
  </commands>
  <categories>
    <category name="3D Models" blockColor="#ff0000"/>
    <category name="Light"/>
    <category name="3D Models" blockColor="#00ff00"/>
  </categories>
  <categories>
    <category name="Ignored"/>
  </categories>
  <globalCommands>
    <command name="print"/>
  </globalCommands>
  <attributeGroups>
    <group name="Position"/>
    <group name="Size" defaultOpen="no"/>
    <group name="Physics" defaultOpen="true"/>
    <other name="NotAGroup"/>
    <group name="Position" defaultOpen="false"/>
  </attributeGroups>
  <engineCommands>
    <command name="Cube"/>
    <command name="Wait"/>
    <command name="Label"/>
  </engineCommands>
</Zorvane3D>
)";

// pugixml gives "" for an absent attribute, so a node without a name still adds an entry, and the
// result has as many strings as there were nodes.
std::vector<std::string> names(const std::vector<pugi::xml_node>& nodes) {
  std::vector<std::string> result;
  for (const auto& node : nodes) result.emplace_back(node.attribute("name").value());
  return result;
}

// Tells the two Cube commands apart, which their names cannot: one gives "First cube", the other
// "Cube".
std::vector<std::string> captions(const std::vector<pugi::xml_node>& nodes) {
  std::vector<std::string> result;
  for (const auto& node : nodes) result.push_back(CodeSchema::getCommandCaption(node));
  return result;
}

// Gives the exception's text so that it can be compared whole. The fixed text for a call that
// throws nothing turns an absent error into an ordinary mismatch, and lets a test expect success
// in the same way. What is not derived from std::exception passes through to GoogleTest.
std::string thrownMessage(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "nothing thrown";
}

class CodeSchemaFixture : public SchemaTest {
 protected:
  // This initializer can call load() because the base class members, the OGRE root and the folder,
  // are constructed before it. GoogleTest builds a new fixture object for each test, so each one
  // queries a freshly loaded schema.
  std::unique_ptr<CodeSchema> schema = load(kFixture);
};

using Strings = std::vector<std::string>;

}  // namespace

// Lookup by name yields the second Cube, but the unfiltered list still holds both, and the
// nameless command as well: nine entries in all.
TEST_F(CodeSchemaFixture, commandsAreFoundByExactNameAndTheLaterDuplicateWins) {
  EXPECT_EQ(CodeSchema::getCommandCaption(schema->getCommand("Cube")), "Cube");
  EXPECT_FALSE(schema->getCommand("cube"));
  EXPECT_FALSE(schema->getCommand("Missing"));
  // Asked twice on purpose: a name that was not found must give the same answer the second time.
  EXPECT_FALSE(schema->getCommand("Missing"));
  // Sphere has no en_caption and falls back to its name, while Sun's en_caption is present but
  // empty and stays empty.
  EXPECT_EQ(captions(schema->getCommands("")), (Strings{"First cube", "Sphere", "Cube", "Label", "", "Lower", "Wait",
                                                        "Loose", ""}));
}

// The filter is matched as a part of the name, so "ub" finds both Cube commands. Four spellings
// run against one schema, so an answer kept from one filter must also be right for the next.
TEST_F(CodeSchemaFixture, commandFilterIgnoresLetterCaseAndIsRemembered) {
  for (const char* filter : {"Cube", "CUBE", "ub", "cUb"}) {
    EXPECT_EQ(captions(schema->getCommands(filter)), (Strings{"First cube", "Cube"})) << filter;
  }
  EXPECT_EQ(names(schema->getCommands("o")), (Strings{"Lower", "Loose"}));
  EXPECT_TRUE(schema->getCommands("nothing").empty());
}

TEST_F(CodeSchemaFixture, attributeLookupIgnoresLetterCaseAndTakesTheFirstMatch) {
  // Cube declares Width as "number" and, further down, width as "int". Both spellings reach the
  // first, so even the exact match "width" gives "number".
  EXPECT_EQ(schema->getAttributeType("Cube", "WIDTH"), "number");
  EXPECT_EQ(schema->getAttributeType("Cube", "width"), "number");
  EXPECT_EQ(schema->getAttributeType("Cube", "Texture"), "picture");
  EXPECT_TRUE(schema->isAttributeExists("Cube", "AssetsFolder"));
  EXPECT_EQ(schema->getAttributeType("Cube", "depth"), "");
  EXPECT_FALSE(schema->isAttributeExists("Cube", "depth"));
  // Only the attribute name ignores case; the command name must match exactly.
  EXPECT_FALSE(schema->isAttributeExists("cube", "width"));
  EXPECT_EQ(schema->getAttributeType("Missing", "width"), "");
}

TEST_F(CodeSchemaFixture, attributeListsFilterIgnoringLetterCase) {
  EXPECT_EQ(names(schema->getAttributes("Cube", "")),
            (Strings{"Width", "texture", "assetsFolder", "normalMap", "name", "width"}));
  EXPECT_EQ(names(schema->getAttributes("Cube", "WID")), (Strings{"Width", "width"}));
  EXPECT_EQ(names(schema->getAttributes("Cube", "wid")), (Strings{"Width", "width"}));
  EXPECT_TRUE(schema->getAttributes("Missing", "").empty());
}

// The same text is passed to different kinds of query in turn, and each is asked again after the
// others. If two kinds kept their results under one key, the second would return the list of the
// first: "assets" as a name filter means assetsFolder, while the asset query means texture.
TEST_F(CodeSchemaFixture, queryKindsNeverShareTheirRememberedLists) {
  const Strings byName{"assetsFolder"};
  const Strings assets{"texture"};
  // normalMap has hasAssets="1" and is not listed, so this query wants the value "true".
  EXPECT_EQ(names(schema->getAssetsAttributes("Cube")), assets);
  EXPECT_EQ(names(schema->getAttributes("Cube", "assets")), byName);
  EXPECT_EQ(names(schema->getAssetConfigAttributes("Cube")), (Strings{"normalMap"}));
  EXPECT_EQ(names(schema->getAttributes("Cube", "assets")), byName);
  EXPECT_EQ(names(schema->getAssetsAttributes("Cube")), assets);

  EXPECT_EQ(names(schema->getCommands("3D Models")), Strings{});
  // Both Cube commands count here, but Lower does not: its "3d models" differs in letter case.
  EXPECT_EQ(names(schema->getCommandsByCategory("3D Models")), (Strings{"Cube", "Sphere", "Cube"}));
  EXPECT_EQ(names(schema->getCommands("3D Models")), Strings{});
  // "First cube" contains an s, yet Cube is not in the list, so the filter looks at names and not
  // at captions.
  EXPECT_EQ(names(schema->getCommands("s")), (Strings{"Sphere", "Sun", "Loose"}));
  EXPECT_EQ(names(schema->getCommandsByCategory("s")), Strings{});
  // This flag is accepted both as "1" (Sphere) and as "true" (the second Cube).
  EXPECT_EQ(names(schema->getVarPickerCommands()), (Strings{"Sphere", "Cube"}));
  EXPECT_EQ(names(schema->getCommands("v")), Strings{});
}

// The queries do not share one idea of a true value, so replacing their tests with a common helper
// would change answers. The cases below give each query the spellings that set it apart.
TEST_F(CodeSchemaFixture, eachQueryTestsItsAttributeInItsOwnWay) {
  EXPECT_FALSE(schema->isAssetNode("Sphere"));  // "1" is no asset command
  EXPECT_TRUE(schema->commandHasFlag("Sphere", "hasAssets"));
  EXPECT_TRUE(schema->isAssetNode("Cube"));
  EXPECT_FALSE(schema->commandHasFlag("Cube", "editorOnly"));
  EXPECT_FALSE(schema->commandHasFlag("Missing", "hasAssets"));

  struct EditorCase {
    const char* command;
    bool editor;
  };
  // Only the exact value "false" takes a command out of the editor. "False" on Cube and "0" on
  // Label do not, and neither does an absent attribute or an unknown command.
  for (const EditorCase& c : {EditorCase{"Cube", true}, EditorCase{"Label", true}, EditorCase{"Sun", false},
                              EditorCase{"Loose", true}, EditorCase{"Missing", true}}) {
    EXPECT_EQ(schema->isEditorCommand(c.command), c.editor) << c.command;
  }

  struct ModelCase {
    const char* command;
    bool model;
  };
  // The categories "3D Models", "2D Models" and "Light" make a model command, compared with letter
  // case. Lower fails through its case, Wait through having no category.
  for (const ModelCase& c : {ModelCase{"Cube", true}, ModelCase{"Label", true}, ModelCase{"Sun", true},
                             ModelCase{"Lower", false}, ModelCase{"Wait", false}, ModelCase{"Missing", false}}) {
    EXPECT_EQ(schema->isModelCommand(c.command), c.model) << c.command;
  }

  // "width" reaches the first declaration, Width, whose glow is "1"; the second one has no glow.
  EXPECT_TRUE(schema->hasAttributeFlag("Cube", "width", "glow"));
  // The value "yes" does not count, although pugixml's own as_bool() would take it as true.
  EXPECT_FALSE(schema->hasAttributeFlag("Cube", "normalMap", "glow"));
  EXPECT_FALSE(schema->hasAttributeFlag("Cube", "texture", "glow"));
  EXPECT_FALSE(schema->hasAttributeFlag("Cube", "depth", "glow"));
}

// Positions count from 0 over the group elements: Position 0, Size 1, Physics 2, then Position
// again at 3, which replaces the 0. The element named other takes no number, or the last group
// would be at 4.
TEST_F(CodeSchemaFixture, attributeGroupsKeepTheirLastPositionAndDefaultOpen) {
  EXPECT_EQ(schema->getAttributeGroupPriority("Size"), 1);
  EXPECT_EQ(schema->getAttributeGroupPriority("Physics"), 2);
  EXPECT_EQ(schema->getAttributeGroupPriority("Position"), 3);
  EXPECT_EQ(schema->getAttributeGroupPriority("NotAGroup"), -1);
  EXPECT_EQ(schema->getAttributeGroupPriority("Unlisted"), -1);
  EXPECT_FALSE(schema->isAttributeGroupDefaultOpen("Size"));
  // The first Position has no defaultOpen and the repeated one says "false", so the flag comes
  // from the later entry, as the priority does. A group that is not listed counts as open.
  EXPECT_FALSE(schema->isAttributeGroupDefaultOpen("Position"));
  EXPECT_TRUE(schema->isAttributeGroupDefaultOpen("Physics"));
  EXPECT_TRUE(schema->isAttributeGroupDefaultOpen("Unlisted"));
}

TEST_F(CodeSchemaFixture, attributeInfoHoldsNonEmptyDefaultsAndTheAutoName) {
  const CommandAttributeInfo cube = schema->getCommandAttributeInfo("Cube");
  // Keys keep their letter case, so Width and width are two entries here, unlike in attribute
  // lookup. The attribute name is left out because its default is empty.
  EXPECT_EQ(cube.attributeDefaults, (std::unordered_map<std::string, std::string>{
                                        {"Width", "100"}, {"texture", "stone.jpg"}, {"width", "7"}}));
  EXPECT_TRUE(cube.hasAutoName);
  EXPECT_EQ(cube.autoNameAttribute, "name");

  const CommandAttributeInfo wait = schema->getCommandAttributeInfo("Wait");
  EXPECT_TRUE(wait.attributeDefaults.empty());
  // Wait sets autoName="true" on seconds and "no" on name, and neither makes an automatic name.
  EXPECT_FALSE(wait.hasAutoName);
  EXPECT_EQ(wait.autoNameAttribute, "");

  EXPECT_FALSE(schema->getCommandAttributeInfo("Missing").hasAutoName);
}

TEST_F(CodeSchemaFixture, captionsCategoriesAndSmallLookups) {
  EXPECT_EQ(CodeSchema::getCommandCaption(schema->getCommand("Sun")), "");
  EXPECT_EQ(CodeSchema::getCommandCaption(schema->getCommand("Loose")), "Loose");
  EXPECT_EQ(CodeSchema::getCommandCaption(pugi::xml_node()), "");
  EXPECT_EQ(schema->getCommandCategory("Label"), "2D Models");
  EXPECT_EQ(schema->getCommandCategory("Missing"), "");
  // An empty category selects the commands without the attribute. The nameless command has a
  // category and is therefore not in the list.
  EXPECT_EQ(names(schema->getCommandsByCategory("")), (Strings{"Wait", "Loose"}));

  EXPECT_EQ(names(schema->getCategories()), (Strings{"3D Models", "Light", "3D Models"}));
  // For categories the first of two equal names wins, the reverse of commands, where the later one
  // does. The plain list keeps both.
  EXPECT_STREQ(schema->getCategoryNode("3D Models").attribute("blockColor").value(), "#ff0000");
  // Ignored stands in a second categories element, and only the first such element is read.
  EXPECT_FALSE(schema->getCategoryNode("Ignored"));

  EXPECT_EQ(names(schema->getAssetLibraryPresets("Shader")), (Strings{"Wait"}));
  // An empty preset selects the commands without one: nine commands less Wait leaves eight.
  EXPECT_EQ(names(schema->getAssetLibraryPresets("")).size(), 8u);
}

// Sphere is declared under commands but not under engineCommands, so getCommand would find it
// while isCommand denies it. The list keeps the order of the file.
TEST_F(CodeSchemaFixture, engineAndGlobalCommandListsAreSeparateFromTheCommands) {
  EXPECT_EQ(schema->getCommandList(), (Strings{"Cube", "Wait", "Label"}));
  EXPECT_TRUE(schema->isCommand("Wait"));
  EXPECT_FALSE(schema->isCommand("Sphere"));
  EXPECT_FALSE(schema->isCommand("wait"));
  EXPECT_TRUE(schema->isGlobalCommand("print"));
  EXPECT_FALSE(schema->isGlobalCommand("Cube"));
}

// A wrong root element is no error at loading. The queries then give their answers for unknown
// names, which are not all negative: groups count as open and commands as editor commands.
TEST_F(SchemaTest, fileWithoutTheRootElementAnswersAsForUnknownNames) {
  auto schema = load("<Other><commands><command name=\"Cube\"/></commands></Other>");
  EXPECT_FALSE(schema->getCommand("Cube"));
  EXPECT_TRUE(schema->getCommands("").empty());
  EXPECT_TRUE(schema->getCommandList().empty());
  EXPECT_TRUE(schema->getCategories().empty());
  EXPECT_EQ(schema->getAttributeGroupPriority("Position"), -1);
  EXPECT_TRUE(schema->isAttributeGroupDefaultOpen("Position"));
  EXPECT_TRUE(schema->isEditorCommand("Cube"));
}

TEST_F(SchemaTest, malformedFileIsAnErrorNotAPartialSchema) {
  // Columns count from 1. The first text is 54 characters long and ends with its root still open,
  // so the error is at its end; in the second, column 17 is the b of the wrong end tag.
  const std::pair<const char*, const char*> cases[] = {
      {"<Zorvane3D><commands><command name=\"Cube\"/></commands>",
       " is not XML: Invalid XML at line 1, column 54: Start-end tags mismatch"},
      {"<Zorvane3D><a></b>", " is not XML: Invalid XML at line 1, column 17: Start-end tags mismatch"},
      {"", " is empty"},
  };
  // The file is named by its full path, as OGRE's resources found it.
  const std::string path = (media / "codeSchema.xml").string();
  for (const auto& [text, problem] : cases) {
    // Each round overwrites the same file, and the folder is registered with OGRE only on the
    // first load.
    EXPECT_EQ(thrownMessage([&] { load(text); }), path + problem);
  }
}

// The programs' schema file is read as their other installed files are:
// what is in its place is named, never waited on.
TEST(CodeSchemaFile, aBrokenFileIsNamedWithWhatIsWrong) {
  Testing::TempDir folder;
  const std::string path = (folder / "codeSchema.xml").string();
  // The temporary stream is closed at the end of the statement, so the file exists, and those
  // below hold their content, before anything is read.
  std::ofstream(folder / "empty.xml");
  ::mkfifo((folder / "fifo.xml").c_str(), 0600);
  fs::create_directory(folder / "folder.xml");
  // The length is given because the text contains a NUL character; without it the string would
  // stop after the 11 characters of the start tag.
  std::ofstream(folder / "binary.xml") << std::string("<Zorvane3D>\0</Zorvane3D>", 25);
  std::ofstream(folder / "broken.xml") << "<Zorvane3D><a></b>";
  // Opening a FIFO for reading normally blocks until a writer appears, so the kind of file has to
  // be tested before it is opened, or this test would hang. The name missing.xml is never created.
  const std::pair<std::string, std::string> cases[] = {
      {"missing.xml", "is missing"},
      {"empty.xml", "is empty"},
      {"fifo.xml", "is not a regular file"},
      {"folder.xml", "is a folder, not a file"},
      {"binary.xml", "is not text"},
      {"broken.xml", "is not XML: Invalid XML at line 1, column 17: Start-end tags mismatch"},
  };
  for (const auto& [name, problem] : cases) {
    const std::string file = (folder / name).string();
    EXPECT_EQ(thrownMessage([&] { CodeSchema::fromFile(file); }), file + " " + problem);
  }
}

// Through OGRE's resources: what stands under the schema's name in the
// group's first folder holding anything of that name is the schema; a
// schema in no folder is named where the group's first folder would hold it.
TEST(CodeSchemaWithoutFile, aMissingOrMisplacedSchemaIsNamedWithWhatIsWrong) {
  Testing::HeadlessOgre ogre;
  // No folder has been added to the group yet, so there is no path to name and the message gives
  // the group instead.
  EXPECT_EQ(thrownMessage([&] { CodeSchema schema(&ogre.root()); }),
            "codeSchema.xml is in no folder of the resource group General");

  Testing::TempDir first;
  Testing::TempDir second;
  auto& groups = Ogre::ResourceGroupManager::getSingleton();
  groups.addResourceLocation(first.path().string(), "FileSystem", "General");
  groups.addResourceLocation(second.path().string(), "FileSystem", "General");
  const std::string inFirst = (first / "codeSchema.xml").string();
  // Both folders are still empty, and the path reported is the one in the folder added first.
  EXPECT_EQ(thrownMessage([&] { CodeSchema schema(&ogre.root()); }), inFirst + " is missing");
  // A folder in its place is not passed over for the file in the next folder.
  fs::create_directory(first / "codeSchema.xml");
  std::ofstream(second / "codeSchema.xml") << "<Zorvane3D/>";
  EXPECT_EQ(thrownMessage([&] { CodeSchema schema(&ogre.root()); }), inFirst + " is a folder, not a file");
  fs::remove(first / "codeSchema.xml");
  // With the folder gone, the file in the second location is used. A root element without children
  // is enough for a schema to load.
  EXPECT_EQ(thrownMessage([&] { CodeSchema schema(&ogre.root()); }), "nothing thrown");
}
