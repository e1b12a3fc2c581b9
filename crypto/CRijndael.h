// Rijndael (AES, FIPS-197) with 16-, 24- and 32-byte keys and blocks, over
// buffers in ECB, CBC and full-block CFB. Errors are thrown as
// std::runtime_error carrying the text.
//
// The 16-byte block runs on the processor's AES instructions when the CPU has
// them (chosen at run time) and on the table path otherwise; both give the
// same bytes from the same key schedule.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kova {

class CRijndael {
public:
    enum ChainMode : std::int32_t { ECB = 0, CBC = 1, CFB = 2 };

    CRijndael();
    virtual ~CRijndael();

    void SetKey(const std::uint8_t* key, const std::uint8_t* chain, std::int32_t keyLength, std::int32_t blockSize);
    void EncryptBlock(const std::uint8_t* in, std::uint8_t* out);
    void DecryptBlock(const std::uint8_t* in, std::uint8_t* out);
    void Encrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t n, std::int32_t mode = ECB);
    void Decrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t n, std::int32_t mode = ECB);

    // True when this CPU has the AES instructions the hardware path needs.
    static bool CpuHasAesInstructions();
    // Process-wide: true sends every instance to the table path (tests of
    // that path, benchmarks that compare the two). Off by default.
    static void ForceTablePath(bool on);
    // True when 16-byte blocks currently run on the AES instructions.
    static bool UsesAesInstructions();

    bool IsKeyed() const { return keyed_; }
    std::int32_t KeyLength() const { return keyLength_; }
    std::int32_t BlockSize() const { return blockSize_; }
    std::int32_t Rounds() const { return rounds_; }

private:
    bool keyed_ = false;
    std::uint32_t encryptKeys_[15][8] = {};
    std::uint32_t decryptKeys_[15][8] = {};
    std::int32_t keyLength_ = 0;
    std::int32_t blockSize_ = 0;
    std::int32_t rounds_ = 0;
    std::uint8_t initialChain_[32] = {};
    std::uint8_t workingChain_[32] = {};
    std::int32_t keyWords_[8] = {};
    std::int32_t work_[2][8] = {};
};

}  // namespace kova
