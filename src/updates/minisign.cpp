/*
 * Reads minisign public keys and signature files and checks update packages against them with
 * libsodium. parse_minisign_public_key and parse_minisign_signature split text into lines with
 * next_line, decode each base64 field with decode_base64, and copy fixed-size byte runs into the
 * structs after checking the decoded lengths. minisign_verify then checks both the package
 * signature and the global signature. trusted_comment_field extracts one value from the trusted
 * comment after verification has covered it.
 */
#include "updates/minisign.h"

#include <sodium.h>

#include <cstring>
#include <optional>

namespace tarvo {

namespace {

// The two comment-line prefixes of the minisign format. Only the trusted one is covered by the
// global signature.
constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

// Splits off one line ("\n" or "\r\n"); false at the end of the text.
bool next_line(std::string_view& text, std::string_view& line) {
    if (text.empty()) return false;
    const auto cut = text.find('\n');
    line = text.substr(0, cut);
    // With no newline the rest becomes empty, so the next call returns false. A final "\n"
    // therefore yields no extra empty line.
    text = cut == std::string_view::npos ? std::string_view{} : text.substr(cut + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
}

bool starts_with(std::string_view text, std::string_view prefix) {
    // substr clamps at the end, so a text shorter than the prefix simply compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

template <std::size_t N>
void copy_bytes(std::array<std::uint8_t, N>& out, std::string_view from) {
    // Copies exactly N bytes. Every caller checks the decoded length first, since `from` must hold
    // at least N.
    std::memcpy(out.data(), from.data(), N);
}

}  // namespace

std::optional<std::string> decode_base64(std::string_view text) {
    if (sodium_init() < 0) return std::nullopt;
    // Every 4 base64 characters give at most 3 bytes, with 3 spare. For example, 56 characters
    // leave room for 45 bytes, and the 42-byte key fits.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                          nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    // sodium_base642bin may stop early without failing; anything left unread rejects the whole
    // text.
    if (end != text.data() + text.size()) return std::nullopt;  // trailing garbage
    out.resize(length);
    return out;
}

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view setting) {
    using R = Result<MinisignPublicKey>;
    // The setting is base64 twice over: the outer layer gives the two-line key text, and its
    // second line holds base64 of the key record.
    const std::optional<std::string> text = decode_base64(setting);
    if (!text) return R::failure("chave pública em formato inválido");
    std::string_view rest = *text, line, key_line;
    if (!next_line(rest, line) || !starts_with(line, kUntrusted) || !next_line(rest, key_line))
        return R::failure("chave pública em formato inválido");
    const std::optional<std::string> raw = decode_base64(key_line);
    // 42 bytes are 2 of algorithm, 8 of key id and 32 of Ed25519 key. Keys accept only "Ed".
    if (!raw || raw->size() != 42 || raw->substr(0, 2) != "Ed") return R::failure("chave pública em formato inválido");
    MinisignPublicKey key;
    copy_bytes(key.key_id, std::string_view(*raw).substr(2, 8));
    copy_bytes(key.key, std::string_view(*raw).substr(10, 32));
    return R::success(key);
}

Result<MinisignSignature> parse_minisign_signature(std::string_view text) {
    using R = Result<MinisignSignature>;
    const auto bad = [] { return R::failure("assinatura em formato inválido"); };
    std::string_view line;
    if (!next_line(text, line) || !starts_with(line, kUntrusted)) return bad();
    if (!next_line(text, line)) return bad();
    const std::optional<std::string> raw = decode_base64(line);
    // 74 bytes are 2 of algorithm, 8 of key id and 64 of signature.
    if (!raw || raw->size() != 74) return bad();
    MinisignSignature signature;
    const std::string_view algorithm = std::string_view(*raw).substr(0, 2);
    if (algorithm == "ED") signature.prehashed = true;
    else if (algorithm != "Ed") return bad();
    copy_bytes(signature.key_id, std::string_view(*raw).substr(2, 8));
    copy_bytes(signature.signature, std::string_view(*raw).substr(10, 64));
    if (!next_line(text, line) || !starts_with(line, kTrusted)) return bad();
    // Stored without the prefix, exactly as it will be fed to the global signature check.
    signature.trusted_comment = std::string(line.substr(kTrusted.size()));
    if (!next_line(text, line)) return bad();
    const std::optional<std::string> global = decode_base64(line);
    if (!global || global->size() != 64) return bad();
    copy_bytes(signature.global_signature, *global);
    // Only blank lines may follow.
    while (next_line(text, line))
        if (!line.empty()) return bad();
    return R::success(std::move(signature));
}

bool minisign_verify(std::string_view package, const MinisignSignature& signature, const MinisignPublicKey& key) {
    if (sodium_init() < 0) return false;
    if (signature.key_id != key.key_id) return false;
    const auto* data = reinterpret_cast<const unsigned char*>(package.data());
    unsigned long long size = package.size();
    // crypto_generichash_BYTES_MAX is 64 bytes, so a prehashed package is verified as its
    // BLAKE2b-512 digest.
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    if (signature.prehashed) {
        if (crypto_generichash(digest.data(), digest.size(), data, size, nullptr, 0) != 0) return false;
        data = digest.data();
        size = digest.size();
    }
    if (crypto_sign_verify_detached(signature.signature.data(), data, size, key.key.data()) != 0) return false;
    // The global signature covers the 64 signature bytes followed by the trusted comment, so
    // neither can be swapped without the secret key.
    std::string global(reinterpret_cast<const char*>(signature.signature.data()), signature.signature.size());
    global += signature.trusted_comment;
    return crypto_sign_verify_detached(signature.global_signature.data(),
                                       reinterpret_cast<const unsigned char*>(global.data()), global.size(),
                                       key.key.data()) == 0;
}

std::optional<std::string> trusted_comment_field(std::string_view trusted_comment, std::string_view name) {
    const std::string field_start = std::string(name) + ":";
    const std::string_view kField = field_start;
    std::optional<std::string> found;
    std::size_t start = 0;
    // The <= bound also visits an empty field after a trailing tab. `start` then passes the size
    // and the loop ends.
    while (start <= trusted_comment.size()) {
        std::size_t end = trusted_comment.find('\t', start);
        if (end == std::string_view::npos) end = trusted_comment.size();
        const std::string_view field = trusted_comment.substr(start, end - start);
        // The colon stops "file" from matching "filename:x". For example,
        // "timestamp:1\tversion:2.0" with name "version" gives "2.0".
        if (field.substr(0, kField.size()) == kField) {
            if (found) return std::nullopt;  // given twice: neither counts
            found = std::string(field.substr(kField.size()));
        }
        start = end + 1;
    }
    if (found && found->empty()) return std::nullopt;
    return found;
}

}  // namespace tarvo
