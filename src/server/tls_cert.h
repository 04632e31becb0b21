#pragma once
// The self-signed certificate a first start creates, so that the server
// speaks HTTPS (the session cookie is Secure) before anyone configures one.
#include <string>

namespace tarvo::server {

// The names the certificate covers: `name`, and `listen` when it is a
// specific address ("DNS:…" or "IP:…", comma-separated).
std::string subject_alt_names(const std::string& name, const std::string& listen);

// Writes a new ECDSA P-256 key (mode 0600) and a self-signed leaf certificate
// (CA:FALSE, serverAuth) for subject_alt_names, valid for 825 days. Answers ""
// or the reason.
std::string create_self_signed(const std::string& name, const std::string& listen, const std::string& cert_path,
                               const std::string& key_path);

}  // namespace tarvo::server
