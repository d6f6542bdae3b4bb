/*
 * Checks the guest name rules, the parsing of the word list and its loading as an engine resource.
 * The plain tests pass their lists to validate directly; the fixture tests start an engine with or
 * without a profanity.txt and call readBlockedWords. None goes through blockedWords, whose list is
 * kept for the whole process and would carry over from one test to the next.
 */
#include "engine/multiplayer/ZrvGuestName.h"

#include "engine/core/SchemaEngineFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// These repeat the messages of validate word for word and have to change with them.
constexpr const char* kTooShort = "Please enter a name (at least 2 characters).";
constexpr const char* kTooLong = "Name is too long (max 20 characters).";
constexpr const char* kProductWord = "Name can't contain \"zorvane\".";
constexpr const char* kBlocked = "Please choose a different name.";

// Reads the list from the media folder without an engine. A missing file gives an empty string,
// which the test of the shipped words refuses.
std::string shippedList() {
  std::ifstream file(std::filesystem::path(ZRV_TEST_MEDIA_DIR) / "profanity.txt", std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// An engine whose resource group "General" holds a profanity.txt of the
// given text, or none.
class BlockedWordsResourceTest : public SchemaEngineTest {
 protected:
  BlockedWordsResourceTest()
      : SchemaEngineTest("<Zorvane3D><commands/><engineCommands/><globalCommands/></Zorvane3D>") {}
  void SetUpWith(const std::string* list) {
    // The file has to be in place before the base's set-up starts the engine.
    if (list) std::ofstream(media / "profanity.txt", std::ios::binary) << *list;
    SchemaEngineTest::SetUp();
  }
  // Left empty because gtest calls it before the test body, which is where the list is chosen;
  // each test calls SetUpWith instead.
  void SetUp() override {}
};

}  // namespace

// Lengths are taken after trimming, so twenty letters with spaces around them still pass. "zorvane
// badword" breaks two rules and gets the product word's message, and "bad-wor" passes because its
// compact form, "badwor", falls one letter short.
TEST(GuestName, eachRuleRefusesWithItsMessageAndTheFirstFailingRuleWins) {
  const std::vector<std::string> blocked = {"badword"};
  const struct {
    std::string name;
    const char* error;
  } cases[] = {
      {"", kTooShort},
      {"A", kTooShort},
      {"  A", kTooShort},
      {"\t\r\n A \n", kTooShort},
      {"Al", ""},
      {" Ann ", ""},
      {std::string(20, 'n'), ""},
      {"  " + std::string(20, 'n') + "\t", ""},
      {std::string(21, 'n'), kTooLong},
      // Twenty-one bytes, eleven characters: the limit counts bytes.
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9x", kTooLong},
      {"Zorvane", kProductWord},
      {"theZORVANEfan", kProductWord},
      {"Z.O.R.V.A.N.E", kProductWord},
      {"zor vane", kProductWord},
      {"zorvane badword", kProductWord},
      {"BadWord", kBlocked},
      {"b.a.d.w.o.r.d", kBlocked},
      {"bad word 7", kBlocked},
      {"bad-wor", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZrvGuestName::validate(c.name, blocked), c.error) << "'" << c.name << "'";
  }
}

TEST(GuestName, theListSkipsCommentsAndEmptyLinesAndKeepsTrimmedLowerCaseWords) {
  const std::vector<std::string> words =
      ZrvGuestName::parseBlockedWords("# comment line\n\n  Foo \r\n\tbar\n#baz\n   \nQux");
  EXPECT_EQ(words, (std::vector<std::string>{"foo", "bar", "qux"}));
  // Without the skipped line this would be refused, as "baz baz" contains "baz".
  EXPECT_EQ(ZrvGuestName::validate("baz baz", words), "") << "a '#' line blocks nothing";
  EXPECT_EQ(ZrvGuestName::validate("comment", words), "");
}

TEST(GuestName, aShippedWordHiddenByDotsIsRefusedAndEveryShippedLineIsOneLowerCaseWord) {
  const std::string text = shippedList();
  ASSERT_FALSE(text.empty());
  const std::vector<std::string> words = ZrvGuestName::parseBlockedWords(text);
  ASSERT_FALSE(words.empty());
  for (const std::string& word : words) {
    // The change to capitals below is right only for a to z.
    EXPECT_EQ(word.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << word;
    std::string dotted;
    // "abc" becomes "A.B.C.", twice as long, so a shipped word of more than ten letters would fail
    // here with the message for a long name.
    for (const char c : word) dotted += std::string(1, static_cast<char>(c - 'a' + 'A')) + ".";
    EXPECT_EQ(ZrvGuestName::validate(dotted, words), kBlocked) << dotted;
  }
}

TEST_F(BlockedWordsResourceTest, theResourceOfTheGeneralGroupIsTheList) {
  const std::string list = "# test\nbadword\n";
  SetUpWith(&list);
  // A failed assertion inside SetUpWith does not end the test by itself.
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(ZrvGuestName::readBlockedWords(), std::vector<std::string>{"badword"});
}

TEST_F(BlockedWordsResourceTest, withoutTheResourceNothingIsBlocked) {
  SetUpWith(nullptr);
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<std::string> words = ZrvGuestName::readBlockedWords();
  EXPECT_TRUE(words.empty());
  // With no list each shipped word has to pass, which also needs it to be 2 to 20 bytes long and
  // free of the product word.
  for (const std::string& word : ZrvGuestName::parseBlockedWords(shippedList())) {
    EXPECT_EQ(ZrvGuestName::validate(word, words), "") << word;
  }
}
