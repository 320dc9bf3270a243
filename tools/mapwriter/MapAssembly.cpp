/*
 * Turns symbol lists into Huffman codes and joins the writers' separate outputs into finished byte
 * buffers. Names and phonemes take the same two passes: collect the symbols the records use, build
 * five codes from them, then write the records with those codes. Names go on to be laid out with
 * the road-number table, and the resulting offsets, widths and code tables are stored in the map
 * description. Nothing is kept between calls, so the description and the returned bytes must come
 * from the same call to agree.
 */
#include "tools/mapwriter/MapAssembly.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "DataCore/Database/records/MapTables.h"

namespace mapwriter {

namespace {

constexpr size_t KBlockRecordBytes = 21;

// The initializers follow the member order of TTextCodes. All five have one type, so a swapped
// pair would still compile and give each list the other's code.
template <class TSymbols> TTextCodes TextCodes(const TSymbols& aSymbols) {
    return {CodeForSymbols(aSymbols.iText), CodeForSymbols(aSymbols.iReference), CodeForSymbols(aSymbols.iDistance),
            CodeForSymbols(aSymbols.iLanguage), CodeForSymbols(aSymbols.iGroupCount)};
}

// Stores addresses, not copies; one template serves both code sets because their members share
// names.
template <class TCodes> void PointAt(const TTextCodes& aFrom, TCodes& aCodes) {
    aCodes.iText = &aFrom.iText;
    aCodes.iReference = &aFrom.iReference;
    aCodes.iDistance = &aFrom.iDistance;
    aCodes.iLanguage = &aFrom.iLanguage;
    aCodes.iGroupCount = &aFrom.iGroupCount;
}

} // namespace

void TTextCodes::Use(TNameCodes& aCodes) const { PointAt(*this, aCodes); }
void TTextCodes::Use(TPhonemeCodes& aCodes) const { PointAt(*this, aCodes); }
TTextCodes CodesForSymbols(const TNameSymbols& aSymbols) { return TextCodes(aSymbols); }
TTextCodes CodesForSymbols(const TPhonemeSymbols& aSymbols) { return TextCodes(aSymbols); }

THuffmanCode CodeForSymbols(const std::vector<uint32_t>& aSymbols) {
    std::map<uint32_t, uint64_t> counts;
    for (uint32_t s : aSymbols) ++counts[s];
    return CodeForCounts(std::move(counts));
}

THuffmanCode CodeForCounts(std::map<uint32_t, uint64_t> aCounts) {
    // An empty map becomes {0} here and then falls into the next test, ending as {0, 1}; a lone 5
    // becomes {5, 6}. The order of the two tests matters.
    if (aCounts.empty()) aCounts[0] = 1;
    if (aCounts.size() == 1) aCounts[aCounts.begin()->first + 1] = 1;
    return THuffmanCode::FromCounts(aCounts);
}

TBytes NodeBlockRecords(const TNodeFiles& aFiles) {
    TBytes out;
    const size_t blocks = size_t(aFiles.iBlockCount);
    // The record length is derived from the node writer's bytes, so longer records pass through;
    // the constant serves only a map without blocks.
    const size_t recordBytes = blocks > 0 ? aFiles.iBlockRecords.size() / blocks : KBlockRecordBytes;
    // Runs one past the last block, so iLineStarts needs blocks + 1 entries. Starts 0, 100, 250
    // give steps 0, 100, 150; the final record is zero after its step.
    for (size_t b = 0; b <= blocks; ++b) {
        const int64_t step = aFiles.iLineStarts[b] - (b > 0 ? aFiles.iLineStarts[b - 1] : 0);
        PutLe32(out, uint32_t(step));
        // Bytes 0 to 3 of the source record are skipped because the step takes their place.
        for (size_t k = 4; k < recordBytes; ++k)
            out.push_back(b < blocks ? aFiles.iBlockRecords[b * recordBytes + k] : 0);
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
    // Set even without road numbers, since this offset also marks where the name index ends.
    out.iRoadNumberIndexStart = int32_t(file.size());
    if (aNumberCount > 0) {
        file.insert(file.end(), aNumbers.iBytes.begin(), aNumbers.iBytes.begin() + aNumbers.iDataOffset);
        out.iRoadNumberIndexBits = aNumbers.iIndexBits;
    }
    file.resize(file.size() + 16, 0);
    out.iNameDataStart = int32_t(file.size());
    file.insert(file.end(), nb.begin() + aNames.iDataStart, nb.end());
    // Must be taken before the texts are appended, while the file's size is still where they
    // begin.
    out.iRoadNumberTexts = int32_t(file.size()) - out.iNameDataStart;
    file.insert(file.end(), aNumbers.iBytes.begin() + aNumbers.iDataOffset, aNumbers.iBytes.end());
    file.resize(file.size() + 64, 0);

    for (size_t g = 0; g < aNames.iGroupBase.size(); ++g)
        out.iNameGroups.emplace_back(int32_t(aNames.iGroupBase[g]), int32_t(aNames.iGroupSlope[g]));
    // Rounding up to bytes can add names: 3 names of 3 bits fill 2 bytes, which read as 5. With a
    // group shift of 1 that needs 3 groups instead of 2, so the last group is repeated.
    const int64_t readerNames = int64_t(indexBytes) * 8 / aNames.iIndexBits;
    const size_t readerGroups = readerNames > 0 ? size_t(((readerNames - 1) >> aGroupShift) + 1) : 0;
    while (!out.iNameGroups.empty() && out.iNameGroups.size() < readerGroups) out.iNameGroups.push_back(out.iNameGroups.back());
    return out;
}

TBytes WriteNameData(TMapInfoDesc& aDesc, const std::vector<TNameDesc>& aNames, int32_t aPlainCount,
                     const std::vector<std::string>& aRoadNumbers, TNameCodes aCodes, int32_t aRoadNumberIdBits) {
    TNameSymbols symbols;
    CollectNameSymbols(aNames, aCodes, symbols);
    const TTextCodes codes = CodesForSymbols(symbols);
    // aCodes is a by-value copy, so its pointers to the local codes never reach the caller.
    codes.Use(aCodes);
    const TNameFile nameFile = WriteNameFile(aNames, aCodes);
    const THuffmanCode numberCode = CodeForSymbols(RoadNumberSymbols(aRoadNumbers));
    const TRoadNumberTable numberTable = WriteRoadNumbers(aRoadNumbers, numberCode);
    TNameData data = AssembleNameData(nameFile, aNames.size(), aCodes.iGroupShift, numberTable, aRoadNumbers.size());

    aDesc.iWord[15] = nameFile.iIndexBits;
    aDesc.iWord[16] = aCodes.iGroupShift;
    aDesc.iNameGroups = data.iNameGroups;
    aDesc.iNameDataStart = data.iNameDataStart;
    aDesc.iPlainNameCount = aPlainCount;
    const int32_t roadWords[7] = {0, 1, 0, aRoadNumberIdBits, data.iRoadNumberIndexBits, data.iRoadNumberTexts,
                                  data.iRoadNumberIndexStart};
    std::copy(std::begin(roadWords), std::end(roadWords), aDesc.iRoadNumberWord);
    aDesc.iHuffmanTables[ENameTextTable] = codes.iText.TableBytes();
    aDesc.iHuffmanTables[ENameReferenceTable] = codes.iReference.TableBytes();
    aDesc.iHuffmanTables[ENameDistanceTable] = codes.iDistance.TableBytes();
    aDesc.iHuffmanTables[ELanguageTable] = codes.iLanguage.TableBytes();
    aDesc.iHuffmanTables[ENameGroupCountTable] = codes.iGroupCount.TableBytes();
    aDesc.iHuffmanTables[ERoadNumberTextTable] = numberCode.TableBytes();
    // iFile is a member, so without the move the whole file would be copied.
    return std::move(data.iFile);
}

TBytes AssemblePhonemeFile(const std::vector<TPhonemeDesc>& aRecords, int32_t aPlainCount,
                           const std::vector<int32_t>& aNameMap, const std::vector<std::string>& aHeaderTexts,
                           TPhonemeCodes aCodes) {
    TPhonemeSymbols symbols;
    CollectPhonemeSymbols(aRecords, aCodes, symbols);
    const TTextCodes codes = CodesForSymbols(symbols);
    codes.Use(aCodes);
    return WritePhonemeFile(aRecords, aPlainCount, aNameMap, aHeaderTexts, aCodes);
}

} // namespace mapwriter
