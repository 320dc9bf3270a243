// Code-page table files (outside data read from the data folder) and the
// conversions through whatever table they describe.
// fuzz-runs: 3000
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/text/CodePage.h"
#include "fuzz/FuzzFiles.h"

namespace {

// The data folder: the scratch folder, with its "cp" folder.
const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path path = fuzz::ScratchFolder();
        std::filesystem::create_directories(path / "cp");
        return path;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    if (aSize < 2) return 0;
    // The first byte splits the input into the table file and a text; its
    // low bit keeps the header as it came, else format and width are made
    // valid so that the table paths are reached.
    size_t split = 2 + (aData[0] * (aSize - 2)) / 255;
    std::string file(reinterpret_cast<const char*>(aData + 1), split - 1);
    if (!(aData[0] & 1) && file.size() >= 3) {
        file[0] = 1;
        file[2] = char(1 + (aData[1] & 1));
    }
    FILE* f = std::fopen((Folder() / "cp" / "cp950.bin").c_str(), "wb");
    if (!f) return 0;
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    Tbuf<512> folder((Folder().string() + "/").c_str());
    CCodePage* cp = new CCodePage;
    if (!cp) return 0;
    cp->SetActive(folder, ECodePageBig5);
    TCodePageSlot& slot = *cp->Active();
    // NUL-terminated, so that a length of 0 ("up to the NUL") stays inside.
    std::string text(reinterpret_cast<const char*>(aData + split), aSize - split);
    Tbuf<64> out;
    cp->ToTdes(slot, out, reinterpret_cast<const uint8_t*>(text.c_str()), int32_t(text.size()));
    uint8_t bytes[4];
    for (uint32_t u : {0x41u, 0xA4u, 0x20ACu, 0x4E00u, 0xFFFFu, uint32_t(aData[0]) << 8 | aData[1]})
        cp->FromUnicode(slot, bytes, u);
    Tbuf<64> copy(out);
    cp->CompareTexts(slot, out, copy);
    delete cp;
    return 0;
}
