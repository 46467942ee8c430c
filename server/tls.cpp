// The server's own certificate: self-signed for 127.0.0.1 and localhost, made once at the first
// start. The game trusts it through its CA file setting.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "engine/platform/crypto.hpp"
#include "server/server.hpp"

namespace server {
namespace {

// Makes a P-256 key and a certificate signed with that same key, then stores both as PEM files.
// Each OpenSSL object sits in a small owner struct, so an exception from fail frees it on the way
// out. Both files are written under temporary names and renamed at the end, so a failure while
// building or writing leaves the existing files untouched.
struct KeyPtr {
  EVP_PKEY* p = nullptr;
  ~KeyPtr() { EVP_PKEY_free(p); }
};
struct CertPtr {
  X509* p = nullptr;
  ~CertPtr() { X509_free(p); }
};

void fail(const std::string& what) { throw std::runtime_error("certificate: " + what); }

}  // namespace

void ensureCertificate(const std::string& certFile, const std::string& keyFile) {
  // If either file is missing, both are made anew, because a certificate only matches the key it
  // was signed for.
  if (std::filesystem::exists(certFile) && std::filesystem::exists(keyFile)) return;
  KeyPtr key{EVP_EC_gen("P-256")};
  CertPtr cert{X509_new()};
  if (!key.p || !cert.p) fail("out of memory");
  // The field counts from zero: 2 means X.509 version 3, which extensions require.
  X509_set_version(cert.p, 2);
  const auto serial = eng::crypto::randomBytes(8);
  std::uint64_t s = 0;
  for (auto b : serial) s = (s << 8) | b;
  // The shift clears the top bit: eight 0xFF bytes give 0x7FFFFFFFFFFFFFFF.
  ASN1_INTEGER_set_uint64(X509_get_serialNumber(cert.p), s >> 1);
  X509_gmtime_adj(X509_getm_notBefore(cert.p), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.p), 3650L * 24 * 3600);
  X509_set_pubkey(cert.p, key.p);
  X509_NAME* name = X509_get_subject_name(cert.p);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("aerodrome-server"), -1,
                             -1, 0);
  X509_set_issuer_name(cert.p, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate is its own issuer. The "hash" extension is computed from its public key, so
  // the key must be set before this.
  X509V3_set_ctx(&ctx, cert.p, cert.p, nullptr, nullptr, 0);
  for (auto [nid, value] :
       {std::pair{NID_basic_constraints, "critical,CA:TRUE"}, std::pair{NID_subject_key_identifier, "hash"},
        std::pair{NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    const bool added = ext && X509_add_ext(cert.p, ext, -1) == 1;
    // X509_add_ext stores a copy, so ext is freed on success and failure alike.
    X509_EXTENSION_free(ext);
    if (!added) fail("cannot add an extension");
  }
  if (X509_sign(cert.p, key.p, EVP_sha256()) <= 0) fail("cannot sign");

  // The key is written first and readable by its owner only.
  const std::string keyTmp = keyFile + ".tmp";
  const std::string certTmp = certFile + ".tmp";
  // Mode 0666 masked with 077 gives 0600. The mask is process-wide, so it is restored right after
  // the open.
  const mode_t old = umask(077);
  FILE* f = std::fopen(keyTmp.c_str(), "w");
  umask(old);
  if (!f) fail("cannot write " + keyTmp);
  const bool keyOk = PEM_write_PrivateKey(f, key.p, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  // fclose comes first in the test so the file is closed even after a failed write, and it reports
  // errors from flushing.
  if (std::fclose(f) != 0 || !keyOk) fail("cannot write " + keyTmp);
  f = std::fopen(certTmp.c_str(), "w");
  if (!f) fail("cannot write " + certTmp);
  const bool certOk = PEM_write_X509(f, cert.p) == 1;
  if (std::fclose(f) != 0 || !certOk) fail("cannot write " + certTmp);
  std::filesystem::rename(keyTmp, keyFile);
  std::filesystem::rename(certTmp, certFile);
}

}  // namespace server
