#include "tools/mapwriter/MapAssembly.h"

#include <map>

namespace mapwriter {

namespace {

constexpr size_t KBlockRecordBytes = 21;

} // namespace

THuffmanCode CodeForSymbols(const std::vector<uint32_t>& aSymbols) {
    std::map<uint32_t, uint64_t> counts;
    for (uint32_t s : aSymbols) ++counts[s];
    if (counts.empty()) counts[0] = 1;
    if (counts.size() == 1) counts[counts.begin()->first + 1] = 1;
    return THuffmanCode::FromCounts(counts);
}

TBytes NodeBlockRecords(const TNodeFiles& aFiles) {
    TBytes out;
    const size_t blocks = size_t(aFiles.iBlockCount);
    for (size_t b = 0; b <= blocks; ++b) {
        const int64_t step = aFiles.iLineStarts[b] - (b > 0 ? aFiles.iLineStarts[b - 1] : 0);
        PutLe32(out, uint32_t(step));
        for (size_t k = 4; k < KBlockRecordBytes; ++k)
            out.push_back(b < blocks ? aFiles.iBlockRecords[b * KBlockRecordBytes + k] : 0);
    }
    return out;
}

TNameData AssembleNameData(const TNameFile& aNames, size_t aNameCount, int32_t aGroupShift,
                           const TRoadNumberTable& aNumbers, size_t aNumberCount) {
    TNameData out;
    const TBytes& nb = aNames.iBytes;
    // The name count follows from where the road-number index starts.
    const size_t indexBytes = (aNameCount * size_t(aNames.iIndexBits) + 7) / 8;
    TBytes& file = out.iFile;
    file.assign(nb.begin(), nb.begin() + std::ptrdiff_t(indexBytes));
    out.iRoadNumberIndexStart = int32_t(file.size());
    if (aNumberCount > 0) {
        file.insert(file.end(), aNumbers.iBytes.begin(), aNumbers.iBytes.begin() + aNumbers.iDataOffset);
        out.iRoadNumberIndexBits = aNumbers.iIndexBits;
    }
    file.resize(file.size() + 16, 0);
    out.iNameDataStart = int32_t(file.size());
    file.insert(file.end(), nb.begin() + aNames.iDataStart, nb.end());
    out.iRoadNumberTexts = int32_t(file.size()) - out.iNameDataStart;
    file.insert(file.end(), aNumbers.iBytes.begin() + aNumbers.iDataOffset, aNumbers.iBytes.end());
    file.resize(file.size() + 64, 0);

    for (size_t g = 0; g < aNames.iGroupBase.size(); ++g)
        out.iNameGroups.emplace_back(int32_t(aNames.iGroupBase[g]), int32_t(aNames.iGroupSlope[g]));
    const int64_t readerNames = int64_t(indexBytes) * 8 / aNames.iIndexBits;
    const size_t readerGroups = readerNames > 0 ? size_t(((readerNames - 1) >> aGroupShift) + 1) : 0;
    while (!out.iNameGroups.empty() && out.iNameGroups.size() < readerGroups) out.iNameGroups.push_back(out.iNameGroups.back());
    return out;
}

} // namespace mapwriter
