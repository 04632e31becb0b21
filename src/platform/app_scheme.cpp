#include "platform/app_scheme.h"

#include <libsoup/soup.h>

#include <cstring>
#include <string>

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

void handle_request(WebKitURISchemeRequest* request, gpointer user_data) {
    const auto& context = *static_cast<const AppContext*>(user_data);
    // The scheme handler is asked for every host; only the application's is ours.
    if (origin_of(webkit_uri_scheme_request_get_uri(request)) != context.origin)
        return finish_error(request, G_IO_ERROR_PERMISSION_DENIED, "host desconhecido");
    const char* path = webkit_uri_scheme_request_get_path(request);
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

void register_app_scheme(WebKitWebContext* web, const AppContext& context) {
    webkit_web_context_register_uri_scheme(web, context.scheme.c_str(), &handle_request,
                                           const_cast<AppContext*>(&context), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
    webkit_security_manager_register_uri_scheme_as_secure(security, context.scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, context.scheme.c_str());
}

}  // namespace tarvo
