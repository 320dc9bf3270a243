/*
 * Packs and unpacks the inline style, measures single items of the document's byte form and checks
 * the file names that a page refers to. The style writer and reader are two halves of one format
 * and have to change together. Readers step through a block by asking for the length of the item
 * at hand, which is worked out from the flags and lengths inside the item itself and comes back as
 * 0 when the item does not fit. The functions keep no state between calls.
 */
#include "screens/html/engine/HtmlDocument.h"

#include <cstring>

#include "foundation/text/Tdes.h"

namespace html {

int32_t WriteStyle(const TStyle& aStyle, uint8_t* aOut) {
    uint8_t a = uint8_t(aStyle.iAlign & 7);
    uint8_t b = 0;
    if (aStyle.iUnderline) a |= KStyleUnderline;
    if (aStyle.iBold) a |= KStyleBold;
    if (aStyle.iFontColour != KNoColour) a |= KStyleFontColour;
    if (aStyle.iIndent) a |= KStyleIndent;
    if (aStyle.iSize != 3) a |= KStyleSize;
    if (aStyle.iSuper) b |= KStyleSuper;
    if (aStyle.iItalic) b |= KStyleItalic;
    if (aStyle.iCentring) b |= KStyleCentring;
    if (aStyle.iSpanColour != KNoColour) b |= KStyleSpanColour;
    if (aStyle.iStrike) b |= KStyleStrike;
    if (aStyle.iLink) b |= KStyleLink;
    int32_t n = 0;
    aOut[n++] = a;
    aOut[n++] = b;
    // The two flag bytes tell which optional fields follow, and the fields carry no tags, so their
    // order is fixed: indent, link (3 bytes), size, font colour, super, span colour. ReadStyle
    // takes them in the same order.
    if (a & KStyleIndent) aOut[n++] = aStyle.iIndent;
    if (b & KStyleLink) {
        Put24(aOut + n, aStyle.iLink);
        n += 3;
    }
    if (a & KStyleSize) aOut[n++] = aStyle.iSize;
    if (a & KStyleFontColour) aOut[n++] = aStyle.iFontColour;
    if (b & KStyleSuper) aOut[n++] = aStyle.iSuper;
    if (b & KStyleSpanColour) aOut[n++] = aStyle.iSpanColour;
    return n;
}

int32_t ReadStyle(const uint8_t* aIn, TStyle& aStyle) {
    aStyle = TStyle();
    const uint8_t a = aIn[0], b = aIn[1];
    int32_t n = 2;
    aStyle.iAlign = a & 7;
    aStyle.iUnderline = (a & KStyleUnderline) ? 1 : 0;
    aStyle.iBold = (a & KStyleBold) ? 1 : 0;
    aStyle.iItalic = (b & KStyleItalic) ? 1 : 0;
    aStyle.iCentring = (b & KStyleCentring) ? 1 : 0;
    aStyle.iStrike = (b & KStyleStrike) ? 1 : 0;
    if (a & KStyleIndent) aStyle.iIndent = aIn[n++];
    if (b & KStyleLink) {
        aStyle.iLink = Get24(aIn + n);
        n += 3;
    }
    // The mask keeps the size within 0..7, the columns of the layout's font tables.
    if (a & KStyleSize) aStyle.iSize = aIn[n++] & 7;
    if (a & KStyleFontColour) aStyle.iFontColour = aIn[n++];
    if (b & KStyleSuper) aStyle.iSuper = aIn[n++];
    if (b & KStyleSpanColour) aStyle.iSpanColour = aIn[n++];
    return n;
}

int32_t ItemLength(const uint8_t* aAt, const uint8_t* aEnd) {
    const int32_t room = int32_t(aEnd - aAt);
    if (room <= 0) return 0;
    const uint8_t first = aAt[0];
    auto fits = [room](int32_t aLength) { return aLength <= room ? aLength : 0; };
    // Bit 6 is the word break and is no part of the length: 0x45 is a run of 5 text bytes with a
    // break after it, so the item is 6 bytes long.
    if (first < 128) return fits(1 + (first & 0x3F));
    switch (first) {
    case EHtmlLink:
        return room >= 2 ? fits(2 + aAt[1]) : 0;
    case EHtmlImage: {
        if (room < 2) return 0;
        const uint8_t flags = aAt[1];
        // Up to three optional bytes, then 4 bytes of size and 3 of link, then the name. With a
        // border flag, a 5-byte name and a kind of 0 the record takes 2 + 1 + 7 + 1 + 5 + 1 = 17
        // bytes. A name length of 0 is followed by a 3-byte offset in place of the name.
        int32_t n = 2;
        if (flags & KImageBorder) ++n;
        if (flags & KImageHSpace) ++n;
        if (flags & KImageVSpace) ++n;
        n += 4 + 3;
        if (n >= room) return 0;
        const uint8_t nameLength = aAt[n++];
        n += nameLength ? nameLength : 3;
        if (n >= room) return 0;
        const uint8_t kind = aAt[n++];
        if (kind) {
            if (n + 2 > room) return 0;
            n += 2 + Get16(aAt + n);
        }
        return fits(n);
    }
    case EHtmlFontPush:
        return fits(6);
    case EHtmlFontPop:
    case EHtmlSpanEnd:
    case EHtmlTableEnd:
    case EHtmlNumberedItem:
        return fits(4);
    case EHtmlAnchor:
        return room >= 2 ? fits(9 + aAt[1]) : 0;
    case EHtmlRuleEx: {
        if (room < 2) return 0;
        const uint8_t flags = aAt[1];
        int32_t n = 2;
        if (flags & 0x80) ++n;
        if (flags & 0x40) ++n;
        if (flags & 0x10) ++n;
        if (flags & 0x20) n += 2;
        return fits(n);
    }
    case EHtmlSpanColour:
    case EHtmlRowMarker:
        return fits(5);
    case EHtmlTable:
        return room > KTableStyleLength ? fits(KTableStyle + aAt[KTableStyleLength]) : 0;
    case EHtmlCell:
    case EHtmlClear:
        return fits(2);
    case EHtmlCellMarker:
        return fits(6);
    default:
        return (first >= 130 && first <= 182) ? 1 : 0;
    }
}

bool NameEndsWith(const Tdes& aName, const char* aEnd) {
    const int32_t n = int32_t(std::strlen(aEnd));
    const int32_t length = aName.ByteLength();
    if (length < n) return false;
    const uint8_t* p = aName.Ptr() + length - n;
    for (int32_t i = 0; i < n; ++i) {
        uint8_t c = p[i];
        if (c >= 'A' && c <= 'Z') c = uint8_t(c + 32);
        if (c != uint8_t(aEnd[i])) return false;
    }
    return true;
}

bool ResolveInFolder(const Tdes& aFolder, const Tdes& aName, Tdes& aOut) {
    aOut.SetLength(0);
    const uint8_t* name = aName.Ptr();
    const int32_t length = aName.ByteLength();
    if (aFolder.ByteLength() == 0 || length == 0) return false;
    if (name[0] == '/' || name[0] == '\\') return false;
    int32_t start = 0;
    for (int32_t i = 0; i <= length; ++i) {
        // The position after the last byte counts as a separator, so the last component is checked
        // like the ones before it.
        const bool end = i == length || name[i] == '/' || name[i] == '\\';
        if (i < length && (name[i] == 0 || name[i] == ':')) return false;
        if (!end) continue;
        // A component of dots (and the blanks some file systems drop) names
        // a folder above, or is taken as one.
        int32_t dots = 0;
        // "pics/.. /a.gif" is refused, as its second component has two dots and a blank, while
        // "./a.gif" passes with one dot. An empty component is not taken as dots.
        bool onlyDots = i > start;
        for (int32_t k = start; k < i && onlyDots; ++k) {
            if (name[k] == '.') ++dots;
            else if (name[k] != ' ') onlyDots = false;
        }
        if (onlyDots && dots >= 2) return false;
        start = i + 1;
    }
    // The length is tested before the copy, so a name that is too long leaves aOut empty as the
    // other refusals do.
    if (aFolder.ByteLength() + length > aOut.MaxLength()) return false;
    aOut.Copy(aFolder);
    aOut.Append(aName);
    return true;
}

}  // namespace html
