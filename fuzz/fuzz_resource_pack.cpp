// Resource packs and language images come from outside. The input is read
// as a whole pack file, as the block of the one group of a pack, as an LZ
// stream and as a language image; every item found is read as far as its
// kind allows.
// fuzz-runs: 4000
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "device/language/LanguageHandler.h"
#include "foundation/active/Base.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/text/Tdes.h"
#include "fuzz/FuzzFiles.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/GameFrame/FRAMECOMMON/UniqueResourceManager.h"

namespace {

const std::string& Path() {
    static const std::string path = fuzz::ScratchPath("pack.chk");
    return path;
}

void WriteFile(const std::vector<uint8_t>& aBytes) {
    CFileExistsCache::Instance().Forget(Tptr(Path().c_str()));
    fuzz::WriteFile(Path(), aBytes);
}

void Be32(std::vector<uint8_t>& aOut, uint32_t aValue) {
    for (int shift = 24; shift >= 0; shift -= 8) aOut.push_back(uint8_t(aValue >> shift));
}

void ReadPack() {
    CResourceHandler* pack = nullptr;
    const Tbuf<4> key;
    if (Trap([&] { pack = CResourceHandler::NewL(Tptr(Path().c_str()), 0, key, nullptr); }) != KErrNone) return;
    CUniqueResourceManager manager;
    Trap([&] {
        manager.RegisterPack(pack);
        for (int32_t g = 0; g < pack->GroupCount() && g < 8; ++g) {
            const int32_t count = pack->ItemCount(g);
            for (int32_t i = 0; i < count && i < 64; ++i) {
                const uint8_t* item = pack->GetItem(g, i);
                if (!item) continue;
                const int32_t span = pack->ItemSpan(g, i);
                volatile uint8_t last = item[span - 1];
                (void)last;
                int32_t size = 0;
                if (const uint8_t* raw = pack->GetRawItem(g, i, size); raw && size > 0) {
                    volatile uint8_t end = raw[size - 1];
                    (void)end;
                    TLanguageHandler language;
                    language.Load(pack, raw, size);
                    language.FindStringIndex("x");
                }
                TSpriteItemHeader header;
                if (item[0] == EPackItemSprite) ReadSpriteItemHeader(item, span, header);
            }
        }
        manager.FindItem(0);
        manager.UnregisterPack(pack);
    });
    delete pack;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    std::vector<uint8_t> input(aData, aData + aSize);

    // The input as a whole pack file.
    WriteFile(input);
    ReadPack();

    // The input as the block of the one group of a pack, with a packing and
    // an unpacked size that the reader takes, so that the unpacking and the
    // item checks are reached.
    std::vector<uint8_t> block = input;
    if (block.size() >= 4) {
        block[1] %= 9;
        block[2] = 0;
    }
    std::vector<uint8_t> pack;
    Be32(pack, 1);
    Be32(pack, 12);
    Be32(pack, uint32_t(12 + aSize));
    pack.insert(pack.end(), block.begin(), block.end());
    WriteFile(pack);
    ReadPack();

    // The input as an LZ stream with the packing and size in its first bytes.
    if (aSize >= 3) {
        std::vector<uint8_t> out(size_t(aData[1]) * 16 + aData[2]);
        DecompressPackBlock(aData[0] % 10, aData + 3, int32_t(aSize - 3), out.data(), int32_t(out.size()));
    }

    // The input as a language image.
    TLanguageHandler language;
    language.Load(nullptr, aData, int32_t(aSize));
    language.LoadExtra1(nullptr, aData, int32_t(aSize));
    language.ExtraString1(1);
    language.FindStringName("OK");
    return 0;
}
