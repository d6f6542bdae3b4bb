// Where the session connects: the connection URL with its query, the
// service's relay and the relay addresses games give.
#include "engine/multiplayer/ZrvMultiplayer.h"
#include "utils/account/ApiConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

using namespace Zorvane3D;

namespace {

// The service's addresses and environment for a scope.
class ServiceConfig {
 public:
  // Swaps in the test's addresses for one scope. The initialiser list copies the four static
  // settings before the body overwrites them, so the destructor has the earlier values to put
  // back. `base` goes into both the development and the production address, so a test gets the
  // same base whichever environment it picks.
  ServiceConfig(ApiConfig::Environment environment, const std::string& base, const std::string& relay)
      : dev(ApiConfig::devApiBaseUrl), prod(ApiConfig::prodApiBaseUrl), override_(ApiConfig::relayUrlOverride),
        previous(ApiConfig::currentEnvironment) {
    ApiConfig::devApiBaseUrl = base;
    ApiConfig::prodApiBaseUrl = base;
    ApiConfig::relayUrlOverride = relay;
    ApiConfig::currentEnvironment = environment;
  }
  ~ServiceConfig() {
    ApiConfig::devApiBaseUrl = dev;
    ApiConfig::prodApiBaseUrl = prod;
    ApiConfig::relayUrlOverride = override_;
    ApiConfig::currentEnvironment = previous;
  }
  // A copy would write the saved settings back a second time, possibly over values set in between.
  ServiceConfig(const ServiceConfig&) = delete;
  ServiceConfig& operator=(const ServiceConfig&) = delete;

 private:
  std::string dev;
  std::string prod;
  std::string override_;
  ApiConfig::Environment previous;
};

// Every test works on the process-wide session, so whatever one test sets would be seen by the
// next unless the fixture undoes it.
class MultiplayerAddressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session.reset();
    // reset() leaves the game's meta data, project guid, player name and exported flag alone, so
    // these need their own calls here and in TearDown.
    session.setGameMeta("", "", false, "", "", "");
    session.setExportedGame(false);
  }
  void TearDown() override {
    session.reset();
    session.setGameMeta("", "", false, "", "", "");
    session.setProjectGuid("");
    session.setPlayerName("Player");
    session.setExportedGame(false);
  }
  // Project, room and name as a join leaves them, without connecting
  // anywhere: the join goes to a relay address that is never reached.
  void joinAs(const std::string& project, const std::string& room, const std::string& name) {
    session.setProjectGuid(project);
    // The empty URL names no private relay, and connect only opens the join window.
    session.connect("", 0, 8);
    ServiceConfig nowhere(ApiConfig::PRODUCTION, "https://unused.invalid", "");
    // While this flag is set, defaultServerUrl() is empty, so the join has no service relay to
    // reach. It is lowered again after submitLogin so that the caller goes on with an ordinary
    // game.
    session.setExportedGame(true);
    session.submitLogin(name, room, false);
    session.setExportedGame(false);
  }

  ZrvMultiplayer& session = *ZrvMultiplayer::getInstance();
};

}  // namespace

