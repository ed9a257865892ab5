/*
 * Turns one key string into a Triple DES key and initialisation vector, then encrypts and decrypts
 * whole buffers with them through OpenSSL. The constructor derives both, refuses keys whose
 * neighbouring groups match, and fetches the cipher once. Encrypt and Decrypt only read that state
 * and build a new context per call. OpenSSL failures become SaveError, while input that cannot be
 * decrypted becomes DecryptError.
 */
#include "save/DesEncryption.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <climits>
#include <string>

#include "save/SaveErrors.h"

namespace save {
namespace {

// Starts from N '0' characters and overwrites them from the left: "abc" with N = 8 gives
// "abc00000". The loop runs past N on purpose, so a non-ASCII character is refused even where it
// would not be used.
template <std::size_t N>
std::array<std::uint8_t, N> keyBytes(std::string_view key) {
    std::array<std::uint8_t, N> out;
    out.fill('0');
    for (std::size_t i = 0; i < key.size(); ++i) {
        auto c = static_cast<unsigned char>(key[i]);
        if (c >= 0x80) throw KeyError("the save-file key string must be ASCII");
        if (i < N) out[i] = c;
    }
    return out;
}

// DES ignores the lowest bit of each key byte (parity), so groups equal up to that bit are
// the same DES key, and EDE with two equal neighbouring keys collapses to fewer keys.
bool sameDesKey(const std::uint8_t* a, const std::uint8_t* b) {
    // '0' (0x30) and '1' (0x31) differ only in the masked bit, so they count as equal here.
    for (int i = 0; i < 8; ++i)
        if ((a[i] & 0xFE) != (b[i] & 0xFE)) return false;
    return true;
}

std::string opensslError(const char* what) {
    // Takes the oldest queued error, then empties the queue so that a later failure does not
    // report a leftover from this one.
    unsigned long code = ERR_get_error();
    char buf[256] = "unknown error";
    if (code != 0) ERR_error_string_n(code, buf, sizeof buf);
    ERR_clear_error();
    return std::string(what) + ": " + buf;
}

struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter>;

Ctx newContext() {
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw SaveError(opensslError("cannot create a cipher context"));
    return ctx;
}

// The EVP calls take int lengths. Keeping 16 bytes below INT_MAX leaves room for the padding in
// the output counts.
int checkedSize(std::size_t n) {
    if (n > static_cast<std::size_t>(INT_MAX - 2 * DesEncryption::IVLength))
        throw SaveError("data too large for the cipher");
    return static_cast<int>(n);
}

}  // namespace

std::array<std::uint8_t, DesEncryption::KeyLength> DesEncryption::MakeKey(std::string_view key) {
    return keyBytes<KeyLength>(key);
}

std::array<std::uint8_t, DesEncryption::IVLength> DesEncryption::MakeIV(std::string_view key) {
    return keyBytes<IVLength>(key);
}

DesEncryption::DesEncryption(std::string_view key) {
    _algorithm.key = MakeKey(key);
    _algorithm.iv = MakeIV(key);
    const std::uint8_t* k = _algorithm.key.data();
    // With equal first and second keys the decrypt step undoes the first encrypt, which leaves
    // single DES under the third key.
    if (sameDesKey(k, k + 8))
        throw KeyError(
            "the save-file key string gives a weak Triple DES key: its second group of 8 "
            "characters equals the first (a string of 8 characters or fewer always does)");
    // Here the last encrypt undoes the decrypt step, which leaves single DES under the first key.
    if (sameDesKey(k + 8, k + 16))
        throw KeyError(
            "the save-file key string gives a weak Triple DES key: its second group of 8 "
            "characters equals the third");
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "DES-EDE3-CBC", nullptr);
    if (cipher == nullptr) throw SaveError(opensslError("Triple DES is not available"));
    // The void pointer keeps OpenSSL types out of the header; the deleter casts back and releases
    // the fetched cipher with its last owner.
    _algorithm.cipher = std::shared_ptr<void>(
        cipher, [](void* c) { EVP_CIPHER_free(static_cast<EVP_CIPHER*>(c)); });
}

std::vector<std::uint8_t> DesEncryption::Encrypt(std::span<const std::uint8_t> plain) const {
    int size = checkedSize(plain.size());
    Ctx ctx = newContext();
    auto* cipher = static_cast<const EVP_CIPHER*>(_algorithm.cipher.get());
    if (EVP_EncryptInit_ex2(ctx.get(), cipher, _algorithm.key.data(), _algorithm.iv.data(),
                            nullptr) != 1)
        throw SaveError(opensslError("cannot start encryption"));
    // Padding adds 1 to 8 bytes, so one extra block is enough: 20 bytes become 24, and 16 also
    // become 24.
    std::vector<std::uint8_t> out(plain.size() + IVLength);
    int n = 0, tail = 0;
    // Update writes the full blocks and Final the padded one after them. For 20 bytes n is 16 and
    // tail is 8.
    if (EVP_EncryptUpdate(ctx.get(), out.data(), &n, plain.data(), size) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out.data() + n, &tail) != 1)
        throw SaveError(opensslError("encryption failed"));
    out.resize(static_cast<std::size_t>(n + tail));
    return out;
}

std::vector<std::uint8_t> DesEncryption::Decrypt(std::span<const std::uint8_t> cipherText) const {
    // Even an empty record encrypts to one block of padding, so Encrypt never produces an empty
    // file.
    if (cipherText.empty()) throw DecryptError("cannot decrypt: the file is empty");
    if (cipherText.size() % IVLength != 0)
        throw DecryptError("cannot decrypt: length " + std::to_string(cipherText.size()) +
                           " is not a multiple of 8 bytes");
    int size = checkedSize(cipherText.size());
    Ctx ctx = newContext();
    auto* cipher = static_cast<const EVP_CIPHER*>(_algorithm.cipher.get());
    if (EVP_DecryptInit_ex2(ctx.get(), cipher, _algorithm.key.data(), _algorithm.iv.data(),
                            nullptr) != 1)
        throw SaveError(opensslError("cannot start decryption"));
    std::vector<std::uint8_t> out(cipherText.size() + IVLength);
    int n = 0, tail = 0;
    // Update holds back the last block until its padding can be checked. For 24 bytes holding a
    // 20-byte record it gives n = 16, and Final adds the other 4.
    if (EVP_DecryptUpdate(ctx.get(), out.data(), &n, cipherText.data(), size) != 1)
        throw DecryptError(opensslError("cannot decrypt"));
    // A wrong key can by chance end in valid padding, so passing this check does not prove that
    // the bytes form a record.
    if (EVP_DecryptFinal_ex(ctx.get(), out.data() + n, &tail) != 1) {
        ERR_clear_error();
        throw DecryptError(
            "cannot decrypt: the padding is wrong (another key string, or a damaged file)");
    }
    out.resize(static_cast<std::size_t>(n + tail));
    return out;
}

}  // namespace save
