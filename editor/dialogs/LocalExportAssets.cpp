#include "editor/dialogs/ExportState.h"
#include "editor/dialogs/LocalExportService.h"
#include "engine/assets/AssetLoader.h"
#include "engine/assets/AssetPathManager.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/CodeSchema.h"
#include "utils/export/AssetBundler.h"
#include "utils/export/ExportStaging.h"
#include "utils/export/BytecodeCompiler.h"
#include "utils/export/LeftOutAssets.h"
#include "utils/net/MyHttpClient.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"
#include "utils/storage/XmlTreeWalk.h"

#include <OgreRoot.h>
#include <pugixml.hpp>

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

constexpr std::string_view kLocalPrefix = "local:";
constexpr const char* kLeavesTheLibrary = "its name leads outside the asset library";

// The asset URL scheme of the export: the version the assets list states,
// else the game document's (the compiler's list carries only the game's
// id), else 1.
int assetUrlVersion(const AssetPathManager& paths, const pugi::xml_document* list, const pugi::xml_document* game) {
  if (list && list->first_child().attribute("version")) return paths.getVersionFromXml(list);
  return game ? paths.getVersionFromXml(game) : 1;
}

void copyStreamedMedia(const pugi::xml_node element, CodeSchema& schema, const fs::path& assetsDir,
                       LocalExportService::StreamedMedia& media) {
  std::vector<LeftOutAsset>& leftOut = media.leftOut;
  for (const pugi::xml_attribute attribute : element.attributes()) {
    const std::string category =
        schema.getAttribute(element.name(), attribute.name()).attribute("localMediaCategory").value();
    if (category.empty()) continue;
    const std::string_view value = attribute.value();
    if (value.size() < kLocalPrefix.size() || value.substr(0, kLocalPrefix.size()) != kLocalPrefix) continue;
    const std::string relative(value.substr(kLocalPrefix.size()));
    if (relative.empty()) continue;
    media.named.insert(relative);
    if (FileManager::hasParentTraversal(relative)) {
      leftOut.push_back({relative, kLeavesTheLibrary});
      continue;
    }
    const std::string shown = category + "/" + relative;
    // A rooted name joined to the folder would replace it: the document
    // would choose where the export writes.
    if (FileManager::isRootedName(relative) || !FileManager::staysInsideFolder(assetsDir, shown)) {
      ExportState::log("local media copy skipped (" + shown + "): the name leaves the assets folder");
      leftOut.push_back({relative, kLeavesTheLibrary});
      continue;
    }
    const fs::path folder = assetsDir / category;
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string source = LocalStorage::getAssetFilePath(category, relative);
    ec = ExportStaging::copyFile(source, (folder / relative).string());
    if (ec) {
      ExportState::log("local media copy skipped (" + shown + "): " + ec.message());
      leftOut.push_back({relative, libraryCopyFailure(source, ec)});
    }
  }
}

}  // namespace

LocalExportService::StreamedMedia LocalExportService::copyLocalStreamedMediaForNode(pugi::xml_node node,
                                                                                   CodeSchema& schema,
                                                                                   const std::string& assetsDir) {
  StreamedMedia media;
  XmlTreeWalk::preOrder(node, [&](pugi::xml_node visited) {
    if (visited.type() == pugi::node_element) copyStreamedMedia(visited, schema, assetsDir, media);
    return XmlTreeWalk::Step::Into;
  });
  return media;
}

void LocalExportService::runAssetBundleAndPackage(const std::shared_ptr<ExportState>& state,
                                                  const BytecodeCompileResult& compiled,
                                                  const std::string& templateRoot) {
  const auto paths = std::make_shared<AssetPathManager>();
  pugi::xml_document list;
  const bool listLoaded = static_cast<bool>(list.load_file(compiled.assetsXmlPath.c_str()));
  pugi::xml_document game;
  const bool gameParsed = static_cast<bool>(game.load_buffer(state->projectXml.data(), state->projectXml.size()));
  const int version = assetUrlVersion(*paths, listLoaded ? &list : nullptr, gameParsed ? &game : nullptr);

  AssetBundleInput input;
  input.assetsXmlPath = compiled.assetsXmlPath;
  input.outputMediaDir = state->assetsDir;
  input.httpClient = state->httpClient.lock();
  if (!input.httpClient) return state->fail(kNoHttpClient);
  input.resolver = [paths, version](const std::string& value, const std::string& assetType) -> std::string {
    try {
      return paths->buildAssetUrl(version, paths->getNodeNameForAssetType(assetType), value);
    } catch (const std::invalid_argument&) {
      // A version-2 path without a user id of 1 or more has no URL: the
      // bundler counts the asset as failed.
      return {};
    }
  };

  // The game's own rules, as its asset loader applies them when it plays:
  // the paths each attribute gives, and what comes with each model.
  if (const std::shared_ptr<AssetLoader> loader = state->engine->getAssetLoader()) {
    input.expandValue = [loader](const std::string& node, const std::string& attribute, const std::string& value) {
      return loader->expandAssetValue(node, attribute, value);
    };
  }
  input.modelSideFiles = &AssetLoader::listSideFiles;

  StreamedMedia streamed;
  if (gameParsed) {
    CodeSchema schema(Ogre::Root::getSingletonPtr());
    streamed = copyLocalStreamedMediaForNode(game.first_child(), schema, state->assetsDir);
  }

  AssetBundler::bundle(
      input,
      [state](int done, int total) {
        state->guarded("assets", [&] {
          const float fraction = total > 0 ? 0.45f + 0.4f * static_cast<float>(done) / static_cast<float>(total) : 0.85f;
          state->progress(fraction, "Preparing assets (" + std::to_string(done) + "/" + std::to_string(total) + ")...");
        });
      },
      [state, templateRoot, streamed = std::move(streamed)](bool ok, const std::string& message,
                                                            const std::vector<LeftOutAsset>& bundledLeftOut) {
        state->guarded("assets", [&] {
          // Missing assets never fail an export: the game still runs, and
          // the result says what it runs without.
          if (!ok && !message.empty()) ExportState::log("asset bundle warnings: " + message);
          // The list names streamed media too, which the bundler looks for
          // among the pictures: their own copy above says what came.
          std::vector<LeftOutAsset> leftOut;
          for (const LeftOutAsset& asset : bundledLeftOut) {
            if (!streamed.named.count(asset.name)) leftOut.push_back(asset);
          }
          leftOut.insert(leftOut.end(), streamed.leftOut.begin(), streamed.leftOut.end());
          state->noteLeftOut(leftOut);
          runPackaging(state, templateRoot);
        });
      });
}

}  // namespace Zorvane3D
