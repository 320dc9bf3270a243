// Huffman code tables of the map files and their fast decoding tables.
//
// Stored layout (little-endian), read at a file or memory position:
//   0  4  base value, added to every leaf value
//   4  1  leaf value width v in bits (1 to 32)
//   5  2  byte length L of the tree stream
//   7  2  number of nodes N in the tree (internal nodes and leaves)
//   9  L  the tree stream: the code tree in pre-order, a 1 bit for an internal
//         node (then its first and its second subtree), a 0 bit for a leaf
//         (then v bits of raw value). A code bit 1 selects the first subtree.
//
// A tree that does not match its header (more or fewer nodes than N, a
// stream that runs past L bytes, a code longer than 32 bits) is rejected.
#pragma once
#include <cstdint>

#include "DataCore/Database/blocks/BitStream.h"

class CGameFileCache;
class RGameFile;
struct TCachedFile;

// One entry of a decoding table. The first 256 entries are indexed by the
// next 8 code bits: a < 16 is a finished code of a bits with symbol b. Further
// on, a = 0 is a finished code with symbol b, 0 < a < 32 a sub-table of 2^a
// entries at index b indexed by the next a bits, and a >= 32 a branch whose a
// is the entry for a next bit 1 and b the entry for a next bit 0.
struct THuffmanTable {
    uint32_t iA;
    uint32_t iB;
};

// A node of the raw code tree: an internal node holds the indexes of its two
// subtrees (always above its own index); a leaf holds 0 and its symbol.
struct THuffmanNode {
    uint32_t iFirst;
    uint32_t iSecond;
};

struct THuffmanHeader {
    uint32_t iBase;
    uint32_t iValueBits;
    uint32_t iStreamBytes;
    uint32_t iNodeCount;
};

constexpr int32_t KHuffmanHeaderBytes = 9;
constexpr int32_t KMaxHuffmanCodeBits = 32;

// The header fields of 9 stored bytes; false for a width outside 1..32 or no
// nodes.
bool ParseHuffmanHeader(const uint8_t* aBytes, THuffmanHeader& aHeader);

// Raw trees of N nodes (FreeHuffmanTree to release), null on bad data or
// when memory runs out. aScratch is left as it was.
THuffmanNode* BuildHuffmanTree(const uint8_t* aStream, const THuffmanHeader& aHeader, TBitReader& aScratch);
THuffmanNode* LoadHuffmanTable(CGameFileCache* aCache, TBitReader& aScratch);
THuffmanNode* LoadHuffmanTableFromFile(RGameFile& aFile, TBitReader& aScratch);
THuffmanNode* LoadHuffmanTableFromRecord(TCachedFile& aRecord, TBitReader& aScratch);
// aConsumed = 9 + L. Needs the bytes that bring the end of the stream in
// memory up to a 4-byte boundary.
THuffmanNode* LoadHuffmanTableFromMemory(const uint8_t* aBytes, int32_t aSize, int32_t* aConsumed,
                                         TBitReader& aScratch);

void FreeHuffmanTree(THuffmanNode* aTree);
int32_t HuffmanTreeNodeCount(const THuffmanNode* aTree);

// The decoding table (one allocation, FreeHuffmanTable), or null when memory
// runs out or the tree is not well formed.
THuffmanTable* CompileHuffmanTable(const THuffmanNode* aTree);
// Compiles and frees the raw tree; null when aTree is null.
THuffmanTable* CompileAndFreeHuffmanTree(THuffmanNode* aTree);
void FreeHuffmanTable(THuffmanTable* aTable);

// The next symbol; the reader moves by the code's length.
uint32_t DecodeHuffman(TBitReader& aReader, const THuffmanTable* aTable);
// The same on a bare position over aBytes bytes of data: the new position.
uint32_t DecodeHuffmanAt(uint32_t aBitPos, const THuffmanTable* aTable, const uint8_t* aData, uint32_t aBytes,
                         uint32_t& aSymbol);
