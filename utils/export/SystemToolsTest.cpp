/*
 * Checks where the export tools are found and what such a find does to an install. The Debian
 * tests look at the machine's own packages, so they depend on what is installed there. The layout
 * test needs no real tools: it builds a tree of placeholder files in a temporary folder and
 * changes their names and permissions until a tool is accepted. The fixture tests then go through
 * ComponentManager and show that a tool found in this way ends the install with no request to the
 * stub server.
 */
#include "utils/export/SystemTools.h"

#include "utils/export/InstallTestFixture.h"
#include "utils/export/ProcessRunner.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

// Tool name to the program names that Location::path must know when the tool comes from Debian.
const std::map<std::string, std::vector<std::string>> kPrograms = {
    {"nsis", {"makensis"}},
    {"jdk17", {"java", "keytool"}},
    {"build-tools", {"zipalign", "apksigner.jar"}},
    {"apktool", {"apktool"}},
    {"openssl", {"openssl"}},
    {"osslsigncode", {"osslsigncode"}},
};

// The folders come first because ofstream makes none. The permissions come after the write, so a
// read-only file can still be filled; they replace the whole mode rather than add to it.
void makeFile(const fs::path& path, fs::perms perms) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
  fs::permissions(path, perms);
}

}  // namespace

// scripts/install-deps installs Debian's packages of the tools.
TEST(SystemTools, debiansProgramsAreFoundByFullPath) {
  for (const auto& [tool, programs] : kPrograms) {
    const SystemTools::Location location = SystemTools::find(tool);
    ASSERT_EQ(location.source, SystemTools::Location::Source::debian) << tool << ": run scripts/install-deps";
    EXPECT_EQ(location.programs.size(), programs.size()) << tool;
    for (const std::string& program : programs) {
      const std::string path = location.path(program);
      EXPECT_EQ(path.front(), '/') << tool << " " << program;
      EXPECT_TRUE(fs::is_regular_file(path)) << path;
      // A jar is handed to java, so it only has to be readable, while the other programs are
      // started directly: apksigner.jar is tested with R_OK, zipalign with X_OK.
      const bool runnable = program.find(".jar") == std::string::npos;
      EXPECT_EQ(::access(path.c_str(), runnable ? X_OK : R_OK), 0) << path;
    }
  }
  EXPECT_FALSE(SystemTools::find("demo").found());
  EXPECT_EQ(SystemTools::debianPackages("build-tools"), "zipalign and apksigner");
  EXPECT_EQ(SystemTools::debianPackages("demo"), "");
}

TEST(SystemTools, theJavaFoundIsJava17WhateverComesFirstOnThePath) {
  const SystemTools::Location jdk = SystemTools::debian("jdk17");
  ASSERT_TRUE(jdk.found());
  // The prefix stops before the architecture, so the check holds for amd64 and arm64 alike.
  EXPECT_NE(jdk.path("java").find("/usr/lib/jvm/java-17-openjdk-"), std::string::npos) << jdk.path("java");
  EXPECT_EQ(jdk.folder, fs::path(jdk.path("java")).parent_path().string());
  // Starts at a failing value, so a run that left it unset could not pass for exit code 0.
  std::int32_t exitCode = -1;
  std::string output;
  ASSERT_TRUE(ProcessRunner::run(jdk.path("java"), {"-version"}, &exitCode, &output));
  EXPECT_EQ(exitCode, 0) << output;
  // java -version prints to standard error, so this also needs run() to gather that stream. The
  // quote and the dot tie the match to major version 17.
  EXPECT_NE(output.find("version \"17."), std::string::npos) << output;
}

// Each refusal has one cause that the next step removes: no files, then no keytool, then a keytool
// without its execute bit. Only a complete set of runnable programs counts as found.
TEST(SystemTools, aManifestInstallIsReadByTheToolsLayout) {
  TempDir root;
  EXPECT_FALSE(SystemTools::installed("jdk17", root.path().string()).found());
  makeFile(root / "bin/java", fs::perms::owner_all);
  EXPECT_FALSE(SystemTools::installed("jdk17", root.path().string()).found()) << "keytool is missing";
  makeFile(root / "bin/keytool", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(SystemTools::installed("jdk17", root.path().string()).found()) << "keytool cannot run";
  // Adding keeps the read and write bits; the default would replace them with execute alone.
  fs::permissions(root / "bin/keytool", fs::perms::owner_exec, fs::perm_options::add);
  const SystemTools::Location jdk = SystemTools::installed("jdk17", root.path().string());
  ASSERT_TRUE(jdk.found());
  EXPECT_EQ(jdk.source, SystemTools::Location::Source::manifest);
  EXPECT_EQ(jdk.folder, root.path().string());
  EXPECT_EQ(jdk.path("java"), (root / "bin/java").string());
  EXPECT_EQ(jdk.path("keytool"), (root / "bin/keytool").string());
  EXPECT_EQ(jdk.path("java.exe"), "");

  // The remaining tools share this root with the Java files, as each one looks only at its own
  // relative paths.
  makeFile(root / "zipalign", fs::perms::owner_all);
  makeFile(root / "lib/apksigner.jar", fs::perms::owner_read);
  makeFile(root / "makensis", fs::perms::owner_all);
  // A manifest's apktool is a jar, while Debian's is a program named apktool, so the name to ask
  // for depends on the source.
  makeFile(root / "apktool.jar", fs::perms::owner_read);
  EXPECT_EQ(SystemTools::installed("build-tools", root.path().string()).path("apksigner.jar"),
            (root / "lib/apksigner.jar").string());
  EXPECT_EQ(SystemTools::installed("nsis", root.path().string()).path("makensis"), (root / "makensis").string());
  EXPECT_EQ(SystemTools::installed("apktool", root.path().string()).path("apktool.jar"),
            (root / "apktool.jar").string());
  EXPECT_FALSE(SystemTools::installed("demo", root.path().string()).found());
  // The program is in place and runnable, so the refusal comes from the tool's name and not from a
  // missing file.
  makeFile(root / "openssl", fs::perms::owner_all);
  EXPECT_FALSE(SystemTools::installed("openssl", root.path().string()).found()) << "Debian's only";
}

// A suite of its own, because GoogleTest does not allow TEST and TEST_F under one suite name.
class SystemToolsInstall : public InstallTest {};

TEST_F(SystemToolsInstall, debiansToolIsReadyWithoutARequest) {
  // With no client at all, the install can succeed only if Debian's program is found before a
  // download is tried.
  ComponentManager::ensureToolFromManifest("nsis", nullptr, progress(), done());
  const Events seen = awaitDone();
  EXPECT_TRUE(seen.success);
  EXPECT_EQ(seen.text, "/usr/bin");
  EXPECT_EQ(seen.progress.back(), std::make_pair(1.0f, std::string("nsis ready")));
  for (const char* tool : {"jdk17", "build-tools", "apktool"}) {
    ComponentManager::ensureToolFromManifest(tool, shared, progress(), done());
    const Events other = awaitDone();
    EXPECT_TRUE(other.success) << tool;
    EXPECT_EQ(other.text, SystemTools::debian(tool).folder) << tool;
  }
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_TRUE(ogre.log().contains("ComponentManager: nsis found in Debian's packages at /usr/bin"));
}
