/*
 * Checks on a real OGRE resource group, backed by a temporary folder, which file the listener lets
 * a name open. The fixture writes small text files whose content tells them apart, so a test sees
 * from the returned string which file was read. Most tests build their own listener, fill its
 * table and open names through the resource group manager, which asks the registered listener
 * before it searches its own index. Others call the listener directly or read OGRE's log to check
 * the table's handling of odd input.
 */
#include "utils/storage/ZrvResourceLoadingListener.h"

#include "testing/HeadlessOgre.h"
#include "testing/TempDir.h"

#include <OgreDataStream.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreSkeleton.h>
#include <OgreSkeletonManager.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace Zorvane3D;
namespace fs = std::filesystem;

namespace {

class ZrvResourceLoadingListenerTest : public ::testing::Test {
 protected:
  // Must stay declared before groups, because members initialise in order and getSingleton needs a
  // live manager.
  Testing::HeadlessOgre ogre;
  Testing::TempDir media;
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  const std::string group = "Cache";

  // The files are written first because OGRE indexes a FileSystem location when it is added; a
  // file put there later is not in the index.
  void SetUp() override {
    put("hero.skeleton", "lower-case hero");
    put("abc123.skeleton", "cached skeleton");
    put("b.material", "material b");
    groups.createResourceGroup(group, false);
    groups.addResourceLocation(media.path().string(), "FileSystem", group);
    groups.initialiseResourceGroup(group);
  }

  // The temporary stream closes at the end of the statement, so the content is on disk before
  // anything reads it.
  void put(const std::string& name, const std::string& content) { std::ofstream(media / name) << content; }

  // The final false stops OGRE from throwing for a missing file; the null stream becomes a marker
  // that no test file contains.
  std::string open(const std::string& name, Ogre::Resource* resource = nullptr) {
    const Ogre::DataStreamPtr stream = groups.openResource(name, group, resource, false);
    return stream ? stream->getAsString() : "<not found>";
  }
};

}  // namespace

TEST_F(ZrvResourceLoadingListenerTest, capitalisedNameOpensTheLowerCaseFile) {
  // Without a listener the capitalised name fails, which proves that the later success comes from
  // the listener. This needs a case-sensitive file system.
  EXPECT_EQ(open("Hero.skeleton"), "<not found>");
  ZrvResourceLoadingListener listener;
  EXPECT_TRUE(ogre.log().contains("ZrvResourceLoadingListener: Created and added to ResourceGroupManager"));
  EXPECT_EQ(open("Hero.skeleton"), "lower-case hero");
  EXPECT_EQ(open("Missing.skeleton"), "<not found>");
}

TEST_F(ZrvResourceLoadingListenerTest, aNameWithCapitalsThatAFileHasOpensThatFileNotTheLowerCaseOne) {
  put("box.glb", "lower-case box");
  put("BOX.GLB", "upper-case box");
  // Removing and re-adding the location rebuilds the index, so that it includes the two files just
  // written.
  groups.clearResourceGroup(group);
  groups.removeResourceLocation(media.path().string(), group);
  groups.addResourceLocation(media.path().string(), "FileSystem", group);
  ZrvResourceLoadingListener listener;
  EXPECT_EQ(open("BOX.GLB"), "upper-case box");
  EXPECT_EQ(open("box.glb"), "lower-case box");
  EXPECT_EQ(open("Box.glb"), "lower-case box") << "a name no file has still finds the lower-case one";
}

TEST_F(ZrvResourceLoadingListenerTest, mappedSkeletonIsRedirectedButAMeshOfThatNameIsNot) {
  ZrvResourceLoadingListener listener;
  listener.setMapping("Hero.skeleton", "Abc123.skeleton", "Skeleton");
  EXPECT_TRUE(ogre.log().contains("ZrvResourceLoadingListener: Mapping hero.skeleton to abc123.skeleton"));

  // Skeletons and meshes have separate managers, so both can use one name; create only declares
  // them and reads no file.
  Ogre::SkeletonPtr skeleton = Ogre::SkeletonManager::getSingleton().create("hero.skeleton", group);
  Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().create("hero.skeleton", group);
  EXPECT_EQ(listener.getResourceType(skeleton.get()), "skeleton");
  EXPECT_EQ(listener.getResourceType(mesh.get()), "mesh");
  EXPECT_EQ(listener.getResourceType(nullptr), "");

  EXPECT_EQ(open("hero.skeleton", skeleton.get()), "cached skeleton");
  EXPECT_EQ(open("hero.skeleton", mesh.get()), "lower-case hero");
  // With no resource the type is empty, which does not match the entry's "skeleton".
  EXPECT_EQ(open("hero.skeleton"), "lower-case hero");
  // The table is looked up exactly as OGRE asks: a capitalised name falls
  // back to the lower-case file, not to the mapping.
  EXPECT_EQ(open("Hero.skeleton", skeleton.get()), "lower-case hero");
}

