#pragma once
// Runs the API test double (tests/api-double) over HTTPS on loopback and
// talks to its control endpoints.
#include <sys/types.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace tarvo::testing {

class ApiDouble {
public:
    // Null when node or the double is not there (the reason goes to stderr).
    static std::unique_ptr<ApiDouble> start(const std::string& node, const std::string& cli,
                                            const std::string& cert, const std::string& key,
                                            const std::string& ca_pem);
    ~ApiDouble();
    ApiDouble(const ApiDouble&) = delete;
    ApiDouble& operator=(const ApiDouble&) = delete;

    const std::string& url() const { return url_; }
    void reset();
    void set_switch(const nlohmann::json& rule);
    nlohmann::json log();

private:
    ApiDouble(pid_t pid, std::string url, std::string ca_pem)
        : pid_(pid), url_(std::move(url)), ca_pem_(std::move(ca_pem)) {}
    std::string control(const char* method, const std::string& path, const std::string& body);

    pid_t pid_;
    std::string url_;
    std::string ca_pem_;
};

}  // namespace tarvo::testing
