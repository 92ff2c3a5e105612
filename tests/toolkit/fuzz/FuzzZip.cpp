// Skin packages can be given as files: the ZIP reader must take any bytes, and hand out an
// entry only whole.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "toolkit/ZipReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto archive = DuiLib::ZipReader::Open(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!archive) return 0;
    // The seeds hold entries by these names, stored and deflated.
    for (const char* name : {"xml/skin.xml", "plain.txt", "empty.png", "image.png"}) {
        auto bytes = archive->Read(name);
        if (bytes && bytes->size() > (256u << 20)) __builtin_trap();
    }
    return 0;
}
