/*
 * Tests the one-shot Sha512 function, which returns the 64-byte digest of a string. Known message
 * and digest pairs cover the empty input, a short message, a message whose padding needs a second
 * block, and a million bytes. A second test compares every length from 0 to 400 bytes with
 * OpenSSL's EVP_sha512.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>

#include "platform/Sha512.h"

namespace orvalis::platform {
namespace {

std::string Hex(const std::array<uint8_t, 64>& digest) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    // Each byte becomes two lowercase hex digits, high nibble first, so 0xAB gives "ab".
    for (uint8_t byte : digest) hex += {kDigits[byte >> 4], kDigits[byte & 15]};
    return hex;
}

TEST(Sha512, KnownDigests) {
    struct Case {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"",
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
         "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
        {"abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
        // 112 bytes: the length no longer fits beside the tail, so the padding takes a second block.
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnop"
         "qrsmnopqrstnopqrstu",
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
         "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
        {std::string(1000000, 'a'),
         "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973eb"
         "de0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
    };
    // The streamed message size names a failing case without printing a million bytes.
    for (const Case& c : cases) EXPECT_EQ(Hex(Sha512(c.message)), c.digest) << c.message.size();
}

// Every length around the block and padding boundaries, against the crypto library.
TEST(Sha512, AgreesWithTheCryptoLibraryAtEveryBoundary) {
    // A fixed seed keeps the random bytes, and so any failing length, the same on every run.
    std::mt19937 random(512);
    std::string bytes;
    // Lengths 0 to 400 cross the 128-byte block edge three times. They also cross each point where
    // the 17 bytes of padding marker and length stop fitting in the last block: 112, 240 and 368.
    for (size_t length = 0; length <= 400; ++length) {
        std::array<uint8_t, 64> expected{};
        unsigned int size = 0;
        ASSERT_EQ(EVP_Digest(bytes.data(), bytes.size(), expected.data(), &size, EVP_sha512(), nullptr), 1);
        ASSERT_EQ(Sha512(bytes), expected) << "length " << length;
        // The byte is appended after hashing, so the first round hashes the empty string.
        bytes += static_cast<char>(random());
    }
}

}  // namespace
}  // namespace orvalis::platform
