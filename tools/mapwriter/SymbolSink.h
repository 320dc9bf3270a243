// The writers make two passes over their records: the first lists the
// symbols each Huffman table must hold, the second writes the codes. A sink
// does one or the other, so each record is described once.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "tools/mapwriter/BitBuffer.h"
#include "tools/mapwriter/HuffmanWriter.h"

namespace mapwriter {

template <class TSymbols> struct TSymbolSink {
    TBitBuffer* iOut = nullptr;
    TSymbols* iSymbols = nullptr;

    void Code(const THuffmanCode* aCode, std::vector<uint32_t> TSymbols::*aList, uint32_t aSymbol) {
        if (iSymbols) {
            (iSymbols->*aList).push_back(aSymbol);
            return;
        }
        if (!aCode) throw std::invalid_argument("missing code table");
        aCode->Encode(aSymbol, *iOut);
    }
    void Bits(uint32_t aValue, int aCount) {
        if (iOut) iOut->Write(aValue, aCount);
    }
};

} // namespace mapwriter
