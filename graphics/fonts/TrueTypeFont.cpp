/*
 * Supplies text fonts rendered from an outline file, with a built-in bitmap font as fallback for
 * low codes. The manager holds one entry per size index and makes its font on the first request,
 * at twice the listed pixel size. A change of language kind takes effect lazily, when FontForSize
 * next meets an entry made for another kind. Glyphs are rendered into one work sprite per font, so
 * a glyph must be used before the next is fetched.
 */
#include "graphics/fonts/TrueTypeFont.h"

#include "device/files/FileManager.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/OutlineFont.h"

namespace {

constexpr int32_t KOutlineFontKind = 58;  // directory kind of the outline fonts
constexpr const char* KOutlineFontName = "chinese3.ttf";
constexpr uint32_t KLastFallbackCode = 1279;

// Pixel size and line height by size index; 0: no outline font.
struct TSizeRow {
    int32_t iPixelSize;
    int32_t iLineHeight;
};
constexpr TSizeRow KSizes[CTrueTypeManager::KSizeCount] = {
    {12, 9},  {12, 11}, {15, 14}, {16, 15}, {16, 15}, {20, 19}, {25, 23}, {25, 23}, {28, 24}, {32, 38},
    {25, 23}, {28, 24}, {28, 24}, {0, 0},   {32, 30}, {50, 48}, {0, 0},   {0, 0},   {0, 0},
};

} // namespace

// ---- CSpriteTrueTypeFont ------------------------------------------------------

CSpriteTrueTypeFont* CSpriteTrueTypeFont::New(const Tdes& aPath, int32_t aPixelSize) {
    CSpriteTrueTypeFont* self = new CSpriteTrueTypeFont();
    if (!self) return nullptr;
    self->iPixelSize = aPixelSize;
    self->iOutline = CreateCachedFreeTypeFont(aPath, aPixelSize);
    // Returned without an outline, so the caller has to test HasOutline, as
    // CreateSpriteTrueTypeFont does.
    if (!self->iOutline) return self;
    self->iAscent = self->iOutline->GetMetric(MFont::EMetricAscender);
    const int32_t descent = self->iOutline->GetMetric(MFont::EMetricDescender);
    const int32_t widest = self->iOutline->GetMetric(MFont::EMetricMaxAdvance);
    // The descender is negative below the baseline, so subtracting it adds its rows: ascender 40
    // and descender -10 give 50. CreateFont later replaces this height with the line height of the
    // size table.
    self->InitMetrics(widest, self->iAscent - descent);
    self->iFrameBuffer = CSpriteFrameBuffer::New(widest, self->iAscent - descent);
    return self;
}

CSpriteTrueTypeFont::~CSpriteTrueTypeFont() {
    delete iFrameBuffer;
    delete iOutline;
}

bool CSpriteTrueTypeFont::UsesFallback(uint32_t aCode) const {
    // With a fallback set, 65 and 730 go to the built-in font, while 711 to 729 and codes from
    // 1280 up use the outline. Without a fallback everything uses the outline.
    return iFallback && aCode <= KLastFallbackCode && !(aCode >= 711 && aCode <= 729);
}

int32_t CSpriteTrueTypeFont::CharWidth(uint32_t aCode) const {
    const uint32_t point = DecodeWideChar(aCode);
    // The decoded point is at most 1279 here, so the built-in font does not decode it again.
    if (UsesFallback(point)) return iFallback->CharWidth(point);
    // The cache keeps half advances: the glyphs are drawn at half size.
    return iOutline ? iOutline->Advance(point) + 1 : 1;
}

// Expects a code point, unlike CharWidth, which decodes first. An outline glyph comes back at the
// full doubled size in the shared work sprite, which the next such call overwrites.
const CSprite* CSpriteTrueTypeFont::GetGlyph(uint32_t aCode) const {
    if (UsesFallback(aCode)) return iFallback->GetGlyph(aCode);
    if (!HasOutline()) return nullptr;
    CSprite* work = iFrameBuffer->Sprite();
    // Drawing touches only the glyph's own pixels, so without this fill the previous glyph would
    // show through.
    work->Fill(KIndexWhite);
    // The baseline lies iAscent rows down, which puts the ascender at the sprite's top. The colour
    // 0 has no effect, as the frame buffer paints a fixed index.
    iOutline->DrawGlyph(*iFrameBuffer, aCode, 0, iAscent, 0);
    return work;
}

