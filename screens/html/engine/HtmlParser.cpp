#include "screens/html/engine/HtmlParser.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/text/CodePage.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Palette.h"

using namespace html;

namespace {

bool IsSpace(uint8_t aByte) { return aByte == ' ' || aByte == '\t' || aByte == '\r' || aByte == '\n' || aByte == '\f'; }
uint8_t Upper(uint8_t aByte) { return (aByte >= 'a' && aByte <= 'z') ? uint8_t(aByte - 32) : aByte; }
bool EqualsNoCase(const uint8_t* aText, int32_t aLength, const char* aWord) {
    const int32_t n = int32_t(std::strlen(aWord));
    if (n != aLength) return false;
    for (int32_t i = 0; i < n; ++i)
        if (Upper(aText[i]) != Upper(uint8_t(aWord[i]))) return false;
    return true;
}
bool StartsNoCase(const uint8_t* aText, const uint8_t* aEnd, const char* aWord) {
    for (int32_t i = 0; aWord[i]; ++i)
        if (aText + i >= aEnd || Upper(aText[i]) != Upper(uint8_t(aWord[i]))) return false;
    return true;
}
int32_t Clamp(int32_t aValue, int32_t aLow, int32_t aHigh) { return aValue < aLow ? aLow : aValue > aHigh ? aHigh : aValue; }
int32_t ParseNumber(const uint8_t* aText, int32_t aLength, bool* aPercent = nullptr, bool* aSigned = nullptr) {
    int32_t i = 0, sign = 1, value = 0;
    while (i < aLength && IsSpace(aText[i])) ++i;
    if (i < aLength && (aText[i] == '+' || aText[i] == '-')) {
        if (aSigned) *aSigned = true;
        if (aText[i] == '-') sign = -1;
        ++i;
    }
    while (i < aLength && aText[i] >= '0' && aText[i] <= '9') {
        if (value < 100000000) value = value * 10 + (aText[i] - '0');
        ++i;
    }
    if (aPercent) *aPercent = i < aLength && aText[i] == '%';
    return sign * value;
}

// The CJK punctuation that may stand inside a run.
bool IsKeptInRun(uint32_t aCodePoint) {
    return aCodePoint == 0x3001 || aCodePoint == 0x3002 || aCodePoint == 0xFF01 || aCodePoint == 0xFF0C ||
           aCodePoint == 0xFF1A || aCodePoint == 0xFF1B || aCodePoint == 0xFF1F;
}

struct TNamedColour {
    const char* iName;
    uint32_t iRgb;
};
constexpr TNamedColour KColours[] = {
    {"RED", 0xFF0000},   {"BLUE", 0x0000FF},   {"GRAY", 0x808080},   {"LIME", 0x00FF00},   {"NAVY", 0x000080},
    {"TEAL", 0x008080},  {"AQUA", 0x00FFFF},   {"GREEN", 0x008000},  {"BLACK", 0x000000},  {"WHITE", 0xFFFFFF},
    {"BROWN", 0xA52829}, {"ORANGE", 0xFFA000}, {"YELLOW", 0xFFFF00}, {"PURPLE", 0x800080}, {"SILVER", 0xC0C0C0},
    {"MAROON", 0x800000}, {"OLIVE", 0x808000}, {"FUCHSIA", 0xFF00FF}, {"DARKGREEN", 0x006400},
    {"LIGHTGREY", 0xD6D3D6},
};

struct TCharsetNames {
    int32_t iKind;
    const char* iNames;  // separated by spaces
};
constexpr TCharsetNames KCharsets[] = {
    {1, "UTF8 L1 819 CP819 LATIN1 IBM819 IBM1208 ISO88591 ISOIR100 WINDOWS65001"},
    {2, "BIG5 CP950 XXBIG5 CNBIG5 CSBIG5 IBM950 IBM1373 BIG5HKSCS WINDOWS950"},
    {3, "GBK CNGB MS936 CP936 EUCCN XEUCCN CP1386 GB2312 GB18030 CHINESE IBM1383 IBM1386 IBM1392 IBM5478 ISO4873 "
        "ISOIR58 CSGB2312 GB231280 CSGB231280 WINDOWS936 WINDOWS54936 CSISO58GB231280"},
    {4, "CP1253 IBM5349 MSGREEK WINDOWS1253"},
    {5, "CP737 IBM737"},
    {6, "869 CPGR CP869 IBM869 CSIBM869"},
    {7, "GREEK IBM813 GREEK8 ECMA118 ELOT928 ISO88597 ISOIR126 WINDOWS28597 CSISOLATINGREEK"},
    {8, "MSCYRL CP1251 XCP1251 WINDOWS1251"},
    {9, "KOI8U KOI8RU WINDOWS21866"},
    {10, "KOI KOI8 KOI8R IBM878 CSKOI8R CP20866 WINDOWS20866"},
    {11, "L5 IBM915 CYRILLIC ISO88595 ISOIR144 CSISOLATIN5 WINDOWS28595 CSISOLATINCYRILLIC"},
};

// Single-character entities: N, the name with its "&", "=", the byte.
const char KEntityTable[] =
    "5&nbsp= 4&amp=&5&quot=\"3&gt=>3&lt=<7&brvbar=|6&szlig=\xDF"
    "7&ccedil=\xE7"
    "7&Ccedil=\xC7"
    "6&AElig=\xC6"
    "6&aelig=\xE6"
    "5&Auml=\xC4"
    "5&auml=\xE4"
    "5&Euml=\xCB"
    "5&Iuml=\xCF"
    "5&Ouml=\xD6"
    "5&uuml=\xFC"
    "5&yuml=y5&Uuml=\xDC"
    "5&euml=\xEB"
    "5&iuml=\xEF"
    "5&ouml=\xF6"
    "6&Acirc=\xC2"
    "6&Ecirc=\xCA"
    "6&Icirc=\xCE"
    "6&Ocirc=\xD4"
    "6&Ucirc=\xDB"
    "6&acirc=\xE2"
    "6&ecirc=\xEA"
    "6&icirc=\xEE"
    "6&ocirc=\xF4"
    "6&ucirc=\xFB"
    "7&Agrave=\xC0"
    "7&Egrave=\xC8"
    "7&Igrave=\xCC"
    "7&Ograve=\xD2"
    "7&Ugrave=\xD9"
    "7&agrave=\xE0"
    "7&egrave=\xE8"
    "7&igrave=\xEC"
    "7&ograve=\xF2"
    "7&ugrave=\xF9"
    "7&Aacute=\xC1"
    "7&Eacute=\xC9"
    "7&Iacute=\xCD"
    "7&Oacute=\xD3"
    "7&Uacute=\xDA"
    "7&Yacute=\xDD"
    "7&aacute=\xE1"
    "7&eacute=\xE9"
    "7&iacute=\xED"
    "7&oacute=\xF3"
    "7&uacute=\xFA"
    "7&yacute=\xFD"
    "7&Atilde=\xC3"
    "7&Ntilde=\xD1"
    "7&Otilde=\xD5"
    "7&atilde=\xE3"
    "7&ntilde=\xF1"
    "7&otilde=\xF5"
    "6&Aring=\xC5"
    "6&aring=\xE5"
    "7&Oslash=\xD8"
    "7&oslash=\xF8"
    "4&ETH=\xD0"
    "4&eth=\xF0"
    "6&THORN=\xDE"
    "6&thorn=\xFE"
    "5&cent=\xA2"
    "6&pound=\xA3"
    "6&iexcl=\xA1"
    "7&iquest=\xBF"
    "5&ordm=\xBA"
    "4&deg=\xBA"
    "5&euro=E6&times=x5&circ=^6&tilde=~6&ndash=-6&mdash=-6&lsquo='6&rsquo='6&sbquo='6&ldquo=\"6&rdquo=\"6&bdquo=\""
    "6&laquo=<7&lsaquo=<6&raquo=>7&rsaquo=>5&ensp= 5&emsp= 7&thinsp= 5&macr=-5&sect=$";

// Several-character entities: N, M, the name, the M characters.
const char KEntityTextTable[] =
    "64&trade(TM)62&OEligOE62&oeligoe53&copy(c)43&reg(R)40&shy"
    "73&plusmn+/-73&frac141/473&frac121/273&frac343/4"
    "53&sup1(1)53&sup2(2)53&sup3(3)";

}  // namespace

