// Known answers from the published vector files, read at run time: every NIST
// CAVP response file (KAT, multi-block and Monte Carlo; ECB for all three key
// sizes, CBC and CFB128 for 16-byte keys) and every extended Rijndael ECB
// table (all nine block/key sizes). Every file runs on both paths of the
// 16-byte block: the table path and the AES instructions (skipped on a CPU
// without them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "crypto/CRijndael.h"
#include "tests/unit/AesVectorFiles.h"

namespace kova::test {
namespace {

namespace fs = std::filesystem;

// The whole published set, by name: every file is registered as a test of
// its own whether or not it is on disk, so a missing file fails its test
// instead of leaving nothing to run.
std::vector<std::string> PublishedRspFiles() {
    std::vector<std::string> names;
    for (const char* mode : {"CBC", "CFB128", "ECB"})
        for (const char* kind : {"GFSbox", "KeySbox", "MCT", "MMT", "VarKey", "VarTxt"})
            for (const char* bits : {"128", "192", "256"})
                if (std::string(mode) == "ECB" || std::string(bits) == "128")
                    names.push_back(std::string(mode) + kind + bits + ".rsp");
    return names;
}

std::vector<std::string> PublishedRijndaelTables() {
    std::vector<std::string> names;
    for (const char* field : {"k", "t"})
        for (const char* block : {"4", "6", "8"})
            for (const char* key : {"4", "6", "8"}) names.push_back(std::string("ecbn") + field + block + key + ".txt");
    return names;
}

enum class Path { Table, AesInstructions };
using FileOnPath = std::tuple<std::string, Path>;

std::string TestName(const ::testing::TestParamInfo<FileOnPath>& info) {
    std::string name;
    for (char c : std::get<0>(info.param))
        if (std::isalnum(static_cast<unsigned char>(c))) name.push_back(c);
    return name + (std::get<1>(info.param) == Path::Table ? "_Table" : "_AesInstructions");
}

auto OnBothPaths(const std::vector<std::string>& files) {
    return ::testing::Combine(::testing::ValuesIn(files), ::testing::Values(Path::Table, Path::AesInstructions));
}

// Puts the process on the test's path for the test's duration.
class PathTest : public ::testing::TestWithParam<FileOnPath> {
protected:
    void SetUp() override {
        if (std::get<1>(GetParam()) == Path::AesInstructions && !CRijndael::CpuHasAesInstructions())
            GTEST_SKIP() << "this CPU has no AES instructions";
        CRijndael::ForceTablePath(std::get<1>(GetParam()) == Path::Table);
        ASSERT_EQ(CRijndael::UsesAesInstructions(), std::get<1>(GetParam()) == Path::AesInstructions);
    }
    void TearDown() override { CRijndael::ForceTablePath(false); }
};

// ---- NIST CAVP response files ----

std::int32_t ModeOf(const std::string& file) {
    if (file.rfind("CBC", 0) == 0) return CRijndael::CBC;
    if (file.rfind("CFB128", 0) == 0) return CRijndael::CFB;
    if (file.rfind("ECB", 0) == 0) return CRijndael::ECB;
    ADD_FAILURE() << "no mode for " << file;
    return -1;
}

bool IsMonteCarlo(const std::string& file) { return file.find("MCT") != std::string::npos; }

Bytes Apply(CRijndael& aes, bool encrypt, const Bytes& in, std::int32_t mode) {
    Bytes out(in.size());
    if (encrypt)
        aes.Encrypt(in.data(), out.data(), in.size(), mode);
    else
        aes.Decrypt(in.data(), out.data(), in.size(), mode);
    return out;
}

void Key(CRijndael& aes, const RspRecord& r) {
    const Bytes zeroChain(16);
    aes.SetKey(r.key.data(), r.iv.empty() ? zeroChain.data() : r.iv.data(), static_cast<std::int32_t>(r.key.size()), 16);
}

// The Monte Carlo outer step as the AESAVS describes it. CBC and CFB rely on
// the chain the cipher carries from one call to the next: after SetKey with
// the record's IV, inner step j gives output j from input j, and the next
// input is the IV after step 0 and output j-1 after that.
struct MonteCarloResult {
    Bytes last, previous;
};

MonteCarloResult MonteCarlo(const RspRecord& r, std::int32_t mode) {
    CRijndael aes;
    Key(aes, r);
    Bytes in = r.Input();
    Bytes previous, last;
    for (int j = 0; j < 1000; ++j) {
        Bytes out = Apply(aes, r.encrypt, in, mode);
        if (mode == CRijndael::ECB)
            in = out;
        else
            in = j == 0 ? r.iv : last;
        previous = std::move(last);
        last = std::move(out);
    }
    return {last, previous};
}

// Record i+1 of a Monte Carlo section starts from record i's last two outputs.
Bytes NextKey(const Bytes& key, const MonteCarloResult& m) {
    Bytes mask;
    if (key.size() == 24) mask.assign(m.previous.begin() + 8, m.previous.end());
    if (key.size() == 32) mask = m.previous;
    mask.insert(mask.end(), m.last.begin(), m.last.end());
    Bytes next = key;
    for (std::size_t i = 0; i < next.size(); ++i) next[i] ^= mask[i];
    return next;
}

class NistFileTest : public PathTest {};

TEST_P(NistFileTest, EveryRecordGivesItsAnswer) {
    const std::string file = std::get<0>(GetParam());
    const std::int32_t mode = ModeOf(file);
    ASSERT_TRUE(fs::is_regular_file(AesVectorDir() / file)) << "missing vector file " << AesVectorDir() / file;
    const auto records = ParseRsp(AesVectorDir() / file);
    ASSERT_FALSE(records.empty());
    ASSERT_TRUE(std::any_of(records.begin(), records.end(), [](const RspRecord& r) { return !r.encrypt; }));

    for (std::size_t i = 0; i < records.size(); ++i) {
        const RspRecord& r = records[i];
        SCOPED_TRACE((r.encrypt ? "ENCRYPT COUNT = " : "DECRYPT COUNT = ") + std::to_string(r.count));
        ASSERT_EQ(r.iv.empty(), mode == CRijndael::ECB);
        if (IsMonteCarlo(file)) {
            const MonteCarloResult m = MonteCarlo(r, mode);
            EXPECT_EQ(m.last, r.Output());
            if (i + 1 < records.size() && records[i + 1].encrypt == r.encrypt) {
                const RspRecord& next = records[i + 1];
                EXPECT_EQ(next.key, NextKey(r.key, m));
                EXPECT_EQ(next.Input(), mode == CRijndael::ECB ? m.last : m.previous);
                if (mode != CRijndael::ECB) {
                    EXPECT_EQ(next.iv, m.last);
                }
            }
        } else {
            CRijndael aes;
            Key(aes, r);
            EXPECT_EQ(Apply(aes, r.encrypt, r.Input(), mode), r.Output());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AesVectors, NistFileTest, OnBothPaths(PublishedRspFiles()), TestName);

// ---- Extended Rijndael ECB tables ----

class RijndaelTableTest : public PathTest {};

TEST_P(RijndaelTableTest, EveryTestEncryptsAndDecrypts) {
    const std::string file = std::get<0>(GetParam());
    ASSERT_TRUE(fs::is_regular_file(AesVectorDir() / file)) << "missing vector file " << AesVectorDir() / file;
    const GladmanFile table = ParseGladman(AesVectorDir() / file);
    // ecbn{k|t}{B}{K}.txt: B and K in 32-bit words; the k files vary the
    // key, the t files the text, over 2n tests for an n-bit field.
    const int blockBytes = (file[5] - '0') * 4;
    const int keyBytes = (file[6] - '0') * 4;
    ASSERT_EQ(table.blockBits, blockBytes * 8);
    ASSERT_EQ(table.keyBits, keyBytes * 8);
    const int variedBits = file[4] == 'k' ? table.keyBits : table.blockBits;
    ASSERT_EQ(table.records.size(), static_cast<std::size_t>(2 * variedBits));

    for (const auto& r : table.records) {
        SCOPED_TRACE("TEST= " + std::to_string(r.test));
        ASSERT_EQ(r.key.size(), static_cast<std::size_t>(keyBytes));
        ASSERT_EQ(r.plain.size(), static_cast<std::size_t>(blockBytes));
        const Bytes chain(32);
        CRijndael aes;
        aes.SetKey(r.key.data(), chain.data(), keyBytes, blockBytes);
        Bytes out(r.plain.size()), back(r.plain.size());
        aes.EncryptBlock(r.plain.data(), out.data());
        EXPECT_EQ(out, r.cipher);
        aes.DecryptBlock(r.cipher.data(), back.data());
        EXPECT_EQ(back, r.plain);
        aes.Encrypt(r.plain.data(), out.data(), out.size(), CRijndael::ECB);
        EXPECT_EQ(out, r.cipher);
        aes.Decrypt(r.cipher.data(), back.data(), back.size(), CRijndael::ECB);
        EXPECT_EQ(back, r.plain);
    }
}

INSTANTIATE_TEST_SUITE_P(AesVectors, RijndaelTableTest, OnBothPaths(PublishedRijndaelTables()), TestName);

// The folder holds the published set and nothing else: a file that is there
// but not read by a test above fails here.
TEST(AesVectorFolderTest, HoldsEveryPublishedFileAndNoOther) {
    std::set<std::string> expected;
    for (const auto& name : PublishedRspFiles()) expected.insert(name);
    for (const auto& name : PublishedRijndaelTables()) expected.insert(name);
    EXPECT_EQ(expected.size(), 48u);  // 30 NIST response files, 18 Rijndael tables

    std::set<std::string> present;
    ASSERT_TRUE(fs::is_directory(AesVectorDir())) << AesVectorDir();
    for (const auto& entry : fs::directory_iterator(AesVectorDir())) {
        const std::string name = entry.path().filename().string();
        if (name != "README.md") present.insert(name);
    }
    EXPECT_EQ(present, expected);
}

}  // namespace
}  // namespace kova::test
