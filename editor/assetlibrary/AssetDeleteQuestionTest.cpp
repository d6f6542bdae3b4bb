/*
 * Checks the title fallback and the usage line on small documents parsed from strings, with no
 * engine or asset files involved.
 */
#include "editor/assetlibrary/AssetDeleteQuestion.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

TEST(AssetDeleteQuestion, theGameGoesByItsProjectThenItsDocumentThenUntitled) {
  pugi::xml_document named;
  ASSERT_TRUE(named.load_string(R"(<Quillmoor3D name="woods"/>)"));
  pugi::xml_document nameless;
  ASSERT_TRUE(nameless.load_string(R"(<Quillmoor3D/>)"));
  // A project name wins even though the document has its own; each later call takes away one more
  // source.
  EXPECT_EQ(AssetDeleteQuestion::gameName("Forest Run", &named), "Forest Run");
  EXPECT_EQ(AssetDeleteQuestion::gameName("", &named), "woods");
  EXPECT_EQ(AssetDeleteQuestion::gameName("", &nameless), "Untitled");
  EXPECT_EQ(AssetDeleteQuestion::gameName("", nullptr), "Untitled");
}

TEST(AssetDeleteQuestion, theQuestionSaysTheGameUsesAnAssetItsDocumentNames) {
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(R"(<Quillmoor3D name="woods"><Material name="m" picture="local:wood.png"/>
    <Level><LoadSound name="s" fileName="local:jump.wav"/><Model fileName="local:crate.obj"/></Level></Quillmoor3D>)"));
  struct Case {
    const char* type;
    const char* name;
    const char* line;
  };
  // The references sit on a Material and on children of Level, so the lookup has to reach below
  // the root's direct children. Only the sounds case reads "play"; stone.png is named nowhere and
  // gives an empty line.
  for (const Case& c : {
           Case{"textures", "wood.png", "\"woods\" uses wood.png: its blocks that name it will show nothing of it."},
           Case{"sounds", "jump.wav", "\"woods\" uses jump.wav: its blocks that name it will play nothing of it."},
           Case{"models", "crate.obj", "\"woods\" uses crate.obj: its blocks that name it will show nothing of it."},
           Case{"textures", "stone.png", ""},
       }) {
    EXPECT_EQ(AssetDeleteQuestion::usageLine("", &document, c.type, c.name), c.line) << c.name;
  }
  EXPECT_EQ(AssetDeleteQuestion::usageLine("Forest Run", &document, "textures", "wood.png"),
            "\"Forest Run\" uses wood.png: its blocks that name it will show nothing of it.");
  // A null document can name no asset, so the line is empty rather than a sentence about
  // "Untitled".
  EXPECT_EQ(AssetDeleteQuestion::usageLine("", nullptr, "textures", "wood.png"), "");
}
