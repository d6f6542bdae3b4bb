#pragma once

namespace Zorvane3D {

// Sets the C heap of an engine process up to keep large freed blocks for
// reuse. Rebuilding a mesh frees and makes again buffers of megabytes; by
// default the C library unmaps such blocks and trims the heap, and faulting
// their pages in again costs far more than filling them (ten times the
// rebuild of a large shape on the machines measured). Blocks up to 32 MB
// come from the heap, and up to 64 MB of free heap stays mapped.
void keepFreedBuffersMapped();

}  // namespace Zorvane3D