const char* CHtmlParser::HtmlEntityTable() { return KEntityTable; }
const char* CHtmlParser::HtmlEntityTextTable() { return KEntityTextTable; }

uint8_t CHtmlParser::MapByte(uint8_t aByte) {
    if (aByte == 160) return ' ';
    if ((aByte >= 127 && aByte <= 159) || (aByte >= 164 && aByte <= 166) || (aByte >= 168 && aByte <= 170) ||
        (aByte >= 176 && aByte <= 182) || aByte == 184 || aByte == 185 || aByte == 187 || aByte == 188)
        return '?';
    if (aByte == 183) return '*';
    if (aByte == 215) return 'x';
    if (aByte == 247) return ':';
    if (aByte == 255) return 'y';
    return aByte;
}

CHtmlParser::~CHtmlParser() { Free(); }

void CHtmlParser::Free() {
    std::free(iBuffer);
    iBuffer = nullptr;
    iCapacity = iPos = iEnd = 0;
}

// ---- writing

bool CHtmlParser::Ensure(int32_t aBytes) {
    if (iFull) return false;
    if (iPos + aBytes + KReserve <= iCapacity) return true;
    const int32_t grown = iCapacity + KGrowStep + aBytes;
    auto* bigger = static_cast<uint8_t*>(std::realloc(iBuffer, size_t(grown)));
    if (!bigger) {
        iFull = true;
        return iPos + aBytes + 64 <= iCapacity;  // what the reserve still holds
    }
    iBuffer = bigger;
    iCapacity = grown;
    return true;
}

void CHtmlParser::Counted() {
    ++iItems;
    if (iItems >= KMaxBlockItems) CloseBlock(false);
}

void CHtmlParser::Record(uint8_t aRecord) {
    Flush();
    Byte(aRecord);
    Counted();
}


TStyle CHtmlParser::CurrentStyle() const {
    TStyle style;
    style.iAlign = iAlign;
    style.iUnderline = iUnderline ? 1 : 0;
    style.iBold = iBold ? 1 : 0;
    style.iItalic = iItalic ? 1 : 0;
    style.iCentring = iCentre ? 1 : 0;
    style.iStrike = iStrike ? 1 : 0;
    style.iIndent = iDepth;
    style.iSize = uint8_t(Clamp(iSize, 0, 7));
    style.iFontColour = iFontColour;
    style.iSuper = iSuper;
    style.iSpanColour = iSpanColour;
    style.iLink = iLink;
    return style;
}

void CHtmlParser::ResetStyle() {
    iAlign = 0;
    iBold = iHeadingBold = iUnderline = iItalic = iStrike = iCentre = 0;
    iBig = iSmall = 0;
    iSuper = 0;
    iDepth = 0;
    iSize = 3;
    iFontColour = iSpanColour = KNoColour;
    iLink = 0;
    iFontRecord = iSpanRecord = 0;
    iSpanDepth = 0;
    iSpanRecords = 0;
}

void CHtmlParser::CloseBlock(bool aLast) {
    Flush();
    if (!aLast && iItems == 0) return;  // nothing since the last break
    if (aLast && iItems == 0 && iHeader > 0) {
        // The block opened by the last break stayed empty: it becomes the
        // empty last block itself.
        const int32_t back = int32_t(Get24(iBuffer + iHeader + 3));
        iPos = iHeader;
        Put24(iBuffer + iPos, 0);
        Put24(iBuffer + iPos + 3, uint32_t(back));
        iLastContent = iHeader - back;
        iPos += KBlockHeader;
        return;
    }
    const uint32_t length = uint32_t(iPos - iHeader);
    Put24(iBuffer + iHeader, length | (iHeaderStyle ? KStyleFollows : 0));
    iLastContent = iHeader;
    iHeader = iPos;
    Put24(iBuffer + iPos, 0);
    Put24(iBuffer + iPos + 3, length);
    iPos += KBlockHeader;
    iItems = 0;
    iHeaderStyle = false;
    if (aLast) return;
    const TStyle style = CurrentStyle();
    if (!style.IsDefault()) {
        iPos += WriteStyle(style, iBuffer + iPos);
        iHeaderStyle = true;
    }
}

void CHtmlParser::AfterBreakInCell() {
    if (!iInCell) return;
    Flush();
    Byte(EHtmlCellMarker);
    Byte(uint8_t(iCells > 0 ? iCells - 1 : 0));
    Byte(iCellBackground);
    Offset(uint32_t(iTableRecord));
    ++iItems;
}

void CHtmlParser::HardBreak() {
    if (iInCell) {
        SoftBreak();
        return;
    }
    CloseBlock(false);
}

void CHtmlParser::SoftBreak() {
    Flush();
    if (iItems >= KSoftBlockItems) CloseBlock(false);
    AfterBreakInCell();
}

// ---- runs

void CHtmlParser::AppendTextByte(uint8_t aByte) {
    if (iRunStart >= 0 && iRunLength >= KRunMax) Flush();
    if (iRunStart < 0) {
        iRunStart = iPos++;
        iRunLength = 0;
    }
    Byte(aByte);
    ++iRunLength;
    iSpaced = false;
}

void CHtmlParser::AppendRaw(const uint8_t* aBytes, int32_t aCount) {
    if (iRunStart >= 0 && iRunLength + aCount > KRunMax) Flush();
    for (int32_t i = 0; i < aCount; ++i) AppendTextByte(aBytes[i]);
}

void CHtmlParser::AppendUtf8(uint32_t aCodePoint) {
    if (aCodePoint < 128) {
        AppendTextByte(uint8_t(aCodePoint));
        return;
    }
    uint8_t bytes[4];
    const int32_t count = EncodeUtf8Char(bytes, aCodePoint);
    if (count >= 3 && !IsKeptInRun(aCodePoint)) Flush();
    AppendRaw(bytes, count);
}

void CHtmlParser::Flush() {
    if (iRunStart < 0) return;
    if (iRunLength == 0) {
        iPos = iRunStart;
        iRunStart = -1;
        return;
    }
    iBuffer[iRunStart] = uint8_t(iRunLength);
    iLastSpaceable = iRunStart;
    iLastIsImage = false;
    const uint8_t last = iBuffer[iPos - 1];
    iRunStart = -1;
    iRunLength = 0;
    Counted();
    if (iItems >= KSentenceBlockItems && (last == '.' || last == '!' || last == '?')) {
        CloseBlock(false);
        AfterBreakInCell();
    }
}

void CHtmlParser::MarkSpace() {
    Flush();
    if (iSpaced) return;
    if (iLastSpaceable >= 0) iBuffer[iLastSpaceable] |= iLastIsImage ? KImageSpace : KRunSpace;
    iSpaced = true;
}

void CHtmlParser::Whitespace() { MarkSpace(); }

// ---- the pass

