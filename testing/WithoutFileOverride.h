#pragma once

namespace Zorvane3D::Testing {

// The calling thread without root's right to pass over file permissions
// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER) for the object's
// lifetime, so a read-only folder is read-only to code run on it, as it is
// to a user's editor; the rights come back afterwards. Tests run as root
// (as CI runs the suite), in one process with the editor they drive on its
// main thread: the thread, not the process, loses the rights. Without them
// to begin with, nothing changes.
class WithoutFileOverride {
 public:
  WithoutFileOverride();
  ~WithoutFileOverride();
  WithoutFileOverride(const WithoutFileOverride&) = delete;
  WithoutFileOverride& operator=(const WithoutFileOverride&) = delete;

 private:
  unsigned int saved = 0;
  bool dropped = false;
};

}  // namespace Zorvane3D::Testing
