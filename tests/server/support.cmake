# The helpers that run the real server and talk to it (server_process.h,
# tls_client.h): one library for the server's tests and its benchmarks.
if(TARGET tarvo_server_test_support)
    return()
endif()
find_package(CURL REQUIRED)
pkg_check_modules(SERVER_SUPPORT_PQ REQUIRED IMPORTED_TARGET GLOBAL libpq)
pkg_check_modules(SERVER_SUPPORT_SSL REQUIRED IMPORTED_TARGET GLOBAL openssl)
add_library(tarvo_server_test_support STATIC "${CMAKE_CURRENT_LIST_DIR}/server_process.cpp"
                                             "${CMAKE_CURRENT_LIST_DIR}/tls_client.cpp")
target_include_directories(tarvo_server_test_support PUBLIC "${CMAKE_CURRENT_LIST_DIR}")
target_link_libraries(tarvo_server_test_support PUBLIC CURL::libcurl PkgConfig::SERVER_SUPPORT_PQ
                                                       PkgConfig::SERVER_SUPPORT_SSL nlohmann_json::nlohmann_json
                                                       Threads::Threads)
