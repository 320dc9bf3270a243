#include "ui/generic/RichText.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <strings.h>

#include "graphics/fonts/SpriteFont.h"
#include "graphics/canvas/Sprite.h"

namespace {

enum TTag : int32_t {
    ENone,
    EBreak,
    EBold,
    EBoldOff,
    EItalic,
    EItalicOff,
    EUnderline,
    EUnderlineOff,
    EAlign,
    EAlignOff,
    EFont,
    EFontOff,
    EAnchor,
    EAnchorOff,
    EImage,
    EList,
    EListOff,
    EBullet,
    EBulletOff,
};

enum TAttribute : int32_t { ANone, ALeft, ARight, ACentre, ASize, AColour, AHref, AName, ASource, AUnknown };

struct TTagName {
    const char* iName;
    TTag iTag;
};

const TTagName KTags[] = {
    {"BR", EBreak},     {"B", EBold},          {"/B", EBoldOff},     {"I", EItalic},     {"/I", EItalicOff},
    {"U", EUnderline},  {"/U", EUnderlineOff}, {"ALIGN", EAlign},    {"/ALIGN", EAlignOff}, {"FONT", EFont},
    {"/FONT", EFontOff}, {"A", EAnchor},       {"/A", EAnchorOff},   {"IMG", EImage},    {"UL", EList},
    {"/UL", EListOff},  {"LI", EBullet},       {"DIR", EBullet},     {"/LI", EBulletOff}, {"/DIR", EBulletOff},
};

const struct {
    const char* iName;
    TAttribute iAttribute;
    TTag iTag;
} KAttributes[] = {
    {"LEFT", ALeft, EAlign},    {"RIGHT", ARight, EAlign}, {"CENTER", ACentre, EAlign}, {"SIZE", ASize, EFont},
    {"COLOR", AColour, EFont},  {"HREF", AHref, EAnchor},  {"NAME", AName, EAnchor},    {"SRC", ASource, EImage},
};

constexpr int32_t KMaxNameLength = 16;
constexpr int32_t KListIndent = 8;

// A parsed tag "<NAME ATTRIBUTE=VALUE>" of the normalised (upper-cased) text.
struct TParsedTag {
    TTag iTag = ENone;
    TAttribute iAttribute = ANone;
    int32_t iValueStart = 0;  // offsets from the tag's "<"
    int32_t iValueLength = 0;
};

TParsedTag ParseTag(const std::string& aText, size_t aStart, size_t aEnd) {
    TParsedTag parsed;
    size_t p = aStart + 1;
    size_t nameEnd = p;
    while (nameEnd < aEnd && aText[nameEnd] != ' ' && aText[nameEnd] != '=') ++nameEnd;
    const std::string name = aText.substr(p, nameEnd - p);
    if (int32_t(name.size()) > KMaxNameLength) return parsed;
    for (const TTagName& tag : KTags)
        if (name == tag.iName) parsed.iTag = tag.iTag;
    if (parsed.iTag == ENone) return parsed;
    p = nameEnd;
    while (p < aEnd && aText[p] == ' ') ++p;
    if (p >= aEnd) return parsed;
    size_t attributeEnd = p;
    while (attributeEnd < aEnd && aText[attributeEnd] != '=' && aText[attributeEnd] != ' ') ++attributeEnd;
    const std::string attribute = aText.substr(p, attributeEnd - p);
    parsed.iAttribute = AUnknown;
    if (int32_t(attribute.size()) <= KMaxNameLength)
        for (const auto& known : KAttributes)
            if (attribute == known.iName && parsed.iTag == known.iTag) parsed.iAttribute = known.iAttribute;
    if (attributeEnd < aEnd && aText[attributeEnd] == '=') {
        size_t valueStart = attributeEnd + 1;
        size_t valueEnd = aEnd;
        if (valueStart < aEnd && (aText[valueStart] == '"' || aText[valueStart] == '\'')) {
            const char quote = aText[valueStart++];
            const size_t close = aText.find(quote, valueStart);
            valueEnd = close == std::string::npos || close > aEnd ? aEnd : close;
        }
        parsed.iValueStart = int32_t(valueStart - aStart);
        parsed.iValueLength = int32_t(valueEnd - valueStart);
    }
    return parsed;
}

bool IsBreakOpportunity(int32_t aCharacter) {
    return aCharacter == ' ' || aCharacter == '!' || aCharacter == ',' || aCharacter == '-' || aCharacter == '.' ||
           aCharacter == ';' || aCharacter == '?';
}

int32_t HexDigit(char aCharacter) {
    if (aCharacter >= '0' && aCharacter <= '9') return aCharacter - '0';
    if (aCharacter >= 'A' && aCharacter <= 'F') return aCharacter - 'A' + 10;
    if (aCharacter >= 'a' && aCharacter <= 'f') return aCharacter - 'a' + 10;
    return -1;
}

const struct {
    const char* iName;
    char iValue;
} KEntities[] = {{"nbsp", ' '}, {"amp", '&'}, {"quot", '\''}, {"gt", '>'}, {"lt", '<'}};

} // namespace

