// A writer of junction-view files ("JV.DAT" and "JV.IMG") for the tests,
// written from the layout of docs/formats/junction-views.md apart from the
// reader: nodes with their views and sign entries, sign lists, pictures.
#pragma once
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace test {

// iPath entries are written in 3 bytes each and one of them is left out, which one depending on
// the format. Format 2 needs between 1 and 16 entries, because it stores the length less one in
// four bits.
struct TJvView {
    uint16_t iPicture = 0;
    uint8_t iKind = 0;
    uint8_t iDistanceCode = 0;     // format 2
    std::vector<uint32_t> iPath;   // every entry, the looked-up one too
};

struct TJvNode {
    uint32_t iNode = 0;
    std::vector<TJvView> iViews;   // a list of its own when not empty
    int32_t iSignEntry = -1;       // its entry of the sign table, -1 none
};

// iTexts runs parallel to TJvFiles::iLanguages in format 2. Older formats write only the first
// text, of at most 15 UTF-16 units.
struct TJvSign {
    uint32_t iPosition = 0;  // 10 m
    uint8_t iKind = 0;       // 0 to 3
    uint8_t iDirections = 3; // bit 0 towards increasing positions, bit 1 towards decreasing
    std::vector<std::u16string> iTexts;
};

// The arrow's bytes follow the background's directly in JV.IMG, so one offset and two sizes locate
// both.
struct TJvImage {
    uint8_t iX = 0, iY = 0, iP = 0, iQ = 0;
    std::vector<uint8_t> iBackground, iArrow;
};

struct TJvPicture {
    uint8_t iKind = 0;
    TJvImage iDay, iNight;
};

// Dat and Img build each file in memory: they append fields in file order, leave zeroed room for
// offsets not yet known and patch them once the target's place is reached. iVersion picks the
// layout throughout.
struct TJvFiles {
    uint32_t iVersion = 0x20000;
    std::vector<TJvNode> iNodes;            // any order: sorted by node when written
    int64_t iLargestNode = -1;              // -1: the largest node of the index
    std::vector<std::string> iLanguages;    // format 2: codes of 3 bytes
    // iKeySize is the width of both an entry's key and a sign's position. iValueSize includes the
    // direction flag in its top bit, so with 2 bytes a value must stay below 0x8000.
    int32_t iKeySize = 2, iValueSize = 2, iSignHeight = 60;
    struct TEntry {
        uint32_t iKey, iValue;
        bool iForward;
    };
    std::vector<TEntry> iSignEntries;
    std::vector<std::vector<TJvSign>> iSignLists;  // by list number; empty: offset 0
    int32_t iListOffsetSize = 2;
    // Goes into the header only; Img writes a day and a night set whatever it says.
    uint16_t iImagesPerPicture = 2;
    std::vector<TJvPicture> iPictures;
    std::vector<uint32_t> iTable = {7};     // the table of JV.IMG (not read)

    bool Format2() const { return iVersion >= 0x20000; }

    // Appends the low aBytes bytes, lowest first. Bytes past the eighth are written as zero, since
    // shifting a 64-bit value by 64 or more is undefined; this lets a 12-byte gap be reserved in
    // one call.
    static void Le(std::vector<uint8_t>& aOut, uint64_t aValue, int32_t aBytes) {
        for (int32_t i = 0; i < aBytes; ++i) aOut.push_back(i < 8 ? uint8_t(aValue >> (8 * i)) : 0);
    }
    // Overwrites bytes that must already exist. It takes an index, not a pointer, because the
    // vector may move as it grows.
    static void SetLe(std::vector<uint8_t>& aOut, size_t aAt, uint64_t aValue, int32_t aBytes) {
        for (int32_t i = 0; i < aBytes; ++i) aOut[aAt + size_t(i)] = uint8_t(aValue >> (8 * i));
    }

    std::vector<uint8_t> Dat() const {
        std::vector<TJvNode> nodes = iNodes;
        std::sort(nodes.begin(), nodes.end(), [](const TJvNode& a, const TJvNode& b) { return a.iNode < b.iNode; });
        std::vector<uint8_t> out;
        Le(out, iVersion, 4);
        Le(out, 0, 4);
        Le(out, 0, 1);
        // Three 4-byte slots, patched below with the file offsets of the views, the road signs and
        // the sign lists.
        const size_t offsets = out.size();
        Le(out, 0, 12);
        uint32_t largest = 0;
        for (const TJvNode& n : nodes) largest = std::max(largest, n.iNode);
        Le(out, iLargestNode >= 0 ? uint64_t(iLargestNode) : largest, 4);
        Le(out, nodes.size(), 4);
        // View lists are numbered in sorted node order, skipping nodes without views. The loop
        // that writes the lists must walk the same way: nodes 5, 9 and 12 with no views at 9 give
        // lists 0 and 1 to 5 and 12.
        uint16_t list = 0;
        for (const TJvNode& n : nodes) {
            Le(out, n.iNode, 3);
            // The flag bits tell list 0 or sign entry 0 from none, as both fields hold 0 when
            // absent.
            Le(out, (n.iViews.empty() ? 0 : 1) | (n.iSignEntry >= 0 ? 2 : 0), 1);
            Le(out, n.iViews.empty() ? 0 : list++, 2);
            Le(out, n.iSignEntry >= 0 ? uint32_t(n.iSignEntry) : 0, 2);
        }
        // Junction views.
        const size_t section = out.size();
        SetLe(out, offsets, section, 4);
        Le(out, list, 4);
        const size_t table = out.size();
        out.resize(out.size() + 3 * size_t(list));
        uint16_t number = 0;
        for (const TJvNode& n : nodes) {
            if (n.iViews.empty()) continue;
            // Offsets count from the section's start, so with two lists the first is at 4 + 2 * 3
            // = 10.
            SetLe(out, table + 3 * size_t(number++), out.size() - section, 3);
            Le(out, n.iViews.size(), 1);
            for (const TJvView& v : n.iViews) {
                Le(out, v.iPicture, 2);
                const size_t length = v.iPath.size();
                if (Format2()) {
                    // The low four bits count the entries that follow, without entry 0: a path of
                    // 3 with kind 1 gives 0x12.
                    Le(out, ((length - 1) & 0x0F) | (uint32_t(v.iKind) << 4), 1);
                    Le(out, v.iDistanceCode, 1);
                    for (size_t k = 1; k < length; ++k) Le(out, v.iPath[k], 3);
                } else {
                    // Here the length counts the whole path although entry 1 is left out: a path
                    // of 3 writes 3, then entries 0 and 2.
                    Le(out, length, 1);
                    for (size_t k = 0; k < length; ++k)
                        if (k != 1) Le(out, v.iPath[k], 3);
                }
            }
        }
        // Road signs.
        SetLe(out, offsets + 4, out.size(), 4);
        if (Format2()) {
            Le(out, 3, 1);
            Le(out, iLanguages.size(), 1);
            // Each code must have at least 3 characters, or the range runs past its end; longer
            // ones are cut.
            for (const std::string& code : iLanguages) out.insert(out.end(), code.begin(), code.begin() + 3);
        }
        Le(out, iSignEntries.size(), 3);
        Le(out, uint32_t(iKeySize), 1);
        Le(out, uint32_t(iValueSize), 1);
        if (Format2()) Le(out, uint32_t(iSignHeight), 2);
        for (const TEntry& e : iSignEntries) {
            Le(out, e.iKey, iKeySize);
            // The value's top bit marks a forward entry: value 5 in 2 bytes becomes 0x8005.
            const uint64_t flag = uint64_t(1) << (8 * iValueSize - 1);
            Le(out, e.iValue | (e.iForward ? flag : 0), iValueSize);
        }
        const size_t lists = out.size();
        SetLe(out, offsets + 8, lists, 4);
        Le(out, 0, 2);
        Le(out, uint32_t(iListOffsetSize), 1);
        const size_t listTable = out.size();
        out.resize(out.size() + size_t(iListOffsetSize) * iSignLists.size());
        for (size_t l = 0; l < iSignLists.size(); ++l) {
            // The offset stays 0, which no real list can have, since the 3 header bytes come
            // before it.
            if (iSignLists[l].empty()) continue;
            SetLe(out, listTable + size_t(iListOffsetSize) * l, out.size() - lists, iListOffsetSize);
            Le(out, iSignLists[l].size(), iVersion < 0x10004 ? 1 : 2);
            for (const TJvSign& sign : iSignLists[l]) {
                Le(out, sign.iPosition, iKeySize);
                const std::u16string first = sign.iTexts.empty() ? std::u16string() : sign.iTexts[0];
                // Kind 1, both directions and an old-format text of 5 units give 0x40 | 0x30 | 5 =
                // 0x75.
                Le(out, uint32_t(sign.iKind) << 6 | uint32_t(sign.iDirections & 3) << 4 | (Format2() ? 0 : first.size() & 0x0F),
                   1);
                if (Format2()) {
                    // One text is written even without languages, and a missing translation
                    // becomes a text of length 0.
                    for (size_t t = 0; t < std::max<size_t>(1, iLanguages.size()); ++t) {
                        const std::u16string text = t < sign.iTexts.size() ? sign.iTexts[t] : std::u16string();
                        Le(out, text.size(), 1);
                        for (char16_t c : text) Le(out, c, 2);
                    }
                } else {
                    // The same mask as in the flags byte keeps the stored length and the units
                    // written in step.
                    for (size_t c = 0; c < (first.size() & 0x0F); ++c) Le(out, first[c], 2);
                }
            }
        }
        return out;
    }

    std::vector<uint8_t> Img() const {
        std::vector<uint8_t> out;
        Le(out, 0, 4);
        Le(out, 0, 4);
        Le(out, iImagesPerPicture, 2);
        // Format 2 has the table's count at byte 14 and its values from 15, so a table of one
        // value puts the first record at 19.
        const size_t first = Format2() ? 15 + 4 * iTable.size() : 10;
        // Format 2 takes 1 + 2 * 16 bytes, older formats 2 * 14; the steps of `at` below must add
        // up to this.
        const size_t record = Format2() ? 33 : 28;
        // All records are reserved before any image is appended, so out.size() is then the next
        // image's file offset.
        out.resize(first + record * iPictures.size(), 0);
        if (Format2()) {
            out[14] = uint8_t(iTable.size());
            for (size_t t = 0; t < iTable.size(); ++t) SetLe(out, 15 + 4 * t, iTable[t], 4);
        }
        for (size_t p = 0; p < iPictures.size(); ++p) {
            const TJvPicture& picture = iPictures[p];
            size_t at = first + record * p;
            if (Format2()) out[at++] = picture.iKind;
            for (const TJvImage* set : {&picture.iDay, &picture.iNight}) {
                const size_t offset = out.size();
                out.insert(out.end(), set->iBackground.begin(), set->iBackground.end());
                out.insert(out.end(), set->iArrow.begin(), set->iArrow.end());
                if (Format2()) {
                    // Two 12-bit halves share 3 bytes: iX 1 and iY 2 give 0x001002.
                    SetLe(out, at, uint32_t(set->iX) << 12 | set->iY, 3);
                    SetLe(out, at + 3, uint32_t(set->iP) << 12 | set->iQ, 3);
                    SetLe(out, at + 6, offset, 4);
                    SetLe(out, at + 10, set->iBackground.size(), 3);
                    SetLe(out, at + 13, set->iArrow.size(), 3);
                    at += 16;
                } else {
                    out[at] = set->iX, out[at + 1] = set->iY, out[at + 2] = set->iP, out[at + 3] = set->iQ;
                    SetLe(out, at + 4, offset, 4);
                    SetLe(out, at + 8, set->iBackground.size(), 3);
                    SetLe(out, at + 11, set->iArrow.size(), 3);
                    at += 14;
                }
            }
        }
        return out;
    }

    // Both files into a folder ("JV.DAT", "JV.IMG").
    void Write(const std::string& aFolder) const {
        for (const auto& [name, bytes] : {std::make_pair(std::string("JV.DAT"), Dat()), std::make_pair(std::string("JV.IMG"), Img())}) {
            std::ofstream file(aFolder + "/" + name, std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
    }
};

} // namespace test
