// The syllable dictionary of the Chinese keyboards, "pinyin_keyboard.dat"
// (docs/formats/pinyin-keyboard.md): one section read into memory and
// walked node by node, every offset and count checked against its size.
#pragma once
#include <cstdint>
#include <vector>

class Tdes;

// One section of the dictionary in memory, read with bounds checks: a
// damaged file gives no node rather than a read outside it.
class TSyllableSection {
public:
    static constexpr int32_t KRoot = 4;
    struct TNode {
        uint32_t iMask = 0;    // bits 0-4 tones, 5-31 keys 5-31
        uint32_t iSecond = 0;  // bits 0-9 keys 32-41
        int32_t iChildren = 0; // offset of the child table
        int32_t iCounts = 0;   // offset of the candidate counts
    };
    // 1 when section aSection of the file at aPath was read.
    int32_t Load(const Tdes& aPath, int32_t aSection);
    int32_t LoadBytes(const uint8_t* aData, int32_t aSize, int32_t aSection);
    int32_t IsLoaded() const { return !iBytes.empty(); }
    // The node at aOffset: false when it does not fit the section.
    bool ReadNode(int32_t aOffset, int32_t aFormat, TNode& aNode) const;
    // The node of a key below aNode, or -1.
    int32_t Child(const TNode& aNode, int32_t aKey) const;
    // The candidates of a tone (0 to 4): false when the node lacks the tone
    // or the list does not fit.
    bool Candidates(const TNode& aNode, int32_t aTone, std::vector<uint16_t>& aOut) const;

private:
    std::vector<uint8_t> iBytes;
};