int32_t CHtmlParser::Parse(uint8_t* aText, int32_t aLength, int32_t aPlainText, const CPalette* aPalette,
                           int32_t aCharset, CCodePage* aCodePages, const Tdes* aCodePageFolder) {
    Free();
    if (aLength < 0) aLength = 0;
    const int32_t initial = (aLength / 1024 + aLength / 10240 + 8) * 1024;
    iBuffer = static_cast<uint8_t*>(std::malloc(size_t(initial)));
    if (!iBuffer) return -1;
    iCapacity = initial;
    iPos = iHeader = iEnd = iLastContent = 0;
    iFull = false;
    iFirstAnchor = -1;
    iLastAnchor = 0;
    iItems = 0;
    iHeaderStyle = false;
    iRunStart = -1;
    iRunLength = 0;
    iLastSpaceable = -1;
    iLastIsImage = false;
    iSpaced = true;
    ResetStyle();
    iBaseSize = 3;
    iLastImage = 0;
    for (TList& list : iLists) list = TList();
    iListLevel = 0;
    iDefinitionOpen = iTermOpen = false;
    iInTable = iInRow = iInCell = false;
    iIgnoredTables = 0;
    iRows = iCells = iWidestRow = 0;
    iTableRecord = iRowMarker = 0;
    iTablePixels = 0;
    iRowBackground = iCellBackground = KNoColour;
    iPalette = aPalette;
    iCodePages = aCodePages;
    iCodePageFolder = aCodePageFolder;
    iAbort = false;
    iBackground = 0;
    iThemeBackground = 0;
    iLinkColour = 95;
    iTextColour = 215;
    iPlain = aPlainText;
    iCharset = aCharset;
    iCharsetKnown = aCharset != KCharsetCodePage;

    // The first block's header.
    Put24(iBuffer, 0);
    Put24(iBuffer + 3, 0);
    iPos = KBlockHeader;

    // Up to the zero byte; a byte-order mark chooses the charset.
    int32_t length = 0;
    if (iCharset == KCharsetUtf16 && aPlainText) {
        while (length + 1 < aLength && (aText[length] || aText[length + 1])) length += 2;
    } else {
        while (length < aLength && aText[length]) ++length;
    }
    iText = aText;
    iTextEnd = aText + length;
    if (length >= 2 && aText[0] == 0xFF && aText[1] == 0xFE) {
        iCharset = KCharsetUtf16;
        iCharsetKnown = true;
        iText += 2;
        if (aPlainText) {
            length = 2;
            while (length + 1 < aLength && (aText[length] || aText[length + 1])) length += 2;
            iTextEnd = aText + length;
        }
    } else if (length >= 3 && aText[0] == 0xEF && aText[1] == 0xBB && aText[2] == 0xBF) {
        iCharset = KCharsetUtf8;
        iCharsetKnown = true;
        iText += 3;
    }

    if (!aPlainText) ParseHtml();
    else if (iCharset == KCharsetUtf16) ParsePlain16();
    else ParsePlain();

    Flush();
    if (iInTable) TableEnd();
    CloseBlock(true);
    iEnd = iPos;
    return iEnd;
}

int32_t CHtmlParser::DecodeText(const uint8_t* aAt) {
    const int32_t available = int32_t(iTextEnd - aAt);
    if (iCharset == KCharsetCodePage && iCodePages) {
        if (TCodePageSlot* slot = iCodePages->Active()) {
            uint32_t code = 0;
            const int32_t used = iCodePages->ToUnicode(*slot, code, aAt, available);
            if (used > 1 || (used == 1 && code != *aAt)) {
                AppendUtf8(code);
                return used;
            }
        }
    } else if (iCharset == KCharsetUtf8 || iCharset == KCharsetUtf16) {
        uint32_t code = 0;
        const int32_t count = *aAt >= 0x80 ? DecodeUtf8Char(code, aAt, available) : 0;
        if (count >= 2) {
            if (count >= 3 && !IsKeptInRun(code)) Flush();
            AppendRaw(aAt, count);
            return count;
        }
    }
    AppendTextByte(MapByte(*aAt));
    return 1;
}

void CHtmlParser::ParsePlain() {
    const uint8_t* p = iText;
    while (p < iTextEnd && !iAbort) {
        if (!Ensure(0)) break;
        const uint8_t c = *p;
        if (c == '\r' || c == '\n') {
            p += (c == '\r' && p + 1 < iTextEnd && p[1] == '\n') ? 2 : 1;
            Record(EHtmlLineBreak);
            iSpaced = true;
            SoftBreak();
            continue;
        }
        if (c == ' ' || c == '\t') {
            int32_t count = 0;
            while (p < iTextEnd && (*p == ' ' || *p == '\t')) {
                ++count;
                ++p;
            }
            for (int32_t i = 1; i < count && iRunStart >= 0; ++i) AppendTextByte(' ');
            MarkSpace();
            continue;
        }
        p += DecodeText(p);
    }
}

void CHtmlParser::ParsePlain16() {
    const uint8_t* p = iText;
    while (p + 1 < iTextEnd + 1 && p < iTextEnd && !iAbort) {
        if (!Ensure(0)) break;
        const uint32_t unit = uint32_t(p[0] | p[1] << 8);
        p += 2;
        if (unit == '\r' || unit == '\n') {
            if (unit == '\r' && p + 1 < iTextEnd && p[0] == '\n' && p[1] == 0) p += 2;
            Record(EHtmlLineBreak);
            iSpaced = true;
            SoftBreak();
        } else if (unit == ' ' || unit == '\t') {
            int32_t count = 1;
            while (p + 1 < iTextEnd && p[1] == 0 && (p[0] == ' ' || p[0] == '\t')) {
                ++count;
                p += 2;
            }
            for (int32_t i = 1; i < count && iRunStart >= 0; ++i) AppendTextByte(' ');
            MarkSpace();
        } else if (unit < 255) {
            AppendTextByte(MapByte(uint8_t(unit)));
        } else {
            if (iRunStart >= 0 && iRunLength > 27) Flush();
            AppendUtf8(unit);
        }
    }
}

void CHtmlParser::ParseHtml() {
    const uint8_t* p = iText;
    while (p < iTextEnd && !iAbort) {
        if (!Ensure(0)) break;
        const uint8_t c = *p;
        if (c == '<') {
            const uint8_t next = p + 1 < iTextEnd ? p[1] : 0;
            if (next == '!') {
                p = SkipComment(p);
                continue;
            }
            if (next == '/' || (next >= 'A' && next <= 'z')) {
                p = Tag(p);
                continue;
            }
        }
        if (c == '&') {
            p = Entity(p);
            continue;
        }
        if (IsSpace(c)) {
            Whitespace();
            ++p;
            continue;
        }
        if (iInTable && !iInCell) {  // between a table's structure tags
            ++p;
            continue;
        }
        p += DecodeText(p);
    }
}

const uint8_t* CHtmlParser::SkipComment(const uint8_t* aAt) {
    const uint8_t* p = aAt + 2;
    if (p + 1 < iTextEnd && p[0] == '-' && p[1] == '-') {
        for (const uint8_t* q = p + 2; q + 2 < iTextEnd; ++q)
            if (q[0] == '-' && q[1] == '-' && q[2] == '>') return q + 3;
        while (p < iTextEnd && *p != '>') ++p;
        return p < iTextEnd ? p + 1 : p;
    }
    bool quoted = false;
    uint8_t quote = 0;
    uint8_t before = ' ';
    for (; p < iTextEnd; ++p) {
        const uint8_t c = *p;
        if (quoted) {
            if (c == quote) quoted = false;
        } else if ((c == '"' || c == '\'') && (IsSpace(before) || before == '=')) {
            quoted = true;
            quote = c;
        } else if (c == '>') {
            return p + 1;
        }
        before = c;
    }
    return p;
}

