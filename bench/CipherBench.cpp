// CRijndael (ECB, 16-byte key, 16 KiB buffers) and the engine's
// EncryptTextToHex of a 176-character text, beside OpenSSL's EVP
// aes-128-ecb on the same buffers. CRijndael runs on the AES instructions
// (when the CPU has them) and on its table path, the latter for 16-, 24- and
// 32-byte blocks. OpenSSL runs three times: here with whatever the CPU offers
// (AES-NI), and in two child processes of this same program with
// OPENSSL_ia32cap masking AES-NI (and PCLMULQDQ), then SSSE3 as well, so that
// OpenSSL uses its vector-permute and then its plain table code. The summary
// prints every throughput and the ratios.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/EngineCipher.h"
#include "engine/CardEngine.h"
#include "platform/linux/IconvCodec.h"
#include "platform/memory/InMemoryCardLayer.h"
#include "platform/memory/ScriptedDialogLayer.h"

namespace {

constexpr std::size_t kBufferBytes = 16 * 1024;
constexpr const char* kChildFlag = "--openssl-software-child";
// Capability bits of OPENSSL_ia32cap: AES-NI is bit 57, PCLMULQDQ bit 33,
// SSSE3 bit 41.
constexpr const char* kMaskAesNi = "~0x200000200000000";
constexpr const char* kMaskAesNiAndSsse3 = "~0x200020200000000";
constexpr const char* kResultTag = "KOVA_BENCH_RESULT ";

// Fixed, arbitrary benchmark inputs.
std::vector<std::uint8_t> Buffer() {
    std::vector<std::uint8_t> b(kBufferBytes);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return b;
}
const std::array<std::uint8_t, 16> kKey{0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                                        0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
const std::array<std::uint8_t, 16> kChain{};

// ---- ours ----

void CRijndaelEcb(benchmark::State& state, bool encrypt, bool table = false, int blockSize = 16) {
    kova::CRijndael::ForceTablePath(table);
    const std::array<std::uint8_t, 32> chain{};
    kova::CRijndael aes;
    aes.SetKey(kKey.data(), chain.data(), 16, blockSize);
    auto in = Buffer();
    std::vector<std::uint8_t> out(in.size());
    for (auto _ : state) {
        if (encrypt)
            aes.Encrypt(in.data(), out.data(), in.size(), kova::CRijndael::ECB);
        else
            aes.Decrypt(in.data(), out.data(), in.size(), kova::CRijndael::ECB);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
    kova::CRijndael::ForceTablePath(false);
}
void BM_CRijndaelEcbEncrypt(benchmark::State& state) { CRijndaelEcb(state, true); }
void BM_CRijndaelEcbDecrypt(benchmark::State& state) { CRijndaelEcb(state, false); }
// The table path, by block size (16 KiB is a multiple of 16 and 32; for 24
// the buffer is cut to 16 KiB - 16, a multiple of 24).
void TableEcb(benchmark::State& state, bool encrypt) {
    const int blockSize = static_cast<int>(state.range(0));
    kova::CRijndael::ForceTablePath(true);
    const std::array<std::uint8_t, 32> chain{};
    kova::CRijndael aes;
    aes.SetKey(kKey.data(), chain.data(), 16, blockSize);
    auto in = Buffer();
    in.resize(in.size() / static_cast<std::size_t>(blockSize) * static_cast<std::size_t>(blockSize));
    std::vector<std::uint8_t> out(in.size());
    for (auto _ : state) {
        if (encrypt)
            aes.Encrypt(in.data(), out.data(), in.size(), kova::CRijndael::ECB);
        else
            aes.Decrypt(in.data(), out.data(), in.size(), kova::CRijndael::ECB);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
    kova::CRijndael::ForceTablePath(false);
}
void BM_CRijndaelTableEcbEncrypt(benchmark::State& state) { TableEcb(state, true); }
void BM_CRijndaelTableEcbDecrypt(benchmark::State& state) { TableEcb(state, false); }

void BM_EncryptTextToHex176(benchmark::State& state) {
    kova::InstallPlatformCodec();
    kova::InMemoryCardLayer card;
    kova::ScriptedDialogLayer dialogs;
    kova::ProcessState process;
    auto engine = std::make_unique<kova::CardEngine>(card, dialogs, process);
    kova::KeyCipherWithText(engine->Cipher, kova::Text::Ascii("0123456789ABCDEF"), engine->ChainText);
    std::string text;
    for (int i = 0; i < 176; ++i) text.push_back(static_cast<char>('0' + i % 10));
    const kova::Text input = kova::Text::Ascii(text);
    for (auto _ : state) {
        kova::Text hex = engine->EncryptTextToHex(input);
        benchmark::DoNotOptimize(hex);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// ---- OpenSSL ----

void OpenSslEcb(benchmark::State& state, bool encrypt) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, kKey.data(), nullptr, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1) {
        state.SkipWithError("EVP_CipherInit_ex failed");
        return;
    }
    auto in = Buffer();
    std::vector<std::uint8_t> out(in.size());
    for (auto _ : state) {
        int outLength = 0;
        EVP_CipherUpdate(ctx.get(), out.data(), &outLength, in.data(), static_cast<int>(in.size()));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}
void BM_OpenSslAes128EcbEncrypt(benchmark::State& state) { OpenSslEcb(state, true); }
void BM_OpenSslAes128EcbDecrypt(benchmark::State& state) { OpenSslEcb(state, false); }

BENCHMARK(BM_CRijndaelEcbEncrypt);
BENCHMARK(BM_CRijndaelEcbDecrypt);
BENCHMARK(BM_CRijndaelTableEcbEncrypt)->Arg(16)->Arg(24)->Arg(32);
BENCHMARK(BM_CRijndaelTableEcbDecrypt)->Arg(16)->Arg(24)->Arg(32);
BENCHMARK(BM_EncryptTextToHex176);
BENCHMARK(BM_OpenSslAes128EcbEncrypt);
BENCHMARK(BM_OpenSslAes128EcbDecrypt);

// ---- collecting the figures ----

// The console report, plus bytes per second by benchmark name: the median
// when the run has repetitions (--benchmark_repetitions=N), else the run.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal: the child's report goes through a pipe.
    CollectingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    std::map<std::string, double> bytesPerSecond;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            if (it == run.counters.end()) continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[name] = bytesPerSecond[name] = it->second.value;
            else if (run.run_type == Run::RT_Iteration && !medians_.count(name))
                bytesPerSecond[name] = it->second.value;
        }
    }

private:
    std::map<std::string, double> medians_;
};

std::string SelfPath() {
    std::array<char, 4096> path{};
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) throw std::runtime_error("cannot find this program's path");
    return std::string(path.data(), static_cast<std::size_t>(n));
}

std::string ShellQuoted(const std::string& s) {
    std::string q(1, '\'');
    for (char c : s) {
        if (c == '\'')
            q.append("'\\''");
        else
            q.push_back(c);
    }
    q.push_back('\'');
    return q;
}

// Runs the OpenSSL benchmarks again in a child with `mask` for
// OPENSSL_ia32cap and reads back their figures.
std::map<std::string, double> RunSoftwareOpenSsl(const char* mask, const std::vector<std::string>& passThrough) {
    std::string command = "OPENSSL_ia32cap=";
    command.append(ShellQuoted(mask)).append(" ").append(ShellQuoted(SelfPath()));
    command.append(" ").append(kChildFlag).append(" --benchmark_filter=OpenSsl");
    for (const auto& a : passThrough) command.append(" ").append(ShellQuoted(a));
    std::map<std::string, double> figures;
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
    if (!pipe) throw std::runtime_error("cannot start the child benchmark");
    std::array<char, 1024> line{};
    while (std::fgets(line.data(), static_cast<int>(line.size()), pipe.get())) {
        const std::string l(line.data());
        const auto tag = l.find(kResultTag);  // a colour reset may stand before it
        if (tag == std::string::npos) {
            std::fputs(l.c_str(), stdout);  // the child's own report
            continue;
        }
        const std::string rest = l.substr(tag + std::strlen(kResultTag));
        const auto space = rest.find(' ');
        figures[rest.substr(0, space)] = std::strtod(rest.c_str() + space + 1, nullptr);
    }
    return figures;
}

std::string CpuModel() {
    std::unique_ptr<FILE, decltype(&std::fclose)> f(std::fopen("/proc/cpuinfo", "r"), &std::fclose);
    std::array<char, 512> line{};
    while (f && std::fgets(line.data(), static_cast<int>(line.size()), f.get())) {
        const std::string l(line.data());
        if (l.rfind("model name", 0) == 0 && l.find(':') != std::string::npos) {
            std::string model = l.substr(l.find(':') + 2);
            while (!model.empty() && (model.back() == '\n' || model.back() == '\r')) model.pop_back();
            return model;
        }
    }
    return "unknown";
}

double MiB(double bytesPerSecond) { return bytesPerSecond / (1024.0 * 1024.0); }

void PrintSummary(const std::map<std::string, double>& ours, const std::map<std::string, double>& vpaes,
                  const std::map<std::string, double>& plain) {
    auto get = [](const std::map<std::string, double>& m, const std::string& name) {
        const auto it = m.find(name);
        return it == m.end() ? 0.0 : it->second;
    };
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("\nCPU: %s; CRijndael on the AES instructions: %s\n", CpuModel().c_str(),
                kova::CRijndael::CpuHasAesInstructions() ? "yes" : "no (the CPU has none)");
    std::printf("\nThroughput (MiB/s)                                   encrypt    decrypt\n");
    auto row = [&](const char* label, const std::map<std::string, double>& m, const std::string& enc,
                   const std::string& dec) {
        std::printf("  %-48s %10.1f %10.1f\n", label, MiB(get(m, enc)), MiB(get(m, dec)));
    };
    row("CRijndael ECB 16/16, as chosen (AES-NI)", ours, "BM_CRijndaelEcbEncrypt", "BM_CRijndaelEcbDecrypt");
    row("CRijndael ECB 16/16, table path", ours, "BM_CRijndaelTableEcbEncrypt/16", "BM_CRijndaelTableEcbDecrypt/16");
    row("CRijndael ECB key 16, block 24, table path", ours, "BM_CRijndaelTableEcbEncrypt/24",
        "BM_CRijndaelTableEcbDecrypt/24");
    row("CRijndael ECB key 16, block 32, table path", ours, "BM_CRijndaelTableEcbEncrypt/32",
        "BM_CRijndaelTableEcbDecrypt/32");
    row("OpenSSL aes-128-ecb, AES-NI", ours, "BM_OpenSslAes128EcbEncrypt", "BM_OpenSslAes128EcbDecrypt");
    row("OpenSSL aes-128-ecb, AES-NI masked (vpaes)", vpaes, "BM_OpenSslAes128EcbEncrypt",
        "BM_OpenSslAes128EcbDecrypt");
    row("OpenSSL aes-128-ecb, AES-NI + SSSE3 masked", plain, "BM_OpenSslAes128EcbEncrypt",
        "BM_OpenSslAes128EcbDecrypt");
    const double textRate = get(ours, "BM_EncryptTextToHex176");
    std::printf("  EncryptTextToHex, 176-character text          %10.1f   (%.0f ns a call)\n", MiB(textRate),
                textRate > 0 ? 176e9 / textRate : 0.0);

    std::printf("\nRatios (higher is faster for ours)                    encrypt    decrypt\n");
    auto ratios = [&](const char* label, const std::map<std::string, double>& m, const char* oursEnc,
                      const char* oursDec) {
        std::printf("  %-48s %10.3f %10.3f\n", label,
                    ratio(get(ours, oursEnc), get(m, "BM_OpenSslAes128EcbEncrypt")),
                    ratio(get(ours, oursDec), get(m, "BM_OpenSslAes128EcbDecrypt")));
    };
    ratios("ours (AES-NI) / OpenSSL AES-NI", ours, "BM_CRijndaelEcbEncrypt", "BM_CRijndaelEcbDecrypt");
    ratios("ours (table) / OpenSSL, AES-NI masked", vpaes, "BM_CRijndaelTableEcbEncrypt/16",
           "BM_CRijndaelTableEcbDecrypt/16");
    ratios("ours (table) / OpenSSL, AES-NI + SSSE3 masked", plain, "BM_CRijndaelTableEcbEncrypt/16",
           "BM_CRijndaelTableEcbDecrypt/16");
    // Time per byte and round of a wider block over the 16-byte block's (10
    // rounds; key 16 with block 24 has 12, with block 32 has 14).
    std::printf("\nWider blocks, time per byte and round / 16-byte block  encrypt    decrypt\n");
    for (const auto& [block, rounds] : {std::pair{24, 12}, std::pair{32, 14}}) {
        auto slowdown = [&](const char* name) {
            const double wide = get(ours, std::string(name) + "/" + std::to_string(block));
            return wide > 0 ? get(ours, std::string(name) + "/16") * 10 / (wide * rounds) : 0.0;
        };
        std::printf("  block %d (%d rounds)                               %10.2f %10.2f\n", block, rounds,
                    slowdown("BM_CRijndaelTableEcbEncrypt"), slowdown("BM_CRijndaelTableEcbDecrypt"));
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool child = false;
    std::vector<char*> args;
    std::vector<std::string> passThrough;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], kChildFlag) == 0) {
            child = true;
            continue;
        }
        args.push_back(argv[i]);
        if (i > 0 && std::strncmp(argv[i], "--benchmark_filter", 18) != 0) passThrough.emplace_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    CollectingReporter reporter;
    if (child) {
        const char* mask = std::getenv("OPENSSL_ia32cap");
        std::printf("-- child: OpenSSL with OPENSSL_ia32cap=%s --\n", mask ? mask : "(unset)");
        std::fflush(stdout);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        std::fflush(stdout);
        for (const auto& [name, value] : reporter.bytesPerSecond) std::printf("%s%s %.6e\n", kResultTag, name.c_str(), value);
        return 0;
    }

    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(stdout);
    const auto vpaes = RunSoftwareOpenSsl(kMaskAesNi, passThrough);
    const auto plain = RunSoftwareOpenSsl(kMaskAesNiAndSsse3, passThrough);
    PrintSummary(reporter.bytesPerSecond, vpaes, plain);
    benchmark::Shutdown();
    return 0;
}
