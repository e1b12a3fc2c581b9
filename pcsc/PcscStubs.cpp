// Not built yet: PC/SC session, readers, connection.
#include "engine/CardEngine.h"
#include "engine/NotYetBuilt.h"

namespace kova {
std::int32_t CardEngine::ConnectDriver() { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::DisconnectDriver() { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::ListReadersName() { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::CheckCardInsert() { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::ConnectCard() { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::DisconnectCard() { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::CheckCardChange() { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::SetReaderType(const Text&) { return MapResult(kNotYetBuilt); }
void CardEngine::PutReaderName(const Text& name) { process_.ReaderName = name; }
void CardEngine::AdoptSharedSession() {}
std::int32_t CardEngine::Transmit(const char*, const char*, const char*, const char*, const char*, const char*,
                                  const char*) {
    return kNotYetBuilt;
}
}  // namespace kova
