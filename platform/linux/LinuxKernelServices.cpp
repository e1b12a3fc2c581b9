#include "platform/linux/LinuxKernelServices.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace kova {

std::optional<SharedSessionBlock> LinuxKernelServices::ReadSharedSessionBlock() {
    // Opened read-only: the block is never written here. An object smaller
    // than the block cannot be mapped whole and counts as not mappable.
    const int fd = shm_open(objectName_, O_RDONLY, 0);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<SharedSessionBlock> block;
    if (fstat(fd, &st) == 0 && st.st_size >= static_cast<off_t>(kSharedSessionBlockSize)) {
        void* view = mmap(nullptr, kSharedSessionBlockSize, PROT_READ, MAP_SHARED, fd, 0);
        if (view != MAP_FAILED) {
            block.emplace();
            std::memcpy(block->data(), view, kSharedSessionBlockSize);
            munmap(view, kSharedSessionBlockSize);
        }
    }
    close(fd);
    return block;
}

void LinuxKernelServices::Sleep(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace kova