CRichTextLayout::CRichTextLayout(ITextResourceManager* aManager, int32_t aFontSize, int32_t aColour)
    : iManager(aManager), iBaseSize(aFontSize), iBaseColour(aColour) {}

void CRichTextLayout::Clear() {
    iLines.clear();
    iAnchors.clear();
    iLongestLine = 0;
}

bool CRichTextLayout::Load(const char* aText, int32_t aFontSize, int32_t aPlainText) {
    Clear();
    iText.clear();
    iBaseSize = aFontSize;
    iLargestSize = aFontSize;
    iPlainText = aPlainText;
    if (!aText || !*aText) return false;
    const size_t length = std::strlen(aText);
    iText.reserve(length + length / 2 + 1);
    if (aPlainText) {
        for (size_t i = 0; i < length; ++i) {
            const char c = aText[i];
            if (c == '\n') iText += '|';
            else if (c == '\t') iText += ' ';
            else if (uint8_t(c) >= 0x20) iText += c;
        }
        return !iText.empty();
    }
    bool inTag = false;
    char quote = 0;
    size_t tagStart = 0;
    int32_t linksOnLine = 0;
    bool linkShownAsText = false;
    int32_t runningSize = aFontSize;
    for (size_t i = 0; i < length; ++i) {
        char c = aText[i];
        if (c == '\t') c = ' ';
        if (uint8_t(c) < 0x20) continue;
        if (c == ' ' && !iText.empty() && quote == 0) {
            const char last = iText.back();
            if (last == ' ' || last == '<' || last == '=') continue;
        }
        if (!inTag) {
            if (c == '<') {
                inTag = true;
                tagStart = iText.size();
            } else if (c == '|') {
                linksOnLine = 0;
            }
            iText += c;
            continue;
        }
        if (quote) {
            if (c == quote) quote = 0;
            iText += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            iText += c;
            continue;
        }
        if (c == '=' || c == '>')
            while (iText.size() > tagStart + 1 && iText.back() == ' ') iText.pop_back();
        if (c != '>') {
            iText += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
            continue;
        }
        iText += c;
        inTag = false;
        const TParsedTag tag = ParseTag(iText, tagStart, iText.size() - 1);
        if (tag.iTag == ENone || tag.iAttribute == AUnknown) {
            iText.erase(tagStart);
        } else if (tag.iTag == EBreak) {
            iText.replace(tagStart, std::string::npos, "|");
            linksOnLine = 0;
        } else if (tag.iTag == EFont && tag.iAttribute == ASize) {
            TToken token;
            token.iKind = ETag;
            token.iValueStart = int32_t(tagStart) + tag.iValueStart;
            token.iValueLength = tag.iValueLength;
            runningSize = FontSizeValue(token, runningSize);
            iLargestSize = std::max(iLargestSize, runningSize);
        } else if (tag.iTag == EAnchor && tag.iAttribute == AHref) {
            // One link a line: a further one shows its text between asterisks.
            if (linksOnLine++ > 0) {
                iText.replace(tagStart, std::string::npos, "**");
                linkShownAsText = true;
            }
        } else if (tag.iTag == EAnchorOff && linkShownAsText) {
            iText.replace(tagStart, std::string::npos, "**");
            linkShownAsText = false;
        }
    }
    return !iText.empty();
}

