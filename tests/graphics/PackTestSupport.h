// Helpers of the pack tests: pack files written into the test folder, a
// handler opened in a trap, and an environment standing in for the one that
// owns the packs.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "device/language/LanguageHandler.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/text/Tdes.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceEnvironment.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/GameFrame/FRAMECOMMON/UniqueResourceManager.h"
#include "tools/packwriter/PackWriter.h"

namespace packtest {

using packwriter::TBytes;

// Writes aBytes to a file named after the running test and aTag; returns its path.
std::string WritePack(const TBytes& aBytes, const std::string& aTag = "pack");

// Opens a pack: the handler, or null with the code it left with.
CResourceHandler* Open(const std::string& aPath, int32_t* aError = nullptr);

// A pack file made of a big-endian count, offsets and raw block bytes.
TBytes RawPack(uint32_t aCountWord, const std::vector<TBytes>& aBlocks);
// A stored group block around unpacked bytes (unit 1).
TBytes StoredBlock(const TBytes& aUnpacked);
void PutBe32(TBytes& aOut, uint32_t aValue);

class TFakeEnvironment : public MResourceEnvironment {
public:
    TFakeEnvironment() {
        iManager.SetEnvironment(this);
        SetResourceEnvironment(this);
    }
    ~TFakeEnvironment() { SetResourceEnvironment(nullptr); }

    CUniqueResourceManager* UniqueResourceManager() override { return &iManager; }
    TLanguageHandler* LanguageHandler() override { return &iLanguage; }
    CResourceHandler* ResourcePack(int32_t aFileNumber) override {
        for (auto& [number, pack] : iPacks) {
            if (number == aFileNumber) return pack;
        }
        return nullptr;
    }
    int32_t FileOpenMode() override { return 0; }
    COpenFileRegistry* FileServer() override { return nullptr; }
    void ResolveFile(int32_t aDirectoryKind, const Tdes& aName, Tdes& aPath) override {
        iLastDirectoryKind = aDirectoryKind;
        aPath.Copy(aName);
    }
    void FileName(int32_t aFileNumber, Tdes& aName) override {
        aName.CopyZ(aFileNumber == KFileIconPack    ? "data_i.chk"
                    : aFileNumber == KFileThemePack ? "data_u.chk"
                                                    : "data.chk");
    }
    int32_t DirectoryKindOfFile(int32_t aFileNumber) override { return aFileNumber == KFileIconPack ? 5 : 2; }

    CUniqueResourceManager iManager;
    TLanguageHandler iLanguage;
    std::vector<std::pair<int32_t, CResourceHandler*>> iPacks;
    int32_t iLastDirectoryKind = -1;
};

} // namespace packtest
