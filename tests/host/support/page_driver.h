#pragma once
// Driving a web view from a test or benchmark: spin the main loop until
// something happens and run JavaScript in the page, reading JSON back.
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace tarvo::testing {

bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));
void spin_for(std::chrono::milliseconds span);

// Runs `body` as an async function in the page's world; answers
// {"value": ...} or {"error": "..."} (a rejection's plain string as it is,
// an error object as "object:<message>").
nlohmann::json run_js(WebKitWebView* view, const std::string& body);

// Waits for the current load to finish.
bool wait_loaded(WebKitWebView* view);

}  // namespace tarvo::testing