TEST_F(MultiplayerAddressTest, theConnectionUrlCarriesTheRoomThePlayerAndTheGameEncoded) {
  struct Case {
    const char* rule;
    const char* project;
    const char* room;
    const char* name;
    const char* target;
    const char* token;
    const char* expectedStart;  // then the local guid
    const char* expectedEnd;
  };
  // In the first row the target has no path, so "/" is added before "?"; project "p1" and room
  // "lobby" join to "p1_lobby", and the space in "Ann Lee" becomes %20.
  const Case cases[] = {
      {"a relay without a path gets one", "p1", "lobby", "Ann Lee", "ws://myrelay:49200", "",
       "ws://myrelay:49200/?room=p1_lobby&player=", "&name=Ann%20Lee&max=8"},
      {"the room key is encoded after the project guid", "p1", "a b&c", "Ann", "ws://h:1", "",
       "ws://h:1/?room=p1_a%20b%26c&player=", "&name=Ann&max=8"},
      {"without a project guid the room is the key", "", "lobby", "Ann", "ws://h:1/relay", "",
       "ws://h:1/relay?room=lobby&player=", "&name=Ann&max=8"},
      {"a query of the relay's own is continued", "p1", "r", "Ann", "wss://h/relay?v=2", "",
       "wss://h/relay?v=2&room=p1_r&player=", "&name=Ann&max=8"},
      {"the token is encoded so it cannot cut or split the query", "p1", "r", "Ann", "ws://h:1", "a+b&c#d",
       "ws://h:1/?room=p1_r&player=", "&name=Ann&max=8&token=a%2Bb%26c%23d"},
      {"an empty room joins the default room", "p1", "", "Ann", "ws://h:1", "", "ws://h:1/?room=p1_default&player=",
       "&name=Ann&max=8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    joinAs(c.project, c.room, c.name);
    // Room, project and name come from the session as joinAs left them. The guid is random for
    // each process, so it is read back and placed between the two fixed parts.
    EXPECT_EQ(session.buildConnectUrl(c.target, 8, c.token),
              c.expectedStart + session.getLocalPlayerGuid() + c.expectedEnd);
  }
}

TEST_F(MultiplayerAddressTest, aPublishedGameNamesItselfInTheQuery) {
  joinAs("p1", "r", "Ann");
  const std::string head = "ws://h:1/?room=p1_r&player=" + session.getLocalPlayerGuid() + "&name=Ann&max=4";
  session.setGameMeta("42", "My Game", true, "Bo & Co", "", "https://t/x.png");
  EXPECT_EQ(session.buildConnectUrl("ws://h:1", 4, "t"),
            head + "&token=t&pid=42&listed=1&game=My%20Game&owner=Bo%20%26%20Co&thumb=https%3A%2F%2Ft%2Fx.png");
  // The listed flag is true here, yet without a pid it stays out of the query; the empty token,
  // name, owner and thumbnail add nothing either.
  session.setGameMeta("", "", true, "", "Racing", "");
  EXPECT_EQ(session.buildConnectUrl("ws://h:1", 4, ""), head + "&cat=Racing") << "no pid, no listed flag";
}

TEST_F(MultiplayerAddressTest, gameRelayAddressesAreMadeWhole) {
  // Blanks and tabs around the address go first. A missing port is inserted before the path, also
  // for wss, while a given port such as 7000 stays. Input that is blank throughout gives an empty
  // address, not a bare scheme.
  const std::pair<const char*, const char*> cases[] = {
      {" myhost ", "ws://myhost:49200"},
      {"\tmyhost\t", "ws://myhost:49200"},
      {"wss://myrelay/game", "wss://myrelay:49200/game"},
      {"ws://10.0.0.5:7000", "ws://10.0.0.5:7000"},
      {"WS://host", "ws://WS://host"},
      {"myhost/path/x", "ws://myhost:49200/path/x"},
      {"", ""},
      {" \t ", ""},
  };
  for (const auto& [given, expected] : cases) {
    // The quotes make leading and trailing blanks visible in a failure message.
    EXPECT_EQ(ZrvMultiplayer::normalizePrivateServerUrl(given), expected) << '"' << given << '"';
  }
}

TEST_F(MultiplayerAddressTest, theServicesRelayIsTheSetAddressElseBesideTheService) {
  // Development keeps only the host and puts ws and port 9000 around it, even for an https base.
  // Otherwise the base's port and path are dropped for wss and /multiplayer. The colons inside a
  // bracketed IPv6 host must not be taken for the start of a port.
  const std::tuple<const char*, bool, const char*> beside[] = {
      {"http://localhost:8080", true, "ws://localhost:9000"},
      {"https://www.example.com/api", true, "ws://www.example.com:9000"},
      {"https://www.example.com", false, "wss://www.example.com/multiplayer"},
      {"http://[::1]:8080", true, "ws://[::1]:9000"},
      {"https://[2001:db8::1]:443/x", false, "wss://[2001:db8::1]/multiplayer"},
      {"", true, "ws://localhost:9000"},
      {"example.org:81", false, "wss://example.org/multiplayer"},
  };
  for (const auto& [base, development, expected] : beside) {
    EXPECT_EQ(ZrvMultiplayer::relayBesideService(base, development), expected) << base;
  }

  {
    ServiceConfig config(ApiConfig::DEV, "http://localhost:8080", "");
    EXPECT_EQ(session.defaultServerUrl(), "ws://localhost:9000") << "development has no relay address of its own";
  }
  // The set relay address wins over the one derived from the base, which would be port 9000 on
  // localhost.
  ServiceConfig config(ApiConfig::DEV, "http://localhost:8080", "ws://127.0.0.1:7000");
  EXPECT_EQ(session.defaultServerUrl(), "ws://127.0.0.1:7000");
  // The exported flag outranks even a set relay address; TearDown clears it for the next test.
  session.setExportedGame(true);
  EXPECT_EQ(session.defaultServerUrl(), "") << "an exported game has no service relay";
}
