/*
 * Builds a throwaway certificate authority in a temporary folder and issues server certificates
 * from it. The constructor makes a self-signed root, writes it and its key as PEM files, then
 * calls issue() for the loopback certificate. issue() reads both files back to sign, so they must
 * exist before its first call. Failed checks throw through check(), while the smart pointers free
 * the OpenSSL objects.
 */
#include "testing/TestCertificateAuthority.h"

#include <arpa/inet.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace Zorvane3D::Testing {

namespace {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate authority: ") + what);
}

KeyPtr makeKey() {
  KeyPtr key(EVP_EC_gen("P-256"));
  check(key != nullptr, "key generation failed");
  return key;
}

void addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The context gives OpenSSL the two certificates from which it derives key identifiers: "hash"
  // uses the subject's public key, "keyid" the issuer's identifier.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  check(ext != nullptr, "bad extension");
  // X509_add_ext stores a copy, so the original is freed here.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// Returns an unfinished certificate: the caller must still set the issuer, add extensions and
// sign, in that order, because the signature covers the rest.
CertPtr makeCertificate(EVP_PKEY* subjectKey, const std::string& commonName, long serial) {
  CertPtr cert(X509_new());
  check(cert != nullptr, "out of memory");
  // Versions count from zero, so 2 means X.509 v3, which extensions require.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Starting an hour in the past tolerates small clock differences; the certificate then lasts 30
  // days from now.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 24 * 3600);
  X509_set_pubkey(cert.get(), subjectKey);
  // The name belongs to the certificate and must not be freed.
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  return cert;
}

void writePem(const std::filesystem::path& path, X509* cert) {
  FILE* file = std::fopen(path.c_str(), "w");
  check(file != nullptr, "cannot write certificate");
  bool ok = PEM_write_X509(file, cert) == 1;
  // Closing flushes buffered data and can fail on its own, so it counts towards success. It stands
  // left of && so that the file is closed even after a failed write.
  ok = (std::fclose(file) == 0) && ok;
  check(ok, "cannot write certificate");
}

void writePem(const std::filesystem::path& path, EVP_PKEY* key) {
  FILE* file = std::fopen(path.c_str(), "w");
  check(file != nullptr, "cannot write key");
  bool ok = PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  ok = (std::fclose(file) == 0) && ok;
  check(ok, "cannot write key");
}

template <typename T, typename Reader>
T readPem(const std::filesystem::path& path, Reader reader) {
  FILE* file = std::fopen(path.c_str(), "r");
  check(file != nullptr, "cannot read PEM");
  T value(reader(file, nullptr, nullptr, nullptr));
  // Closed before the check, which throws on unreadable content and would otherwise leave the file
  // open.
  std::fclose(file);
  check(value != nullptr, "bad PEM");
  return value;
}

std::string subjectAltNames(const std::vector<std::string>& names) {
  std::string list;
  for (const auto& entry : names) {
    in_addr address{};
    bool isIp = ::inet_pton(AF_INET, entry.c_str(), &address) == 1;
    if (!list.empty()) list += ",";
    list += (isIp ? "IP:" : "DNS:") + entry;
  }
  return list;
}

}  // namespace

const TestCertificateAuthority& TestCertificateAuthority::instance() {
  // Built on first use, with thread-safe initialisation, and destroyed at normal process exit,
  // which also deletes the issued files.
  static const TestCertificateAuthority authority;
  return authority;
}

TestCertificateAuthority::TestCertificateAuthority() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zrvtest-ca-XXXXXX").string();
  check(::mkdtemp(pattern.data()) != nullptr, "cannot create a folder");
  folder_ = pattern;
  caCertificate_ = folder_ / "ca.pem";
  caKey_ = folder_ / "ca-key.pem";

  KeyPtr key = makeKey();
  CertPtr cert = makeCertificate(key.get(), "Zorvane3D Test CA", 1);
  // Issuer and subject are the same name, which makes this a self-signed root.
  X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
  addExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  addExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  // issue() needs this identifier in the root: the "keyid" extension of server certificates is
  // copied from it.
  addExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
  check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signing failed");
  writePem(caCertificate_, cert.get());
  writePem(caKey_, key.get());

  // Must come last, since issue() loads the two files written just above.
  loopback_ = issue({"localhost", "127.0.0.1"});
}

TestCertificateAuthority::~TestCertificateAuthority() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

TlsCredentials TestCertificateAuthority::issue(const std::vector<std::string>& names) const {
  check(!names.empty(), "a certificate needs a name");
  auto caCert = readPem<CertPtr>(caCertificate_, PEM_read_X509);
  auto caKey = readPem<KeyPtr>(caKey_, PEM_read_PrivateKey);

  // Numbering starts at 2 because the root has serial 1. The serial also goes into the file names,
  // so a later certificate doesn't overwrite an earlier one.
  int serial = nextSerial_++;
  KeyPtr key = makeKey();
  CertPtr cert = makeCertificate(key.get(), names.front(), serial);
  X509_set_issuer_name(cert.get(), X509_get_subject_name(caCert.get()));
  addExtension(cert.get(), caCert.get(), NID_basic_constraints, "critical,CA:FALSE");
  addExtension(cert.get(), caCert.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
  addExtension(cert.get(), caCert.get(), NID_ext_key_usage, "serverAuth");
  addExtension(cert.get(), caCert.get(), NID_subject_alt_name, subjectAltNames(names));
  addExtension(cert.get(), caCert.get(), NID_authority_key_identifier, "keyid");
  // Signed with the authority's key, not the new one; the new private key is just written out for
  // the server to load.
  check(X509_sign(cert.get(), caKey.get(), EVP_sha256()) > 0, "signing failed");

  TlsCredentials credentials{folder_ / ("server-" + std::to_string(serial) + ".pem"),
                             folder_ / ("server-" + std::to_string(serial) + "-key.pem")};
  writePem(credentials.certificate, cert.get());
  writePem(credentials.privateKey, key.get());
  return credentials;
}

}  // namespace Zorvane3D::Testing