const uint8_t* CHtmlParser::SkipToEndTag(const uint8_t* aAt, const char* aName) {
    for (const uint8_t* p = aAt; p + 1 < iTextEnd; ++p) {
        if (p[0] != '<' || p[1] != '/') continue;
        const uint8_t* q = p + 2;
        while (q < iTextEnd && IsSpace(*q)) ++q;
        if (!StartsNoCase(q, iTextEnd, aName)) continue;
        while (q < iTextEnd && *q != '>') ++q;
        return q < iTextEnd ? q + 1 : q;
    }
    return iTextEnd;
}

const uint8_t* CHtmlParser::Tag(const uint8_t* aAt) {
    Flush();
    uint8_t* p = const_cast<uint8_t*>(aAt) + 1;
    uint8_t* const end = const_cast<uint8_t*>(iTextEnd);
    const bool closing = *p == '/';
    if (closing) {
        ++p;
        while (p < end && IsSpace(*p)) ++p;
    }
    char name[16];
    int32_t nameLength = 0;
    while (p < end && !IsSpace(*p) && *p != '>' && !(*p == '/' && p + 1 < end && p[1] == '>')) {
        *p = Upper(*p);
        if (nameLength < int32_t(sizeof(name)) - 1) name[nameLength] = char(*p);
        ++nameLength;
        ++p;
    }
    if (nameLength >= int32_t(sizeof(name))) nameLength = 0;  // no tag this parser knows
    name[nameLength] = 0;
    iAttributeCount = 0;
    while (p < end && *p != '>') {
        if (IsSpace(*p) || *p == '/') {
            ++p;
            continue;
        }
        uint8_t* attribute = p;
        while (p < end && !IsSpace(*p) && *p != '=' && *p != '>') {
            *p = Upper(*p);
            ++p;
        }
        TAttribute entry{attribute, int32_t(p - attribute), nullptr, 0};
        while (p < end && IsSpace(*p)) ++p;
        if (p < end && *p == '=') {
            ++p;
            while (p < end && IsSpace(*p)) ++p;
            if (p < end && (*p == '"' || *p == '\'')) {
                const uint8_t quote = *p++;
                entry.iValue = p;
                while (p < end && *p != quote) ++p;
                entry.iValueLength = int32_t(p - entry.iValue);
                if (p < end) ++p;
            } else {
                entry.iValue = p;
                while (p < end && !IsSpace(*p) && *p != '>') ++p;
                entry.iValueLength = int32_t(p - entry.iValue);
            }
            if (entry.iValueLength > 255) entry.iValueLength = 255;
        }
        if (entry.iNameLength == 0) {
            ++p;
            continue;
        }
        if (iAttributeCount < KMaxAttributes) iAttributes[iAttributeCount++] = entry;
    }
    const uint8_t* after = p < end ? p + 1 : p;
    if (nameLength == 0) return after;
    if (!closing) {
        static const char* const KSkipped[] = {"TITLE", "STYLE", "SCRIPT", "APPLET"};
        for (const char* skipped : KSkipped)
            if (!std::strcmp(name, skipped)) return SkipToEndTag(after, skipped);
        if (!std::strcmp(name, "HEAD") && iCharsetKnown) return SkipToEndTag(after, "HEAD");
    }
    OpenTag(name, closing);
    return after;
}

const uint8_t* CHtmlParser::Entity(const uint8_t* aAt) {
    const uint8_t* p = aAt + 1;
    if (p < iTextEnd && *p == '#') {
        ++p;
        uint32_t value = 0;
        if (p < iTextEnd && (*p == 'x' || *p == 'X')) {
            ++p;
            for (; p < iTextEnd; ++p) {
                const uint8_t c = *p;
                const int32_t digit = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                      : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
                if (digit < 0) break;
                if (value < 0x1000000) value = value * 16 + uint32_t(digit);
            }
        } else {
            for (; p < iTextEnd && *p >= '0' && *p <= '9'; ++p)
                if (value < 0x1000000) value = value * 10 + uint32_t(*p - '0');
        }
        if (p < iTextEnd && *p == ';') ++p;
        if (value <= 32) AppendTextByte(' ');
        else if (value <= 255) AppendTextByte((value >= 171 && value <= 175) ? uint8_t(value) : MapByte(uint8_t(value)));
        else if (value <= 0xFFFF) AppendUtf8(value);
        else AppendTextByte('?');
        return p;
    }
    const int32_t available = int32_t(iTextEnd - aAt);
    for (const char* e = KEntityTable; *e;) {
        const int32_t n = *e - '0';
        const char* name = e + 1;
        const uint8_t replacement = uint8_t(name[n + 1]);
        e = name + n + 2;
        if (n <= available && !std::memcmp(aAt, name, size_t(n))) {
            p = aAt + n;
            if (p < iTextEnd && *p == ';') ++p;
            AppendTextByte(replacement);
            return p;
        }
    }
    for (const char* e = KEntityTextTable; *e;) {
        const int32_t n = e[0] - '0', m = e[1] - '0';
        const char* name = e + 2;
        const char* replacement = name + n;
        e = replacement + m;
        if (n <= available && !std::memcmp(aAt, name, size_t(n))) {
            p = aAt + n;
            if (p < iTextEnd && *p == ';') ++p;
            for (int32_t i = 0; i < m; ++i) AppendTextByte(uint8_t(replacement[i]));
            return p;
        }
    }
    if (iInTable && !iInCell) return aAt + 1;
    AppendTextByte('&');
    return aAt + 1;
}

// ---- attributes

const CHtmlParser::TAttribute* CHtmlParser::Attribute(const char* aName) const {
    for (int32_t i = 0; i < iAttributeCount; ++i)
        if (EqualsNoCase(iAttributes[i].iName, iAttributes[i].iNameLength, aName)) return &iAttributes[i];
    return nullptr;
}

bool CHtmlParser::AttributeIs(const char* aName, const char* aValue) const {
    const TAttribute* a = Attribute(aName);
    return a && a->iValue && EqualsNoCase(a->iValue, a->iValueLength, aValue);
}

int32_t CHtmlParser::AttributeInt(const char* aName, int32_t aDefault) const {
    const TAttribute* a = Attribute(aName);
    if (!a || !a->iValue) return aDefault;
    return ParseNumber(a->iValue, a->iValueLength);
}

bool CHtmlParser::ColourText(const uint8_t* aText, int32_t aLength, uint8_t& aOut) const {
    while (aLength > 0 && IsSpace(*aText)) {
        ++aText;
        --aLength;
    }
    uint32_t rgb = 0;
    if (aLength > 0 && aText[0] == '#') {
        for (int32_t i = 0; i < 6; ++i) {
            int32_t digit = 0;
            if (i + 1 < aLength) {
                const uint8_t c = aText[i + 1];
                digit = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 0;
            }
            rgb = rgb << 4 | uint32_t(digit);
        }
    } else {
        bool found = false;
        for (const TNamedColour& colour : KColours)
            if (EqualsNoCase(aText, aLength, colour.iName)) {
                rgb = colour.iRgb;
                found = true;
                break;
            }
        if (!found) return false;
    }
    if (!iPalette) return false;
    aOut = uint8_t(iPalette->NearestColourRgb(rgb));
    return true;
}

bool CHtmlParser::Colour(const TAttribute* aAttribute, uint8_t& aOut) const {
    return aAttribute && aAttribute->iValue && ColourText(aAttribute->iValue, aAttribute->iValueLength, aOut);
}

