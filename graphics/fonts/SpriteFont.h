// CSpriteFont: what every text is drawn with, an advance width and a glyph
// sprite per character code; CResourcebasedFont: the built-in bitmap fonts,
// whose glyphs are sprite items of the main pack and whose widths are the
// program's own tables (FontWidths.h).
//
// Character codes: 8-bit characters 32 to 255 (Latin-1 with the program's
// own glyphs at 128, 167, 171-175, 177, 186, 189, 190, see GlyphLists.h),
// Unicode code points 256 to 1279 (Greek 894-974 and Cyrillic 1025-1257
// have glyphs), and above 1279 the stored 16-bit code of two-byte text,
// decoded with DecodeWideChar where a code point is needed.
#pragma once
#include <cstdint>

#include "graphics/canvas/Sprite.h"

class IResourceHandler;
class Tdes;

class CSpriteFont {
public:
    static constexpr int32_t KLatinFirst = 32, KLatinLast = 254;
    static constexpr int32_t KGreekFirst = 894, KGreekLast = 974;
    static constexpr int32_t KCyrillicFirst = 1025, KCyrillicLast = 1257;
    static constexpr int32_t KLatinCount = KLatinLast - KLatinFirst + 1;           // 223
    static constexpr int32_t KGreekCount = KGreekLast - KGreekFirst + 1;           // 81
    static constexpr int32_t KCyrillicCount = KCyrillicLast - KCyrillicFirst + 1;  // 233

    CSpriteFont() = default;
    virtual ~CSpriteFont() = default;
    CSpriteFont(const CSpriteFont&) = delete;
    CSpriteFont& operator=(const CSpriteFont&) = delete;

    virtual int32_t CharWidth(uint32_t aCode) const;
    // The width of a text; a text with a "|" is measured by one of its two
    // parts: the one with more characters (the second on a tie).
    virtual int32_t StringWidth(const Tdes& aText) const;
    virtual int32_t TextWidth(const char* aText) const;  // zero-terminated
    // The glyph of a code of the three ranges, or null; no decoding, no
    // decomposition (text drawing does both).
    virtual const CSprite* GetGlyph(uint32_t aCode) const;

    // Both ignore codes outside the three ranges.
    void SetCharWidth(uint32_t aCode, int32_t aWidth);
    void SetGlyph(uint32_t aCode, const CSprite* aGlyph);
    // Every width of the three ranges becomes aWidth; the line height aHeight.
    void InitMetrics(int32_t aWidth, int32_t aHeight);

    int32_t Height() const { return iHeight; }  // text layout spaces lines by Height() + 1
    void SetHeight(int32_t aHeight) { iHeight = aHeight; }
    CSpriteFont* Fallback() const { return iFallback; }
    void SetFallback(CSpriteFont* aFallback) { iFallback = aFallback; }

protected:
    // The width of a code by the bitmap fonts' rules.
    int32_t TableWidth(uint32_t aCode) const;

    CSpriteFont* iFallback = nullptr;  // not owned; set on outline-backed fonts
    int32_t iWidthsLatin[KLatinCount] = {};
    const CSprite* iGlyphsLatin[KLatinCount] = {};
    int32_t iWidthsCyrillic[KCyrillicCount] = {};
    const CSprite* iGlyphsCyrillic[KCyrillicCount] = {};
    int32_t iWidthsGreek[KGreekCount] = {};
    const CSprite* iGlyphsGreek[KGreekCount] = {};
    int32_t iHeight = 0;

private:
    int32_t* WidthSlot(uint32_t aCode);
    const CSprite** GlyphSlot(uint32_t aCode);
};

class CResourcebasedFont : public CSpriteFont {
public:
    // The pack (not owned) and the group that holds the font's own glyphs.
    void SetPack(IResourceHandler* aPack, int32_t aGroup) {
        iPack = aPack;
        iGroup = aGroup;
    }
    int32_t Group() const { return iGroup; }

    // Item i of the font's group becomes the glyph of aCodes[i] with width
    // aWidths[i]; a missing item (or one that is not a sprite) leaves the
    // code's default width and no glyph.
    void AddGlyphList(const uint8_t* aWidths, const uint16_t* aCodes, int32_t aCount);
    // The Latin list, then the soft hyphen: item 0's glyph and width 0.
    void AddLatinGlyphs(const uint8_t* aWidths, int32_t aCount);
    void AddTitleGlyphs(const uint8_t* aWidths);
    // Items of another group: item i becomes code aBase + aBytes[i].
    void AddGlyphRange(int32_t aCount, int32_t aBase, const uint8_t* aBytes, int32_t aGroup, const uint8_t* aWidths);

private:
    const CSprite* SpriteItem(int32_t aGroup, int32_t aItem);
    IResourceHandler* iPack = nullptr;
    int32_t iGroup = -1;
};

// Sets up the built-in fonts of slots 0 to 16 from the main pack (slots 17
// and 18 stay empty). A group that cannot be loaded leaves its codes with
// the default width and no glyph; nothing is reported.
void LoadResourceFonts(IResourceHandler& aPack, CResourcebasedFont* aFonts, int32_t aCount);
