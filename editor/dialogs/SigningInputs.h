#pragma once

#include "editor/dialogs/ExportSigningOptions.h"

namespace Zorvane3D {

// The signing inputs of one export, copied from the form when Export is
// pressed and carried with the run, so that a close or a new showing while
// tools download cannot start it with wiped passwords. The destructor
// zeroes every secret.
struct SigningInputs {
  SigningInputs() = default;
  ~SigningInputs();
  SigningInputs(const SigningInputs&) = delete;
  SigningInputs& operator=(const SigningInputs&) = delete;

  WindowsSigningOptions windows;
  AndroidSigningOptions android;
};

}  // namespace Zorvane3D
