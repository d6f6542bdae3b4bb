// Files dropped on the editor window, as SDL delivers them: each is taken by
// its extension (a shader file by its root element) or refused with its
// reason, then asked about one at a time and imported into the local store
// or uploaded to the user's cloud.
#include "editor/assetlibrary/AssetLibraryPanelGlFixture.h"
#include "editor/attributes/PixelProbe.h"
#include "editor/dialogs/ErrorDialog.h"
#include "utils/desktop/FileDropTarget.h"

#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The first box of an MP4: the library takes no video without it.
const std::string kMp4Head("\0\0\0\x18" "ftypmp42", 12);

using Panel = AssetLibraryPanel;

constexpr const char* kQuestion = "Add dropped file?##AssetLibrary";
const std::string kEmDash = "\u2014";

// Each test's engine starts and stops SDL's video, and SDL forgets its event
// watches when its events stop: the drop target's watch, installed once per
// process, would be gone after the first test. The editor keeps SDL's events
// up for its whole run; so does this program.
class SdlEventsForTheProgram : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }
};
[[maybe_unused]] ::testing::Environment* const sdlEvents =
    ::testing::AddGlobalTestEnvironment(new SdlEventsForTheProgram);

std::string bytesText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class AssetLibraryDroppedFilesGlTest : public AssetLibraryPanelGlTest {
 protected:
  void SetUp() override {
    AssetLibraryPanelGlTest::SetUp();
    if (HasFatalFailure()) return;
    // The list is the process's: what earlier tests dropped is not ours.
    FileDropTarget::takeDroppedFiles();
    settleLists();
  }

  // The files dropped together on the window, as the desktop drops them,
  // then the frames that take them and open the question.
  void drop(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
      SDL_Event event{};
      event.type = SDL_DROPFILE;
      event.drop.file = SDL_strdup(path.c_str());
      ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    frames(3);
  }

  // The question as drawn: its title, its line, the warning when there is
  // one and its two buttons.
  static std::string asked(const std::string& line, const std::string& warning, const std::string& confirm) {
    return squeezed("Add dropped file?" + line + warning + confirm + "No");
  }
  // The text a window drew last frame, any character (the em dash too),
  // without spaces; empty when it was not drawn.
  static std::string drawnLine(const char* windowName) {
    ImGuiWindow* window = ImGui::FindWindowByName(windowName);
    return window && window->Active ? drawnText(window, true) : "";
  }
  static std::string question() { return drawnLine(kQuestion); }
  // Frames until the question reads `expected`: a popup that opens again
  // shows its content from its second frame.
  bool asks(const std::string& expected) {
    return framesUntil([&] { return question() == expected; });
  }
  void answer(const std::string& button) { clickIn(kQuestion, button); }

  // Pixels of the question's window in the warning line's colour.
  int warningPixels() {
    ImGuiWindow* window = ImGui::FindWindowByName(kQuestion);
    if (!window || !window->Active) return 0;
    Ogre::RenderWindow& screen = *engine->getWindow();
    Ogre::Image image(Ogre::PF_BYTE_RGB, screen.getWidth(), screen.getHeight());
    screen.copyContentsToMemory(Ogre::Box(0, 0, screen.getWidth(), screen.getHeight()), image.getPixelBox());
    int count = 0;
    for (auto y = static_cast<std::size_t>(window->Pos.y); y < window->Pos.y + window->Size.y; ++y) {
      for (auto x = static_cast<std::size_t>(window->Pos.x); x < window->Pos.x + window->Size.x; ++x) {
        count += nearBytes(image.getColourAt(x, y, 0), 255, 204, 51, 12);
      }
    }
    return count;
  }
  // Whether a request carried all of `parts`.
  bool sent(const std::vector<std::string>& parts) const {
    for (const StubRequest& request : server.requests()) {
      if (std::all_of(parts.begin(), parts.end(),
                      [&](const std::string& part) { return request.body.find(part) != std::string::npos; })) {
        return true;
      }
    }
    return false;
  }
  std::size_t uploadsSent() const {
    std::size_t count = 0;
    // The action is a field of the multipart form.
    for (const StubRequest& request : server.requests())
      count += request.body.find("\r\n\r\nupload") != std::string::npos;
    return count;
  }

  const std::string shaderXml = R"(<?xml version="1.0"?><!-- by hand --><Shader name="glow"><Pass/></Shader>)";
};

