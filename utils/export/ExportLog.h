#pragma once

#include <string>

namespace Zorvane3D {

// One line of the export log: to OGRE's log, then appended with a line feed
// to "zrv_export.log" in the cache root (the current folder when the cache
// root cannot be made), unchanged: no time stamp, level or prefix. A log
// file that cannot be opened is skipped.
void appendExportLog(const std::string& line);

}  // namespace Zorvane3D
