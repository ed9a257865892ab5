#pragma once
// Three-key Triple DES (encrypt-decrypt-encrypt), CBC, PKCS#7 padding: the cipher of the save
// file. Key and initialisation vector both come from one key string, so every file made with
// the same string is encrypted the same way.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace save {

class DesEncryption {
  public:
    static constexpr int KeyLength = 24;
    static constexpr int IVLength = 8;

    // Throws KeyError when the string is not ASCII or gives a two-key or one-key cipher.
    explicit DesEncryption(std::string_view key);

    // The key string padded with '0' to at least 24 characters, first 24 taken.
    static std::array<std::uint8_t, KeyLength> MakeKey(std::string_view key);
    // The same with 8: always the first 8 bytes of the key.
    static std::array<std::uint8_t, IVLength> MakeIV(std::string_view key);

    // Each call runs its own cipher context, so one object serves every save and load.
    std::vector<std::uint8_t> Encrypt(std::span<const std::uint8_t> plain) const;
    // Throws DecryptError on an empty input, a partial block or bad padding.
    std::vector<std::uint8_t> Decrypt(std::span<const std::uint8_t> cipher) const;

  private:
    struct Algorithm {
        std::array<std::uint8_t, KeyLength> key;
        std::array<std::uint8_t, IVLength> iv;
        std::shared_ptr<void> cipher;  // the fetched EVP_CIPHER, shared by copies
    };
    Algorithm _algorithm;
};

}  // namespace save

// The game names these classes without the namespace, as it names UserData.
using save::DesEncryption;