TEST_F(AssetLibraryDroppedFilesGlTest, eachFileIsTakenByItsExtensionOrRefusedWithItsReason) {
  struct Case {
    const char* name;
    std::string content;
    const char* error;  // null: queued as `type`
    Panel::AssetType type;
  };
  const Case cases[] = {
      {"Tree.FBX", "fbx", nullptr, Panel::Models},
      {"Glow.XML", shaderXml, nullptr, Panel::Shaders},
      {"notes.txt", "text", "Unsupported file type: .txt", Panel::Textures},
      {"Makefile", "all:", "Unsupported file type: Makefile", Panel::Textures},
      {"archive.", "?", "Unsupported file type: .", Panel::Textures},
      {"m.xml", R"(<Material name="m"/>)", "\"m.xml\" is not a <Shader> file.", Panel::Textures},
      {"m.xml", R"(<Shader name="m"><Pass></Shader>)", "\"m.xml\" is not a <Shader> file.", Panel::Textures},
      {"m.xml", R"(<shader name="m"/>)", "\"m.xml\" is not a <Shader> file.", Panel::Textures},
      {"m.xml", "", "\"m.xml\" is not a <Shader> file.", Panel::Textures},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(std::string(each.name) + " holding " + each.content);
    errors.clear();
    drop({put(each.name, std::vector<std::uint8_t>(each.content.begin(), each.content.end()))});
    EXPECT_TRUE(framesUntil([&] { return each.error ? !errors.empty() : !panel->pendingDroppedFiles.empty(); }))
        << "the drop was not taken";
    if (each.error) {
      EXPECT_THAT(errors, ElementsAre(each.error));
      EXPECT_THAT(panel->pendingDroppedFiles, IsEmpty());
      EXPECT_EQ(question(), "");
      continue;
    }
    EXPECT_THAT(errors, IsEmpty());
    ASSERT_EQ(panel->pendingDroppedFiles.size(), 1u);
    EXPECT_EQ(panel->pendingDroppedFiles[0].type, each.type);
    EXPECT_EQ(panel->pendingDroppedFiles[0].file.name, each.name);
    EXPECT_TRUE(framesUntil([&] { return question().find(squeezed("\"" + std::string(each.name) + "\"")) != std::string::npos; }))
        << question();
    answer("No");
    EXPECT_TRUE(framesUntil([this] { return panel->pendingDroppedFiles.empty(); })) << "No";
  }
}

