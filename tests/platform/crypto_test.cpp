// The algorithms the server and payment clients sign and seal with, against published vectors,
// and the refusals that keep a damaged or hostile reply from becoming data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/crypto.h"

namespace tf::crypto {
namespace {

// Checks digests, Base64, AES-CBC, random bytes and zlib from both sides: known input must give
// exact bytes or survive a round trip, and malformed input must give an empty optional, not
// partial data. FromHex supplies the bytes of the AES vectors, reading two digits at a time and
// ignoring an odd last one. The tests share no state and can run in any order.
Bytes FromHex(std::string_view hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

TEST(CryptoDigest, PublishedVectorsInBothCases) {
    EXPECT_EQ(HexLower(Sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(HexLower(Sha1("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(HexLower(Md5("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(HexUpper(Md5("")), "D41D8CD98F00B204E9800998ECF8427E");
    // Text travels as its UTF-8 bytes, a zero byte included.
    EXPECT_EQ(Sha1(std::string_view("a\0b", 3)), Sha1(ToText({'a', 0, 'b'})));
    EXPECT_EQ(ToText(ToBytes("日本")), "日本");
}

TEST(CryptoBase64, Rfc4648VectorsBothWays) {
    // Lengths 0 to 6 take in each remainder of a division by three: one byte left over gives two
    // padding signs, two give one, and none gives no padding.
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64Encode(ToBytes(plain)), encoded);
        EXPECT_EQ(Base64Decode(encoded), ToBytes(plain)) << encoded;
    }
    // Every byte value passes through once, zero and those above 127 included. 256 bytes are 85
    // groups of three and one left over, so the text also ends in padding.
    const Bytes allValues = [] {
        Bytes b;
        for (int i = 0; i < 256; ++i) b.push_back(static_cast<std::uint8_t>(i));
        return b;
    }();
    EXPECT_EQ(Base64Decode(Base64Encode(allValues)), allValues);
}

TEST(CryptoBase64, RefusesWhatIsNotWellFormed) {
    // The rows cover padding that is short, excessive or misplaced, whitespace, foreign characters
    // and the URL-safe alphabet. The decoder must refuse them, not skip what it does not know.
    for (const char* bad : {"Zg=", "Zg===", "Z===", "====", "Zm9v\n", "Zm 9v", " Zm9v",
                            "Zm9v!A==", "=Zm9", "Zg==Zg==", "Zm=v", "-_8="})
        EXPECT_FALSE(Base64Decode(bad).has_value()) << "\"" << bad << "\"";
    // Eight characters are a whole number of groups, so only the zero byte can cause the refusal.
    // A decoder that stopped at it would see the valid Zm9v and accept.
    EXPECT_FALSE(Base64Decode(std::string_view("Zm9v\0AAA", 8)).has_value());
}

// NIST SP 800-38A, F.2: the CBC example blocks for each key size. With PKCS#7 the four whole
// blocks come back followed by one block of padding, and open again to exactly the plaintext.
TEST(CryptoAes, NistCbcVectorsWithPadding) {
    const Bytes iv = FromHex("000102030405060708090a0b0c0d0e0f");
    const Bytes plain = FromHex(
        "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    struct Case {
        const char* key;
        const char* cipher;
    };
    const Case cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c",
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
         "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
         "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
         "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
    };
    for (const Case& c : cases) {
        const Bytes key = FromHex(c.key);
        const std::optional<Bytes> sealed = AesCbcEncrypt(key, iv, plain);
        ASSERT_TRUE(sealed.has_value()) << c.key;
        ASSERT_EQ(sealed->size(), plain.size() + 16);
        // Only the first 64 of the 80 bytes are in the published vector. The last block is the
        // padding, which the decryption below proves.
        EXPECT_EQ(HexLower(Bytes(sealed->begin(), sealed->begin() + 64)), c.cipher);
        EXPECT_EQ(AesCbcDecrypt(key, iv, *sealed), plain);
    }
    // Short texts pad to one block and come back whole, the empty text included.
    const Bytes key = FromHex(cases[0].key);
    // Lengths 0, 1 and 15 fill up to 16 bytes, while 16 grows to 32, because PKCS#7 always adds at
    // least one byte. Hence the check is for a multiple of 16, not for one size.
    for (const char* text : {"", "a", "fifteen chars!!", "sixteen chars!!!"}) {
        const auto sealed = AesCbcEncrypt(key, iv, ToBytes(text));
        ASSERT_TRUE(sealed.has_value());
        EXPECT_EQ(sealed->size() % 16, 0u);
        EXPECT_EQ(AesCbcDecrypt(key, iv, *sealed), ToBytes(text));
    }
}

TEST(CryptoAes, RefusesBadKeysIvsAndDamagedCipherText) {
    const Bytes key(16, 7), iv(16, 1), text = ToBytes("a secret order");
    // No key and sizes just off 16 and 32 bytes must be refused, not padded or cut to fit.
    for (std::size_t keySize : {0, 15, 17, 31, 33})
        EXPECT_FALSE(AesCbcEncrypt(Bytes(keySize, 7), iv, text).has_value()) << keySize;
    EXPECT_FALSE(AesCbcEncrypt(key, Bytes(15, 1), text).has_value());
    EXPECT_FALSE(AesCbcDecrypt(key, Bytes(17, 1), text).has_value());

    const Bytes sealed = *AesCbcEncrypt(key, iv, text);
    // The 14-byte text seals to a single block, so changing one byte garbles all of it. A garbled
    // block can by chance still end in valid padding, so the fixed key and IV matter: they make
    // the result the same on every run.
    Bytes damaged = sealed;
    damaged.back() ^= 0x5A;  // the padding no longer reads as PKCS#7
    EXPECT_FALSE(AesCbcDecrypt(key, iv, damaged).has_value());
    // 15 bytes are not a whole block, and the empty input below lacks the padding block that even
    // an empty text has.
    EXPECT_FALSE(AesCbcDecrypt(key, iv, Bytes(sealed.begin(), sealed.end() - 1)).has_value());
    EXPECT_FALSE(AesCbcDecrypt(key, iv, {}).has_value());
}

TEST(CryptoRandom, FreshBytesOfTheAskedCount) {
    const auto a = RandomBytes(32), b = RandomBytes(32);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size(), 32u);
    EXPECT_NE(*a, *b);
    // Asking for no bytes succeeds with an empty value, which differs from the empty optional of a
    // failure.
    EXPECT_EQ(RandomBytes(0), Bytes{});
}

TEST(CryptoZlib, RoundTripInTheZlibFormat) {
    const std::string text = R"({"code":0,"data":{"order_no":"2024-3-7-1709800000-123456-u1"}})";
    for (const std::string& data : {std::string(), text, std::string(300000, 'x')}) {
        const Bytes packed = ZlibCompress(ToBytes(data));
        ASSERT_GE(packed.size(), 2u);
        EXPECT_EQ(packed[0], 0x78);  // the RFC 1950 header at the default level
        EXPECT_EQ(packed[1], 0x9C);
        // The second argument caps the output, and here it is the exact size, so a stream that
        // just fits must pass, even with a cap of 0 for the empty text.
        EXPECT_EQ(ZlibInflate(packed, data.size()), ToBytes(data));
    }
}

TEST(CryptoZlib, DamagedStreamsGiveNothing) {
    const Bytes packed = ZlibCompress(ToBytes(std::string(2000, 'a') + "tail of the reply"));
    Bytes flipped = packed;
    flipped[flipped.size() / 2] ^= 0xFF;
    Bytes trailing = packed;
    // Here the stream itself is whole and inflates fully, but a byte left over after its end must
    // still refuse it.
    trailing.push_back(0);
    const std::vector<Bytes> damaged = {
        {},
        ToBytes("not a zlib stream at all"),
        Bytes(packed.begin(), packed.end() - 4),  // the checksum cut off
        Bytes(packed.begin(), packed.begin() + packed.size() / 2),
        flipped,
        trailing,
    };
    // The limit of 1048576 bytes is far above the 2017 bytes of text, so a refusal comes from the
    // damage and not from the limit.
    for (std::size_t i = 0; i < damaged.size(); ++i)
        EXPECT_FALSE(ZlibInflate(damaged[i], 1 << 20).has_value()) << "case " << i;
}

TEST(CryptoZlib, InflatingPastTheLimitStops) {
    // A small stream that grows a thousandfold: allowed up to its size, refused one byte below.
    const std::size_t size = 4u << 20;
    const Bytes bomb = ZlibCompress(Bytes(size, 0));
    ASSERT_LT(bomb.size(), size / 500);
    // On a refusal value_or gives size 0, so the check fails plainly where reading an empty
    // optional would be undefined.
    EXPECT_EQ(ZlibInflate(bomb, size).value_or(Bytes{}).size(), size);
    EXPECT_FALSE(ZlibInflate(bomb, size - 1).has_value());
    // A limit of 0 means no output at all, not unlimited output; only the empty stream on the next
    // line fits within it.
    EXPECT_FALSE(ZlibInflate(bomb, 0).has_value());
    EXPECT_EQ(ZlibInflate(ZlibCompress({}), 0), Bytes{});
}

}  // namespace
}  // namespace tf::crypto
