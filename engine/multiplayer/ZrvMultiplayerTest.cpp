/*
 * Drives the one multiplayer session that getInstance() hands out, partly by direct C++ calls and
 * partly from Lua through engine.multiplayer. The fixture builds an engine on an empty schema, and
 * the tests then look at what reached the session, its guid registry or the objects. The identity
 * rules sit in a table of cases that a single loop sets up, runs and checks. The session is not
 * owned by the fixture, so a test that depends on a value in it sets that value first, and the one
 * that renames the player puts the name back.
 */
#include "engine/core/LoggedLuaErrors.h"
#include "engine/core/SchemaEngineFixture.h"
#include "engine/multiplayer/ZrvMultiplayer.h"
#include "engine/scene/TestSceneObject.h"

#include <OgreFrameListener.h>
#include <OgreMaterialManager.h>
#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Three empty sections, so the fixture gets a well-formed schema that declares no command.
constexpr const char* kEmptySchema = "<Zorvane3D><commands/><engineCommands/><globalCommands/></Zorvane3D>";

// A guid the session made: 36 characters, lowercase hexadecimal digits in
// groups of 8, 4, 4, 4 and 12 joined by '-'.
bool isMadeGuid(const std::string& text) {
  // With the length settled first, the loop below only has to judge the character at each index.
  if (text.size() != 36) return false;
  for (std::size_t index = 0; index < text.size(); ++index) {
    const char c = text[index];
    // The groups fix these places: 8, then 8+1+4 = 13, 18 and 23, which leaves 36-24 = 12
    // characters for the last group.
    const bool dash = index == 8 || index == 13 || index == 18 || index == 23;
    // A dash place must hold '-', and every other place a digit or a to f, so a capital letter
    // fails as surely as a 'g'.
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// An engine on the empty schema, with the default material in place and a way to run it up to the
// playing state.
class MultiplayerSessionTest : public SchemaEngineTest {
 protected:
  MultiplayerSessionTest() : SchemaEngineTest(kEmptySchema) {}

  // The base goes first, because the material manager must exist before a material can be created
  // in it.
  void SetUp() override {
    SchemaEngineTest::SetUp();
    // Shapes made from Lua wear it.
    Ogre::MaterialManager::getSingleton().create("defaultMaterial", Ogre::RGN_DEFAULT);
  }

  // Starts play and pumps frames by hand until no script load is in flight, then checks the
  // status. A failed ASSERT leaves only this method, and the calling test runs on.
  void playToTheGame() {
    engine->play();
    Ogre::FrameEvent event{};
    event.timeSinceLastFrame = 1.0f / 60;
    // The cap of 40 frames, about 0.67 s of engine time, ends the loop even when a load never
    // finishes.
    for (int frame = 0; frame < 40 && engine->scriptLoadsInFlight > 0; ++frame) {
      // 16666 microseconds is the same sixtieth of a second that the frame event reports, so both
      // clocks move together.
      engine->advance(std::chrono::microseconds(16666));
      engine->frameRenderingQueued(event);
      engine->frameEnded(event);
    }
    ASSERT_EQ(engine->getPlayStatus(), Playing);
  }
};

}  // namespace

// The document carries no guidId of its own, so the one read back here was given to its root when
// the source was added. Play must then hand that guid to the session.
TEST_F(MultiplayerSessionTest, anEmptyDocumentPlaysWithoutLuaErrorsAndNamesItsProject) {
  ASSERT_TRUE(store->addSourceFile("<Quillmoor3D/>"));
  const std::string guid = store->getMainSourceFile()->document_element().attribute("guidId").value();
  ASSERT_FALSE(guid.empty());
  // Emptied so that the last check can pass only if playing sets the guid, not because an earlier
  // value was still there.
  ZrvMultiplayer::getInstance()->setProjectGuid("");

  // Remembers where the log ends now, so errors logged before play do not count.
  const std::size_t from = ogre.log().lines().size();
  ::testing::internal::CaptureStdout();
  // If play fails its ASSERT, control still comes back here, so the capture of standard output is
  // ended either way.
  playToTheGame();
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(loggedLuaErrors(ogre.log().lines(), from), std::vector<std::string>{});
  EXPECT_THAT(printed, Not(HasSubstr("Error running script")));
  EXPECT_EQ(ZrvMultiplayer::getInstance()->getProjectGuid(), guid);
}

// The same global must lead to the session in the first Lua state and again in the state that
// follows a reset.
TEST_F(MultiplayerSessionTest, scriptsReachTheSessionAsEngineMultiplayer) {
  run("engine.multiplayer:setProjectGuid('from-lua')");
  EXPECT_EQ(ZrvMultiplayer::getInstance()->getProjectGuid(), "from-lua");
  engine->resetLuaState();
  run("engine.multiplayer:setProjectGuid('after-reset')");
  EXPECT_EQ(ZrvMultiplayer::getInstance()->getProjectGuid(), "after-reset");
  // A table is no string, so the call raises a Lua error, which pcall turns into false.
  EXPECT_EQ(eval("pcall(engine.multiplayer.setProjectGuid, engine.multiplayer, {})"), "false");
}

// Registering a guid twice replaces the entry. The earlier object is not remembered: once "g" is
// unregistered the lookup gives null, not the first object.
TEST_F(MultiplayerSessionTest, theRegistryMapsEachGuidToItsLatestObject) {
  ZrvMultiplayer& session = *ZrvMultiplayer::getInstance();
  auto first = std::make_shared<TestSceneObject>("first");
  auto second = std::make_shared<TestSceneObject>("second");
  session.registerObject("g", first.get());
  session.registerObject("g", second.get());
  EXPECT_EQ(session.getModelByGuid("g"), second.get());
  // Removing a guid that nobody registered must leave the other entries alone.
  session.unregisterObject("unknown");
  EXPECT_EQ(session.getModelByGuid("g"), second.get());
  session.unregisterObject("g");
  EXPECT_EQ(session.getModelByGuid("g"), nullptr);
}

// Tries isMadeGuid on known texts before trusting it with a guid from the session. No fixture is
// used, so the guid is asked for without an engine set up by this test.
TEST(MultiplayerGuidForm, madeGuidsAreLowercaseHexInGroupsOf8_4_4_4_12) {
  EXPECT_TRUE(isMadeGuid("0123abcd-ef01-2345-6789-abcdef012345"));
  // Each text breaks one thing: empty, 35 characters, capitals, a dash at 14 instead of 13, a 'g'
  // at the end, and an 'a' where the first dash belongs.
  for (const char* wrong : {"", "0123abcd-ef01-2345-6789-abcdef01234", "0123ABCD-ef01-2345-6789-abcdef012345",
                            "0123abcd-ef012-345-6789-abcdef012345", "0123abcd-ef01-2345-6789-abcdef01234g",
                            "0123abcdaef01-2345-6789-abcdef012345"}) {
    EXPECT_FALSE(isMadeGuid(wrong)) << wrong;
  }
  EXPECT_TRUE(isMadeGuid(ZrvMultiplayer::getInstance()->getLocalPlayerGuid()));
}

TEST(MultiplayerGuidForm, aMillionMadeGuidsAreDistinctAndWellFormed) {
  constexpr int kCount = 1000000;
  std::unordered_set<std::string> seen;
  // Room for all entries up front, so the set does not rehash again and again while it grows.
  seen.reserve(kCount);
  // Counted rather than expected one by one, so a broken generator gives one failure and not up to
  // a million.
  int malformed = 0;
  for (int index = 0; index < kCount; ++index) {
    std::string guid = ZrvMultiplayer::generateGuid();
    if (!isMadeGuid(guid)) ++malformed;
    seen.insert(std::move(guid));
  }
  EXPECT_EQ(malformed, 0);
  // The set drops duplicates, so its size equals the number made only when no two guids were the
  // same.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kCount));
}

// Three ways to an owner: "mine" is an instance without a chosen guid and gets the local player,
// "theirs" has a chosen guid and is handed to another player, and "shared" gets no owner at all.
TEST_F(MultiplayerSessionTest, ownershipTestsFollowThePlayerGuid) {
  run(R"(
    mine = ZrvCube.new()
    engine.multiplayer:setObjectGuid(mine, "", "own-template", true)
    theirs = ZrvCube.new()
    engine.multiplayer:setObjectGuid(theirs, "their-copy", "own-template", true)
    engine.multiplayer:setObjectPlayerGuid(theirs, "another-player")
    shared = ZrvSphere.new()
    engine.multiplayer:setObjectGuid(shared, "", "shared-element", false))");
  // Each answer is isMyPlayer, then isOtherPlayer. An object without an owner counts as another
  // player's, since its empty player guid is not the local one, while nil is neither.
  const std::pair<const char*, const char*> cases[] = {
      {"mine", "true false"},
      {"theirs", "false true"},
      {"shared", "false true"},
      {"nil", "false false"},
  };
  for (const auto& [object, expected] : cases) {
    // Lua cannot join booleans with '..', hence the tostring around both calls.
    EXPECT_EQ(eval("tostring(engine.multiplayer:isMyPlayer(" + std::string(object) +
                   ")) .. ' ' .. tostring(engine.multiplayer:isOtherPlayer(" + object + "))"),
              expected)
        << object;
  }
  // Unlike nil, a table or a number raises an error. pcall returns false and the message, and
  // select(2, ...) keeps the message.
  for (const char* notAnObject : {"{}", "42"}) {
    EXPECT_THAT(eval("select(2, pcall(engine.multiplayer.isMyPlayer, engine.multiplayer, " + std::string(notAnObject) +
                     "))"),
                HasSubstr("ZrvBase3D"))
        << notAnObject;
  }
}

// A member that is missing would read as "nil" here, so the type check also proves that the name
// exists.
TEST_F(MultiplayerSessionTest, theLuaTypeHasItsThirteenMembers) {
  for (const char* member : {"connect", "disconnect", "addOnConnectEvent", "addOnDisconnectEvent", "isMyPlayer",
                             "isOtherPlayer", "setPlayerName", "setProjectGuid", "sendMessage", "setPlayerScore",
                             "setObjectGuid", "setObjectPlayerGuid", "isConnected"}) {
    EXPECT_EQ(eval("type(engine.multiplayer." + std::string(member) + ")"), "function") << member;
  }
  EXPECT_EQ(eval("engine.multiplayer:isConnected()"), "false");
}

// Both objects are marked as instances, so only their owner can decide which of them the new name
// reaches.
TEST_F(MultiplayerSessionTest, renamingStampsTheLocalInstancesAndOnlyANewNameChangesThem) {
  ZrvMultiplayer& session = *ZrvMultiplayer::getInstance();
  auto instance = std::make_shared<TestSceneObject>("instance");
  auto remote = std::make_shared<TestSceneObject>("remote");
  instance->setMultiPlayerInstance(1);
  remote->setMultiPlayerInstance(1);
  session.setObjectGuid(instance.get(), "", "template", true);
  // A chosen guid makes no owner, which leaves the object free to be given to another player on
  // the next line.
  session.setObjectGuid(remote.get(), "remote-copy", "template", true);
  session.setObjectPlayerGuid(remote.get(), "another-player");
  run("engine.multiplayer:setPlayerName('Zoe')");
  EXPECT_EQ(instance->getPlayerName(), "Zoe");
  EXPECT_EQ(remote->getPlayerName(), "") << "another player's copy keeps its name";
  EXPECT_EQ(session.getPlayerName(), "Zoe");
  // The session outlives this test, and the table test below expects the name "Player".
  session.setPlayerName("Player");
}

namespace {

// Who holds the element's guid in the registry before the call.
enum class Holder { Nobody, LiveObject, ClearedObject, RemovedObject, TheObjectItself };
// The guid the object ends with.
enum class Takes { Nothing, TheOriginal, TheScriptsGuid, AFreshGuid };

// One row of the table: the arguments of setObjectGuid, the state before the call, and the guid
// and owner expected after it.
struct GuidCase {
  const char* rule;
  // The guid the script asks for; empty when it leaves the choice to the session.
  const char* guid;
  // The guid of the element the object was made from. When it is empty the call does nothing, even
  // if a guid was chosen.
  const char* originalGuid;
  bool isInstance;
  Holder holder;
  // The object's player guid before the call: "local" stands for the
  // local player's.
  const char* ownerBefore;
  Takes takes;
  // The player guid after the call; "local" as above.
  const char* ownerAfter;
};

// A shared object takes "doc" unless another live object holds it; an instance gets a fresh guid
// even when "doc" is free. A chosen guid goes before both rules and gives no owner.
const GuidCase kGuidCases[] = {
    {"a shared object takes its element's guid", "", "doc", false, Holder::Nobody, "", Takes::TheOriginal, ""},
    {"a second live object of the same shared element gets a fresh guid", "", "doc", false, Holder::LiveObject, "",
     Takes::AFreshGuid, ""},
    {"an object cleared by a stop no longer holds the element's guid", "", "doc", false, Holder::ClearedObject, "",
     Takes::TheOriginal, ""},
    {"a removed object no longer holds the element's guid", "", "doc", false, Holder::RemovedObject, "",
     Takes::TheOriginal, ""},
    {"an object given its element's guid again keeps it", "", "doc", false, Holder::TheObjectItself, "",
     Takes::TheOriginal, ""},
    {"a guid chosen by the script is kept and makes no owner", "spawned", "doc", true, Holder::LiveObject, "",
     Takes::TheScriptsGuid, ""},
    {"without an original guid nothing happens", "spawned", "", true, Holder::Nobody, "", Takes::Nothing, ""},
    {"an instance gets a fresh guid and the local player as owner", "", "doc", true, Holder::Nobody, "",
     Takes::AFreshGuid, "local"},
    {"an instance the local player owns already stays its own", "", "doc", true, Holder::Nobody, "local",
     Takes::AFreshGuid, "local"},
    {"an instance of another player is never taken over", "", "doc", true, Holder::Nobody, "other-player",
     Takes::AFreshGuid, "other-player"},
};

}  // namespace

// Runs each row on two new objects: the one that is given its guid, and one that may hold the
// element's guid beforehand.
TEST_F(MultiplayerSessionTest, objectsGetTheirGuidByTheRulesOfSharedAndInstanceObjects) {
  ZrvMultiplayer& session = *ZrvMultiplayer::getInstance();
  const std::string local = session.getLocalPlayerGuid();
  // The local player's guid is known only at run time, so the table says "local" and this puts the
  // real one in, before and after the call.
  auto owner = [&](const char* text) { return std::string(text) == "local" ? local : std::string(text); };
  for (const GuidCase& item : kGuidCases) {
    SCOPED_TRACE(item.rule);
    auto object = std::make_shared<TestSceneObject>("object");
    auto holder = std::make_shared<TestSceneObject>("holder");
    object->setPlayerGuid(owner(item.ownerBefore));
    // setGuid also enters the object in the registry, which is how a holder comes to hold the
    // element's guid.
    if (item.holder == Holder::TheObjectItself) {
      object->setGuid(item.originalGuid);
    } else if (item.holder != Holder::Nobody) {
      holder->setGuid(item.originalGuid);
      // Clearing or removing comes after the guid was taken, so the holder has to give it up
      // again.
      if (item.holder == Holder::ClearedObject) holder->clear();
      if (item.holder == Holder::RemovedObject) holder->remove();
    }

    session.setObjectGuid(object.get(), item.guid, item.originalGuid, item.isInstance);

    const std::string guid = object->getGuid();
    switch (item.takes) {
      case Takes::Nothing:
        EXPECT_EQ(guid, "");
        EXPECT_EQ(object->getOriginalGuid(), "");
        break;
      case Takes::TheOriginal:
        EXPECT_EQ(guid, item.originalGuid);
        break;
      case Takes::TheScriptsGuid:
        EXPECT_EQ(guid, item.guid);
        break;
      case Takes::AFreshGuid:
        EXPECT_TRUE(isMadeGuid(guid)) << guid;
        // The object's guid must not be the player's own guid.
        EXPECT_NE(guid, local);
        break;
    }
    // Whatever guid was given, the object remembers its element and can be found under the guid it
    // ended with.
    if (item.takes != Takes::Nothing) {
      EXPECT_EQ(object->getOriginalGuid(), item.originalGuid);
      EXPECT_EQ(session.getModelByGuid(guid), object.get());
    }
    // Only with a live holder can the registry entry be checked; in the other fresh-guid rows
    // nobody held "doc".
    if (item.holder == Holder::LiveObject && item.takes == Takes::AFreshGuid) {
      EXPECT_EQ(session.getModelByGuid(item.originalGuid), holder.get()) << "the first object keeps its guid";
    }
    EXPECT_EQ(object->getPlayerGuid(), owner(item.ownerAfter));
    // The name comes along only when the local player becomes or stays the owner. A row that ends
    // with "other-player" or with no owner leaves it empty.
    EXPECT_EQ(object->getPlayerName(), item.takes == Takes::AFreshGuid && std::string(item.ownerAfter) == "local"
                                           ? session.getPlayerName()
                                           : "");
  }
  EXPECT_EQ(session.getPlayerName(), "Player");
}

// One template may be spawned many times, so the guids must differ while the owner is the same for
// both.
TEST_F(MultiplayerSessionTest, twoInstancesOfOneElementGetDifferentGuidsAndOneOwner) {
  ZrvMultiplayer& session = *ZrvMultiplayer::getInstance();
  auto first = std::make_shared<TestSceneObject>("first");
  auto second = std::make_shared<TestSceneObject>("second");
  session.setObjectGuid(first.get(), "", "template", true);
  session.setObjectGuid(second.get(), "", "template", true);
  EXPECT_NE(first->getGuid(), second->getGuid());
  EXPECT_EQ(first->getPlayerGuid(), session.getLocalPlayerGuid());
  EXPECT_EQ(second->getPlayerGuid(), session.getLocalPlayerGuid());
  EXPECT_EQ(session.getModelByGuid("template"), nullptr) << "instances never take the element's guid";
}

// A null object is ignored for shared and instance alike, and an empty player guid does not wipe
// the owner already set.
TEST_F(MultiplayerSessionTest, noObjectOrNoPlayerGuidChangesNothing) {
  ZrvMultiplayer& session = *ZrvMultiplayer::getInstance();
  session.setObjectGuid(nullptr, "", "nobody", false);
  session.setObjectGuid(nullptr, "", "nobody", true);
  session.setObjectPlayerGuid(nullptr, "player");
  EXPECT_EQ(session.getModelByGuid("nobody"), nullptr);

  auto object = std::make_shared<TestSceneObject>("object");
  session.setObjectPlayerGuid(object.get(), "player");
  session.setObjectPlayerGuid(object.get(), "");
  EXPECT_EQ(object->getPlayerGuid(), "player");
  // Even with force the owner stays, because the object already belongs to "player".
  session.stampLocalPlayerIdentity(object.get(), true);
  EXPECT_EQ(object->getPlayerGuid(), "player") << "another player's object is not taken over";
}

// Without force the instance mark decides: the unmarked object keeps its empty owner, the marked
// one gets the local player's guid and name. Null is ignored even with force.
TEST_F(MultiplayerSessionTest, stampingWithoutForceTouchesOnlyInstances) {
  ZrvMultiplayer& session = *ZrvMultiplayer::getInstance();
  auto shared = std::make_shared<TestSceneObject>("shared");
  auto instance = std::make_shared<TestSceneObject>("instance");
  instance->setMultiPlayerInstance(1);
  session.stampLocalPlayerIdentity(shared.get(), false);
  session.stampLocalPlayerIdentity(instance.get(), false);
  session.stampLocalPlayerIdentity(nullptr, true);
  EXPECT_EQ(shared->getPlayerGuid(), "");
  EXPECT_EQ(instance->getPlayerGuid(), session.getLocalPlayerGuid());
  EXPECT_EQ(instance->getPlayerName(), session.getPlayerName());
}

// The rules of the table once more, this time from Lua. "second" finds "lua-doc" held by "shared"
// and gets a fresh guid, but still remembers "lua-doc" as its original.
TEST_F(MultiplayerSessionTest, scriptsGiveObjectsTheirIdentityThroughEngineMultiplayer) {
  ZrvMultiplayer& session = *ZrvMultiplayer::getInstance();
  run(R"(
    shared = ZrvCube.new()
    engine.multiplayer:setObjectGuid(shared, "", "lua-doc", false)
    second = ZrvSphere.new()
    engine.multiplayer:setObjectGuid(second, "", "lua-doc", false)
    mine = ZrvCube.new()
    engine.multiplayer:setObjectGuid(mine, "", "lua-template", true)
    copy = ZrvCube.new()
    engine.multiplayer:setObjectGuid(copy, "copy-guid", "lua-template", true)
    engine.multiplayer:setObjectPlayerGuid(copy, "remote-player")
    engine.multiplayer:setObjectPlayerGuid(copy, ""))");
  const LuaTable globals = LuaTable::globals(engine->getLua());
  // Reads the object behind a Lua global, so the registry's pointers can be compared with what the
  // script made.
  auto object = [&](const char* name) { return globals.get<ZrvBase3D*>(name); };
  EXPECT_EQ(session.getModelByGuid("lua-doc"), object("shared"));
  EXPECT_EQ(eval("shared.guid"), "lua-doc");
  EXPECT_TRUE(isMadeGuid(object("second")->getGuid())) << object("second")->getGuid();
  EXPECT_EQ(object("second")->getOriginalGuid(), "lua-doc");
  EXPECT_TRUE(isMadeGuid(object("mine")->getGuid())) << object("mine")->getGuid();
  EXPECT_EQ(object("mine")->getPlayerGuid(), session.getLocalPlayerGuid());
  EXPECT_EQ(object("copy")->getGuid(), "copy-guid");
  EXPECT_EQ(object("copy")->getPlayerGuid(), "remote-player");
  EXPECT_EQ(session.getModelByGuid("copy-guid"), object("copy"));
}

// The setters are more lenient than isMyPlayer, which raises an error for a table or a number.
TEST_F(MultiplayerSessionTest, valuesThatAreNo3DObjectAreIgnoredWithoutAnError) {
  // The node's handle is taken before clear(), so the script is left with a handle whose node is
  // gone.
  run(R"(
    gone = ZrvCube.new()
    deadNode = gone:getNode()
    gone:clear()
    probe = ZrvCube.new())");
  ASSERT_EQ(eval("pcall(probe.addToScene, probe, deadNode)"), "false") << "the node's handle is dead";
  // These are pieces of Lua source pasted into the calls, so the text brings its own quotes. The
  // label and the light are real engine objects, just not 3D ones.
  const std::vector<std::string> values = {"nil", "42", "{}", "'text'", "ZrvLabel.new()", "ZrvPointLight.new()",
                                           "deadNode"};
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    run("engine.multiplayer:setObjectGuid(" + value + ", '', 'ignored', false)");
    run("engine.multiplayer:setObjectGuid(" + value + ", '', 'ignored', true)");
    run("engine.multiplayer:setObjectPlayerGuid(" + value + ", 'player')");
    // Had any value been accepted as a shared object, it would now be registered under "ignored".
    EXPECT_EQ(ZrvMultiplayer::getInstance()->getModelByGuid("ignored"), nullptr);
  }
}

TEST_F(MultiplayerSessionTest, anEngineDestroyedWithoutClosingLetsGoOfTheGamesHandlersFirst) {
  // Run under AddressSanitizer: a handler left in the session would be
  // released into the closed state by the next reset.
  run(R"(
    engine.multiplayer:addOnConnectEvent(function() end)
    engine.multiplayer:addOnDisconnectEvent(function() end))");
  // The engine has to go first; only then does the session's own reset show whether a handler was
  // left behind.
  engine.reset();
  ZrvMultiplayer::getInstance()->reset();
  EXPECT_FALSE(ZrvMultiplayer::getInstance()->isConnected());
}