TEST_F(AssetLibraryDroppedFilesGlTest, theQuestionNamesWhereTheFileGoes) {
  signIn();
  struct Case {
    const char* name;
    const char* sourceTab;
    const char* line;
  };
  const Case cases[] = {
      {"x.png", "Public", R"(Upload "x.png" to your cloud textures?)"},
      {"x.png", "Cloud", R"(Upload "x.png" to your cloud textures?)"},
      {"x.png", "Local", R"(Import "x.png" into your local textures?)"},
      {"song.ogg", "Local", R"(Import "song.ogg" into your local sounds?)"},
      {"clip.mp4", "Public", R"(Import "clip.mp4" into your local videos?)"},
      {"clip.mp4", "Cloud", R"(Import "clip.mp4" into your local videos?)"},
      {"glow.xml", "Public", R"(Import "glow.xml" into your local shaders?)"},
      {"glow.xml", "Cloud", R"(Import "glow.xml" into your local shaders?)"},
      {"glow.xml", "Local", R"(Import "glow.xml" into your local shaders?)"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(std::string(each.name) + " on " + each.sourceTab);
    clickLabel(each.sourceTab);
    const std::string content = std::string(each.name) == "glow.xml" ? shaderXml : "bytes";
    drop({put(each.name, std::vector<std::uint8_t>(content.begin(), content.end()))});
    EXPECT_TRUE(asks(asked(each.line, "", "Yes"))) << question();
    answer("No");
    EXPECT_TRUE(framesUntil([] { return question().empty(); })) << question();
  }
  EXPECT_THAT(errors, IsEmpty());
  EXPECT_THAT(notices, IsEmpty());
  EXPECT_EQ(uploadsSent(), 0u);
}

TEST_F(AssetLibraryDroppedFilesGlTest, filesAreAskedOneAtATimeInDropOrderAndNoImportsNothing) {
  clickLabel("Local");
  drop({put("a.png", png(4)), put("b.wav", {'R', 'I', 'F', 'F'})});
  // A file dropped while the question is up joins the end of the queue.
  drop({put("c.obj", {'v'})});
  const std::vector<std::string> lines = {R"(Import "a.png" into your local textures?)",
                                          R"(Import "b.wav" into your local sounds?)",
                                          R"(Import "c.obj" into your local models?)"};
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(asks(asked(line, "", "Yes"))) << question();
    answer("No");
  }
  EXPECT_TRUE(framesUntil([] { return question().empty(); })) << question();
  EXPECT_THAT(panel->pendingDroppedFiles, IsEmpty());
  for (const char* key : {"textures", "sounds", "models"}) {
    EXPECT_THAT(LocalStorage::listLocalAssets(key), IsEmpty()) << key;
  }
  EXPECT_THAT(errors, IsEmpty());
  EXPECT_THAT(notices, IsEmpty());
}

TEST_F(AssetLibraryDroppedFilesGlTest, aNameInTheUsersCloudAsksToOverwriteAndTheConfirmedUploadIsSent) {
  replyTo("getTextures", R"({"textures":["pub.png"],"my_textures":["tree.png"],"username":"u1"})");
  replyTo("uploadTexture", R"({"success":true})");
  signIn();
  clickLabel("Cloud");
  ASSERT_THAT(panel->catalog(Panel::Textures).userList, ElementsAre("tree.png"));

  // Another letter case is another name.
  drop({put("Tree.png", png(4))});
  EXPECT_TRUE(asks(asked(R"(Upload "Tree.png" to your cloud textures?)", "", "Yes"))) << question();
  EXPECT_EQ(warningPixels(), 0);
  answer("No");

  const std::vector<std::uint8_t> picture = png(6);
  drop({put("tree.png", picture)});
  EXPECT_TRUE(asks(asked(R"(Upload "tree.png" to your cloud textures?)",
                         "\"tree.png\" already exists " + kEmDash + " it will be overwritten.", "Overwrite")))
      << question();
  EXPECT_FALSE(shown("Yes"));
  EXPECT_GT(warningPixels(), 100) << "the warning line is drawn in its own colour";
  panel->currentType = Panel::Models;
  answer("Overwrite");
  ASSERT_TRUE(framesUntil([&] { return !notices.empty() || !errors.empty(); }));
  EXPECT_THAT(notices, ElementsAre("Uploaded \"tree.png\"!"));
  EXPECT_THAT(errors, IsEmpty());
  EXPECT_EQ(uploadsSent(), 1u);
  EXPECT_TRUE(sent({"uploadTexture", "tree.png", bytesText(picture)}));
  EXPECT_EQ(panel->currentType, Panel::Textures) << "the upload's tab is shown";
  EXPECT_EQ(panel->currentSource, Panel::Cloud);
}

