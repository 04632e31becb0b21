#pragma once
// The self-signed certificate a first start creates, so that the server
// speaks HTTPS (the session cookie is Secure) before anyone configures one.
#include <string>

namespace tarvo::server {

// Writes a new ECDSA P-256 key (mode 0600) and a certificate for `name`,
// "localhost", 127.0.0.1 and ::1, valid for 825 days. Answers "" or the reason.
std::string create_self_signed(const std::string& name, const std::string& cert_path, const std::string& key_path);

}  // namespace tarvo::server