void CHtmlParser::Charset(const uint8_t* aText, int32_t aLength) {
    char name[40];
    int32_t n = 0;
    for (int32_t i = 0; i < aLength && !IsSpace(aText[i]) && aText[i] != ';' && aText[i] != '"'; ++i) {
        if (aText[i] == '-' || aText[i] == '_') continue;
        if (n < int32_t(sizeof(name)) - 1) name[n++] = char(Upper(aText[i]));
    }
    name[n] = 0;
    if (!n) return;
    for (const TCharsetNames& names : KCharsets) {
        for (const char* w = names.iNames; *w;) {
            const char* e = std::strchr(w, ' ');
            const int32_t length = e ? int32_t(e - w) : int32_t(std::strlen(w));
            if (length == n && !std::memcmp(w, name, size_t(n))) {
                iCharsetKnown = true;
                if (names.iKind == 1) {
                    iCharset = KCharsetUtf8;
                } else if (iCodePages && iCodePageFolder) {
                    iCharset = KCharsetCodePage;
                    iCodePages->SetActive(*iCodePageFolder, names.iKind);
                }
                return;
            }
            w = e ? e + 1 : w + length;
        }
    }
}

// ---- elements

void CHtmlParser::Counter(uint8_t& aCounter, bool aEnd, uint8_t aOn, uint8_t aOff) {
    if (!aEnd) {
        if (aCounter == 0) Record(aOn);
        if (aCounter < 255) ++aCounter;
    } else if (aCounter > 0) {
        if (--aCounter == 0) Record(aOff);
    }
}

void CHtmlParser::FontPush(int32_t aSize, uint8_t aColour) {
    Flush();
    const uint32_t record = uint32_t(iPos + 1);
    Byte(EHtmlFontPush);
    Offset(iFontRecord);
    Byte(aColour);
    Byte(uint8_t(Clamp(aSize, 0, 7)));
    iFontRecord = record;
    iSize = aSize;
    iFontColour = aColour;
    Counted();
}

void CHtmlParser::FontPop() {
    if (!iFontRecord) return;
    Flush();
    const uint32_t previous = Get24(iBuffer + iFontRecord);
    Byte(EHtmlFontPop);
    Offset(previous);
    iFontRecord = previous;
    if (previous) {
        iFontColour = iBuffer[previous + 3];
        iSize = iBuffer[previous + 4];
    } else {
        iFontColour = KNoColour;
        iSize = 3;
    }
    Counted();
}

void CHtmlParser::Heading(int32_t aLevel, bool aEnd) {
    if (!aEnd) {
        if (iBold == 0) Record(EHtmlBoldOn);
        ++iBold;
        ++iHeadingBold;
        FontPush(7 - aLevel, iFontColour);
    } else {
        if (iHeadingBold == 0) return;
        --iHeadingBold;
        if (--iBold == 0) Record(EHtmlBoldOff);
        FontPop();
    }
    Record(EHtmlLineBreak);
    Record(EHtmlLineBreak);
    SoftBreak();
}

void CHtmlParser::Paragraph(bool aEnd) {
    if (aEnd) {
        iAlign = 0;
        Record(EHtmlParaEnd);
    } else if (AttributeIs("ALIGN", "RIGHT")) {
        iAlign = 1;
        Record(EHtmlParaRight);
    } else if (AttributeIs("ALIGN", "CENTER")) {
        iAlign = 2;
        Record(EHtmlParaCentre);
    } else if (AttributeIs("ALIGN", "LEFT")) {
        iAlign = 3;
        Record(EHtmlParaLeft);
    } else if (AttributeIs("ALIGN", "JUSTIFY")) {
        iAlign = 4;
        Record(EHtmlParaJustify);
    } else {
        Record(EHtmlPara);
    }
    SoftBreak();
}

void CHtmlParser::LineBreak() {
    int32_t clear = 0;
    if (AttributeIs("CLEAR", "LEFT")) clear = 1;
    else if (AttributeIs("CLEAR", "RIGHT")) clear = 2;
    else if (AttributeIs("CLEAR", "ALL")) clear = 3;
    if (clear) {
        Flush();
        Byte(EHtmlClear);
        Byte(uint8_t(clear));
        Counted();
        HardBreak();
        return;
    }
    Record(EHtmlLineBreak);
    SoftBreak();
}

void CHtmlParser::Rule() {
    uint8_t flags = 0, colour = 0;
    int32_t thickness = AttributeInt("SIZE", 1);
    thickness = thickness <= 0 ? 1 : Clamp(thickness, 1, 63);
    if (thickness != 1) flags |= 0x40;
    if (Colour(Attribute("COLOR"), colour)) flags |= 0x80;
    int32_t percent = 0, pixels = 0;
    if (const TAttribute* width = Attribute("WIDTH"); width && width->iValue) {
        bool isPercent = false;
        const int32_t value = ParseNumber(width->iValue, width->iValueLength, &isPercent);
        if (value > 0) {
            if (isPercent) {
                percent = Clamp(value, 1, 100);
                flags |= 0x10;
            } else {
                pixels = Clamp(value, 1, 2047);
                flags |= 0x20;
            }
        }
    }
    if (AttributeIs("ALIGN", "RIGHT")) flags |= 0x08;
    else if (AttributeIs("ALIGN", "LEFT")) flags |= 0x04;
    if (!flags) {
        Record(EHtmlRule);
        return;
    }
    Flush();
    Byte(EHtmlRuleEx);
    Byte(flags);
    if (flags & 0x80) Byte(colour);
    if (flags & 0x40) Byte(uint8_t(thickness));
    if (flags & 0x10) Byte(uint8_t(percent));
    if (flags & 0x20) {
        Put16(iBuffer + iPos, uint32_t(pixels));
        iPos += 2;
    }
    Counted();
}

void CHtmlParser::Link(bool aEnd) {
    if (aEnd) {
        if (iLink) {
            Record(EHtmlLinkEnd);
            iLink = 0;
        }
        return;
    }
    if (const TAttribute* name = Attribute("NAME"); name && name->iValue) {
        const uint8_t* text = name->iValue;
        int32_t length = name->iValueLength;
        if (length > 0 && text[0] == '#') {
            ++text;
            --length;
        }
        Flush();
        const int32_t record = iPos;
        Byte(EHtmlAnchor);
        Byte(uint8_t(length));
        Offset(0);
        Put16(iBuffer + iPos, uint32_t(record - iHeader + 9));
        Put16(iBuffer + iPos + 2, uint32_t(iItems));
        iPos += 4;
        std::memcpy(iBuffer + iPos, text, size_t(length));
        iPos += length;
        if (iFirstAnchor < 0) iFirstAnchor = record;
        else Put24(iBuffer + iLastAnchor + 2, uint32_t(record));
        iLastAnchor = record;
        Counted();
    }
    if (const TAttribute* href = Attribute("HREF"); href && href->iValue) {
        if (iLink) Record(EHtmlLinkEnd);
        Flush();
        const int32_t record = iPos;
        Byte(EHtmlLink);
        Byte(uint8_t(href->iValueLength));
        for (int32_t i = 0; i < href->iValueLength; ++i)
            Byte(href->iValue[i] == '/' ? uint8_t(PathSeparator) : href->iValue[i]);
        iLink = uint32_t(record + 1);
        Counted();
    }
}

void CHtmlParser::List(bool aOrdered, bool aEnd) {
    if (!aEnd) {
        if (iDepth >= 255) return;
        HardBreak();
        ++iDepth;
        Record(aOrdered ? EHtmlOrderedOn : EHtmlListOn);
        if (iListLevel < 31) {
            ++iListLevel;
            TList& list = iLists[iListLevel];
            list.iType = 0;
            list.iNext = 1;
            list.iItemOpen = false;
            if (aOrdered) {
                list.iType = '1';
                if (const TAttribute* type = Attribute("TYPE"); type && type->iValue && type->iValueLength > 0) {
                    const uint8_t c = type->iValue[0];
                    if (c == '1' || c == 'A' || c == 'a' || c == 'I' || c == 'i') list.iType = c;
                }
                list.iNext = AttributeInt("START", 1);
                if (list.iNext < 1) list.iNext = 1;
            }
        }
        return;
    }
    if (iListLevel == 0) return;
    TList& list = iLists[iListLevel];
    if (list.iItemOpen) {
        Record(EHtmlItemEnd);
        if (iDepth > 0) --iDepth;
        list.iItemOpen = false;
    }
    --iListLevel;
    if (iDepth > 0) {
        --iDepth;
        Record(aOrdered ? EHtmlOrderedOff : EHtmlListOff);
    }
    HardBreak();
}

