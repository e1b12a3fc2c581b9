// kova_keyimages FONT FOLDER: draws every key image into FOLDER (keyNNN.bmp)
// with KeyImages.rc, the resource script that names them.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

#include "tools/keyimages/KeyImages.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kova_keyimages FONT FOLDER\n");
        return 2;
    }
    try {
        const kova::keyimages::KeyFont font(argv[1]);
        std::filesystem::create_directories(argv[2]);
        for (const auto& file : kova::keyimages::KeyImageFiles(font, argv[2])) {
            const std::string path = std::string(argv[2]) + "/" + file.name;
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
            if (!out.flush()) {
                std::fprintf(stderr, "kova_keyimages: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kova_keyimages: %s\n", e.what());
        return 1;
    }
    return 0;
}
