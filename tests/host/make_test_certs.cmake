# Throw-away TLS material for the integration tests: a CA, a loopback server
# certificate signed by it, and a header carrying the CA so that only the
# test build trusts it. Run with -DOUT=<dir>.
find_program(OPENSSL openssl REQUIRED)
file(MAKE_DIRECTORY "${OUT}")
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "openssl failed: ${err}")
    endif()
endfunction()
file(WRITE "${OUT}/server.ext"
    "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n"
    "subjectAltName=IP:127.0.0.1,DNS:localhost\n")
run(${OPENSSL} req -x509 -newkey rsa:2048 -nodes -keyout "${OUT}/ca.key" -out "${OUT}/ca.pem" -days 30
    -subj "/CN=Tarvo test CA" -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign")
run(${OPENSSL} req -newkey rsa:2048 -nodes -keyout "${OUT}/server.key" -out "${OUT}/server.csr" -subj "/CN=127.0.0.1")
run(${OPENSSL} x509 -req -in "${OUT}/server.csr" -CA "${OUT}/ca.pem" -CAkey "${OUT}/ca.key" -CAcreateserial
    -out "${OUT}/server.pem" -days 30 -extfile "${OUT}/server.ext")
file(READ "${OUT}/ca.pem" ca)
file(WRITE "${OUT}/test_ca.h.tmp"
    "#pragma once\n// Generated for the tests; never part of the product.\n"
    "inline constexpr const char* kTestCaPem = R\"PEM(${ca})PEM\";\n"
    "inline constexpr const char* kTestServerCert = \"${OUT}/server.pem\";\n"
    "inline constexpr const char* kTestServerKey = \"${OUT}/server.key\";\n")
file(RENAME "${OUT}/test_ca.h.tmp" "${OUT}/test_ca.h")
