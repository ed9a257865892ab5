/*
 * Checks that a key string becomes a triple DES cipher whose output matches fixed cipher texts,
 * and that unusable keys and malformed cipher texts are refused by exception. Key and IV both come
 * from the one string, so equal strings give ciphers that can read each other's output. The tests
 * share no state.
 */
#include "save/DesEncryption.h"

#include <gtest/gtest.h>

#include <string>

#include "save/BuildKey.h"
#include "save/SaveErrors.h"

namespace {

using save::DesEncryption;

std::vector<std::uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

std::string Hex(const std::vector<std::uint8_t>& b) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (auto x : b) {
        s += digits[x >> 4];
        s += digits[x & 15];
    }
    return s;
}

// The string is cut, or filled with the character '0' rather than zero bytes, to 24 bytes for the
// key and 8 for the IV: 17 characters gain seven, 30 lose six.
TEST(DesEncryption, KeyAndIvFromShortAndLongKeyStrings) {
    auto k17 = DesEncryption::MakeKey("Kp7.Vault.QZ@1958");
    EXPECT_EQ(std::string(k17.begin(), k17.end()), "Kp7.Vault.QZ@19580000000");
    auto k30 = DesEncryption::MakeKey("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
    EXPECT_EQ(std::string(k30.begin(), k30.end()), "ABCDEFGHIJKLMNOPQRSTUVWX");
    auto iv = DesEncryption::MakeIV("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
    EXPECT_EQ(std::string(iv.begin(), iv.end()), "ABCDEFGH");
    auto ivShort = DesEncryption::MakeIV("abc");
    EXPECT_EQ(std::string(ivShort.begin(), ivShort.end()), "abc00000");
}

// Expected cipher texts come from `openssl enc -des-ede3-cbc` with the padded key bytes.
TEST(DesEncryption, MatchesAnIndependentTripleDesForSeventeenAndThirtyCharacterKeys) {
    // Eight bytes of text fill one block, so padding adds a second: 16 bytes, 32 hex digits.
    EXPECT_EQ(Hex(DesEncryption("Kp7.Vault.QZ@1958").Encrypt(Bytes("UserData"))),
              "1f8f6c379b4b0da1d3f81a5628bb66a1");
    EXPECT_EQ(Hex(DesEncryption("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234").Encrypt(Bytes("UserData"))),
              "d9ede52b19e45a93a535a61a0ca5d433");
}

TEST(DesEncryption, PaddingAlwaysAddsOneToEightBytes) {
    DesEncryption des("Kp7.Vault.QZ@1958");
    const std::pair<std::size_t, std::size_t> sizes[] = {{0, 8},   {1, 8},   {16, 24},
                                                         {17, 24}, {23, 24}, {24, 32}};
    for (auto [plain, cipher] : sizes) {
        std::vector<std::uint8_t> text(plain, 0x5A);
        auto c = des.Encrypt(text);
        EXPECT_EQ(c.size(), cipher) << "plain text of " << plain << " bytes";
        EXPECT_EQ(des.Decrypt(c), text) << "plain text of " << plain << " bytes";
    }
}

// Triple DES encrypts, decrypts and encrypts again with three 8-byte groups of the key; when
// neighbouring groups are equal, two steps cancel out and single DES is left.
TEST(DesEncryption, RejectsKeyStringsThatWeakenTheCipher) {
    const char* weak[] = {
        "",                           // all '0': one key
        "abcdefgh",                   // second and third groups are both "00000000"
        "abcdefghabcdefghXYZ",        // second group equals the first
        "abcdefghabcdefgi",           // ... up to the parity bit ('h' 0x68, 'i' 0x69)
        "abcdefghijklmnopijklmnop",   // second group equals the third
        "Kp7.Vault.QZ@1958\xC3\xA9",  // not ASCII
    };
    // With parentheses, DesEncryption(key) as a statement would declare a variable named key and
    // test nothing.
    for (const char* key : weak) EXPECT_THROW(DesEncryption{key}, save::KeyError) << key;
    EXPECT_NO_THROW(DesEncryption{"abcdefghi"});  // 9 characters: three distinct groups
}

TEST(DesEncryption, KeyErrorsDoNotQuoteTheKey) {
    try {
        DesEncryption("SecretKeSecretKe");
        FAIL() << "a two-key string was accepted";
    } catch (const save::KeyError& e) {
        EXPECT_EQ(std::string(e.what()).find("SecretKe"), std::string::npos) << e.what();
    }
}

TEST(DesEncryption, TheBuildKeyStringMakesAValidCipher) {
    EXPECT_NO_THROW(DesEncryption{save::BuildKeyString()});
}

TEST(DesEncryption, DecryptRefusesWhatNoEncryptionProduces) {
    DesEncryption des("Kp7.Vault.QZ@1958");
    EXPECT_THROW(des.Decrypt({}), save::DecryptError);
    EXPECT_THROW(des.Decrypt(std::vector<std::uint8_t>(12, 1)), save::DecryptError);
    // These 24 characters fill three blocks, so the fourth is padding alone, and one flipped bit
    // in its cipher text scrambles that whole block when decrypted.
    auto c = des.Encrypt(Bytes("a profile of some length"));
    c.back() ^= 0x01;  // corrupts the padding of the last block
    EXPECT_THROW(des.Decrypt(c), save::DecryptError);
    auto other = DesEncryption("another key string!").Encrypt(Bytes("a profile of some length"));
    EXPECT_THROW(des.Decrypt(other), save::DecryptError);
}

}  // namespace
