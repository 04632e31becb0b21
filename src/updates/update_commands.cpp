/*
 * Host command handlers that check for and install desktop updates, plus the JSON for progress
 * events. The check handler builds a checker from the registered UpdateService, fetches the feed
 * and stores the result in UpdateState.pending under its mutex. The install handler claims
 * UpdateState.installing, copies pending, downloads with progress events, verifies the signature
 * and its trusted comment, then installs. An install therefore needs an earlier successful check.
 * Both handlers reject with fixed sentences and never pass on the service's own error text.
 */
#include "updates/update_commands.h"

#include <nlohmann/json.hpp>

#include "updates/update_service.h"
#include "updates/update_state.h"
#include "host/event_sink.h"
#include "host/managed_state.h"

namespace tarvo {

namespace {

// These are the only rejection texts the page sees; the service's Result errors stay inside the
// host.
constexpr const char* kCheckBusy = "Uma atualização já está sendo instalada.";
constexpr const char* kCheckerFailed = "Não foi possível iniciar o verificador de atualizações.";
constexpr const char* kCheckFailed =
    "Não foi possível verificar atualizações. Confira sua conexão ou tente novamente mais tarde.";
constexpr const char* kInstallBusy = "A atualização já está em andamento.";
constexpr const char* kNoUpdate = "Verifique as atualizações antes de instalar.";
constexpr const char* kInstallFailed =
    "A atualização não foi instalada. Verifique a conexão e tente novamente; a versão atual continua disponível.";

// Clears the installing flag on every way out of an install, except the
// installer start that ends the process.
struct InstallingGuard {
    std::atomic<bool>& flag;
    ~InstallingGuard() { flag.store(false); }
};

}  // namespace

// ordered_json keeps insertion order. For example, (4096, nullopt, false) gives
// {"downloaded":4096,"total":null,"finished":false}.
std::string update_progress_json(std::uint64_t downloaded, std::optional<std::uint64_t> total, bool finished) {
    nlohmann::ordered_json payload;
    payload["downloaded"] = downloaded;
    payload["total"] = total ? nlohmann::ordered_json(*total) : nlohmann::ordered_json(nullptr);
    payload["finished"] = finished;
    return payload.dump();
}

void check_desktop_update_command(CommandCall& call) {
    auto state = state_argument<UpdateState>(call.state, call.name, "state");
    if (!state.ok()) return call.responder.reject(state.error);
    UpdateState& updates = **state.value;
    // This only reads the flag without claiming it; a check is refused while an install holds the
    // flag.
    if (updates.installing.load()) return call.responder.reject(kCheckBusy);

    const std::shared_ptr<UpdateService> service = call.state->get<UpdateService>();
    if (!service) return call.responder.reject(kCheckerFailed);
    // Settings are validated again on every check. Both a missing service and invalid settings
    // give kCheckerFailed.
    const Result<UpdateChecker> checker = build_update_checker(service->settings, service->deadline);
    if (!checker.ok()) return call.responder.reject(kCheckerFailed);
    Result<std::optional<FoundUpdate>> found = check_for_update(*checker.value);
    if (!found.ok()) return call.responder.reject(kCheckFailed);

    // The page gets "null" when nothing newer exists, otherwise only version and notes; the
    // package address and signature stay in the host.
    std::string answer = "null";
    if (const std::optional<FoundUpdate>& update = *found.value) {
        nlohmann::ordered_json info;
        info["version"] = update->version;
        info["notes"] = update->notes;
        answer = info.dump();
    }
    {
        // A check that finds nothing clears an earlier find.
        std::lock_guard lock(updates.mutex);
        updates.pending = std::move(*found.value);
    }
    call.responder.resolve(std::move(answer));
}

void install_desktop_update_command(CommandCall& call) {
    auto state = state_argument<UpdateState>(call.state, call.name, "state");
    if (!state.ok()) return call.responder.reject(state.error);
    UpdateState& updates = **state.value;
    // exchange claims the flag atomically. A concurrent second install sees true and returns
    // before any guard exists, so it cannot clear the first install's flag.
    if (updates.installing.exchange(true)) return call.responder.reject(kInstallBusy);
    InstallingGuard guard{updates.installing};

    std::optional<FoundUpdate> update;
    {
        std::lock_guard lock(updates.mutex);
        update = updates.pending;  // a copy: a failed install can be retried
    }
    if (!update) return call.responder.reject(kNoUpdate);

    const std::shared_ptr<UpdateService> service = call.state->get<UpdateService>();
    const std::shared_ptr<EventSink> events = call.state->get<EventSink>();
    // events may be absent; emitting then does nothing.
    const auto emit = [&](const std::string& payload) {
        if (events) events->emit(kUpdateProgressEvent, payload);  // a lost event never stops the download
    };
    // The chunk callback reports only each chunk's own length, so the total is kept here: chunks
    // of 16384 and 8000 report 16384, then 24384.
    std::uint64_t downloaded = 0;
    Result<std::string> package = download_update(
        *update,
        [&](std::uint64_t length, std::optional<std::uint64_t> total) {
            downloaded += length;
            emit(update_progress_json(downloaded, total, false));
        },
        [&] { emit(update_progress_json(0, std::nullopt, true)); });
    if (!package.ok() || !service) return call.responder.reject(kInstallFailed);
    // The signature is checked against the package bytes with the key from the settings copied at
    // check time. Then its trusted comment must name this file and version.
    if (!verify_update_signature(*package.value, update->signature, update->settings.pubkey) ||
        !signature_names_release(update->signature, *update))
        return call.responder.reject(kInstallFailed);
    // With the product launcher, a successful install ends the process inside install_update, so
    // resolve is reached only with launchers whose end_process returns.
    if (!install_update(*update, *package.value, service->launcher).ok()) return call.responder.reject(kInstallFailed);
    call.responder.resolve("null");
}

}  // namespace tarvo
