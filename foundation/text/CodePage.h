// Code pages: converting text of legacy 8-bit and double-byte code pages to
// the system's text and single characters back.
//
// Kinds 0 (8-bit, each byte its own character), 1 (UTF-8) and 12 (UTF-16
// little-endian) need nothing; the others read a table file "cp/cp<N>.bin"
// below a data folder (see tools/gen_codepages for the layout). Any other
// non-negative kind is accepted and behaves as a table kind whose table cannot
// be loaded: bytes pass through as 8-bit characters.
//
// The converter has two slots, so that a reader of foreign text can use
// another code page (Get) without disturbing the active one (SetActive).
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"

enum ECodePageKind : int32_t {
    ECodePage8Bit = 0,
    ECodePageUtf8 = 1,
    ECodePageBig5 = 2,          // Traditional Chinese, cp950
    ECodePageGbk = 3,           // Simplified Chinese, cp936
    ECodePageGreek = 4,         // cp1253
    ECodePageGreekDos = 5,      // cp737
    ECodePageGreekDosModern = 6,  // cp869
    ECodePageGreekIso = 7,      // ISO 8859-7, cp28597
    ECodePageCyrillic = 8,      // cp1251
    ECodePageKoi8U = 9,         // cp21866
    ECodePageKoi8R = 10,        // cp20866
    ECodePageCyrillicIso = 11,  // ISO 8859-5, cp28595
    ECodePageUtf16 = 12,
};

// The table file of a kind below the data folder ("cp/cp950.bin"), or null.
const char* CodePageFileName(int32_t aKind);

struct TCodePageSlot {
    Tbuf<512> iPath;            // the table file; empty when the kind has none
    int32_t iKind = 0;
    uint16_t* iTable = nullptr;  // owned
    int32_t iTableCapacity = 0;  // bytes
    uint16_t iFirstCode = 0;
    uint16_t iFirstReverse = 0;
    uint16_t iLastCode = 0;
    uint16_t iLastReverse = 0;
    int32_t iWidth = 0;          // 0 until a table is loaded
    uint8_t* iBuffer = nullptr;  // conversion buffer, owned
    int32_t iBufferCapacity = 0;  // bytes
    int32_t iTableBytes = 0;     // size of the table in the file
};

class CCodePage : public CBase {
public:
    CCodePage();
    ~CCodePage() override;

    TCodePageSlot* Active();
    // 1 when the code page is ready, 0 on failure or for a negative kind.
    int32_t SetActive(const Tdes& aFolder, int32_t aKind);
    // A slot holding the kind for one conversion; the active slot stays.
    TCodePageSlot* Get(const Tdes& aFolder, int32_t aKind);
    int32_t Load(TCodePageSlot& aSlot, const Tdes& aFolder, int32_t aKind);
    int32_t LoadTable(TCodePageSlot& aSlot);

    // Decodes one character from at most aAvailable bytes: the number of
    // bytes used, or 0 when they are no mapped character (aCode then holds
    // the first byte).
    int32_t ToUnicode(TCodePageSlot& aSlot, uint32_t& aCode, const uint8_t* aBytes, int32_t aAvailable);
    // Encodes one code point into aOut (room for 3 bytes); the byte count.
    int32_t FromUnicode(TCodePageSlot& aSlot, uint8_t* aOut, uint32_t aCodePoint);
    // -1, 0 or 1 in the code page's byte order.
    int32_t CompareCodes(TCodePageSlot& aSlot, uint32_t aA, uint32_t aB);
    int32_t CompareTexts(TCodePageSlot& aSlot, const Tdes& aA, const Tdes& aB);
    // Converts aLength bytes (0 or less: up to the NUL) into aOut, which is
    // NUL-terminated; 1, or 0 for empty input or when memory runs out. The
    // input may be aOut's own data.
    int32_t ToTdes(TCodePageSlot& aSlot, Tdes& aOut, const uint8_t* aBytes, int32_t aLength);

private:
    bool TableUsable(TCodePageSlot& aSlot);

    TCodePageSlot iSlots[2];
    int32_t iActive = -1;
    uint8_t* iExtra = nullptr;  // a further owned buffer; no operation uses it
    int32_t iExtraSize = 0;
};
