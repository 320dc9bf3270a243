/*
 * Builds pack bytes by hand, writes them to disk and opens them as handlers. StoredBlock wraps the
 * data of a group, RawPack puts an index in front of such blocks, WritePack turns the bytes into a
 * path, and Open turns the path into a handler that the caller owns.
 */
#include "tests/graphics/PackTestSupport.h"

#include <gtest/gtest.h>

namespace packtest {

std::string WritePack(const TBytes& aBytes, const std::string& aTag) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string path = std::string("pack_") + (info ? info->test_suite_name() : "x") + "_" +
                       (info ? info->name() : "x") + "_" + aTag + ".chk";
    for (char& c : path) {
        // Parameterised tests have slashes in their names, which would otherwise be taken for
        // folders.
        if (c == '/') c = '_';
    }
    packwriter::WriteFileBytes(path, aBytes);
    // Packs are rewritten under the same names: no stale existence answers.
    CFileExistsCache::Instance().Forget(Tptr(path.c_str()));
    return path;
}

CResourceHandler* Open(const std::string& aPath, int32_t* aError) {
    CResourceHandler* handler = nullptr;
    const Tbuf<4> noKey;
    // A leave inside NewL ends here as a code, so callers need no trap.
    int32_t error = Trap([&] { handler = CResourceHandler::NewL(Tptr(aPath.c_str()), 0, noKey, nullptr); });
    if (aError) *aError = error;
    return error == KErrNone ? handler : nullptr;
}

void PutBe32(TBytes& aOut, uint32_t aValue) {
    aOut.push_back(uint8_t(aValue >> 24));
    aOut.push_back(uint8_t(aValue >> 16));
    aOut.push_back(uint8_t(aValue >> 8));
    aOut.push_back(uint8_t(aValue));
}

TBytes RawPack(uint32_t aCountWord, const std::vector<TBytes>& aBlocks) {
    TBytes out;
    PutBe32(out, aCountWord);
    // The index has one offset more than there are blocks, the last marking the end: two 8-byte
    // blocks give 16, 24 and 32.
    uint32_t offset = uint32_t(4 + 4 * (aBlocks.size() + 1));
    for (size_t g = 0; g <= aBlocks.size(); ++g) {
        PutBe32(out, offset);
        if (g < aBlocks.size()) offset += uint32_t(aBlocks[g].size());
    }
    for (const TBytes& block : aBlocks) out.insert(out.end(), block.begin(), block.end());
    return out;
}

TBytes StoredBlock(const TBytes& aUnpacked) {
    TBytes padded = aUnpacked;
    while (padded.size() % 4) padded.push_back(0);
    const size_t units = padded.size() / 4;
    // The size counts units of four bytes, high byte first: 5 bytes are padded to 8 and give 2.
    TBytes block{1, 0, uint8_t(units >> 8), uint8_t(units)};
    block.insert(block.end(), padded.begin(), padded.end());
    return block;
}

} // namespace packtest
