// The shared session block on Linux: a POSIX shared-memory object written
// as the publishing program would, adopted by an engine over the PC/SC
// backend.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "engine/CardEngine.h"
#include "pcsc/SharedSession.h"
#include "platform/linux/LinuxKernelServices.h"
#include "platform/memory/ScriptedDialogLayer.h"
#include "platform/pcsc/PcscCardLayer.h"

namespace kova {
namespace {

// A shared-memory object of the test's own (the real name is "/FileMap").
class PublishedObject {
public:
    explicit PublishedObject(std::size_t size) : name_("/kova-test-FileMap-" + std::to_string(getpid())) {
        const int fd = shm_open(name_.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
        if (fd < 0) throw std::runtime_error("shm_open " + name_);
        if (ftruncate(fd, static_cast<off_t>(size)) != 0) throw std::runtime_error("ftruncate");
        view_ = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        size_ = size;
    }
    ~PublishedObject() {
        munmap(view_, size_);
        shm_unlink(name_.c_str());
    }
    void Write(const SharedSessionBlock& block) { std::memcpy(view_, block.data(), std::min(size_, block.size())); }
    const char* Name() const { return name_.c_str(); }

private:
    std::string name_;
    void* view_ = nullptr;
    std::size_t size_ = 0;
};

struct EngineOverThePlatform {
    explicit EngineOverThePlatform(const char* objectName) : kernel(objectName) {}
    LinuxKernelServices kernel;
    PcscCardLayer card{kernel};
    ScriptedDialogLayer dialogs;
    ProcessState process;
    CardEngine engine{card, dialogs, process};
};

TEST(SharedSessionBlock, APublishedBlockIsAdopted) {
    PublishedObject object(kSharedSessionBlockSize);
    SharedSessionBlock block{};
    session::WriteU32(block, session::kContext, 0x11223344u);
    session::WriteU32(block, session::kCardHandle, 0x55667788u);
    session::WriteText(block, session::kUnusedText1, "not used");
    session::WriteText(block, session::kReaderName, "Todos eCode Connectable 0");
    session::WriteText(block, session::kCardNo, "4D415354455230303030303030303031");
    object.Write(block);

    EngineOverThePlatform e(object.Name());
    EXPECT_EQ(e.process.SCardContext, 0x11223344u);
    EXPECT_EQ(e.process.CardHandle, 0x55667788u);
    EXPECT_EQ(e.process.ReaderName.Utf8(), "Todos eCode Connectable 0");
    EXPECT_EQ(e.process.CardNo.Utf8(), "4D415354455230303030303030303031");
}

TEST(SharedSessionBlock, NoObjectOrAShortOneChangesNothing) {
    EngineOverThePlatform none("/kova-test-no-such-FileMap");
    EXPECT_EQ(none.process.SCardContext, 0u);
    EXPECT_EQ(none.process.ReaderName, Text::Ascii(""));

    PublishedObject shortObject(100);
    SharedSessionBlock block{};
    block.fill(0x41);
    shortObject.Write(block);
    EngineOverThePlatform e(shortObject.Name());
    EXPECT_EQ(e.process.SCardContext, 0u);
    EXPECT_EQ(e.process.CardNo, Text::Ascii(""));
}

}  // namespace
}  // namespace kova
