// kova_session_publisher: the other program of the desktop session that
// publishes the session block "FileMap", for the Wine bench.
//
//   kova_session_publisher.exe paging|file SIZE READER CARDNO STOPFILE
//
// Makes the mapping "FileMap" of SIZE bytes (in the paging file, or over a
// file of that size), writes the context 11223344 and the card handle
// 55667788 (hex) at offsets 0 and 4, READER at offset 62 and CARDNO at
// offset 262 ("-" for an empty text; whatever lies past SIZE is left out),
// prints "published SIZE" and holds the block until STOPFILE exists (at most
// 60 s; exit code 1 when it never came). Exit code 3: a "FileMap" was there
// already.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Put(unsigned char* view, DWORD size, DWORD offset, const void* bytes, DWORD length) {
    for (DWORD i = 0; i < length && offset + i < size; ++i) view[offset + i] = static_cast<const unsigned char*>(bytes)[i];
}

void PutText(unsigned char* view, DWORD size, DWORD offset, DWORD field, const char* text) {
    std::string value = std::strcmp(text, "-") == 0 ? "" : text;
    value.resize(field - 1, '\0');  // NUL-terminated within the field
    Put(view, size, offset, value.data(), static_cast<DWORD>(value.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: kova_session_publisher paging|file SIZE READER CARDNO STOPFILE\n");
        return 2;
    }
    const bool overFile = std::strcmp(argv[1], "file") == 0;
    const DWORD size = static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10));
    HANDLE file = INVALID_HANDLE_VALUE;
    std::string path;
    if (overFile) {
        char folder[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        path = std::string(folder) + "kova-session-block.bin";
        file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        const std::string zeros(size, '\0');
        DWORD written = 0;
        if (file == INVALID_HANDLE_VALUE || !WriteFile(file, zeros.data(), size, &written, nullptr)) {
            std::fprintf(stderr, "cannot make %s\n", path.c_str());
            return 2;
        }
    }
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, overFile ? 0 : size, "FileMap");
    if (mapping && GetLastError() == ERROR_ALREADY_EXISTS) {
        std::fprintf(stderr, "a FileMap block is there already\n");
        return 3;
    }
    auto* view = mapping ? static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
    if (!view) {
        std::fprintf(stderr, "cannot publish FileMap: error %lu\n", GetLastError());
        return 2;
    }
    const unsigned char context[4] = {0x44, 0x33, 0x22, 0x11}, handle[4] = {0x88, 0x77, 0x66, 0x55};
    Put(view, size, 0, context, 4);
    Put(view, size, 4, handle, 4);
    PutText(view, size, 62, 100, argv[3]);
    PutText(view, size, 262, 102, argv[4]);
    std::printf("published %lu\n", size);
    std::fflush(stdout);

    int status = 1;
    for (int waited = 0; waited < 60000; waited += 50) {
        if (GetFileAttributesA(argv[5]) != INVALID_FILE_ATTRIBUTES) {
            status = 0;
            break;
        }
        Sleep(50);
    }
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return status;
}
