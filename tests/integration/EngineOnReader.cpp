#include "tests/integration/EngineOnReader.h"

namespace kova::bench {

void EngineOnReader::SetUp() {
    bench = &GetParam().make();
    bench->Reset();
    engine.emplace(bench->Layer(), dialogs, process);
}

void EngineOnReader::TearDown() { CloseHandles(); }

void EngineOnReader::CloseHandles() {
    // Handles and contexts would outlive the test in pcscd (an exclusive
    // connection blocks the next test's).
    if (!bench) return;
    bench->Layer().Disconnect(process.CardHandle, scard::kLeaveCard);
    bench->Layer().ReleaseContext(process.SCardContext);
}

void EngineOnReader::ConnectTheCard() {
    ASSERT_EQ(engine->ConnectDriver(), 0);
    SetReaderName(bench->CardReader());
    ASSERT_EQ(engine->ConnectCard(), 0) << ErrorInfo();
}

std::string EngineOnReader::Text(const char* property) {
    const Member* m = FindMember(property, MemberKind::Get);
    const Value v = Invoke(*engine, *m, {});
    const kova::Text* t = std::get_if<kova::Text>(&v);
    return t ? t->Utf8() : "<not text>";
}

}  // namespace kova::bench
