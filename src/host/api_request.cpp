/*
 * Runs the api_request command: reads the managed ApiClient and the call's arguments, rejecting
 * with the first error found, then hands the exchange to ApiClient::forward and returns without
 * waiting for it.
 */
#include "host/api_request.h"

#include "host/api_client.h"
#include "host/arguments.h"
#include "host/managed_state.h"

namespace tarvo {

void api_request_command(CommandCall& call) {
    constexpr std::string_view kName = "api_request";
    auto api = state_argument<ApiClient>(call.state, kName, "api");
    if (!api.ok()) return call.responder.reject(api.error);
    auto args = parse_arguments(call.args, std::move(call.binary));
    if (!args.ok()) return call.responder.reject(args.error);
    auto path = read_string(*args.value, kName, "path");
    if (!path.ok()) return call.responder.reject(path.error);
    auto method = read_string(*args.value, kName, "method");
    if (!method.ok()) return call.responder.reject(method.error);
    auto body = read_optional_string(*args.value, kName, "body");
    if (!body.ok()) return call.responder.reject(body.error);

    // The worker is free again at once: the client's I/O thread runs the
    // exchange and answers with the reply already encoded.
    auto responder = std::make_shared<Responder>(std::move(call.responder));
    (*api.value)->forward(*path.value, *method.value, std::move(*body.value), call.arrived,
                          [responder](Result<std::string> answer) {
                              // The responder is held by a shared_ptr so the copyable callback can
                              // keep it alive after the command returns; it resolves with the
                              // encoded reply or rejects with the sentence.
                              if (answer.ok()) responder->resolve(std::move(*answer.value));
                              else responder->reject(std::move(answer.error));
                          });
}

}  // namespace tarvo
