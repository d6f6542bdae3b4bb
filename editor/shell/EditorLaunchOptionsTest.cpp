/*
 * Checks how a command line becomes the editor's launch values and what is then derived from them.
 * A helper puts a program name before the test's arguments and reads them; the resulting fields
 * are compared, or go on to the instance key and the forward payload. Link parsing and flag
 * reading are also called directly, since an empty project id alone cannot tell a valid link
 * without an id from an invalid one.
 */
#include "editor/shell/EditorLaunchOptions.h"

#include "utils/desktop/ZrvCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zorvane3D;

namespace {

// The program name takes index 0, so the first argument a test lists is the one that may be a
// link.
EditorLaunchValues launch(std::vector<const char*> args) {
  args.insert(args.begin(), "zorvane3d-editor");
  return readEditorLaunchValues(static_cast<int>(args.size()), args.data());
}

}  // namespace

TEST(EditorLaunchOptionsTest, LinksGiveTheirProjectIdOrNothing) {
  struct Case {
    const char* link;
    bool valid;
    const char* resourceId;
  };
  // With both spellings present resId wins, even when resID comes first. "%20" stays as three
  // characters, and slashes alone after the scheme count as no path.
  const Case cases[] = {
      {"Zorvane3DApp://open?resId=42", true, "42"},
      {"zorvane3dapp://open?resID=42", true, "42"},
      {"ZORVANE3DAPP://open?resID=7&resId=42", true, "42"},
      {"Zorvane3DApp://?resId=9", true, "9"},
      {"Zorvane3DApp://open/?resId=5%20", true, "5%20"},
      {"Zorvane3DApp://open", true, ""},
      {"Zorvane3DApp://open?resId=", true, ""},
      {"Zorvane3DApp://", false, ""},
      {"Zorvane3DApp:///", false, ""},
      {"Zorvane3DApp:////", false, ""},
      {"Zorvane3DApp:/open?resId=1", false, ""},
      {"Zorvane3DPlayer://open?resId=1", false, ""},
      {"open?resId=1", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(parseZorvane3DAppUrl(c.link).valid, c.valid);
    EXPECT_EQ(launch({c.link}).resourceId, c.resourceId);
  }
}

TEST(EditorLaunchOptionsTest, LinkPathDropsTrailingSlashesAndSplitsTheQuery) {
  // The slashes before the question mark stay in the path, while those that end the whole link go.
  // A repeated key keeps its last value, and a name without "=" gets an empty one.
  const UrlSchemeArgs link = parseZorvane3DAppUrl("Zorvane3DApp://open//?a=1&b&a=2");
  EXPECT_TRUE(link.valid);
  EXPECT_EQ(link.path, "open//");
  EXPECT_EQ(link.query.at("a"), "2");
  EXPECT_EQ(link.query.at("b"), "");
  EXPECT_EQ(parseZorvane3DAppUrl("Zorvane3DApp://open///").path, "open");
}

TEST(EditorLaunchOptionsTest, OnlyTheFirstArgumentIsALink) {
  EXPECT_EQ(launch({"--minimized", "Zorvane3DApp://open?resId=42"}).resourceId, "");
}

TEST(EditorLaunchOptionsTest, FlagsAreOffOnlyForOffZeroAndFalse) {
  struct Case {
    std::vector<const char*> args;
    bool enabled;
  };
  // The value may follow "=" or be the next argument, and one dash works like two. The off words
  // match by exact case, so "False" turns the flag on.
  const Case cases[] = {
      {{}, false},
      {{"--minimized"}, true},
      {{"--minimized="}, true},
      {{"--minimized=no"}, true},
      {{"--minimized", "yes"}, true},
      {{"--minimized=off"}, false},
      {{"--minimized", "0"}, false},
      {{"-minimized=false"}, false},
      {{"--minimized=False"}, true},
  };
  for (const Case& c : cases) {
    std::vector<const char*> args = c.args;
    args.insert(args.begin(), "zorvane3d-editor");
    const ZrvCommandLine commandLine(static_cast<int>(args.size()), args.data());
    EXPECT_EQ(commandLineFlagEnabled(commandLine, "minimized"), c.enabled) << args.size();
  }
}

TEST(EditorLaunchOptionsTest, DisplayIndexIsADecimalPrefixNeverNegative) {
  EXPECT_EQ(launch({"--display=-3"}).displayIndex, 0);
  EXPECT_EQ(launch({"--display", "2"}).displayIndex, 2);
  EXPECT_EQ(launch({"--display=3rd"}).displayIndex, 3);
  EXPECT_EQ(launch({"--display"}).displayIndex, 0);
  EXPECT_EQ(launch({}).displayIndex, 0);
}

TEST(EditorLaunchOptionsTest, PowerSaveKeepsItsTextAndItsFlag) {
  // "0.5" is none of the off words, so the flag is on and the text is kept beside it.
  EditorLaunchValues values = launch({"--power-save=0.5"});
  EXPECT_TRUE(values.powerSave);
  EXPECT_EQ(values.powerSaveText, "0.5");
  values = launch({"--power-save"});
  EXPECT_TRUE(values.powerSave);
  EXPECT_EQ(values.powerSaveText, "");
  EXPECT_FALSE(launch({"--power-save=off"}).powerSave);
}

TEST(EditorLaunchOptionsTest, InstanceKeyIsPerExecutableUnlessMultiSession) {
  EXPECT_EQ(editorInstanceKey(launch({"--mcp-port=49300"}), "/opt/z/editor"), "");
  EXPECT_EQ(editorInstanceKey(launch({"--multi-session"}), "/opt/z/editor"), "/opt/z/editor:mcp:49222");
  EXPECT_EQ(editorInstanceKey(launch({"--multi-session", "--mcp-port", "49300"}), "/opt/z/editor"),
            "/opt/z/editor:mcp:49300");
}

TEST(EditorLaunchOptionsTest, PayloadCarriesProjectAndMcpInKeyOrder) {
  // The port is given before "--mcp" here, yet the payload's order stays fixed. An "off" is handed
  // over as text, not left out.
  EXPECT_EQ(editorForwardPayload(launch({"Zorvane3DApp://open?resId=42", "--mcp-port=49300", "--mcp", "on"})),
            "resId=42&mcp=on&mcpPort=49300");
  EXPECT_EQ(editorForwardPayload(launch({"--mcp=off"})), "mcp=off");
  EXPECT_EQ(editorForwardPayload(launch({"--minimized"})), "");
}
