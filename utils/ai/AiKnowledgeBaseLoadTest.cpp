// The knowledge base loads once per process, so each case runs in a fresh
// copy of this program (gtest's "threadsafe" death-test style starts the
// program again for the case), whichever way the tests are started.
#include <OgreArchive.h>
#include <OgreArchiveFactory.h>
#include <OgreArchiveManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreStringConverter.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <latch>
#include <thread>

#include "testing/HeadlessOgre.h"
#include "testing/TempDir.h"
#include "tools/media/KnowledgeBasePacking.h"
#include "utils/ai/AiKnowledgeBase.h"
#include "utils/storage/FileManager.h"

using namespace Zorvane3D;
namespace Pack = KnowledgeBasePacking;

namespace {

void inFreshProcess(const std::function<void()>& body) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        body();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

const std::string kFile = Pack::packFile(Pack::sectionTable({{"instructions", "Build."}, {"mcp", "Serve."}}));

// Serves ai_kb.dat from memory, counting its opens; each open takes a while,
// so a second caller arrives while the first load is still reading.
class CountingArchive : public Ogre::Archive {
 public:
  CountingArchive(const Ogre::String& name, std::atomic<int>& opens) : Archive(name, "Counting"), opens(opens) {}
  bool isCaseSensitive() const override { return true; }
  void load() override {}
  void unload() override {}
  Ogre::DataStreamPtr open(const Ogre::String& filename, bool) const override {
    if (filename != "ai_kb.dat") return {};
    ++opens;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto* copy = new Ogre::MemoryDataStream(kFile.size());
    std::memcpy(copy->getPtr(), kFile.data(), kFile.size());
    return Ogre::DataStreamPtr(copy);
  }
  Ogre::StringVectorPtr list(bool, bool) const override {
    return std::make_shared<Ogre::StringVector>(Ogre::StringVector{"ai_kb.dat"});
  }
  Ogre::FileInfoListPtr listFileInfo(bool, bool) const override {
    auto infos = std::make_shared<Ogre::FileInfoList>();
    infos->push_back({this, "ai_kb.dat", "", "ai_kb.dat", kFile.size(), kFile.size()});
    return infos;
  }
  Ogre::StringVectorPtr find(const Ogre::String& pattern, bool, bool) const override {
    auto names = std::make_shared<Ogre::StringVector>();
    if (Ogre::StringUtil::match("ai_kb.dat", pattern)) names->push_back("ai_kb.dat");
    return names;
  }
  Ogre::FileInfoListPtr findFileInfo(const Ogre::String& pattern, bool, bool) const override {
    return Ogre::StringUtil::match("ai_kb.dat", pattern) ? listFileInfo(false, false)
                                                         : std::make_shared<Ogre::FileInfoList>();
  }
  bool exists(const Ogre::String& filename) const override { return filename == "ai_kb.dat"; }
  time_t getModifiedTime(const Ogre::String&) const override { return 0; }

 private:
  std::atomic<int>& opens;
};

class CountingArchiveFactory : public Ogre::ArchiveFactory {
 public:
  std::atomic<int> opens{0};
  const Ogre::String& getType() const override {
    static const Ogre::String type = "Counting";
    return type;
  }
  Ogre::Archive* createInstance(const Ogre::String& name, bool) override { return new CountingArchive(name, opens); }
  void destroyInstance(Ogre::Archive* archive) override { delete archive; }
};

}  // namespace

TEST(AiKnowledgeBaseLoad, noFileGivesEmptyTextsAndAFileAddedLaterIsNotSeen) {
  inFreshProcess([] {
    const Testing::TempDir folder;
    ASSERT_EQ(chdir(folder.path().c_str()), 0);
    Testing::HeadlessOgre ogre;
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(folder.path().string(), "FileSystem", "General");
    EXPECT_EQ(AiKnowledgeBase::systemPrompt(), "");
    EXPECT_EQ(AiKnowledgeBase::section("instructions"), "");

    std::ofstream(folder / "ai_kb.dat", std::ios::binary) << kFile;
    ASSERT_EQ(FileManager::openFile("ai_kb.dat", "General"), kFile);
    EXPECT_EQ(AiKnowledgeBase::systemPrompt(), "");
    EXPECT_EQ(AiKnowledgeBase::section("instructions"), "");
    EXPECT_EQ(AiKnowledgeBase::section("mcp"), "");
  });
}

TEST(AiKnowledgeBaseLoad, askedBeforeTheResourceSystemRunsStaysEmpty) {
  inFreshProcess([] {
    const Testing::TempDir folder;
    std::ofstream(folder / "ai_kb.dat", std::ios::binary) << kFile;
    EXPECT_EQ(AiKnowledgeBase::section("mcp"), "");
    Testing::HeadlessOgre ogre;
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(folder.path().string(), "FileSystem", "General");
    ASSERT_EQ(FileManager::openFile("ai_kb.dat", "General"), kFile);
    EXPECT_EQ(AiKnowledgeBase::systemPrompt(), "");
    EXPECT_EQ(AiKnowledgeBase::section("mcp"), "");
  });
}

TEST(AiKnowledgeBaseLoad, twoThreadsAskingFirstAtOnceLoadOnceAndSeeTheSameTexts) {
  inFreshProcess([] {
    CountingArchiveFactory factory;
    Testing::HeadlessOgre ogre;
    Ogre::ArchiveManager::getSingleton().addArchiveFactory(&factory);
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation("memory", "Counting", "General");

    std::latch start(2);
    const std::string* prompts[2] = {};
    const std::string* sections[2] = {};
    std::thread first([&] {
      start.arrive_and_wait();
      prompts[0] = &AiKnowledgeBase::systemPrompt();
      sections[0] = &AiKnowledgeBase::section("mcp");
    });
    std::thread second([&] {
      start.arrive_and_wait();
      sections[1] = &AiKnowledgeBase::section("mcp");
      prompts[1] = &AiKnowledgeBase::systemPrompt();
    });
    first.join();
    second.join();
    EXPECT_EQ(factory.opens.load(), 1);
    EXPECT_EQ(prompts[0], prompts[1]);
    EXPECT_EQ(sections[0], sections[1]);
    EXPECT_EQ(*prompts[0], "Build.");
    EXPECT_EQ(*sections[0], "Serve.");
    EXPECT_EQ(AiKnowledgeBase::section("instructions"), "Build.");
    EXPECT_EQ(factory.opens.load(), 1);
  });
}
