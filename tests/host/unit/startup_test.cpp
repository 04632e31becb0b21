// Start-up failures end the process with exit code 101 and the step's
// message; nothing after the failing step runs.
#include <gtest/gtest.h>

#include <cstdlib>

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
