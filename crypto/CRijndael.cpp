// Placeholder until the cipher lands: every use reports the cipher as not
// initialised.
#include "crypto/CRijndael.h"

#include <stdexcept>

namespace kova {

CRijndael::CRijndael() = default;
CRijndael::~CRijndael() = default;

void CRijndael::SetKey(const std::uint8_t*, const std::uint8_t*, std::int32_t, std::int32_t) {}
void CRijndael::EncryptBlock(const std::uint8_t*, std::uint8_t*) { throw std::runtime_error("Object not Initialized"); }
void CRijndael::DecryptBlock(const std::uint8_t*, std::uint8_t*) { throw std::runtime_error("Object not Initialized"); }
void CRijndael::Encrypt(const std::uint8_t*, std::uint8_t*, std::size_t, std::int32_t) {
    throw std::runtime_error("Object not Initialized");
}
void CRijndael::Decrypt(const std::uint8_t*, std::uint8_t*, std::size_t, std::int32_t) {
    throw std::runtime_error("Object not Initialized");
}

}  // namespace kova