void CHtmlParser::ListItem(bool aEnd) {
    TList& list = iLists[iListLevel];
    if (list.iItemOpen) {
        Record(EHtmlItemEnd);
        if (iDepth > 0) --iDepth;
        list.iItemOpen = false;
    }
    if (aEnd || iDepth > 254) return;
    if (iListLevel > 0) {
        const int32_t value = AttributeInt("VALUE", 0);
        if (value >= 1) list.iNext = value;
        if (const TAttribute* type = Attribute("TYPE"); type && type->iValue && type->iValueLength > 0 && list.iType)
            list.iType = type->iValue[0];
    }
    if (iListLevel > 0 && list.iType) {
        Flush();
        Byte(EHtmlNumberedItem);
        Byte(list.iType);
        Put16(iBuffer + iPos, uint32_t(Clamp(list.iNext, 0, 0xFFFF)));
        iPos += 2;
        ++list.iNext;
        Counted();
    } else {
        Record(EHtmlBulletItem);
    }
    ++iDepth;
    list.iItemOpen = true;
}

void CHtmlParser::Indent(bool aEnd) {
    if (!aEnd) {
        if (iDepth > 254) return;
        HardBreak();
        ++iDepth;
        Record(EHtmlIndentOn);
    } else if (iDepth > 0) {
        --iDepth;
        Record(EHtmlIndentOff);
        HardBreak();
    }
}

void CHtmlParser::Span(bool aEnd) {
    if (aEnd) {
        if (iSpanDepth == 0) return;
        --iSpanDepth;
        const bool wrote = iSpanDepth < 32 && (iSpanRecords >> iSpanDepth & 1);
        if (iSpanDepth < 32) iSpanRecords &= ~(1u << iSpanDepth);
        if (!wrote || !iSpanRecord) return;
        Flush();
        const uint32_t previous = Get24(iBuffer + iSpanRecord);
        Byte(EHtmlSpanEnd);
        Offset(previous);
        iSpanRecord = previous;
        iSpanColour = previous ? iBuffer[previous + 3] : KNoColour;
        Counted();
        return;
    }
    uint8_t colour = 0;
    bool found = false;
    if (const TAttribute* style = Attribute("STYLE"); style && style->iValue) {
        const uint8_t* p = style->iValue;
        const uint8_t* end = p + style->iValueLength;
        while (p < end) {
            const uint8_t* itemEnd = p;
            while (itemEnd < end && *itemEnd != ';') ++itemEnd;
            const uint8_t* q = p;
            while (q < itemEnd && IsSpace(*q)) ++q;
            if (StartsNoCase(q, itemEnd, "color:") && ColourText(q + 6, int32_t(itemEnd - q - 6), colour)) found = true;
            p = itemEnd + 1;
        }
    }
    if (iSpanDepth < 32 && found) iSpanRecords |= 1u << iSpanDepth;
    ++iSpanDepth;
    if (!found) return;
    Flush();
    const uint32_t record = uint32_t(iPos + 1);
    Byte(EHtmlSpanColour);
    Offset(iSpanRecord);
    Byte(colour);
    iSpanRecord = record;
    iSpanColour = colour;
    iFontColour = KNoColour;
    Counted();
}

void CHtmlParser::Image() {
    const TAttribute* source = Attribute("SRC");
    if (!source || !source->iValue) source = Attribute("LOWSRC");
    const uint8_t* name = reinterpret_cast<const uint8_t*>("?");
    int32_t nameLength = 1;
    if (source && source->iValue) {
        name = source->iValue;
        nameLength = source->iValueLength;
    }
    int32_t width = -1, height = -1;
    if (const TAttribute* a = Attribute("WIDTH"); a && a->iValue) width = std::max(0, ParseNumber(a->iValue, a->iValueLength));
    if (const TAttribute* a = Attribute("HEIGHT"); a && a->iValue) height = std::max(0, ParseNumber(a->iValue, a->iValueLength));
    while (width > 1024 || height > 1024) {
        if (width > 0) width /= 2;
        if (height > 0) height /= 2;
    }
    uint8_t flags = 0;
    int32_t border = -1, hspace = -1, vspace = -1;
    if (Attribute("BORDER")) border = Clamp(AttributeInt("BORDER", 0), 0, 31), flags |= KImageBorder;
    if (Attribute("HSPACE")) hspace = Clamp(AttributeInt("HSPACE", 0), 0, 31), flags |= KImageHSpace;
    if (Attribute("VSPACE")) vspace = Clamp(AttributeInt("VSPACE", 0), 0, 31), flags |= KImageVSpace;
    if (AttributeIs("ALIGN", "RIGHT")) flags |= KImageFloatRight;
    else if (AttributeIs("ALIGN", "LEFT") || AttributeIs("ALIGN", "CENTER")) flags |= KImageFloatLeft;
    Flush();
    Byte(EHtmlImage);
    const int32_t flagsAt = iPos;
    Byte(flags);
    if (border >= 0) Byte(uint8_t(border));
    if (hspace >= 0) Byte(uint8_t(hspace));
    if (vspace >= 0) Byte(uint8_t(vspace));
    Put16(iBuffer + iPos, width < 0 ? KImageSizeUnknown : uint32_t(width));
    Put16(iBuffer + iPos + 2, height < 0 ? KImageSizeUnknown : uint32_t(height));
    iPos += 4;
    const uint32_t field = uint32_t(iPos);
    Offset(iLastImage);
    // An earlier image of the same name lends its record.
    uint32_t same = 0;
    for (uint32_t at = iLastImage; at && !same; at = Get24(iBuffer + at)) {
        const uint8_t length = iBuffer[at + 3];
        bool equal = length && length == nameLength;
        for (int32_t i = 0; equal && i < length; ++i) {
            const uint8_t stored = iBuffer[at + 4 + i];
            equal = stored == (name[i] == '/' ? uint8_t(PathSeparator) : name[i]);
        }
        if (equal) same = at;
    }
    if (same) {
        Byte(0);
        Offset(same);
    } else {
        Byte(uint8_t(nameLength));
        for (int32_t i = 0; i < nameLength; ++i) Byte(name[i] == '/' ? uint8_t(PathSeparator) : name[i]);
    }
    Byte(0);  // no image data in the record
    iLastImage = field;
    iLastSpaceable = flagsAt;
    iLastIsImage = true;
    iSpaced = false;
    Counted();
}

// ---- tables

