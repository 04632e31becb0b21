/*
 * Creates a first-start TLS identity: a fresh P-256 key and a certificate signed by that same key,
 * with the server's names as subject alternative names, both written as PEM files.
 * subject_alt_names builds the name list that create_self_signed hands to add_extension, which
 * turns an OpenSSL config-style string into a certificate extension. The unique_ptr aliases free
 * every OpenSSL object and file on each early return. create_self_signed answers an empty string
 * on success and otherwise a Portuguese reason.
 */
#include "server/tls_cert.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace tarvo::server {
namespace {

// Lets unique_ptr free through a plain C function given as a template argument, so each alias
// below needs no deleter object of its own.
template <auto Free>
struct Deleter {
    template <class T>
    void operator()(T* p) const {
        Free(p);
    }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509_free>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION_free>>;
using FilePtr = std::unique_ptr<FILE, Deleter<std::fclose>>;

// Both issuer and subject are `cert` itself, as the certificate is self-signed; the "hash" subject
// key identifier is computed from this context. Answers false when OpenSSL rejects the value
// string.
bool add_extension(X509* cert, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    ExtPtr ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str()));
    return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

// fchmod runs after open because the O_CREAT mode applies only to a newly created file and is
// reduced by the umask. An existing file keeps its old mode and is truncated.
FilePtr open_private(const std::string& path, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return nullptr;
    ::fchmod(fd, mode);
    FILE* f = ::fdopen(fd, "w");
    // Without a FILE the descriptor would never be closed.
    if (!f) ::close(fd);
    return FilePtr(f);
}

}  // namespace

std::string subject_alt_names(const std::string& name, const std::string& listen) {
    const auto entry = [](const std::string& host) {
        unsigned char bytes[16];
        // A 16-byte buffer holds either address form. Whatever neither parser accepts is taken as
        // a DNS name.
        const bool ip = inet_pton(AF_INET, host.c_str(), bytes) == 1 || inet_pton(AF_INET6, host.c_str(), bytes) == 1;
        std::string out = ip ? "IP:" : "DNS:";
        out += host;
        return out;
    };
    std::string alt = entry(name);
    // A wildcard listen address is no name of this server; a specific one is
    // what clients of the bare address reach.
    const bool wildcard = listen.empty() || listen == "0.0.0.0" || listen == "::" || listen == "[::]";
    if (!wildcard && listen != name) {
        alt += ',';
        alt += entry(listen);
    }
    return alt;
}

std::string create_self_signed(const std::string& name, const std::string& listen, const std::string& cert_path,
                               const std::string& key_path) {
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key) return "não foi possível gerar a chave";
    CertPtr cert(X509_new());
    if (!cert) return "sem memória";
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1) return "sem fonte de números aleatórios";
    // Clearing the top bit keeps the serial positive as a DER integer.
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    ASN1_INTEGER* asn1 = bn ? BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get())) : nullptr;
    BN_free(bn);
    if (!asn1) return "número de série inválido";
    // Value 2 means an X.509 v3 certificate, which extensions require.
    X509_set_version(cert.get(), 2);
    // notBefore is one hour in the past, so a client clock up to an hour behind still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 825L * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* subject = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Tarvo"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(name.c_str()), -1,
                               -1, 0);
    X509_set_issuer_name(cert.get(), subject);
    // A leaf, not an authority: whoever holds the key (or trusts the file)
    // can vouch for this server's names and nothing else.
    if (!add_extension(cert.get(), NID_basic_constraints, "critical,CA:FALSE") ||
        !add_extension(cert.get(), NID_key_usage, "critical,digitalSignature") ||
        !add_extension(cert.get(), NID_ext_key_usage, "serverAuth") ||
        !add_extension(cert.get(), NID_subject_alt_name, subject_alt_names(name, listen)) ||
        !add_extension(cert.get(), NID_subject_key_identifier, "hash"))
        return "extensões do certificado inválidas";
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) return "não foi possível assinar o certificado";

    // Only the key file gets mode 0600. The certificate is public and stays readable by others at
    // 0644.
    FilePtr key_file = open_private(key_path, 0600);
    if (!key_file || PEM_write_PrivateKey(key_file.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return "não foi possível gravar " + key_path;
    FilePtr cert_file = open_private(cert_path, 0644);
    if (!cert_file || PEM_write_X509(cert_file.get(), cert.get()) != 1) return "não foi possível gravar " + cert_path;
    return {};
}

}  // namespace tarvo::server
