/*
 * Keeps a width and a glyph pointer per character code in three arrays (Latin, Cyrillic, Greek)
 * and measures text from them. LoadResourceFonts fills the built-in fonts: it sets the pack, loads
 * a group, sets default widths, then adds glyph lists that overwrite those defaults. Adding goes
 * through SpriteItem, which turns an unreadable item into null, so that code keeps its default
 * width. Measuring runs from TextWidth through StringWidth and CharWidth to TableWidth, which also
 * copes with codes that have no slot of their own.
 */
#include "graphics/fonts/SpriteFont.h"

#include <cstring>

#include "foundation/active/Base.h"
#include "foundation/text/ComposedGlyph.h"
#include "foundation/text/Tdes.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/fonts/FontWidths.h"
#include "graphics/fonts/GlyphLists.h"

using namespace fontlists;

namespace {

constexpr uint32_t KUnicodeLimit = 1279;  // codes above are stored two-byte codes

bool InRange(uint32_t aCode, int32_t aFirst, int32_t aLast) {
    return aCode >= uint32_t(aFirst) && aCode <= uint32_t(aLast);
}

} // namespace

// ---- CSpriteFont ---------------------------------------------------------

int32_t* CSpriteFont::WidthSlot(uint32_t aCode) {
    // Slots are indexed from the first code of the range, so 'A' (65) is Latin slot 33. Code 255
    // and the gaps between the ranges have no slot and give null, which the setters ignore. The
    // ranges must match those in GlyphSlot, or a width and its glyph would part ways.
    if (InRange(aCode, KLatinFirst, KLatinLast)) return &iWidthsLatin[aCode - KLatinFirst];
    if (InRange(aCode, KCyrillicFirst, KCyrillicLast)) return &iWidthsCyrillic[aCode - KCyrillicFirst];
    if (InRange(aCode, KGreekFirst, KGreekLast)) return &iWidthsGreek[aCode - KGreekFirst];
    return nullptr;
}

const CSprite** CSpriteFont::GlyphSlot(uint32_t aCode) {
    if (InRange(aCode, KLatinFirst, KLatinLast)) return &iGlyphsLatin[aCode - KLatinFirst];
    if (InRange(aCode, KCyrillicFirst, KCyrillicLast)) return &iGlyphsCyrillic[aCode - KCyrillicFirst];
    if (InRange(aCode, KGreekFirst, KGreekLast)) return &iGlyphsGreek[aCode - KGreekFirst];
    return nullptr;
}

void CSpriteFont::SetCharWidth(uint32_t aCode, int32_t aWidth) {
    if (int32_t* slot = WidthSlot(aCode)) *slot = aWidth;
}

void CSpriteFont::SetGlyph(uint32_t aCode, const CSprite* aGlyph) {
    if (const CSprite** slot = GlyphSlot(aCode)) *slot = aGlyph;
}

// Overwrites every width, so it must run before glyphs are added; called later it would wipe their
// individual widths. Glyph pointers are left alone.
void CSpriteFont::InitMetrics(int32_t aWidth, int32_t aHeight) {
    for (int32_t& w : iWidthsLatin) w = aWidth;
    for (int32_t& w : iWidthsCyrillic) w = aWidth;
    for (int32_t& w : iWidthsGreek) w = aWidth;
    iHeight = aHeight;
}

// Control codes take no room, and Latin codes are answered before any decoding. What is left is
// looked up as Cyrillic, then Greek, then as a base with an optional mark, and at last as an
// asterisk.
int32_t CSpriteFont::TableWidth(uint32_t aCode) const {
    if (aCode < uint32_t(KLatinFirst)) return 0;
    if (aCode <= uint32_t(KLatinLast)) return iWidthsLatin[aCode - KLatinFirst];
    // Only codes above 1279 are in stored form. A code point up to 1279 must skip this step, or it
    // would be decoded a second time.
    if (aCode > KUnicodeLimit) aCode = DecodeWideChar(aCode);
    if (InRange(aCode, KCyrillicFirst, KCyrillicLast)) return iWidthsCyrillic[aCode - KCyrillicFirst];
    if (InRange(aCode, KGreekFirst, KGreekLast)) return iWidthsGreek[aCode - KGreekFirst];
    // Bases and marks of compositions are Latin-1 codes, so this recursion
    // ends at the first step.
    if (const TGlyphPair* pair = GlyphComposition(aCode)) {
        const int32_t base = TableWidth(uint32_t(pair->iFirst));
        // A negative second code means the composition has no mark, and the base width stands
        // alone. Otherwise the widths add up: a base of 6 and a mark of 2 give 8.
        return pair->iSecond >= 0 ? TableWidth(uint32_t(pair->iSecond)) + base : base;
    }
    // An unknown code is as wide as the asterisk, slot 42 - 32 = 10, so it still takes up room in
    // a line although GetGlyph has no sprite for it.
    return iWidthsLatin['*' - KLatinFirst];
}

int32_t CSpriteFont::CharWidth(uint32_t aCode) const { return TableWidth(aCode); }

int32_t CSpriteFont::StringWidth(const Tdes& aText) const {
    const int32_t n = aText.Length();
    const int32_t bar = aText.Locate('|');
    int32_t first = 0, last = n;
    // A text that is just "|" is measured as that character. In a longer text the bar belongs to
    // neither part and adds no width.
    if (bar >= 0 && n > 1) {
        if (bar > n - bar) last = bar;
        else first = bar + 1;
    }
    int32_t width = 0;
    // CharWidth is virtual, so a derived font that overrides it has its text measured by its own
    // widths without overriding this method.
    for (int32_t i = first; i < last; ++i) width += CharWidth(aText.CharAt(i));
    return width;
}

