// The server's own files: the certificate a first start creates and the data
// folder it accepts.
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "server/data_folder.h"
#include "server/tls_cert.h"
#include "server_process.h"

namespace tarvo::server {
namespace {

// Returns the permission bits together with the setuid, setgid and sticky bits (mask 07777), so a
// sticky 01777 folder can be told apart from 0777. A path that stat cannot read gives 0.
mode_t mode_of(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

std::vector<std::string> alt_names(X509* cert) {
    std::vector<std::string> out;
    auto* names = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
    for (int i = 0; names && i < sk_GENERAL_NAME_num(names); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, i);
        if (name->type == GEN_DNS)
            out.push_back("DNS:" + std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(name->d.dNSName))));
        if (name->type == GEN_IPADD) {
            const int length = ASN1_STRING_length(name->d.iPAddress);
            const unsigned char* bytes = ASN1_STRING_get0_data(name->d.iPAddress);
            out.push_back(length == 4 ? "IP:" + std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
                                            std::to_string(bytes[2]) + "." + std::to_string(bytes[3])
                                      : "IP:v6");
        }
    }
    GENERAL_NAMES_free(names);
    return out;
}

TEST(Certificate, TheSelfSignedCertificateIsALeafForTheServedNamesOnly) {
    struct Case {
        const char* name;
        const char* listen;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"tarvo.localhost", "127.0.0.1", {"DNS:tarvo.localhost", "IP:127.0.0.1"}},
        {"servidor.loja", "0.0.0.0", {"DNS:servidor.loja"}},
        {"192.168.0.10", "192.168.0.10", {"IP:192.168.0.10"}},
        {"servidor.loja", "::1", {"DNS:servidor.loja", "IP:v6"}},
    };
    // One folder serves all cases. The removals below make each case create a fresh pair instead
    // of meeting the files left by the case before.
    const std::string dir = testing::make_temp_dir("tarvo-cert");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string cert_path = dir + "/server.crt", key_path = dir + "/server.key";
        std::remove(cert_path.c_str());
        std::remove(key_path.c_str());
        // An empty string means success. Any other text is the failure, which ASSERT_EQ then
        // prints.
        ASSERT_EQ(create_self_signed(c.name, c.listen, cert_path, key_path), "");
        EXPECT_EQ(mode_of(key_path), 0600u);
        FILE* file = std::fopen(cert_path.c_str(), "r");
        ASSERT_TRUE(file);
        // The unique_ptr frees the certificate on every way out of the iteration, including a
        // failed ASSERT.
        std::unique_ptr<X509, decltype(&X509_free)> cert(PEM_read_X509(file, nullptr, nullptr, nullptr), X509_free);
        std::fclose(file);
        ASSERT_TRUE(cert);
        // CA:FALSE and no certificate signing: it cannot vouch for other names.
        EXPECT_EQ(X509_check_ca(cert.get()), 0);
        // The extension must be present and say CA false. The X509_check_ca check alone would also
        // pass a certificate that has no basic constraints at all.
        auto* constraints =
            static_cast<BASIC_CONSTRAINTS*>(X509_get_ext_d2i(cert.get(), NID_basic_constraints, nullptr, nullptr));
        ASSERT_TRUE(constraints);
        EXPECT_FALSE(constraints->ca);
        BASIC_CONSTRAINTS_free(constraints);
        // Key usage must lack certificate signing, and extended key usage must include TLS server
        // authentication.
        EXPECT_EQ(X509_get_key_usage(cert.get()) & KU_KEY_CERT_SIGN, 0u);
        EXPECT_NE(X509_get_extended_key_usage(cert.get()) & XKU_SSL_SERVER, 0u);
        EXPECT_EQ(alt_names(cert.get()), c.names);
    }
    testing::remove_tree(dir);
}

