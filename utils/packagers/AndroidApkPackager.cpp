/*
 * Takes one export from the template folder to an unsigned APK. build() checks the inputs, empties
 * the work folder, stages the template, bin.dat and assets there, rewrites the copy's texts and
 * icons and then runs apktool. The order matters: the checks stand before the deletion, so a
 * refused call leaves the work folder as it was. The manifest, strings.xml and apktool.yml share
 * one rewriting path, a Pattern found by findMatch and replaced by replaceAll. buildUnsignedApk
 * wraps build() and turns exceptions into an error text.
 */
#include "utils/packagers/AndroidApkPackager.h"

#include "utils/core/FailureReason.h"
#include "utils/core/ZrvLog.h"
#include "utils/export/ExportStaging.h"
#include "utils/export/ProcessRunner.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/ImageResampler.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string_view>

#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

// Ten minutes, the limit given to ProcessRunner for one apktool run.
constexpr std::chrono::seconds kApktoolTimeout{600};
// Debian's android-framework-res: the framework apktool links resources
// against (framework 1).
constexpr const char* kDebianFramework = "/usr/share/android-framework-res/framework-res.apk";

void logApk(const std::string& message) { ZrvLog::message("AndroidApkPackager: " + message); }

// The texts rewritten in the template are matched as a fixed prefix and a
// tail running to a closing character. Plain scans keep this linear and
// free of recursion, whatever the template's line lengths.
struct Pattern {
  // The first two tails take their closing character or tag into the match, so a replacement has
  // to supply it again. toLineEnd leaves the newline outside, so a replacement must not add one at
  // its end.
  enum class Tail { toQuote, toStringEnd, toLineEnd };
  std::string_view prefix;
  Tail tail;
};

constexpr Pattern kPackageAttribute{"package=\"", Pattern::Tail::toQuote};
constexpr Pattern kLabelAttribute{"android:label=\"", Pattern::Tail::toQuote};
constexpr Pattern kAppNameString{"<string name=\"app_name\">", Pattern::Tail::toStringEnd};
// The match starts at the key, so the indentation in front of it stays in the text and the YAML
// nesting is kept.
constexpr Pattern kVersionCode{"versionCode: ", Pattern::Tail::toLineEnd};
constexpr Pattern kVersionName{"versionName: ", Pattern::Tail::toLineEnd};
constexpr std::string_view kStringEnd = "</string>";

// The first match at or after `from` as [begin, end); false when none.
bool findMatch(std::string_view text, std::size_t from, const Pattern& pattern, std::size_t& begin,
               std::size_t& end) {
  // The loop comes round again only from the toStringEnd case; the other two cases settle on the
  // first prefix found. `begin` and `end` mean something only when the result is true.
  while ((begin = text.find(pattern.prefix, from)) != std::string_view::npos) {
    const std::size_t body = begin + pattern.prefix.size();
    switch (pattern.tail) {
      case Pattern::Tail::toQuote: {
        const std::size_t quote = text.find('"', body);
        // Giving up altogether loses no match: a later prefix would hold a quote itself, and there
        // is none left.
        if (quote == std::string_view::npos) return false;
        end = quote + 1;
        return true;
      }
      case Pattern::Tail::toStringEnd: {
        // The body holds no "<": the first one must open "</string>".
        const std::size_t open = text.find('<', body);
        // The prefix itself starts with "<", so without another one no later match is possible
        // either.
        if (open == std::string_view::npos) return false;
        if (text.substr(open, kStringEnd.size()) == kStringEnd) {
          end = open + kStringEnd.size();
          return true;
        }
        // Markup inside the string: for "<string name="app_name"><b>x</b></string>" the first "<"
        // opens "<b>". That string is left alone and the search goes on behind its start.
        from = begin + 1;
        break;
      }
      case Pattern::Tail::toLineEnd: {
        const std::size_t lineEnd = text.find('\n', body);
        // The last line may lack a newline; it then runs to the end of the text. A "\r" before the
        // newline belongs to the match and goes with it.
        end = lineEnd == std::string_view::npos ? text.size() : lineEnd;
        return true;
      }
    }
  }
  return false;
}

// Every non-overlapping match, left to right, replaced by `replacement`
// taken literally.
std::string replaceAll(const std::string& text, const Pattern& pattern, const std::string& replacement) {
  std::string result;
  std::size_t copied = 0;
  std::size_t begin = 0;
  std::size_t end = 0;
  // The search resumes behind the last match in the source text and does not look into what was
  // inserted. The replacements contain their own prefix, so rescanning them would not end.
  while (findMatch(text, copied, pattern, begin, end)) {
    result.append(text, copied, begin - copied);
    result += replacement;
    copied = end;
  }
  // A match is at least as long as its prefix, so 0 here means that nothing matched.
  if (copied == 0) return text;
  result.append(text, copied, std::string::npos);
  return result;
}