void CHtmlParser::Table() {
    if (iIgnoredTables) {
        ++iIgnoredTables;
        return;
    }
    int32_t border = 0;
    if (const TAttribute* a = Attribute("BORDER")) border = a->iValue ? Clamp(AttributeInt("BORDER", 0), 0, 31) : 1;
    const int32_t padding = Clamp(AttributeInt("CELLPADDING", 0), 0, 31);
    const int32_t spacing = Clamp(AttributeInt("CELLSPACING", 0), 0, 31);
    uint8_t borderColour = 25, background = KNoColour;
    const bool colouredBorder = Colour(Attribute("BORDERCOLOR"), borderColour);
    const bool hasBackground = Colour(Attribute("BGCOLOR"), background);
    int32_t percent = 100, pixels = 0;
    if (const TAttribute* width = Attribute("WIDTH"); width && width->iValue) {
        bool isPercent = false;
        const int32_t value = ParseNumber(width->iValue, width->iValueLength, &isPercent);
        if (isPercent) percent = Clamp(value, 5, 100);
        else pixels = Clamp(value, 10, 1024);
    }
    if (pixels == 416 && border <= 1 && !colouredBorder && !hasBackground && padding == 0 && spacing == 0) {
        iIgnoredTables = 1;  // a frame for the text only
        return;
    }
    uint8_t frame = 0;
    if (border > 0) {
        if (AttributeIs("RULES", "ROWS")) frame |= KRulesNoColumnBars;
        else if (AttributeIs("RULES", "COLS")) frame |= KRulesNoRowBars;
        else if (AttributeIs("RULES", "GROUPS") || AttributeIs("RULES", "NONE")) frame |= KRulesNoColumnBars | KRulesNoRowBars;
        if (AttributeIs("FRAME", "VOID")) frame |= KFrameNoTop | KFrameNoBottom | KFrameNoLeft | KFrameNoRight;
        else if (AttributeIs("FRAME", "ABOVE")) frame |= KFrameNoBottom | KFrameNoLeft | KFrameNoRight;
        else if (AttributeIs("FRAME", "BELOW")) frame |= KFrameNoTop | KFrameNoLeft | KFrameNoRight;
        else if (AttributeIs("FRAME", "HSIDES")) frame |= KFrameNoLeft | KFrameNoRight;
        else if (AttributeIs("FRAME", "VSIDES")) frame |= KFrameNoTop | KFrameNoBottom;
        else if (AttributeIs("FRAME", "LHS")) frame |= KFrameNoTop | KFrameNoBottom | KFrameNoRight;
        else if (AttributeIs("FRAME", "RHS")) frame |= KFrameNoTop | KFrameNoBottom | KFrameNoLeft;
    }
    if (iInTable) TableEnd();
    Flush();
    const int32_t record = iPos;
    Byte(EHtmlTable);
    Byte(uint8_t(border));
    Byte(borderColour);
    Byte(uint8_t((iAlign == 1 ? 0x80 : iAlign == 2 ? 0x40 : 0) | padding));
    Byte(uint8_t(spacing));
    Byte(uint8_t(percent));
    Byte(uint8_t(pixels >> 8));
    Byte(uint8_t(pixels));
    Byte(background);
    Byte(frame);
    for (int32_t i = 0; i < KTableColumns; ++i) Byte(255);
    uint8_t style[16];
    const TStyle current = CurrentStyle();
    const int32_t styleLength = current.IsDefault() ? 0 : WriteStyle(current, style);
    Byte(uint8_t(styleLength));
    for (int32_t i = 0; i < styleLength; ++i) Byte(style[i]);
    Counted();
    iBeforeTable = TSaved{iAlign, iBold, iHeadingBold, iUnderline, iItalic, iStrike, iCentre, iSuper, iDepth,
                          iBig, iSmall, iSize, iFontColour, iSpanColour, iLink, iFontRecord, iSpanRecord,
                          iSpanDepth, iSpanRecords};
    ResetStyle();
    iInTable = true;
    iInRow = iInCell = false;
    iTableRecord = record;
    iTablePixels = pixels;
    iRows = iCells = iWidestRow = 0;
    iRowBackground = KNoColour;
    for (uint8_t& width : iColumnWidths) width = 255;
    Flush();
    iRowMarker = iPos;
    Byte(EHtmlRowMarker);
    Byte(1);
    Offset(uint32_t(record));
    Counted();
    CloseBlock(false);
}

void CHtmlParser::RowOpen() {
    if (iInRow) RowClose();
    iRowBackground = KNoColour;
    uint8_t colour = 0;
    if (Colour(Attribute("BGCOLOR"), colour)) iRowBackground = colour;
    Record(EHtmlRow);
    iInRow = true;
    iCells = 0;
}

void CHtmlParser::RowClose() {
    if (iInCell) CellClose();
    Record(EHtmlRowEnd);
    Flush();
    iRowMarker = iPos;
    Byte(EHtmlRowMarker);
    Byte(0);
    Offset(uint32_t(iTableRecord));
    Counted();
    ++iRows;
    if (iCells > iWidestRow) iWidestRow = iCells;
    iInRow = false;
    CloseBlock(false);
}

void CHtmlParser::CellOpen(bool aHeader) {
    if (iInCell) CellClose();
    if (!iInRow) {
        Record(EHtmlRow);
        iInRow = true;
        iCells = 0;
    }
    if (iCells >= KTableColumns) {
        const uint8_t background = iRowBackground;
        RowClose();
        Record(EHtmlRow);
        iInRow = true;
        iCells = 0;
        iRowBackground = background;
    }
    uint8_t align = aHeader ? 2 : 0;
    if (AttributeIs("ALIGN", "RIGHT")) align = 1;
    else if (AttributeIs("ALIGN", "CENTER")) align = 2;
    else if (AttributeIs("ALIGN", "LEFT")) align = 0;
    if (const TAttribute* width = Attribute("WIDTH"); width && width->iValue) {
        bool isPercent = false;
        int32_t value = ParseNumber(width->iValue, width->iValueLength, &isPercent);
        if (!isPercent) value = iTablePixels ? value * 100 / iTablePixels : value / 4;
        value = Clamp(value, 1, 100);
        uint8_t& column = iColumnWidths[iCells];
        if (column == 255 || value > column) column = uint8_t(value);
    }
    uint8_t background = iRowBackground;
    uint8_t colour = 0;
    if (Colour(Attribute("BGCOLOR"), colour)) background = colour;
    Flush();
    Byte(EHtmlCell);
    Byte(align);
    Counted();
    ResetStyle();
    iCellBackground = background;
    iInCell = true;
    ++iCells;
    AfterBreakInCell();
    if (aHeader) {
        iBold = 1;
        Record(EHtmlBoldOn);
    }
}

void CHtmlParser::CellClose() {
    if (!iInCell) return;
    Flush();
    Byte(EHtmlCellEnd);
    Byte(0);
    Byte(0);
    Byte(0);
    Counted();
    iInCell = false;
    ResetStyle();
}

void CHtmlParser::TableEnd() {
    if (!iInTable) {
        if (iIgnoredTables) --iIgnoredTables;
        return;
    }
    if (iInRow) RowClose();
    iBuffer[iRowMarker + 1] = 2;
    // The column widths sum to 100.
    uint8_t* widths = iBuffer + iTableRecord + KTableWidths;
    const int32_t columns = iWidestRow > 0 ? iWidestRow : 1;
    int32_t given = 0, missing = 0;
    for (int32_t c = 0; c < columns; ++c) {
        if (iColumnWidths[c] == 255 || iColumnWidths[c] < 3) ++missing;
        else given += iColumnWidths[c];
    }
    int32_t sum = 0;
    if (given + 3 * missing <= 100) {
        int32_t remaining = missing;
        int32_t used = given;
        for (int32_t c = 0; c < columns; ++c) {
            const bool hasWidth = !(iColumnWidths[c] == 255 || iColumnWidths[c] < 3);
            if (hasWidth) {
                widths[c] = iColumnWidths[c];
            } else {
                widths[c] = uint8_t((100 - used) / remaining);
                used += widths[c];
                --remaining;
            }
        }
        if (missing == 0 && given < 100) {
            const int32_t extra = (100 - given) / columns;
            for (int32_t c = 0; c < columns; ++c) widths[c] = uint8_t(widths[c] + extra);
        }
    } else {
        for (int32_t c = 0; c < columns; ++c) {
            const bool hasWidth = !(iColumnWidths[c] == 255 || iColumnWidths[c] < 3);
            widths[c] = hasWidth ? uint8_t(iColumnWidths[c] * (100 - 3 * missing) / given) : 3;
        }
    }
    for (int32_t c = 0; c + 1 < columns; ++c) sum += widths[c];
    widths[columns - 1] = uint8_t(std::max(0, 100 - sum));
    for (int32_t c = columns; c < KTableColumns; ++c) widths[c] = 0;
    Flush();
    Byte(EHtmlTableEnd);
    Offset(uint32_t(iTableRecord + KTableStyleLength));
    Counted();
    const TSaved& s = iBeforeTable;
    iAlign = s.iAlign;
    iBold = s.iBold;
    iHeadingBold = s.iHeadingBold;
    iUnderline = s.iUnderline;
    iItalic = s.iItalic;
    iStrike = s.iStrike;
    iCentre = s.iCentre;
    iSuper = s.iSuper;
    iDepth = s.iDepth;
    iBig = s.iBig;
    iSmall = s.iSmall;
    iSize = s.iSize;
    iFontColour = s.iFontColour;
    iSpanColour = s.iSpanColour;
    iLink = s.iLink;
    iFontRecord = s.iFontRecord;
    iSpanRecord = s.iSpanRecord;
    iSpanDepth = s.iSpanDepth;
    iSpanRecords = s.iSpanRecords;
    iInTable = iInRow = iInCell = false;
}

