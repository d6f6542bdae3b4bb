/*
 * Builds the list afresh on each call from the targets' own functions; a target declared in the
 * header but not called here is missing from it.
 */
#include "tools/fuzz/FuzzRegistry.h"

namespace Zorvane3D::Fuzz {

std::vector<FuzzTargetInfo> allTargets() {
  return {documentTarget(),    jsonRpcTarget(),  webSocketTarget(),      httpHeadersTarget(),
          autosaveTarget(),    singleInstanceTarget(), modelImportTarget(), heightMapTarget(),
          luaApiTarget(),      aiReplyTarget(),   multiplayerStateTarget(), multiplayerFramesTarget(),
          knowledgeBaseTarget(), peIconTarget(), aiMergeTarget(), zipTarget(),
          gamePackageTarget(), providerAnswerTarget(), mcpProtocolTarget(), loopbackHttpTarget()};
}

}  // namespace Zorvane3D::Fuzz
