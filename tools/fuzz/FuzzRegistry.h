/*
 * Declares the functions by which the target files hand out their FuzzTargetInfo, and the one that
 * gathers these into a list. Target classes can stay hidden in their own files, since callers
 * reach them through the info's create.
 */
#pragma once

#include "tools/fuzz/FuzzTarget.h"

#include <vector>

namespace Zorvane3D::Fuzz {

// Every target, in the order "all" runs them.
std::vector<FuzzTargetInfo> allTargets();

// One declaration per target file.
FuzzTargetInfo documentTarget();
FuzzTargetInfo jsonRpcTarget();
FuzzTargetInfo webSocketTarget();
FuzzTargetInfo httpHeadersTarget();
FuzzTargetInfo autosaveTarget();
FuzzTargetInfo singleInstanceTarget();
FuzzTargetInfo modelImportTarget();
FuzzTargetInfo heightMapTarget();
FuzzTargetInfo luaApiTarget();
FuzzTargetInfo aiReplyTarget();
FuzzTargetInfo providerAnswerTarget();
FuzzTargetInfo multiplayerStateTarget();
FuzzTargetInfo multiplayerFramesTarget();
FuzzTargetInfo knowledgeBaseTarget();
FuzzTargetInfo peIconTarget();
FuzzTargetInfo aiMergeTarget();
FuzzTargetInfo zipTarget();
FuzzTargetInfo gamePackageTarget();
FuzzTargetInfo mcpProtocolTarget();
FuzzTargetInfo loopbackHttpTarget();

}  // namespace Zorvane3D::Fuzz