void CHtmlParser::OpenTag(const char* aName, bool aEnd) {
    auto is = [aName](const char* aTag) { return !std::strcmp(aName, aTag); };
    if (is("B") || is("STRONG")) {
        if (aEnd && iBold <= iHeadingBold) return;
        Counter(iBold, aEnd, EHtmlBoldOn, EHtmlBoldOff);
    } else if (is("U") || is("INS")) {
        Counter(iUnderline, aEnd, EHtmlUnderlineOn, EHtmlUnderlineOff);
    } else if (is("I") || is("EM") || is("CITE")) {
        Counter(iItalic, aEnd, EHtmlItalicOn, EHtmlItalicOff);
    } else if (is("S") || is("STRIKE") || is("DEL")) {
        Counter(iStrike, aEnd, EHtmlStrikeOn, EHtmlStrikeOff);
    } else if (is("CENTER")) {
        Counter(iCentre, aEnd, EHtmlCentreOn, EHtmlCentreOff);
        if (aEnd && iCentre == 0) iAlign = 0;
    } else if (is("SUP")) {
        if (!aEnd) {
            Record(EHtmlSuperOn);
            if (iSuper < 255) ++iSuper;
        } else if (iSuper > 0) {
            Record(EHtmlSuperOff);
            --iSuper;
        }
    } else if (is("BIG") || is("SMALL")) {
        int32_t& counter = is("BIG") ? iBig : iSmall;
        if (!aEnd) {
            ++counter;
            FontPush(iSize + (is("BIG") ? 1 : -1), iFontColour);
        } else if (counter > 0) {
            --counter;
            FontPop();
        }
    } else if (is("FONT") || is("BASEFONT")) {
        if (aEnd) {
            if (is("BASEFONT")) iBaseSize = 3;
            FontPop();
            return;
        }
        int32_t size = iSize;
        if (const TAttribute* a = Attribute("SIZE"); a && a->iValue) {
            bool relative = false;
            const int32_t value = ParseNumber(a->iValue, a->iValueLength, nullptr, &relative);
            size = Clamp(relative ? iBaseSize + value : value, 0, 7);
            if (is("BASEFONT")) iBaseSize = size;
        }
        uint8_t colour = iFontColour;
        Colour(Attribute("COLOR"), colour);
        FontPush(size, colour);
    } else if (aName[0] == 'H' && aName[1] >= '1' && aName[1] <= '6' && !aName[2]) {
        Heading(aName[1] - '0', aEnd);
    } else if (is("P") || is("DIV")) {
        Paragraph(aEnd);
    } else if (is("BR")) {
        LineBreak();
    } else if (is("HR")) {
        if (!aEnd) Rule();
    } else if (is("A")) {
        Link(aEnd);
    } else if (is("UL") || is("OL")) {
        List(is("OL"), aEnd);
    } else if (is("LI")) {
        ListItem(aEnd);
    } else if (is("DL")) {
        if (!aEnd) {
            SoftBreak();
            Record(EHtmlDefListOn);
            return;
        }
        if (iDefinitionOpen && iDepth > 0) Record(EHtmlDefinitionEnd), --iDepth;
        if (iTermOpen) Record(EHtmlTermEnd);
        iDefinitionOpen = iTermOpen = false;
        Record(EHtmlDefListOff);
        SoftBreak();
    } else if (is("DT") || is("DD")) {
        const bool term = is("DT");
        if (aEnd) {
            if (term && iTermOpen) Record(EHtmlTermEnd), iTermOpen = false;
            if (!term && iDefinitionOpen) {
                iDefinitionOpen = false;
                if (iDepth > 0) Record(EHtmlDefinitionEnd), --iDepth;
            }
            return;
        }
        if (iDefinitionOpen && iDepth > 0) Record(EHtmlDefinitionEnd), --iDepth;
        if (iTermOpen) Record(EHtmlTermEnd);
        iDefinitionOpen = iTermOpen = false;
        if (term) {
            Record(EHtmlTerm);
            iTermOpen = true;
        } else if (iDepth <= 254) {
            Record(EHtmlDefinition);
            ++iDepth;
            iDefinitionOpen = true;
        }
    } else if (is("DIR") || is("MENU") || is("BLOCKQUOTE")) {
        Indent(aEnd);
    } else if (is("SPAN")) {
        Span(aEnd);
    } else if (is("BODY")) {
        if (aEnd) return;
        uint8_t colour = 0;
        if (const TAttribute* a = Attribute("BGCOLOR"); a && a->iValue) {
            if (EqualsNoCase(a->iValue, a->iValueLength, "BG")) iThemeBackground = 1;
            else if (Colour(a, colour)) iBackground = colour;
        }
        if (Colour(Attribute("LINK"), colour)) iLinkColour = colour;
        if (Colour(Attribute("TEXT"), colour)) iTextColour = colour;
    } else if (is("META")) {
        if (aEnd || iCharsetKnown) return;
        if (const TAttribute* a = Attribute("CONTENT"); a && a->iValue) {
            for (int32_t i = 0; i < a->iValueLength; ++i)
                if (a->iValue[i] == '=') {
                    Charset(a->iValue + i + 1, a->iValueLength - i - 1);
                    break;
                }
        }
    } else if (is("ABORT")) {
        iAbort = true;
    } else if (is("IMG") || is("EMBED")) {
        if (!aEnd) Image();
    } else if (is("TABLE")) {
        if (aEnd) TableEnd();
        else Table();
    } else if (is("TR")) {
        if (!iInTable) return;
        if (aEnd) {
            if (iInRow) RowClose();
        } else {
            RowOpen();
        }
    } else if (is("TD") || is("TH")) {
        if (!iInTable) return;
        if (aEnd) CellClose();
        else CellOpen(is("TH"));
    }
}

void AppendHtmlText(Tdes& aOut, const Tdes& aText) {
    const int32_t length = aText.Length();
    for (int32_t i = 0; i < length; ++i) {
        const uint32_t code = aText.IsWide() ? DecodeWideChar(aText.CharAt(i)) : aText.CharAt(i);
        if (code < 256) {
            aOut.AppendChar(code);
            continue;
        }
        char entity[12];
        std::snprintf(entity, sizeof(entity), "&#%05u;", unsigned(code));
        aOut.AppendBytes(entity, int32_t(std::strlen(entity)));
    }
}
