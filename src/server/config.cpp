/*
 * Builds one run's ServerConfig from environment variables overridden by command-line flags.
 * parse_config first loads every variable into a table of flags, then walks the arguments, with
 * the later value winning. It then derives paths and defaults from the data folder and
 * range-checks the numbers. Each failure returns no config and a message, and help returns the
 * usage text.
 */
#include "server/config.h"

#include <cstdlib>
#include <thread>

namespace tarvo::server {
namespace {

constexpr const char* kUsage =
    "uso: tarvo-server [opções]\n"
    "  --data PASTA                pasta de dados (TARVO_DATA_DIR; padrão ~/.local/share/tarvo-server)\n"
    "  --database ALVO             sqlite:ARQUIVO ou postgresql://… (TARVO_DATABASE; padrão sqlite:PASTA/tarvo.db)\n"
    "  --listen ENDEREÇO           endereço de escuta (TARVO_LISTEN; padrão 127.0.0.1)\n"
    "  --port N                    porta, 0 = qualquer (TARVO_PORT; padrão 8443)\n"
    "  --name NOME                 nome no certificado e no endereço (TARVO_SERVER_NAME; padrão tarvo.localhost)\n"
    "  --tls-cert ARQ --tls-key ARQ  certificado e chave (padrão PASTA/tls/, criados na primeira vez)\n"
    "  --static PASTA              build do navegador servido na mesma origem (TARVO_STATIC_DIR)\n"
    "  --app-origin ORIGEM         origem do aplicativo desktop (TARVO_APP_HTTPS_ORIGIN; padrão https://tarvo.localhost)\n"
    "  --session-idle-minutes N    sessão expira após N minutos sem uso (TARVO_SESSION_IDLE_MINUTES; padrão 480)\n"
    "  --threads N                 solicitações atendidas ao mesmo tempo (TARVO_THREADS)\n"
    "  --max-connections N         conexões abertas ao mesmo tempo (TARVO_MAX_CONNECTIONS; padrão 1000)\n"
    "  --max-connections-per-address N\n"
    "                              conexões abertas de um mesmo endereço (TARVO_MAX_CONNECTIONS_PER_ADDRESS;\n"
    "                              padrão 256; 0 sem limite; os --trusted-proxy não têm limite)\n"
    "  --trusted-proxy ENDEREÇOS   proxies reversos (separados por vírgula) cujo X-Forwarded-For vale como endereço\n"
    "                              do cliente (TARVO_TRUSTED_PROXY; padrão nenhum)\n"
    "  --create-admin              cria o primeiro administrador e termina: pergunta no terminal ou lê\n"
    "                              TARVO_ADMIN_USERNAME, TARVO_ADMIN_PASSWORD e TARVO_ADMIN_FULL_NAME\n";

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Accepts only whole decimal text in [low, high]. "12x" and "" are refused, and text too large for
// long clamps to LONG_MAX, which then fails the high bound.
bool to_number(const std::string& text, long low, long high, long& out) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The empty check is needed: strtol on "" consumes nothing, leaves end on the NUL and gives 0,
    // which would pass.
    if (text.empty() || *end != '\0' || value < low || value > high) return false;
    out = value;
    return true;
}

}  // namespace