TEST_F(AssetLibraryDroppedFilesGlTest, aConfirmedLocalImportKeepsATakenNameAndShowsItsTypesLocalTab) {
  putLocal("textures", "tree.png");
  ASSERT_TRUE(FileManager::writeBinaryFile(LocalStorage::getAssetFilePath("shaders", "glow.xml"),
                                           std::vector<std::uint8_t>(shaderXml.begin(), shaderXml.end())));
  struct Case {
    const char* name;
    const char* typeTab;  // shown when dropped
    const char* sourceTab;
    const char* line;
    bool taken;
    const char* outcome;  // the notice; null: "Import failed"
    Panel::AssetType type;
    const char* cell;  // then shown in the grid; null: the dropped name is not
  };
  const Case cases[] = {
      {"tree.png", "Textures", "Local", R"(Import "tree.png" into your local textures?)", true,
       R"(Imported "tree (2).png"!)", Panel::Textures, "tree (2).png"},
      {"clip.mp4", "Models", "Public", R"(Import "clip.mp4" into your local videos?)", false, R"(Imported "clip.mp4"!)",
       Panel::Videos, "clip.mp4"},
      // The Shaders tab lists the local shader files after the presets.
      {"glow.xml", "Textures", "Public", R"(Import "glow.xml" into your local shaders?)", true,
       R"(Imported "glow (2).xml"!)", Panel::Shaders, "glow (2).xml"},
      {"song.wav", "Models", "Local", R"(Import "song.wav" into your local sounds?)", false, R"(Imported "song.wav"!)",
       Panel::Sounds, "song.wav"},
      // A name the store refuses, though the desktop allows it.
      {"bad*clip.mp4", "Textures", "Public", R"(Import "bad*clip.mp4" into your local videos?)", false, nullptr,
       Panel::Videos, nullptr},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    clickLabel(each.typeTab);
    clickLabel(each.sourceTab);
    errors.clear();
    notices.clear();
    const std::string content = std::string(each.name) == "glow.xml"   ? shaderXml
                                : std::string(each.name).ends_with(".mp4") ? kMp4Head
                                                                       : "bytes of " + std::string(each.name);
    const std::string dropped = put(each.name, std::vector<std::uint8_t>(content.begin(), content.end()));
    drop({dropped});
    const std::string warning = each.taken ? "\"" + std::string(each.name) + "\" already exists " + kEmDash +
                                                 " it will be added under a new name."
                                           : "";
    EXPECT_TRUE(asks(asked(each.line, warning, "Yes"))) << question();
    EXPECT_FALSE(shown("Overwrite")) << "the local store never replaces a file";
    answer("Yes");
    EXPECT_TRUE(framesUntil([&] {
      return question().empty() && (!notices.empty() || !errors.empty()) && panel->currentType == each.type &&
             (!each.cell || shown(each.cell));
    })) << question() << libraryText();
    EXPECT_EQ(question(), "");
    if (each.outcome) {
      EXPECT_THAT(notices, ElementsAre(each.outcome));
      EXPECT_THAT(errors, IsEmpty());
    } else {
      EXPECT_THAT(errors, ElementsAre("Import failed"));
      EXPECT_THAT(notices, IsEmpty());
    }
    EXPECT_EQ(panel->currentType, each.type);
    EXPECT_EQ(panel->currentSource, Panel::Local);
    if (each.cell) {
      EXPECT_TRUE(shown(each.cell)) << libraryText();
    } else {
      EXPECT_FALSE(shown(each.name)) << libraryText();
    }
  }
  // The dropped file is linked under the free name; the taken one is kept.
  const std::filesystem::path linked = LocalStorage::getAssetFilePath("textures", "tree (2).png");
  ASSERT_TRUE(std::filesystem::is_symlink(linked));
  EXPECT_EQ(std::filesystem::read_symlink(linked), home / "files" / "tree.png");
  std::vector<std::uint8_t> kept;
  ASSERT_TRUE(FileManager::readBinaryFile(LocalStorage::getAssetFilePath("textures", "tree.png"), kept));
  EXPECT_EQ(kept, png(4));
  EXPECT_THAT(LocalStorage::listLocalAssets("videos"), ElementsAre("clip.mp4"));
  EXPECT_EQ(uploadsSent(), 0u);
}

