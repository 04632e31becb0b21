// The host's entry: start-up with the settings compiled into this build.
#include "build_settings.h"
#include "main/startup.h"

int main() {
    using namespace tarvo;
    run_host({std::string(settings::kApiBaseUrl), std::chrono::milliseconds(settings::kApiTimeoutMs),
              std::string(settings::kAppHttpsOrigin), std::string(settings::kApiCaFile)});
}