ConfigResult parse_config(const std::vector<std::string>& args) {
    ServerConfig c;
    struct Flag {
        const char* flag;
        const char* variable;
        std::string value;
    };
    std::vector<Flag> flags = {
        {"--data", "TARVO_DATA_DIR", {}},         {"--database", "TARVO_DATABASE", {}},
        {"--listen", "TARVO_LISTEN", {}},         {"--port", "TARVO_PORT", {}},
        {"--name", "TARVO_SERVER_NAME", {}},      {"--tls-cert", "TARVO_TLS_CERT", {}},
        {"--tls-key", "TARVO_TLS_KEY", {}},       {"--static", "TARVO_STATIC_DIR", {}},
        {"--app-origin", "TARVO_APP_HTTPS_ORIGIN", {}},
        {"--session-idle-minutes", "TARVO_SESSION_IDLE_MINUTES", {}},
        {"--threads", "TARVO_THREADS", {}},
        {"--trusted-proxy", "TARVO_TRUSTED_PROXY", {}},
        {"--max-connections", "TARVO_MAX_CONNECTIONS", {}},
        {"--max-connections-per-address", "TARVO_MAX_CONNECTIONS_PER_ADDRESS", {}},
    };
    // Variables are read first so that a flag given below replaces them.
    for (Flag& f : flags) f.value = env(f.variable);
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Help returns at once, even if later arguments are wrong; earlier bad arguments have
        // already returned their error.
        if (args[i] == "--help" || args[i] == "-h") return {std::nullopt, kUsage, true};
        if (args[i] == "--create-admin") {
            c.create_admin = true;
            continue;
        }
        Flag* match = nullptr;
        for (Flag& f : flags)
            if (args[i] == f.flag) match = &f;
        // An unknown flag, or a known flag with no value after it, stops parsing with the usage
        // text.
        if (!match || i + 1 >= args.size()) return {std::nullopt, "opção inválida: " + args[i] + "\n" + kUsage};
        // Consumes the value argument; a flag given twice keeps its last value.
        match->value = args[++i];
    }
    const auto get = [&](const char* flag) -> const std::string& {
        for (const Flag& f : flags)
            if (std::string_view(f.flag) == flag) return f.value;
        throw std::logic_error(flag);
    };
    c.data_dir = get("--data");
    if (c.data_dir.empty()) {
        const std::string xdg = env("XDG_DATA_HOME"), home = env("HOME");
        // XDG_DATA_HOME=/x gives /x/tarvo-server. Without it, HOME=/home/u gives
        // /home/u/.local/share/tarvo-server, and with no HOME the same path is built under the
        // current directory.
        c.data_dir = !xdg.empty() ? xdg + "/tarvo-server" : (home.empty() ? "." : home) + "/.local/share/tarvo-server";
    }
    // The other derived paths below are built only after data_dir is settled, so they follow a
    // --data or fallback choice.
    c.database = get("--database").empty() ? "sqlite:" + c.data_dir + "/tarvo.db" : get("--database");
    if (!get("--listen").empty()) c.listen = get("--listen");
    long number = 0;
    if (!get("--port").empty()) {
        if (!to_number(get("--port"), 0, 65535, number)) return {std::nullopt, "porta inválida: " + get("--port")};
        c.port = static_cast<int>(number);
    }
    if (!get("--name").empty()) c.name = get("--name");
    c.tls_cert = get("--tls-cert").empty() ? c.data_dir + "/tls/server.crt" : get("--tls-cert");
    c.tls_key = get("--tls-key").empty() ? c.data_dir + "/tls/server.key" : get("--tls-key");
    c.static_dir = get("--static");
    if (!get("--app-origin").empty()) c.app_origin = get("--app-origin");
    if (!get("--session-idle-minutes").empty()) {
        // Allowed range is 1 minute to 525600 minutes (365 days).
        if (!to_number(get("--session-idle-minutes"), 1, 525600, number))
            return {std::nullopt, "tempo de sessão inválido: " + get("--session-idle-minutes")};
        c.session_idle_minutes = number;
    }
    if (!get("--threads").empty()) {
        if (!to_number(get("--threads"), 1, 1024, number)) return {std::nullopt, "número de threads inválido"};
        c.threads = static_cast<int>(number);
    }
    if (!get("--max-connections").empty()) {
        if (!to_number(get("--max-connections"), 1, 1000000, number))
            return {std::nullopt, "número de conexões inválido: " + get("--max-connections")};
        c.max_connections = static_cast<std::size_t>(number);
    }
    if (!get("--max-connections-per-address").empty()) {
        // Here 0 is accepted, meaning no per-address limit.
        if (!to_number(get("--max-connections-per-address"), 0, 1000000, number))
            return {std::nullopt, "número de conexões por endereço inválido: " + get("--max-connections-per-address")};
        c.max_connections_per_address = static_cast<std::size_t>(number);
    }
    // The loop runs one past the last comma, so "a, b" gives "a" and "b". An empty list runs once,
    // finds an empty entry and adds nothing.
    for (std::size_t start = 0; start <= get("--trusted-proxy").size();) {
        const std::string& list = get("--trusted-proxy");
        const std::size_t comma = std::min(list.find(',', start), list.size());
        std::string entry = list.substr(start, comma - start);
        entry.erase(0, entry.find_first_not_of(' '));
        // For an all-space entry the first erase has already emptied it; npos + 1 wraps to 0, and
        // erase(0) leaves it empty.
        entry.erase(entry.find_last_not_of(' ') + 1);
        if (!entry.empty()) c.trusted_proxies.push_back(entry);
        start = comma + 1;
    }
    // An 8-thread machine gives 32, a 16-thread machine 64; hardware_concurrency returning 0 also
    // gives 32.
    if (c.threads == 0) c.threads = std::max(32, 4 * static_cast<int>(std::thread::hardware_concurrency()));
    return {c, {}};
}

}  // namespace tarvo::server