CRichTextLayout::TToken CRichTextLayout::TokenAt(int32_t aPosition) const {
    TToken token;
    const int32_t length = int32_t(iText.size());
    const char c = iText[aPosition];
    token.iCharacter = uint8_t(c);
    if (iManager && iManager->IsTwoByteText() && aPosition + 1 < length) {
        // Two bytes a character; a second byte "!" marks a Latin-1 character.
        const uint8_t second = uint8_t(iText[aPosition + 1]);
        token.iCharacter = second == '!' ? uint8_t(c) : (uint8_t(c) << 8 | second);
        token.iLength = 2;
        return token;
    }
    if (iPlainText) return token;
    if (c == '<') {
        const size_t close = iText.find('>', aPosition);
        if (close == std::string::npos) return token;
        const TParsedTag tag = ParseTag(iText, aPosition, close);
        if (tag.iTag == ENone) return token;
        token.iKind = ETag;
        token.iLength = int32_t(close - aPosition + 1);
        token.iTag = tag.iTag;
        token.iAttribute = tag.iAttribute;
        token.iValueStart = aPosition + tag.iValueStart;
        token.iValueLength = tag.iValueLength;
        return token;
    }
    if (c == '&') {
        for (int32_t i = 1; i < 6 && aPosition + i < length; ++i) {
            if (iText[aPosition + i] != ';') continue;
            token.iEntity = 1;
            token.iLength = i + 1;
            token.iCharacter = '?';
            const std::string name = iText.substr(aPosition + 1, i - 1);
            for (const auto& entity : KEntities)
                if (strcasecmp(name.c_str(), entity.iName) == 0) token.iCharacter = uint8_t(entity.iValue);
            return token;
        }
    }
    return token;
}

int32_t CRichTextLayout::FontSizeValue(const TToken& aToken, int32_t aCurrent) const {
    const std::string value = iText.substr(aToken.iValueStart, aToken.iValueLength);
    if (value.empty()) return aCurrent;
    const bool relative = value[0] == '+' || value[0] == '-';
    const int32_t number = std::atoi(value.c_str() + (relative ? 1 : 0));
    if (relative) return std::clamp(value[0] == '+' ? aCurrent + number : aCurrent - number, 0, 7);
    return std::clamp(number, 0, 9);  // the fonts there are
}

void CRichTextLayout::ApplyTag(const TToken& aToken, TRichTextLine& aState) const {
    aState.iChanged = 1;
    switch (aToken.iTag) {
    case EBold: aState.iFlags |= KRichBold; break;
    case EItalic: aState.iFlags |= KRichItalic; break;
    case EUnderline: aState.iFlags |= KRichUnderline; break;
    case EBoldOff:
    case EItalicOff:
    case EUnderlineOff: aState.iFlags = 0; break;
    case EAlign:
        aState.iAlignment = aToken.iAttribute == ARight    ? KRichAlignRight
                            : aToken.iAttribute == ACentre ? KRichAlignCentre
                                                           : KRichAlignLeft;
        break;
    case EAlignOff: aState.iAlignment = KRichAlignLeft; break;
    case EFont:
        if (aToken.iAttribute == ASize) {
            aState.iFontSize = uint8_t(FontSizeValue(aToken, aState.iFontSize));
        } else if (aToken.iAttribute == AColour) {
            const std::string value = iText.substr(aToken.iValueStart, aToken.iValueLength);
            int32_t rgb = value.size() == 7 && value[0] == '#' ? 0 : -1;
            for (size_t i = 1; rgb >= 0 && i < 7; ++i) {
                const int32_t digit = HexDigit(value[i]);
                rgb = digit < 0 ? -1 : rgb * 16 + digit;
            }
            aState.iColour = uint8_t(rgb < 0 || !iManager ? KRichBaseColour
                                                          : iManager->NearestColour(rgb >> 16, (rgb >> 8) & 255, rgb & 255));
        }
        break;
    case EFontOff:
        aState.iFontSize = uint8_t(iBaseSize);
        aState.iColour = uint8_t(iBaseColour);
        break;
    case EAnchor:
        if (aToken.iAttribute == AHref) {
            aState.iFlags |= KRichLink;
            const int32_t n = std::min<int32_t>(aToken.iValueLength, sizeof aState.iLinkTarget - 1);
            std::memcpy(aState.iLinkTarget, iText.data() + aToken.iValueStart, n);
            aState.iLinkTarget[n] = 0;
        }
        break;
    case EAnchorOff:
        aState.iFlags = 0;
        aState.iLinkTarget[0] = 0;
        break;
    case EList: aState.iIndent += KListIndent; break;
    case EListOff: aState.iIndent = std::max(0, aState.iIndent - KListIndent); break;
    case EBullet: aState.iBullet = 1; break;
    case EBulletOff: aState.iBullet = 0; break;
    default: break;
    }
}

int32_t CRichTextLayout::CharWidth(int32_t aFontSize, int32_t aCharacter) const {
    const CSpriteFont* font = iManager ? iManager->Font(iManager->FontIndex(aFontSize)) : nullptr;
    return font ? font->CharWidth(uint32_t(aCharacter)) : 6;
}

