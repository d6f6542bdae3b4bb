#pragma once

#include <cstdint>
#include <string>

namespace Zorvane3D {

// How a local Windows export signs the game and its installer, as the
// export dialog or an MCP export tool filled it in.
struct WindowsSigningOptions {
  // 0: do not sign; any other value: sign.
  std::uint8_t mode = 0;
  std::string pfxPath;
  std::string password;
  // Empty: the signer's default server.
  std::string timestampUrl;
};

// How a local Android export signs its APK.
struct AndroidSigningOptions {
  // 1: create a new keystore at keystorePath first; any other value: use
  // the keystore that is there.
  std::int32_t mode = 0;
  std::string keystorePath;
  std::string keyAlias;
  std::string storePassword;
  // Empty: the store password.
  std::string keyPassword;
  // The new keystore's CN; empty: the project name.
  std::string publisherName;
  std::string organization;
};

}  // namespace Zorvane3D
