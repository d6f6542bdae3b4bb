#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// A server certificate and its private key, as PEM files.
struct TlsCredentials {
  std::filesystem::path certificate;
  std::filesystem::path privateKey;
};

// A certificate authority made at test time (EC P-256, SHA-256), never
// stored in the repository. Clients trust caCertificate(); stand-in servers
// present certificates it issues. Made once per test process.
class TestCertificateAuthority {
 public:
  static const TestCertificateAuthority& instance();

  const std::filesystem::path& caCertificate() const { return caCertificate_; }

  // Valid for "localhost" and 127.0.0.1.
  const TlsCredentials& loopbackServer() const { return loopback_; }

  // A server certificate for other names, for host-name mismatch tests.
  // Entries that parse as IPv4 addresses become IP names, the rest DNS names.
  TlsCredentials issue(const std::vector<std::string>& names) const;

  ~TestCertificateAuthority();

 private:
  TestCertificateAuthority();
  std::filesystem::path folder_;
  std::filesystem::path caCertificate_;
  std::filesystem::path caKey_;
  TlsCredentials loopback_;
  mutable int nextSerial_ = 2;
};

}  // namespace Zorvane3D::Testing
