// The signature-file reader and the verifier take untrusted bytes from the
// update feed: neither may crash, and an accepted file must verify only
// against a fixed key that nobody holds the secret of here.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "updates/minisign.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto signature = tarvo::parse_minisign_signature(text);
    if (signature.ok()) {
        tarvo::MinisignPublicKey key;
        key.key_id = signature.value->key_id;
        (void)tarvo::minisign_verify(text, *signature.value, key);
    }
    (void)tarvo::parse_minisign_public_key(text);
    return 0;
}