TEST(DataFolder, OnlyAFolderOfOurOwnThatOthersCannotWriteIsUsed) {
    const std::string base = testing::make_temp_dir("tarvo-data");
    // Only root can hand a folder to another user, so the "another user's" case is added only
    // then.
    const bool root = geteuid() == 0;
    struct Case {
        const char* what;
        std::function<void(const std::string&)> prepare;  // makes the folder at the path, or not
        std::string refusal;                              // "" usable; "%" stands for the path
        // 0 means the mode is not checked afterwards, as for the plain file case.
        mode_t mode_after;
    };
    // The helper makes a folder, then sets its mode with chmod. mkdir's mode is cut by the umask;
    // chmod sets the exact bits, including the sticky bit of 01777.
    const auto folder = [](mode_t mode) {
        return [mode](const std::string& path) {
            ::mkdir(path.c_str(), 0700);
            ::chmod(path.c_str(), mode);
        };
    };
    // A missing folder is expected to be created as 0700, and a 0755 folder is accepted unchanged.
    // Group- or world-writable folders are refused with a message that shows the mode as four
    // octal digits and the path twice.
    const std::vector<Case> cases = {
        {"missing: created for us alone", [](const std::string&) {}, "", 0700},
        {"ours, readable by others: used as it is", folder(0755), "", 0755},
        {"group-writable", folder(0775),
         "A pasta de dados % pode ser alterada por outros usuários (permissões 0775). Escolha uma pasta só sua com "
         "--data, ou tire a escrita dos outros com chmod go-w %.",
         0775},
        {"a shared temporary folder", folder(01777),
         "A pasta de dados % pode ser alterada por outros usuários (permissões 1777). Escolha uma pasta só sua com "
         "--data, ou tire a escrita dos outros com chmod go-w %.",
         01777},
        {"a file", [](const std::string& path) { std::fclose(std::fopen(path.c_str(), "w")); },
         "O caminho da pasta de dados % existe e não é uma pasta.", 0},
    };
    // The cases are copied so that the root-only case can be appended.
    std::vector<Case> all = cases;
    if (root)
        all.push_back({"another user's",
                       [&](const std::string& path) {
                           folder(0700)(path);
                           const passwd* nobody = getpwnam("nobody");
                           ASSERT_TRUE(nobody);
                           ASSERT_EQ(::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
                       },
                       "A pasta de dados % já existe e pertence a outro usuário do sistema. Escolha uma pasta sua com "
                       "--data.",
                       0700});
    int n = 0;
    for (const Case& c : all) {
        SCOPED_TRACE(c.what);
        // Each case gets its own path under base/nested, so no case sees another's leftovers. The
        // mkdir of nested fails harmlessly after the first iteration.
        const std::string path = base + "/nested/case" + std::to_string(n++);
        ::mkdir((base + "/nested").c_str(), 0755);
        c.prepare(path);
        std::string refusal = c.refusal;
        // Replaces every '%', so both places in the group-writable message ("% pode ser…" and
        // "chmod go-w %") get the path.
        for (std::size_t at; (at = refusal.find('%')) != std::string::npos;) refusal.replace(at, 1, path);
        EXPECT_EQ(prepare_data_folder(path), refusal);
        // A refused folder must keep its mode, which shows that refusal does not chmod it.
        if (c.mode_after) EXPECT_EQ(mode_of(path), c.mode_after);
    }
    testing::remove_tree(base);
}

// With umask 0 a file created with a loose mode would come out world-readable. Getting 0600 shows
// the mode is set explicitly rather than left to the umask.
TEST(DataFolder, PrivateFilesAreCreated0600WhateverTheUmask) {
    const std::string dir = testing::make_temp_dir("tarvo-private");
    const mode_t before = ::umask(0);
    EXPECT_EQ(create_private_file(dir + "/a.db"), "");
    ::umask(before);
    EXPECT_EQ(mode_of(dir + "/a.db"), 0600u);
    // An existing file is left as it is.
    ::chmod((dir + "/a.db").c_str(), 0640);
    EXPECT_EQ(create_private_file(dir + "/a.db"), "");
    EXPECT_EQ(mode_of(dir + "/a.db"), 0640u);
    testing::remove_tree(dir);
}

}  // namespace
}  // namespace tarvo::server
