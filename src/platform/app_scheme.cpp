#include "platform/app_scheme.h"

#include <libsoup/soup.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/bridge_protocol.h"
#include "host/bridge_scripts.h"
#include "host/embedded_site.h"
#include "platform/gobject_ptr.h"
#include "host/permissions.h"

namespace tarvo {
namespace {

std::string with_charset(const std::string& type) {
    const bool text = type.rfind("text/", 0) == 0 || type == "application/json" || type == "image/svg+xml";
    return text ? type + "; charset=utf-8" : type;
}

void finish_error(WebKitURISchemeRequest* request, GIOErrorEnum code, const char* message) {
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, code, message));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

struct SchemeParts {
    const AppContext* context;
    std::shared_ptr<ByteUploads> uploads;
};

// Answers with the status alone.
void finish_status(WebKitURISchemeRequest* request, guint status, const char* reason) {
    GObjectPtr<GInputStream> empty(g_memory_input_stream_new());
    GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(empty.get(), 0));
    webkit_uri_scheme_response_set_status(response.get(), status, reason);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// One piece of a byte array for a call to come, read straight into its place
// in the array's buffer. The body is the page's own buffer, already in memory.
void receive_upload(WebKitURISchemeRequest* request, const AppContext& context, ByteUploads& uploads,
                    std::string_view address) {
    // Only a view showing the application's page posts here (the scheme's
    // requests carry no Origin); another page's upload would only hold
    // memory until the next load.
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    const char* page = view ? webkit_web_view_get_uri(view) : nullptr;
    if (!page || origin_of(page) != context.origin) return finish_status(request, 403, "Forbidden");
    const std::optional<PieceAddress> piece = parse_piece_address(address);
    if (!piece) return finish_status(request, 400, "Bad Request");
    const std::optional<std::uint8_t*> place = uploads.piece(piece->token, piece->total, piece->offset);
    if (!place) return finish_status(request, 400, "Bad Request");
    const std::size_t room = piece->total - piece->offset;
    GObjectPtr<GInputStream> body(webkit_uri_scheme_request_get_http_body(request));
    std::size_t filled = 0;
    bool failed = false;
    if (body) {
        while (filled < room) {
            const gssize read = g_input_stream_read(body.get(), *place + filled, room - filled, nullptr, nullptr);
            if (read <= 0) {
                failed = read < 0;
                break;
            }
            filled += static_cast<std::size_t>(read);
        }
        // A body longer than the array's end is no piece of it.
        std::uint8_t beyond = 0;
        if (!failed && filled == room) failed = g_input_stream_read(body.get(), &beyond, 1, nullptr, nullptr) != 0;
    }
    if (failed) {
        uploads.drop(piece->token);
        return finish_status(request, 400, "Bad Request");
    }
    if (!uploads.received(piece->token, piece->offset, filled)) return finish_status(request, 400, "Bad Request");
    finish_status(request, 204, "No Content");
}

void handle_request(WebKitURISchemeRequest* request, gpointer user_data) {
    const auto& scheme = *static_cast<const SchemeParts*>(user_data);
    const AppContext& context = *scheme.context;
    // The scheme handler is asked for every host; only the application's is ours.
    if (origin_of(webkit_uri_scheme_request_get_uri(request)) != context.origin)
        return finish_error(request, G_IO_ERROR_PERMISSION_DENIED, "host desconhecido");
    const char* path = webkit_uri_scheme_request_get_path(request);
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    const std::string_view requested(path ? path : "");
    if (scheme.uploads && method && std::string_view(method) == "POST" && requested.rfind(kBytesPath, 0) == 0)
        return receive_upload(request, context, *scheme.uploads, requested.substr(kBytesPath.size()));
    std::optional<ServedFile> served = serve_file(context, path ? path : "");
    if (!served) return finish_error(request, G_IO_ERROR_NOT_FOUND, "arquivo não encontrado");

    const std::size_t size = served->body.size();
    auto* owned = new std::string(std::move(served->body));
    GBytes* bytes = g_bytes_new_with_free_func(owned->data(), size, [](gpointer p) { delete static_cast<std::string*>(p); },
                                               owned);
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
    webkit_uri_scheme_response_set_content_type(response.get(), served->content_type.c_str());
    // fetch() reads Content-Type from the headers, not from the response's type.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", with_charset(served->content_type).c_str());
    // Every file is taken only as the type it is served as: the index
    // fallback or a text file never runs as a script.
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    if (served->policy) soup_message_headers_append(headers, "Content-Security-Policy", served->policy->c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_app_scheme(WebKitWebContext* web, const AppContext& context, std::shared_ptr<ByteUploads> uploads) {
    webkit_web_context_register_uri_scheme(web, context.scheme.c_str(), &handle_request,
                                           new SchemeParts{&context, std::move(uploads)},
                                           [](gpointer p) { delete static_cast<SchemeParts*>(p); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
    webkit_security_manager_register_uri_scheme_as_secure(security, context.scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, context.scheme.c_str());
}

}  // namespace tarvo