int32_t CSpriteFont::TextWidth(const char* aText) const { return StringWidth(Tptr(aText ? aText : "")); }

// Null means either a code outside the ranges or a slot that was not filled; callers must expect
// both.
const CSprite* CSpriteFont::GetGlyph(uint32_t aCode) const {
    if (InRange(aCode, KLatinFirst, KLatinLast)) return iGlyphsLatin[aCode - KLatinFirst];
    if (InRange(aCode, KCyrillicFirst, KCyrillicLast)) return iGlyphsCyrillic[aCode - KCyrillicFirst];
    if (InRange(aCode, KGreekFirst, KGreekLast)) return iGlyphsGreek[aCode - KGreekFirst];
    return nullptr;
}

// ---- CResourcebasedFont --------------------------------------------------

const CSprite* CResourcebasedFont::SpriteItem(int32_t aGroup, int32_t aItem) {
    if (!iPack) return nullptr;
    const uint8_t* item = nullptr;
    // A group that cannot be read leaves gaps in the font, never a leave.
    if (Trap([&] { item = iPack->GetItem(aGroup, aItem); }) != KErrNone) return nullptr;
    // Loading checked every sprite item of the group; other kinds are no glyphs.
    if (!item || item[0] != EPackItemSprite) return nullptr;
    return CSprite::FromBytes(item);
}

void CResourcebasedFont::AddGlyphList(const uint8_t* aWidths, const uint16_t* aCodes, int32_t aCount) {
    // Counts down so that the lowest item wins when a code is listed twice: with the same code at
    // 3 and 7, item 7 is stored first and item 3 replaces it. If item 3 is missing, item 7 stays.
    for (int32_t i = aCount - 1; i >= 0; --i) {
        if (const CSprite* glyph = SpriteItem(iGroup, i)) {
            SetGlyph(aCodes[i], glyph);
            SetCharWidth(aCodes[i], aWidths[i]);
        }
    }
}

void CResourcebasedFont::AddLatinGlyphs(const uint8_t* aWidths, int32_t aCount) {
    AddGlyphList(aWidths, KLatinList, aCount < KLatinCount ? aCount : KLatinCount);
    // Done after the list so that these values replace whatever the list stored for this code.
    SetGlyph(KSoftHyphen, SpriteItem(iGroup, 0));
    SetCharWidth(KSoftHyphen, 0);
}

void CResourcebasedFont::AddTitleGlyphs(const uint8_t* aWidths) { AddGlyphList(aWidths, KTitleList, KTitleCount); }

void CResourcebasedFont::AddGlyphRange(int32_t aCount, int32_t aBase, const uint8_t* aBytes, int32_t aGroup,
                                       const uint8_t* aWidths) {
    if (!iPack) return;
    // A failed load is not reported here; the items then come back null from SpriteItem and their
    // codes are skipped.
    Trap([&] { iPack->LoadGroup(aGroup); });
    iPack->KeepGroup(aGroup);
    for (int32_t i = 0; i < aCount; ++i) {
        if (const CSprite* glyph = SpriteItem(aGroup, i)) {
            // Counting up, a repeated byte leaves the last item in place, the reverse of
            // AddGlyphList. A sum outside the three ranges is ignored by both setters.
            SetGlyph(uint32_t(aBase + aBytes[i]), glyph);
            SetCharWidth(uint32_t(aBase + aBytes[i]), aWidths[i]);
        }
    }
}

// ---- the built-in fonts ----------------------------------------------------

void LoadResourceFonts(IResourceHandler& aPack, CResourcebasedFont* aFonts, int32_t aCount) {
    for (int32_t slot = 0; slot < KBuiltInFontCount && slot < aCount; ++slot) {
        const TFontSlot& row = KFontSlots[slot];
        CResourcebasedFont& font = aFonts[slot];
        font.SetPack(&aPack, row.iGroup);
        Trap([&] { aPack.LoadGroup(row.iGroup); });
        aPack.KeepGroup(row.iGroup);
        // Must come before the lists below, which replace the default width only for items they
        // find.
        font.InitMetrics(row.iDefaultWidth, row.iLineHeight);
        switch (row.iList) {
            case ELatinList:
                font.AddLatinGlyphs(KLatinWidths[slot], KLatinCount);
                break;
            case ETitleList:
                font.AddTitleGlyphs(KTitleWidths);
                break;
            case EDigitList:
                font.AddGlyphList(KDigitWidths[slot - KFirstDigitSlot], KDigitList, KDigitCount);
                break;
            case ECompassList:
                font.AddGlyphList(KCompassWidths, KCompassList, KCompassCount);
                break;
        }
        // This one test decides for both scripts: a row with a Cyrillic group needs a Greek group
        // as well, and a negative value skips both.
        if (row.iCyrillicGroup >= 0) {
            // The title font has no width row of its own for these scripts and uses that of
            // another slot; its glyphs still come from its own row's groups.
            const int32_t source = slot == KTitleSlot ? KTitleScriptSlot : slot;
            font.AddGlyphRange(KCyrillicCount, KCyrillicBase, KCyrillicBytes, row.iCyrillicGroup,
                               KCyrillicWidths[source]);
            font.AddGlyphRange(KGreekCount, KGreekBase, KGreekBytes, row.iGreekGroup, KGreekWidths[source]);
        }
    }
}