TEST_F(ZrvResourceLoadingListenerTest, mappingToAMissingFileGivesOgresOwnLookup) {
  ZrvResourceLoadingListener listener;
  listener.setMapping("hero.skeleton", "gone.skeleton", "skeleton");
  Ogre::SkeletonPtr skeleton = Ogre::SkeletonManager::getSingleton().create("hero.skeleton", group);
  // The direct call returns a null stream, so the content read next comes from OGRE's own search.
  EXPECT_FALSE(listener.resourceLoading("hero.skeleton", group, skeleton.get()));
  EXPECT_EQ(open("hero.skeleton", skeleton.get()), "lower-case hero");
}

TEST_F(ZrvResourceLoadingListenerTest, lowerCaseNameWithoutEntryIsLeftToOgre) {
  ZrvResourceLoadingListener listener;
  EXPECT_FALSE(listener.resourceLoading("hero.skeleton", group, nullptr));
  EXPECT_FALSE(listener.resourceLoading("", group, nullptr));
}

TEST_F(ZrvResourceLoadingListenerTest, tableRefusesEmptyAndSelfMappingsAndUpdatesInPlace) {
  ZrvResourceLoadingListener listener;
  // Both names become a.mesh before they are compared, so this counts as a self-mapping.
  listener.setMapping("A.mesh", "a.mesh", "mesh");
  EXPECT_TRUE(ogre.log().contains(
      "ZrvResourceLoadingListener: Skipping mapping for a.mesh to itself because they are the same"));
  listener.setMapping("x.mesh", "", "mesh");
  EXPECT_TRUE(ogre.log().contains("ZrvResourceLoadingListener: Invalid mapping: empty name or real name"));

  listener.setMapping("Hero.skeleton", "one.skeleton", "skeleton");
  // Lower-casing gives both calls the key hero.skeleton, so the second replaces the target
  // one.skeleton instead of adding an entry.
  listener.setMapping("hero.skeleton", "abc123.skeleton", "skeleton");
  EXPECT_TRUE(ogre.log().contains("ZrvResourceLoadingListener: Updating mapping hero.skeleton to abc123.skeleton"));

  EXPECT_FALSE(listener.removeMapping("Hero.skeleton"));
  EXPECT_TRUE(ogre.log().contains("ZrvResourceLoadingListener: Mapping for Hero.skeleton not found."));
  EXPECT_TRUE(listener.removeMapping("hero.skeleton"));
  EXPECT_TRUE(ogre.log().contains("ZrvResourceLoadingListener: Removing mapping for hero.skeleton"));
  EXPECT_FALSE(listener.removeMapping("hero.skeleton"));

  listener.setMapping("x.mesh", "y.mesh", "mesh");
  listener.clearMappings();
  EXPECT_TRUE(ogre.log().contains("ZrvResourceLoadingListener: Clearing all mappings"));
  EXPECT_FALSE(listener.removeMapping("x.mesh"));
}

// Only one step is followed: a.material leads to b.material, which is opened directly without
// consulting its own entry. No a.material file exists, so going round again could not yield this
// content.
TEST_F(ZrvResourceLoadingListenerTest, mappingsInACircleDoNotRecurse) {
  ZrvResourceLoadingListener listener;
  listener.setMapping("a.material", "b.material", "");
  listener.setMapping("b.material", "a.material", "");
  EXPECT_EQ(open("a.material"), "material b");
}

TEST_F(ZrvResourceLoadingListenerTest, listenerLeavesOgreWhenDestroyed) {
  {
    ZrvResourceLoadingListener listener;
    EXPECT_EQ(groups.getLoadingListener(), &listener);
  }
  EXPECT_EQ(groups.getLoadingListener(), nullptr);
}

TEST_F(ZrvResourceLoadingListenerTest, sharedListenerIsCreatedOnceAndRegistered) {
  const auto first = ZrvResourceLoadingListener::getInstance();
  EXPECT_EQ(ZrvResourceLoadingListener::getInstance(), first);
  EXPECT_EQ(groups.getLoadingListener(), first.get());
}
