// The player's command line and its one object per process, without a window.
#include "player/PlayerCommandLine.h"
#include "player/ZrvPlayer.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Zorvane3D;

namespace {

// The pointers in argv refer into words, a copy that lives until this function returns, so they
// stay valid during the parse. The first entry takes the place of the program name, which the
// parser skips.
std::unordered_map<std::string, std::string> parsed(std::vector<std::string> words) {
  std::vector<const char*> argv{"ZrvExportedPlayer"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  return parseCommandLineArgs(static_cast<int>(argv.size()), argv.data());
}

// An empty optional means the key is absent, which keeps it apart from a key given with an empty
// value.
std::optional<std::string> valueOf(const std::unordered_map<std::string, std::string>& args, const std::string& key) {
  const auto found = args.find(key);
  if (found == args.end()) return std::nullopt;
  return found->second;
}

}  // namespace

TEST(PlayerCommandLine, linksInAnyCaseAndPlainPairsGiveThePidAndTheFlag) {
  struct Case {
    std::vector<std::string> words;
    std::optional<std::string> pid;
    std::optional<std::string> clearCache;
  };
  // Where a link is followed by pid=b, the second argument replaces pid but leaves the link's
  // clearCache, giving b and 1. The cut-off scheme is shorter than the full one, so it is parsed
  // as plain text and yields no pid; the bare scheme leaves nothing to parse.
  const std::vector<Case> cases{
      {{"Zorvane3DPlayer://open?pid=03abcxyz42&clearCache=1"}, "03abcxyz42", "1"},
      {{"ZORVANE3DPLAYER://x?pid=03abcxyz42&clearCache=1"}, "03abcxyz42", "1"},
      {{"zorvane3dplayer://play?pid=03abcxyz42"}, "03abcxyz42", std::nullopt},
      {{"Zorvane3DPlayer://pid=03abcxyz42"}, "03abcxyz42", std::nullopt},
      {{"pid=a", "pid=b"}, "b", std::nullopt},
      {{"Zorvane3DPlayer://play?pid=a&clearCache=1", "pid=b"}, "b", "1"},
      {{"pid=03abc%41xyz"}, "03abc%41xyz", std::nullopt},
      {{"Zorvane3DPlayer://a?b?pid=x"}, std::nullopt, std::nullopt},
      {{"Zorvane3DPlayer://"}, std::nullopt, std::nullopt},
      {{"Zorvane3DPlaye"}, std::nullopt, std::nullopt},
      {{}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto args = parsed(c.words);
    const std::string shown = c.words.empty() ? "(none)" : c.words.front();
    EXPECT_EQ(valueOf(args, "pid"), c.pid) << shown;
    EXPECT_EQ(valueOf(args, "clearCache"), c.clearCache) << shown;
  }
  // Cutting through the first question mark leaves b?pid=x, so the key is b?pid and a lookup of
  // pid finds nothing.
  EXPECT_EQ(valueOf(parsed({"Zorvane3DPlayer://a?b?pid=x"}), "b?pid"), "x") << "the query begins after the first ?";
}

TEST(PlayerCommandLine, onlyTheValueOneAsksForAFreshBuild) {
  ZrvPlayer player("ZrvPlayer");
  const std::vector<std::pair<std::string, bool>> cases{
      {"1", true}, {"true", false}, {"yes", false}, {"01", false}, {"", false}, {"1 ", false}};
  for (const auto& [value, expected] : cases) {
    // The flag starts opposite to the expected result, so the check passes only if applyArgs wrote
    // it.
    player.setClearCache(!expected);
    applyArgs(player, {{"pid", "03abcxyz42"}, {"clearCache", value}});
    EXPECT_EQ(player.getClearCache(), expected) << '"' << value << '"';
    EXPECT_EQ(player.getGamePid(), "03abcxyz42");
  }
  applyArgs(player, {{"pid", ""}});
  EXPECT_EQ(player.getGamePid(), "") << "an empty pid is given too";
  player.setGamePid("kept");
  player.setClearCache(true);
  // Neither known key is present, so both settings made just above must survive.
  applyArgs(player, {{"other", "1"}});
  EXPECT_EQ(player.getGamePid(), "kept");
  EXPECT_TRUE(player.getClearCache());
}

TEST(PlayerCommandLine, aSecondLaunchHandsOverOnlyThePidAndAFlagWithAValue) {
  // The key x is parsed but not handed over, and an empty clearCache is dropped, not sent as a
  // flag that is off.
  EXPECT_EQ(playerForwardPayload(parsed({"Zorvane3DPlayer://play?pid=03abcxyz42&clearCache=1&x=2"})),
            "pid=03abcxyz42&clearCache=1");
  EXPECT_EQ(playerForwardPayload(parsed({"Zorvane3DPlayer://play?clearCache=&pid=03abcxyz42"})), "pid=03abcxyz42");
  EXPECT_EQ(playerForwardPayload(parsed({"clearCache=1"})), "clearCache=1");
  EXPECT_EQ(playerForwardPayload(parsed({})), "");
}

TEST(ZrvPlayer, aSecondPlayerIsRefusedAndTheFirstStaysTheInstance) {
  EXPECT_EQ(ZrvPlayer::getInstance(), nullptr);
  {
    ZrvPlayer first("ZrvPlayer");
    EXPECT_EQ(ZrvPlayer::getInstance(), &first);
    try {
      // The constructor throws, so second never exists. The checks after the catch matter because
      // a failed constructor still destroys the bases it had already built, and that must not
      // clear the pointers to first.
      ZrvPlayer second("ZrvPlayer");
      ADD_FAILURE() << "a second player was made";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "ZrvPlayer instance already exists");
    }
    EXPECT_EQ(ZrvPlayer::getInstance(), &first);
    EXPECT_EQ(Zorvane3DEngine::getEngine(), &first);
  }
  // The end of first has to reset both pointers, or the player made below would be refused.
  EXPECT_EQ(ZrvPlayer::getInstance(), nullptr);
  EXPECT_EQ(Zorvane3DEngine::getEngine(), nullptr);
  ZrvPlayer again("ZrvPlayer");
  EXPECT_EQ(ZrvPlayer::getInstance(), &again) << "a player may be made again once the first is gone";
}