void CSpriteTrueTypeFont::ReleaseFace() const {
    if (iOutline) iOutline->Flush();
}

CSpriteTrueTypeFont* CreateSpriteTrueTypeFont(const Tdes& aName, int32_t aPixelSize) {
    Tbuf<MaxPathLength + 4> path;
    CFileManager::ResolveFile(KOutlineFontKind, aName, &path);
    CSpriteTrueTypeFont* font = CSpriteTrueTypeFont::New(path, aPixelSize);
    if (font && !font->HasOutline()) {
        delete font;
        return nullptr;
    }
    return font;
}

// ---- CTrueTypeManager ---------------------------------------------------------

CTrueTypeManager::~CTrueTypeManager() {
    for (TEntry& entry : iEntries) delete entry.iFont;
}

int32_t CTrueTypeManager::LanguageKind(int32_t aLanguage) {
    switch (aLanguage) {
        case 2067: return 3;  // Russian
        case 2068: return 4;  // Greek
        case 2069: case 2070: case 2083: case 2084: case 2088: case 2089: case 2090: return 2;  // Chinese
        default: return 1;
    }
}

// Fonts already made stay as they are until FontForSize compares kinds. Going from 2069 to 2070
// keeps them, both being kind 2; going from 2067 to 2069 does not.
int32_t CTrueTypeManager::SetLanguage(int32_t aLanguage) {
    iPreviousLanguage = iLanguage;
    iLanguage = aLanguage;
    iKind = LanguageKind(aLanguage);
    return 1;
}

int32_t CTrueTypeManager::State(int32_t aIndex) const {
    return aIndex >= 0 && aIndex < KSizeCount ? iEntries[aIndex].iState : ENotTried;
}

CSpriteTrueTypeFont* CTrueTypeManager::CreateFont(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= KSizeCount || KSizes[aIndex].iPixelSize == 0) return nullptr;
    // Every language kind reads the same outline font file.
    CSpriteTrueTypeFont* font = nullptr;
    // Index 2 lists 15 pixels, so its face is opened at 30 and the halved advances fit the
    // 15-pixel size.
    const int32_t error = Trap([&] { font = CreateSpriteTrueTypeFont(Tptr(KOutlineFontName), 2 * KSizes[aIndex].iPixelSize); });
    if (error != KErrNone) return nullptr;  // no memory: a failed size
    if (font) font->SetHeight(KSizes[aIndex].iLineHeight);
    return font;
}

CSpriteFont* CTrueTypeManager::FontForSize(int32_t aIndex, CSpriteFont* aBuiltIn) {
    if (aIndex < 0 || aIndex >= KSizeCount) return aBuiltIn;
    TEntry& entry = iEntries[aIndex];
    if (entry.iState == EMade && entry.iKind != iKind) {
        // Pointers handed out earlier for this size dangle from here on, so callers should ask
        // again after a language change.
        delete entry.iFont;
        entry.iFont = nullptr;
        entry.iState = ENotTried;
    }
    if (entry.iState == ENotTried) {
        entry.iFont = CreateFont(aIndex);
        if (entry.iFont) {
            // Set only when the font is made; a later call with another aBuiltIn does not change
            // it.
            entry.iFont->SetFallback(aBuiltIn);
            entry.iKind = iKind;
            entry.iState = EMade;
            ++iFontsMade;
        } else {
            entry.iState = EFailed;  // never tried again, whatever the language
        }
    }
    return entry.iState == EMade ? entry.iFont : aBuiltIn;
}

// The fonts survive and pointers to them stay valid; a closed face is opened again on demand.
void CTrueTypeManager::ReleaseFaces() {
    for (TEntry& entry : iEntries) {
        if (entry.iState == EMade && entry.iFont) entry.iFont->ReleaseFace();
    }
}
