// The MP3 library's texts: a chain of heap blocks written one after the
// other, each text NUL-terminated, optionally with one byte stored just in
// front of it (the title's track number, the file name's hash). Equal
// artists, albums and the like share one copy: a text equal to one of the
// last four stored for sharing is not stored again.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

class CMusicTextPool {
public:
    static constexpr int32_t KBlockBytes = 4096;
    static constexpr int32_t KNoPrefix = -1;

    CMusicTextPool() = default;
    ~CMusicTextPool() { Reset(); }
    CMusicTextPool(const CMusicTextPool&) = delete;
    CMusicTextPool& operator=(const CMusicTextPool&) = delete;

    // The one empty text every missing value points to; the byte in front
    // of it is 0, as for a stored text with prefix 0.
    static const char* Empty();

    // The first block, for about aEstimate bytes of text: 0, or KErrNoMemory.
    int32_t Reserve(int32_t aEstimate);
    // Stores aText (with aPrefix 0 to 255 in front of it); the empty text for
    // an empty text, for one longer than a block, or when no block can be
    // had. With aShare, returns an equal text among the last four shared.
    const char* Store(const Tdes& aText, int32_t aPrefix, bool aShare);
    void Reset();  // frees every block

    int32_t BlockCount() const { return iBlocks; }

private:
    struct TBlock {
        TBlock* iPrevious;
    };
    bool NewBlock(int32_t aBytes);

    TBlock* iLast = nullptr;
    uint8_t* iWrite = nullptr;
    int32_t iLeft = 0;
    int32_t iBlocks = 0;
    struct TShared {
        int32_t iSize;
        const char* iText;
    };
    TShared iRing[4] = {};
    int32_t iRingNext = 0;
};
