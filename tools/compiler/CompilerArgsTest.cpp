/*
 * Feeds word lists to parseArgs as a shell would and checks either the CompilerArgs it fills or
 * its refusal. Each parse starts from a new CompilerArgs, so whatever the words leave unset shows
 * the struct's own defaults.
 */
#include "tools/compiler/CompilerArgs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zorvane3D;

namespace {

// The program name goes in front because parseArgs reads from the second argument on. argv points
// into the strings of words, so words must not change after the loop. No null pointer closes argv;
// its length is known by argc alone.
bool parse(std::vector<std::string> words, CompilerArgs& args) {
  words.insert(words.begin(), "ZrvCompiler");
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  return parseArgs(static_cast<int>(argv.size()), argv.data(), args);
}

}  // namespace

TEST(CompilerArgs, defaultsLeaveOptionalOutputsOffAndMediaInTheWorkingFolder) {
  CompilerArgs args;
  ASSERT_TRUE(parse({"--input", "game.xml", "--output", "game.lua"}, args));
  EXPECT_EQ(args.inputPath, "game.xml");
  EXPECT_EQ(args.outputPath, "game.lua");
  EXPECT_EQ(args.assetsOutputPath, "");
  EXPECT_EQ(args.metaOutputPath, "");
  EXPECT_EQ(args.mediaPath, "Media");
  EXPECT_FALSE(args.validateSchemaOnly);
}

TEST(CompilerArgs, aValueOptionTakesTheNextArgumentWhateverItIs) {
  CompilerArgs args;
  ASSERT_TRUE(parse({"--input", "--validate-schema", "--output", "a.lua", "--assets-output", "a.xml",
                     "--meta-output", "m.json", "--media-path", "data"},
                    args));
  // --input swallowed the word after it, so --validate-schema became a path and the flag stayed
  // off.
  EXPECT_EQ(args.inputPath, "--validate-schema");
  EXPECT_FALSE(args.validateSchemaOnly);
  EXPECT_EQ(args.assetsOutputPath, "a.xml");
  EXPECT_EQ(args.metaOutputPath, "m.json");
  EXPECT_EQ(args.mediaPath, "data");
}

TEST(CompilerArgs, aLaterOccurrenceOverridesAnEarlierOne) {
  CompilerArgs args;
  ASSERT_TRUE(parse({"--input", "a.xml", "--output", "first.lua", "--output", "second.lua"}, args));
  EXPECT_EQ(args.outputPath, "second.lua");
}

TEST(CompilerArgs, validateSchemaNeedsOnlyTheInput) {
  CompilerArgs args;
  ASSERT_TRUE(parse({"--validate-schema", "--input", "a.xml"}, args));
  EXPECT_TRUE(args.validateSchemaOnly);
}

TEST(CompilerArgs, incompleteOrUnknownCommandLinesAreRefused) {
  // A trailing --output has no value to take, --validate-schema still needs an input, and --help
  // is refused even after a complete command line.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--input", "a.xml"},
      {"--output", "a.lua"},
      {"--validate-schema"},
      {"--input", "a.xml", "--output"},
      {"--input", "a.xml", "--output", "a.lua", "extra"},
      {"--input", "a.xml", "--output", "a.lua", "--help"},
  };
  for (const auto& words : cases) {
    CompilerArgs args;
    EXPECT_FALSE(parse(words, args)) << ::testing::PrintToString(words);
  }
}