TEST_F(AssetLibraryDroppedFilesGlTest, anErrorAndAQuestionShowOneAfterTheOtherAndNeitherIsLost) {
  // As the editor's root orders them: the error dialog before the panel.
  ErrorDialog errorDialog("errorDialog");
  errorDialog.init();
  engine->hostUi = [this, &errorDialog] {
    errorDialog.draw(Ogre::RenderTargetViewportEvent(nullptr));
    drawHost();
  };
  panel->errorCallback = [this, &errorDialog](const std::string& text) {
    errors.push_back(text);
    errorDialog.show(text);
  };
  clickLabel("Local");

  const auto errorShown = [](const std::string& message) {
    return drawnLine("Error") == squeezed("Error" + message + "Close");
  };
  const std::string question1 = asked(R"(Import "a.png" into your local textures?)", "", "Yes");

  // Refused and taken in one drop: the error first, then the question.
  drop({put("notes.txt", {'x'}), put("a.png", png(4))});
  EXPECT_TRUE(framesUntil([this] { return !errors.empty(); })) << "the drop was not taken";
  EXPECT_THAT(errors, ElementsAre("Unsupported file type: .txt"));
  ASSERT_TRUE(framesUntil([&] { return errorShown("Unsupported file type: .txt"); })) << drawnLine("Error");
  // They do not close each other: the error stays, the question waits.
  for (int i = 0; i < 10; ++i) {
    frames(1);
    EXPECT_TRUE(errorShown("Unsupported file type: .txt")) << drawnLine("Error");
    EXPECT_EQ(question(), "");
  }
  EXPECT_TRUE(shown("Close"));
  EXPECT_FALSE(shown("Yes"));
  clickIn("Error", "Close");
  EXPECT_TRUE(asks(question1)) << question();
  EXPECT_FALSE(errorDialog.isShowing());
  EXPECT_EQ(drawnLine("Error"), "");

  // A file refused while the question is up: the error shows over it, and
  // the same question comes back after.
  drop({put("README", {'x'})});
  ASSERT_TRUE(framesUntil([&] { return errorShown("Unsupported file type: README"); })) << drawnLine("Error");
  EXPECT_EQ(question(), "");
  ASSERT_EQ(panel->pendingDroppedFiles.size(), 1u);
  clickIn("Error", "Close");
  EXPECT_TRUE(asks(question1)) << question();
  answer("Yes");
  EXPECT_TRUE(framesUntil([this] { return !notices.empty(); })) << "Yes";
  EXPECT_THAT(notices, ElementsAre("Imported \"a.png\"!"));
  EXPECT_THAT(LocalStorage::listLocalAssets("textures"), ElementsAre("a.png"));
  EXPECT_THAT(errors, ElementsAre("Unsupported file type: .txt", "Unsupported file type: README"));
  EXPECT_TRUE(framesUntil([] { return question().empty() && drawnLine("Error").empty(); })) << question();
  EXPECT_EQ(question(), "");
  EXPECT_EQ(drawnLine("Error"), "");
}

TEST_F(AssetLibraryDroppedFilesGlTest, filesDroppedWhileTheLibraryIsHiddenAreStillTakenAndAsked) {
  tabShown = false;
  frames(2);
  drop({put("notes.txt", {'x'}), put("clip.mp4", std::vector<std::uint8_t>(kMp4Head.begin(), kMp4Head.end()))});
  EXPECT_TRUE(framesUntil([this] { return !errors.empty(); })) << "the drop was not taken";
  EXPECT_THAT(errors, ElementsAre("Unsupported file type: .txt"));
  EXPECT_TRUE(asks(asked(R"(Import "clip.mp4" into your local videos?)", "", "Yes"))) << question();
  answer("Yes");
  EXPECT_TRUE(framesUntil([this] { return !notices.empty(); })) << "Yes";
  EXPECT_THAT(notices, ElementsAre("Imported \"clip.mp4\"!"));
  EXPECT_THAT(LocalStorage::listLocalAssets("videos"), ElementsAre("clip.mp4"));
  EXPECT_EQ(libraryText(), "") << "the body stays hidden";
}

}  // namespace
