// Fonts by size index: CSpriteTrueTypeFont keeps the built-in bitmap font of
// its index as the fallback for European characters and renders every other
// character from the outline font "chinese3.ttf" at twice the pixel size
// (text drawing shrinks those glyphs to half); CTrueTypeManager makes these
// fonts on first request, remembers the sizes that failed and rebuilds the
// fonts when the language kind changes.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "graphics/fonts/SpriteFont.h"

class CCachedFreeTypeFont;
class CSpriteFrameBuffer;
class Tdes;

class CSpriteTrueTypeFont : public CSpriteFont, public CBase {
public:
    // A font over the outline font file; HasOutline() tells whether it
    // could be opened (and its work sprite made).
    static CSpriteTrueTypeFont* New(const Tdes& aPath, int32_t aPixelSize);
    ~CSpriteTrueTypeFont() override;

    int32_t CharWidth(uint32_t aCode) const override;
    // The fallback's glyph, or the outline glyph painted into the work
    // sprite: valid until the next GetGlyph of this font.
    const CSprite* GetGlyph(uint32_t aCode) const override;

    bool HasOutline() const { return iOutline && iFrameBuffer; }
    int32_t PixelSize() const { return iPixelSize; }
    int32_t Ascent() const { return iAscent; }
    CCachedFreeTypeFont* Outline() const { return iOutline; }
    // Closes the outline face until a new glyph is needed.
    void ReleaseFace() const;

private:
    CSpriteTrueTypeFont() = default;
    bool UsesFallback(uint32_t aCode) const;

    int32_t iPixelSize = 0;
    int32_t iAscent = 0;
    CCachedFreeTypeFont* iOutline = nullptr;   // owned
    CSpriteFrameBuffer* iFrameBuffer = nullptr;  // owned: the work sprite
};

// A font from the outline font file of that name in the outline fonts'
// folder (directory kind 58), or null.
CSpriteTrueTypeFont* CreateSpriteTrueTypeFont(const Tdes& aName, int32_t aPixelSize);

class CTrueTypeManager : public CBase {
public:
    static constexpr int32_t KSizeCount = 19;
    enum EState { ENotTried = 0, EFailed = 1, EMade = 2 };

    CTrueTypeManager() = default;  // language 2041 (kind 1), nothing tried
    ~CTrueTypeManager() override;

    // The outline-backed font of the size index, or aBuiltIn.
    CSpriteFont* FontForSize(int32_t aIndex, CSpriteFont* aBuiltIn);
    CSpriteTrueTypeFont* CreateFont(int32_t aIndex);
    int32_t SetLanguage(int32_t aLanguage);  // a language string id; 1
    static int32_t LanguageKind(int32_t aLanguage);  // 1 to 4
    // Every made font closes its outline face (before standby).
    void ReleaseFaces();

    int32_t State(int32_t aIndex) const;
    int32_t Kind() const { return iKind; }
    int32_t Language() const { return iLanguage; }
    int32_t FontsMade() const { return iFontsMade; }  // diagnostics: fonts made so far

private:
    struct TEntry {
        CSpriteTrueTypeFont* iFont;
        int32_t iKind;
        int32_t iState;
    };
    TEntry iEntries[KSizeCount] = {};
    int32_t iKind = 1;
    int32_t iLanguage = 2041;
    int32_t iPreviousLanguage = 2041;
    int32_t iFontsMade = 0;
};
