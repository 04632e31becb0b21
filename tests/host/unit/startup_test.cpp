// Start-up failures end the process with exit code 101 and the step's
// message; nothing after the failing step runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/api_origin.h"
#include "main/startup.h"

namespace tarvo {
namespace {

StartupSettings with_origin(const char* origin) { return {origin, std::chrono::milliseconds(1000), "https://tarvo.localhost"}; }

TEST(StartupDeathTest, UnusableApiOriginEndsWith101AndTheReason) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_host(with_origin("http://api.tarvo.com.br")), ::testing::ExitedWithCode(101),
                "^Configuração da API inválida: A API deve usar HTTPS \\(HTTP local somente no desenvolvimento\\)\\.\n$");
    EXPECT_EXIT(run_host(with_origin("https://api.tarvo.com.br/?")), ::testing::ExitedWithCode(101),
                "Configuração da API inválida: Informe somente a origem da API, sem credenciais, caminho ou query\\.");
    EXPECT_EXIT(run_host(with_origin("::")), ::testing::ExitedWithCode(101),
                "Configuração da API inválida: URL da API inválida\\.");
}

// The certificate file of the settings is read at start: one that cannot be
// read (or holds no certificate) stops the start like an unusable client.
TEST(StartupDeathTest, UnreadableCertificateFileEndsWith101) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char folder[] = "/tmp/tarvo-ca-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    const std::string not_pem = std::string(folder) + "/texto.crt";
    std::ofstream(not_pem) << "não é um certificado";
    // (The death test runs this body again in a child: the folder's name differs there.)
    for (const char* name : {"ausente", "texto"}) {
        StartupSettings settings = with_origin("https://127.0.0.1:1");
        settings.api_ca_file = std::string(folder) + "/" + name + ".crt";
        EXPECT_EXIT(run_host(settings), ::testing::ExitedWithCode(101),
                    std::string("^Falha ao iniciar cliente HTTPS: não foi possível ler o certificado /tmp/tarvo-ca-.*/") +
                        name + "\\.crt\n$");
    }
    // A readable certificate passes this step: the start goes on to the window.
    const std::string pem = std::string(folder) + "/server.crt";
    std::ofstream(pem) << "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";
    StartupSettings settings = with_origin("https://127.0.0.1:1");
    settings.api_ca_file = pem;
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            run_host(settings);
        },
        ::testing::ExitedWithCode(101), "^Erro ao executar Tarvo: ");
    std::filesystem::remove_all(folder);
}

TEST(StartupDeathTest, NoDisplayEndsWithTheApplicationError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            run_host(with_origin("https://127.0.0.1:1"));
        },
        ::testing::ExitedWithCode(101), "^Erro ao executar Tarvo: ");
}

}  // namespace
}  // namespace tarvo
