// The Chinese keyboards' syllable dictionary "pinyin_keyboard.dat": the
// input is the file, on its own or XORed over a small valid one so that
// mutations land in real nodes. Both sections are walked as both node
// formats, every child to the depth of the longest syllable and every
// tone's candidates read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "ui/keyboards/SyllableDictionary.h"

namespace {

void Put32(std::vector<uint8_t>& aOut, uint32_t aValue) {
    for (int32_t i = 0; i < 4; ++i) aOut.push_back(uint8_t(aValue >> (8 * i)));
}

// One section: root -B-> node with two tones -A-> node with one tone.
std::vector<uint8_t> ValidFile() {
    std::vector<uint8_t> section(4, 0);
    Put32(section, 0x80);
    section.insert(section.end(), {11, 0, 0});
    Put32(section, 0x40 | 0x5);
    section.insert(section.end(), {26, 0, 0, 2, 1, 0xC4, 0x82, 0xC5, 0x82, 0xC6, 0x82});
    Put32(section, 0x4);
    section.insert(section.end(), {1, 0xC7, 0x82});
    std::vector<uint8_t> file;
    Put32(file, 257);
    file.push_back(2);
    Put32(file, uint32_t(section.size()));
    Put32(file, uint32_t(section.size()));
    file.insert(file.end(), section.begin(), section.end());
    file.insert(file.end(), section.begin(), section.end());
    return file;
}

int32_t gVisits;

void Walk(const TSyllableSection& aSection, int32_t aOffset, int32_t aFormat, int32_t aDepth) {
    TSyllableSection::TNode node;
    if (++gVisits > 4000 || !aSection.ReadNode(aOffset, aFormat, node)) return;
    std::vector<uint16_t> list;
    for (int32_t tone = 0; tone < 5; ++tone) aSection.Candidates(node, tone, list);
    if (aDepth >= 10) return;
    for (int32_t key = 5; key <= 41; ++key) {
        const int32_t child = aSection.Child(node, key);
        if (child >= 0) Walk(aSection, child, aFormat, aDepth + 1);
    }
}

void Read(const std::vector<uint8_t>& aFile) {
    for (int32_t index = 0; index < 3; ++index) {
        TSyllableSection section;
        if (!section.LoadBytes(aFile.data(), int32_t(aFile.size()), index)) continue;
        for (int32_t format : {4, 8}) {
            gVisits = 0;
            Walk(section, TSyllableSection::KRoot, format, 0);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const bool based = [] {
        const std::vector<uint8_t> file = ValidFile();
        for (int32_t index = 0; index < 2; ++index) {
            TSyllableSection section;
            fuzz::ExpectBase(section.LoadBytes(file.data(), int32_t(file.size()), index), "dictionary section");
            TSyllableSection::TNode node;
            fuzz::ExpectBase(section.ReadNode(TSyllableSection::KRoot, 4, node), "dictionary root");
        }
        return true;
    }();
    (void)based;
    if (aSize > (1 << 16)) return 0;
    Read(std::vector<uint8_t>(aData, aData + aSize));
    std::vector<uint8_t> file = ValidFile();
    for (size_t i = 0; i < aSize && i < file.size(); ++i) file[i] ^= aData[i];
    Read(file);
    return 0;
}