// Works on one character at a time, so the "&" of an inserted entity is not escaped again: "R&D
// <Co>" becomes "R&amp;D &lt;Co&gt;". The bytes of multi-byte UTF-8 characters pass through
// unchanged.
std::string xmlEscape(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&apos;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// aapt reads a resource string after XML decoding: an apostrophe, quote or
// backslash must then carry a backslash, and a leading "@" or "?" would
// make the text a reference.
std::string androidStringEscape(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size() + 1);
  // Only the first character can turn the text into a reference: "@home" becomes "\@home", while
  // "me@home" stays as it is.
  if (!text.empty() && (text.front() == '@' || text.front() == '?')) escaped += '\\';
  for (const char c : text) {
    if (c == '\'' || c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// The value written into a resource string or a manifest attribute.
std::string resourceText(const std::string& appName) { return xmlEscape(androidStringEscape(appName)); }

// Splits at the dots and checks each part: "com.zorvane.bobs_game" has three valid parts, "game"
// only one. Letters are compared as ASCII ranges, so the locale has no say.
bool isJavaPackageName(const std::string& name) {
  std::size_t parts = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = name.find('.', start);
    const std::string_view part = std::string_view(name).substr(start, dot == std::string::npos ? dot : dot - start);
    // Catches "com..game" and the empty part after the dot in "com.game."; it must come before
    // front(), which needs a non-empty view.
    if (part.empty()) return false;
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(part.front())) return false;
    for (const char c : part) {
      if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
    }
    ++parts;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return parts >= 2;
}

// True when `inner` is `outer` or lies below it; both resolved.
bool within(const fs::path& inner, const fs::path& outer) {
  // Compares whole path components: "/a/b" against "/a" gives "b", equal paths give ".", and "/ab"
  // against "/a" gives "../ab", which is outside. The result is empty when no relative path
  // exists.
  const fs::path below = inner.lexically_relative(outer);
  return !below.empty() && *below.begin() != "..";
}

// Resolves links in the part of the path that exists and accepts a rest that does not, so a work
// folder reached through a link is judged by its real place.
fs::path resolved(const std::string& path) {
  std::error_code ec;
  fs::path result = fs::weakly_canonical(fs::absolute(path), ec);
  return ec ? fs::path(path).lexically_normal() : result;
}

// The work folder is deleted with everything in it: it must not be the
// root, a home folder (the password database's or $HOME) or an ancestor of
// one, nor hold one of the inputs.
bool isDisposableWorkDir(const AndroidApkPackager::Input& input) {
  // A relative folder would be one of the working folder, the program's own.
  if (FileManager::hasParentTraversal(input.workDir) || !fs::path(input.workDir).is_absolute()) return false;
  const fs::path work = resolved(input.workDir);
  if (work == work.root_path()) return false;
  // The paths that must survive the deletion. The test below asks whether one of them lies in the
  // work folder, not the reverse: with the home "/home/u", the folder "/home/u/work" passes while
  // "/home" is refused.
  std::vector<std::string> kept = {input.templateDir, input.binDatPath};
  if (!input.assetsDir.empty()) kept.push_back(input.assetsDir);
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') kept.emplace_back(home);
  // $HOME can be unset or point elsewhere, so the account's entry is asked as well. getpwuid
  // returns null when there is none; its static record is copied into the list at once.
  if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
    kept.emplace_back(user->pw_dir);
  }
  for (const std::string& path : kept) {
    if (within(resolved(path), work)) return false;
  }
  return true;
}

// apktool's framework folder: a folder of the cache root whose "1.apk" is
// a link to Debian's framework. Without it apktool copies its own 45 MB
// framework into the home folder of the password database.
// Empty without a cache root.
std::string frameworkFolder() {
  const std::string root = FileManager::getCachePath("Zorvane3D");
  if (root.empty()) return {};
  const fs::path folder = fs::path(root) / "apktool-framework";
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path link = folder / "1.apk";
  // symlink_status looks at the link itself. A link whose target has gone still counts as present,
  // and creating it a second time would fail.
  if (fs::exists(kDebianFramework, ec) && !fs::exists(fs::symlink_status(link, ec))) {
    fs::create_symlink(kDebianFramework, link, ec);
    // A failed link is logged and the folder is returned all the same; apktool still runs.
    if (ec) logApk("could not link apktool's framework: " + ec.message());
  }
  return folder.string();
}

// The size test must come first: the unsigned subtraction would wrap around for a text shorter
// than the suffix.
bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

template <typename Visit>
void forEachResFolder(const fs::path& res, std::string_view prefix, const Visit& visit) {
  // Looks at direct children only. The iterator throws when the folder cannot be read, and
  // buildUnsignedApk catches that.
  for (const fs::directory_entry& entry : fs::directory_iterator(res)) {
    const std::string name = entry.path().filename().string();
    // Matches at the start of the name, so "values" also takes in "values-de" and the other
    // configurations.
    if (name.rfind(prefix, 0) == 0 && entry.is_directory()) visit(entry.path());
  }
}

void rewriteAppNames(const fs::path& res, const std::string& appName) {
  // The backslashes go in first and the XML entities second, the reverse of how they are read:
  // "Bob's" becomes "Bob\'s" and then "Bob\&apos;s".
  const std::string replacement = std::string(kAppNameString.prefix) + resourceText(appName) + std::string(kStringEnd);
  forEachResFolder(res, "values", [&](const fs::path& folder) {
    const std::string path = (folder / "strings.xml").string();
    std::string text;
    // A file without the name is not written at all, so it stays byte for byte the template's.
    if (!FileManager::readTextFile(path, text) || text.find("name=\"app_name\"") == std::string::npos) return;
    FileManager::writeTextFile(path, replaceAll(text, kAppNameString, replacement));
  });
}

void replaceIcons(const fs::path& res, const std::vector<std::uint8_t>& iconPng) {
  forEachResFolder(res, "drawable", [&](const fs::path& folder) {
    const std::string path = (folder / "ic_launcher.png").string();
    std::vector<std::uint8_t> existing;
    int width = 0;
    int height = 0;
    // The template's own icon sets the size, so every density keeps its dimensions. A folder
    // without a readable ic_launcher.png gets no icon.
    if (!FileManager::readBinaryFile(path, existing) || !ImageResampler::readDimensions(existing, width, height)) {
      return;
    }
    std::vector<std::uint8_t> icon;
    // When the picture cannot be resampled, the template's icon stays.
    if (ImageResampler::resampleToPng(iconPng, width, height, icon)) FileManager::writeBinaryFile(path, icon);
  });
}

void rewriteVersion(const fs::path& yml, std::int32_t versionCode, const std::string& versionName) {
  std::string text;
  if (!FileManager::readTextFile(yml.string(), text)) return;
  // A YAML single-quoted text, in which a quote is written twice: 1.0 'beta' becomes '1.0
  // ''beta'''.
  std::string quoted = "'";
  for (const char c : versionName) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  quoted += '\'';
  const std::string code = "versionCode: " + std::to_string(versionCode);
  if (text.find("versionName:") != std::string::npos) {
    text = replaceAll(replaceAll(text, kVersionCode, code), kVersionName, "versionName: " + quoted);
  } else {
    // A template without versionName gets the line right after versionCode, indented by two spaces
    // to sit beside it under the same parent key.
    text = replaceAll(text, kVersionCode, code + "\n  versionName: " + quoted);
  }
  FileManager::writeTextFile(yml.string(), text);
}

bool build(const AndroidApkPackager::Input& input, std::string& error) {
  for (const std::string* required : {&input.templateDir, &input.binDatPath, &input.javaPath, &input.apktoolJarPath}) {
    if (required->empty() || !FileManager::fileSystemFileExists(*required)) {
      error = "A required Android packaging input is missing (" + *required + ").";
      return false;
    }
  }
  if (input.workDir.empty() || input.outputApkPath.empty() || input.packageName.empty()) {
    error = "Android packaging output paths are incomplete.";
    return false;
  }
  // Written into the manifest as it is: a quote would end the attribute.
  if (!isJavaPackageName(input.packageName)) {
    error = "Invalid Android package name: " + input.packageName;
    return false;
  }
  if (!isDisposableWorkDir(input)) {
    error = "The Android work folder cannot be emptied safely (" + input.workDir + ").";
    return false;
  }

  const fs::path work(input.workDir);
  std::error_code ec;
  // Nothing of an earlier build may be left here, since apktool packs what the folder holds. This
  // must stay below the isDisposableWorkDir check.
  fs::remove_all(work, ec);
  fs::create_directories(work, ec);
  std::string why;
  if (ExportStaging::stageTemplate(input.templateDir, input.workDir, &why)) {
    error = withReason("Failed to stage the Android template", why);
    return false;
  }
  const fs::path assets = work / "assets";
  fs::create_directories(assets, ec);
  // The copy's error code is assigned and tested in one go; a set code means failure.
  if ((ec = ExportStaging::copyFile(input.binDatPath, (assets / "bin.dat").string()))) {
    error = withReason("Failed to inject bin.dat", systemReason("copy " + input.binDatPath + " to",
                                                                  (assets / "bin.dat").string(), ec.value()));
    return false;
  }
  if (!input.appJson.empty()) FileManager::writeTextFile((assets / "app.json").string(), input.appJson);
  if (!input.assetsDir.empty() && FileManager::fileSystemFileExists(input.assetsDir)) {
    if (ExportStaging::mergeInto(input.assetsDir, assets.string(), &why)) {
      error = withReason("Failed to copy game assets", why);
      return false;
    }
  }

  // Read from the staged copy, so the template itself is not changed and can serve the next
  // export.
  const std::string manifestPath = (work / "AndroidManifest.xml").string();
  std::string manifest;
  if (!FileManager::readTextFile(manifestPath, manifest)) {
    error = "AndroidManifest.xml not found in the template.";
    return false;
  }
  manifest = replaceAll(manifest, kPackageAttribute, "package=\"" + input.packageName + "\"");
  // Replaces the label of every element that has one, activities as well as the application, so
  // that the launcher shows the game's name.
  manifest = replaceAll(manifest, kLabelAttribute, "android:label=\"" + resourceText(input.appName) + "\"");
  if (!FileManager::writeTextFile(manifestPath, manifest)) {
    error = "Could not write AndroidManifest.xml.";
    return false;
  }

  const fs::path res = work / "res";
  if (fs::is_directory(res)) {
    rewriteAppNames(res, input.appName);
    if (!input.iconPng.empty()) replaceIcons(res, input.iconPng);
  }
  rewriteVersion(work / "apktool.yml", input.versionCode, input.versionName);

  // An APK from an earlier run would otherwise satisfy the existence check after apktool has
  // finished.
  fs::remove(input.outputApkPath, ec);
  logApk("building unsigned APK for " + input.packageName);
  // Debian's launcher finds java, and apktool finds aapt, on the search
  // path: JDK 17 comes first so that another JDK is never picked.
  const std::string jdkBin = fs::path(input.javaPath).parent_path().string();
  const ProcessRunner::EnvironmentOverrides environment = {{"PATH", jdkBin + ":/usr/bin:/bin"}};
  const std::string framework = frameworkFolder();
  if (framework.empty()) {
    error = "No folder for apktool's framework: the program's data folder cannot be made.";
    return false;
  }
  std::vector<std::string> arguments = {"b", input.workDir, "-o", input.outputApkPath, "-p", framework};
  std::string program = input.apktoolJarPath;
  // A jar is run as "java -jar apktool.jar b ..."; a launcher script is itself the program and
  // gets the arguments from "b" on.
  if (endsWith(input.apktoolJarPath, ".jar")) {
    arguments.insert(arguments.begin(), {"-jar", input.apktoolJarPath});
    program = input.javaPath;
  }
  std::int32_t exitCode = -1;
  std::string output;
  ProcessRunOptions options;
  options.timeout = kApktoolTimeout;
  if (!ProcessRunner::run(program, arguments, &exitCode, &output, nullptr, &environment, options)) {
    error = "Could not launch apktool.";
    return false;
  }
  // An exit code of 0 is not enough: the APK must be there too.
  if (exitCode == 0 && FileManager::fileSystemFileExists(input.outputApkPath)) {
    logApk("built " + input.outputApkPath);
    return true;
  }
  logApk("apktool build failed (exit " + std::to_string(exitCode) + "): " + output);
  const std::string said = toolOutputReason(output);
  // The full output goes to the log, the user gets a reason drawn from it. A run that ends with 0,
  // prints nothing usable and leaves no APK has no such reason, so a fixed one is given.
  error = withReason("Building the APK failed.", exitCode == 0 && said.empty() ? "apktool wrote no APK" : said);
  return false;
}

}  // namespace

bool AndroidApkPackager::buildUnsignedApk(const Input& input, std::string& error) {
  try {
    return build(input, error);
  } catch (const std::exception& e) {
    error = std::string("Android packaging error: ") + e.what();
  } catch (...) {
    error = "Android packaging error: unknown error";
  }
  // Reached after an exception only; a plain false from build() has already returned above.
  logApk(error);
  return false;
}

}  // namespace Zorvane3D
