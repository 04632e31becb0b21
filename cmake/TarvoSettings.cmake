# Build settings of the desktop host. Every value is compiled in; the host
# reads none of them at run time (TARVO_API_CA_FILE names a file that it
# reads at start).
set(TARVO_API_BASE_URL "https://tarvo.localhost:8443" CACHE STRING
    "API origin (https, origin only); the default is the server that scripts/run.sh --server starts")
set(TARVO_API_CA_FILE "" CACHE STRING
    "PEM file of certificates the API client trusts, read at each start (e.g. the self-signed certificate of scripts/run.sh --server); empty: the system's store")
set(TARVO_API_TIMEOUT_MS "90000" CACHE STRING "Total deadline of one API request, in milliseconds")
set(TARVO_IDENTIFIER "br.com.brunelatarvo.tarvo.velunda" CACHE STRING "Application identifier (reverse domain)")
set(TARVO_VERSION "1.1.1" CACHE STRING "Application version (semantic version)")
set(TARVO_APP_HTTPS_ORIGIN "https://tarvo.localhost" CACHE STRING
    "The application's https origin, sent as Origin on API requests")
set(TARVO_UPDATE_ENDPOINT "https://updates.tarvo.com.br/velunda/latest.json" CACHE STRING "Update feed address")
set(TARVO_UPDATE_PUBKEY
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNjY3NDQ2MjU5MDQ5QTFBNApSV1Nrb1VtUUpVWjBac2QyaUpQT0w5bEcyM1ZhNmhlSTZVeVVMalpkRUE0ZngzNGg1VUpqbnZSNQo="
    CACHE STRING "Minisign public key of update packages (base64 of the key file)")
set(TARVO_FONT_STYLE_HOST "https://fonts.googleapis.com" CACHE STRING "Web-font stylesheet host")
set(TARVO_FONT_FILE_HOST "https://fonts.gstatic.com" CACHE STRING "Web-font file host")
# Passed to the web build by the target web_desktop; empty keeps the web
# build's own default (web/build-settings.ts).
set(LOCAL_ADMIN_NAME "" CACHE STRING "Display name of the built-in local administrator")
set(EMPLOYER_NAME "" CACHE STRING "Employer printed on warning letters")
set(EMPLOYER_CNPJ "" CACHE STRING "Employer CNPJ printed on warning letters")
set(TARVO_EMBED_DIR "${CMAKE_SOURCE_DIR}/dist-desktop" CACHE PATH "Web build embedded into the host")

set(TARVO_GENERATOR_SETTINGS
    --set "TARVO_APP_HTTPS_ORIGIN=${TARVO_APP_HTTPS_ORIGIN}"
    --set "TARVO_UPDATE_ENDPOINT=${TARVO_UPDATE_ENDPOINT}"
    --set "TARVO_UPDATE_PUBKEY=${TARVO_UPDATE_PUBKEY}"
    --set "TARVO_FONT_STYLE_HOST=${TARVO_FONT_STYLE_HOST}"
    --set "TARVO_FONT_FILE_HOST=${TARVO_FONT_FILE_HOST}")