int32_t CRichTextLayout::TextWidth(int32_t aFontSize, const std::string& aText) const {
    int32_t width = 0;
    for (char c : aText) width += CharWidth(aFontSize, uint8_t(c));
    return width;
}

int32_t CRichTextLayout::LayOutPage(int32_t aMaxLines, bool aStore) {
    TRichTextLine state;
    state.iFontSize = uint8_t(iBaseSize);
    state.iColour = uint8_t(iBaseColour);
    const int32_t length = int32_t(iText.size());
    const int32_t rowHeight = iManager ? std::max(1, iManager->RowHeight()) : 12;
    const int32_t screenHeight = iManager ? iManager->ScreenHeight() : 240;
    const bool twoByte = iManager && iManager->IsTwoByteText();
    int32_t pos = 0;
    int32_t lines = 0;
    int32_t continuation = 0;
    int32_t imageRowsLeft = 0;
    int32_t imageRowsUsed = 0;
    TRichTextLine image;  // the image still filling rows
    if (aStore) {
        iLines.clear();
        iAnchors.clear();
        iLongestLine = 0;
    }
    while ((pos < length || imageRowsLeft > 0) && lines < aMaxLines) {
        TRichTextLine line = state;
        line.iContinuation = continuation;
        line.iImageRun = 0;
        continuation = 0;
        if (imageRowsLeft > 0) {
            line.iStart = line.iEnd = pos;
            line.iImageOffset = -imageRowsUsed * rowHeight;
            line.iHasImage = 1;
            line.iImageValid = 1;
            line.iImageX = image.iImageX;
            line.iImageWidth = image.iImageWidth;
            line.iImageSource = image.iImageSource;
            line.iWidth = 0;
            if (pos >= length) line.iContinuation = 1;
            --imageRowsLeft;
            ++imageRowsUsed;
            if (aStore) iLines.push_back(line);
            ++lines;
            continue;
        }
        while (pos < length && iText[pos] == ' ') ++pos;
        line.iStart = pos;
        line.iHasImage = line.iImageValid = line.iImageWidth = line.iImageX = 0;
        line.iImageOffset = 0;
        line.iImageSource.clear();
        // The indent and bullet of the running state: tags at the line's
        // start narrow the line they open.
        const int32_t lineWidth = iManager ? iManager->LineWidth() : 240;
        auto availableWidth = [&]() {
            const int32_t indent = state.iIndent > 0 ? state.iIndent + 1 : 0;
            const int32_t bullet = state.iBullet ? CharWidth(state.iFontSize, '*') + 9 : 0;
            return lineWidth - indent - bullet;
        };
        int32_t width = 0;
        int32_t characters = 0;
        int32_t lineEnd = -1;
        int32_t breakAt = -1, breakWidth = 0, breakCharacters = 0;
        TRichTextLine breakState;
        while (pos < length) {
            const TToken token = TokenAt(pos);
            if (token.iKind == ETag) {
                if (token.iTag == EImage) {
                    std::string source = iText.substr(token.iValueStart, token.iValueLength);
                    if (iManager) iManager->ResolveImagePath(source);
                    CSprite* sprite = iManager ? iManager->LoadImage(source.c_str()) : nullptr;
                    const int32_t imageWidth = sprite ? sprite->Width() : TextWidth(state.iFontSize, "<" + source + ">  ");
                    const int32_t imageHeight = sprite ? std::min(sprite->Height(), screenHeight) : 0;
                    if (sprite) CSprite::Free(sprite);
                    if ((width > 0 || line.iHasImage) && width + imageWidth >= availableWidth()) {
                        lineEnd = pos;
                        continuation = 1;
                        break;
                    }
                    line.iHasImage = 1;
                    line.iImageValid = sprite ? 1 : 0;
                    line.iImageX = width;
                    line.iImageWidth = imageWidth;
                    line.iImageSource = source;
                    width += imageWidth + 2;
                    if (sprite && imageHeight > rowHeight) {
                        imageRowsLeft = (imageHeight - rowHeight + rowHeight - 1) / rowHeight;
                        imageRowsUsed = 1;
                        image = line;
                    }
                } else {
                    if (token.iTag == EAnchor && token.iAttribute == AName && aStore) {
                        TRichTextAnchor anchor;
                        const int32_t n = std::min<int32_t>(token.iValueLength, sizeof anchor.iName - 1);
                        std::memcpy(anchor.iName, iText.data() + token.iValueStart, n);
                        anchor.iLine = lines;
                        iAnchors.push_back(anchor);
                    }
                    ApplyTag(token, state);
                }
                pos += token.iLength;
                continue;
            }
            if (token.iCharacter == '|' && !token.iEntity) {
                lineEnd = pos;
                pos += token.iLength;
                state.iBullet = 0;
                break;
            }
            const int32_t w = CharWidth(state.iFontSize, token.iCharacter);
            const int32_t limit = availableWidth() - (twoByte && !token.iEntity ? 10 : 5);
            if (width + w >= limit && characters > 0) {
                if (breakAt >= 0) {
                    pos = breakAt;
                    width = breakWidth;
                    characters = breakCharacters;
                    state = breakState;
                }
                lineEnd = pos;
                continuation = 1;
                break;
            }
            width += w;
            pos += token.iLength;
            ++characters;
            if (IsBreakOpportunity(token.iCharacter)) {
                breakAt = pos;
                breakWidth = width;
                breakCharacters = characters;
                breakState = state;
            }
        }
        line.iEnd = lineEnd >= 0 ? lineEnd : pos;
        line.iWidth = width;
        iLongestLine = std::max(iLongestLine, characters);
        if (aStore) iLines.push_back(line);
        ++lines;
        if (imageRowsLeft > 0 && aStore) iLines.back().iHasImage = 1;
    }
    return lines;
}

