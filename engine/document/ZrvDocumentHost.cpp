/*
 * Keeps one process-wide pointer to the installed host, null until install() and not owned.
 */
#include "engine/document/ZrvDocumentHost.h"

namespace Zorvane3D {

namespace {

ZrvDocumentHost* installedHost = nullptr;

}  // namespace

ZrvDocumentHost* ZrvDocumentHost::get() { return installedHost; }

void ZrvDocumentHost::install(ZrvDocumentHost* host) { installedHost = host; }

}  // namespace Zorvane3D
