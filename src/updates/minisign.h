#pragma once
// Minisign (Ed25519) signatures of update packages: the public-key setting,
// the signature file and the verification of a package against both.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tarvo {

struct MinisignPublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
    bool prehashed = false;  // "ED": the signature covers BLAKE2b-512 of the file
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;  // the text after "trusted comment: "
    std::array<std::uint8_t, 64> global_signature{};
};

// The build setting: base64 of the two-line public-key text (a comment line
// and the base64 of algorithm, key id and key).
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view setting);

// The text of a ".minisig" file: untrusted comment, signature line, trusted
// comment and global signature.
Result<MinisignSignature> parse_minisign_signature(std::string_view text);

// True only for a package signed with the secret key of `key`: key ids
// equal, the package signature and the global signature over signature and
// trusted comment both valid.
bool minisign_verify(std::string_view package, const MinisignSignature& signature, const MinisignPublicKey& key);

// One "<name>:<value>" field of a tab-separated trusted comment, as
// minisign writes its own ("timestamp:<n>\tfile:<name>\thashed") and as a
// release is signed ("timestamp:<n>\tfile:<name>\tversion:<version>"); none
// when the field is absent, empty or given twice.
std::optional<std::string> trusted_comment_field(std::string_view trusted_comment, std::string_view name);

// Decodes standard base64 (with padding, no line breaks); nothing on error.
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace tarvo