bool CRichTextLayout::Layout(int32_t aFirstPageRows) {
    Clear();
    if (iText.empty()) return false;
    const int32_t firstPass = LayOutPage(std::max(1, aFirstPageRows), false);
    if (iManager) iManager->SetLineCount(firstPass);
    LayOutPage(INT_MAX, true);
    return !iLines.empty();
}

const TRichTextLine& CRichTextLayout::LineAt(int32_t aLine) const {
    static const TRichTextLine KEmpty;
    if (iLines.empty()) return KEmpty;
    return iLines[std::clamp<int32_t>(aLine, 0, int32_t(iLines.size()) - 1)];
}

void CRichTextLayout::StyleAtLine(int32_t aLine, TRichTextLine& aOut) const {
    aOut = LineAt(aLine);
    int32_t pos = aOut.iStart;
    while (pos < aOut.iEnd) {
        const TToken token = TokenAt(pos);
        if (token.iKind != ETag || token.iTag == EImage) break;
        ApplyTag(token, aOut);
        pos += token.iLength;
    }
}

bool CRichTextLayout::NextRun(char* aBuffer, int32_t aCapacity, TRichTextLine& aRecord) const {
    int32_t pos = aRecord.iStart;
    aRecord.iImageRun = 0;
    if (aCapacity > 0) aBuffer[0] = 0;
    while (pos < aRecord.iEnd) {
        const TToken token = TokenAt(pos);
        if (token.iKind != ETag) break;
        pos += token.iLength;
        if (token.iTag == EImage) {
            // The image as a run of its own: its width, and its source text
            // for when it cannot be shown.
            const std::string text = "<" + iText.substr(token.iValueStart, token.iValueLength) + ">";
            if (aCapacity > 0) {
                const int32_t n = std::min<int32_t>(int32_t(text.size()), aCapacity - 1);
                std::memcpy(aBuffer, text.data(), n);
                aBuffer[n] = 0;
            }
            aRecord.iImageRun = 1;
            aRecord.iWidth = aRecord.iImageWidth + 2;
            aRecord.iStart = pos;
            return pos < aRecord.iEnd;
        }
        ApplyTag(token, aRecord);
    }
    int32_t n = 0;
    int32_t width = 0;
    while (pos < aRecord.iEnd) {
        const TToken token = TokenAt(pos);
        if (token.iKind == ETag) break;
        if (token.iLength == 2 && !token.iEntity) {  // two-byte text keeps its bytes
            if (n + 2 < aCapacity) {
                aBuffer[n++] = iText[pos];
                aBuffer[n++] = iText[pos + 1];
            }
        } else if (n + 1 < aCapacity) {
            aBuffer[n++] = char(token.iCharacter);
        }
        width += CharWidth(aRecord.iFontSize, token.iCharacter);
        pos += token.iLength;
    }
    if (aCapacity > 0) aBuffer[n] = 0;
    aRecord.iWidth = width;
    aRecord.iStart = pos;
    return pos < aRecord.iEnd;
}

int32_t CRichTextLayout::FindAnchor(const char* aName) const {
    for (const TRichTextAnchor& anchor : iAnchors)
        if (strcasecmp(anchor.iName, aName) == 0) return anchor.iLine;
    return -1;
}
