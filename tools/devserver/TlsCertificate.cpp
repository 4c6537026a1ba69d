/*
 * Keeps a self-signed P-256 certificate and its private key on disk, reusing the pair while it is
 * usable and making a new one otherwise. Ensure creates the directory, returns early when the key
 * file exists and StillValid accepts the certificate, and otherwise builds a certificate in memory
 * with AddExtension and writes both files. Failures come back in the error string, and the two
 * paths are returned either way.
 */
#include "devserver/TlsCertificate.h"

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>

#include "devserver/KeyStore.h"
#include "devserver/PrivateFile.h"

namespace Devserver {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened or parsed counts as not valid, which leads Ensure to make a new
// pair.
bool StillValid(const fs::path& certificate) {
    FILE* f = std::fopen(certificate.c_str(), "r");
    if (!f) return false;
    X509* cert = PEM_read_X509(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    if (!cert) return false;
    // Valid for at least another day.
    const bool valid = X509_cmp_time(X509_get0_notAfter(cert), nullptr) > 0 &&
                       X509_cmp_time(X509_get0_notBefore(cert), nullptr) < 0;
    // Given null, this allocates a new time, freed below. A certificate with 23 hours left is
    // refused here although it has not expired yet.
    ASN1_TIME* tomorrow = X509_gmtime_adj(nullptr, 86400);
    const bool lasting = tomorrow && ASN1_TIME_compare(X509_get0_notAfter(cert), tomorrow) > 0;
    ASN1_TIME_free(tomorrow);
    X509_free(cert);
    return valid && lasting;
}

// The certificate is passed as both issuer and subject because it signs itself. The "hash" key
// identifier is computed from its public key, so the key must be set before.
bool AddExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

}  // namespace

TlsCertificate::Files TlsCertificate::Ensure(const fs::path& stateDir, std::string& error) {
    const fs::path dir = stateDir / "tls";
    Files files{dir / "cert.pem", dir / "key.pem"};
    error = PrivateFile::MakeDirectory(dir);
    if (!error.empty()) return files;
    if (fs::exists(files.privateKey) && StillValid(files.certificate)) return files;

    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    bool ok = key && cert;
    if (ok) {
        unsigned char serial[16];
        RAND_bytes(serial, sizeof serial);
        // Clearing the top bit keeps the serial positive as a signed integer: a first byte of 0xFF
        // becomes 0x7F.
        serial[0] &= 0x7F;
        BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
        BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
        BN_free(bn);
        // The field counts from zero, so 2 means X.509 version 3, which extensions require.
        X509_set_version(cert, 2);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 365L * 86400);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("coverun-devserver"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        // Signing comes last because the signature covers the extensions; the first failure ends
        // the chain.
        ok = AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE") &&
             AddExtension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign") &&
             AddExtension(cert, NID_ext_key_usage, "serverAuth") &&
             AddExtension(cert, NID_subject_alt_name, "IP:127.0.0.1,IP:::1,DNS:localhost") &&
             AddExtension(cert, NID_subject_key_identifier, "hash") && X509_sign(cert, key, EVP_sha256()) > 0;
    }
    if (ok) {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, cert);
        char* data = nullptr;
        const long n = BIO_get_mem_data(bio, &data);
        const std::string pem(data, static_cast<std::size_t>(n));
        BIO_free(bio);
        // The certificate is written only after the key was, so a failed key write leaves the old
        // certificate in place.
        error = PrivateFile::Write(files.privateKey, KeyStore::PrivatePem(key), 0600);
        if (error.empty()) error = PrivateFile::Write(files.certificate, pem, 0644);
    } else {
        error = "the TLS certificate could not be made";
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return files;
}

}  // namespace Devserver
