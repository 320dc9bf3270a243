/*
 * Measures and draws text with FreeType's one-bit glyphs, through two fonts that share the
 * templates at the top. CFreeTypeFont keeps a face open and renders a glyph whenever it is asked
 * about one, with kerning if wanted. CBitmappedFont keeps copies of glyph bitmaps in slots and
 * leaves rendering to RenderGlyph, which CCachedFreeTypeFont does with a CFreeTypeFont opened on
 * demand and closed after many cache hits. All faces share the library counted by
 * CFreeTypeManager. A glyph's bits in FreeType's slot last only until the next load, which decides
 * the order of calls in several places.
 */
#include "graphics/fonts/OutlineFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/active/Memory.h"
#include "foundation/files/OsPath.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Palette.h"

namespace {

// 26.6 and 16.16 values to whole pixels: arithmetic shifts.
int32_t Pixels26(FT_Pos aValue) { return int32_t(aValue >> 6); }

// Draws a one-bit bitmap (most significant bit first) with its left edge
// aLeft right of aX and its top row aTop above aBaseline. Pixels outside the
// target are skipped: the unsigned comparison also drops negative positions.
void DrawBits(MFrameBuffer& aTarget, const uint8_t* aBits, int32_t aWidth, int32_t aRows, int32_t aPitch,
              int32_t aLeft, int32_t aTop, int32_t aX, int32_t aBaseline, uint16_t aColour) {
    const uint32_t width = uint32_t(aTarget.Width()), height = uint32_t(aTarget.Height());
    for (int32_t r = 0; r < aRows; ++r) {
        const uint8_t* row = aBits + int64_t(r) * aPitch;
        for (int32_t c = 0; c < aWidth; ++c) {
            // Column 10, for example, is byte 1, mask 0x80 >> 2 = 0x20.
            if (!(row[c >> 3] & (0x80 >> (c & 7)))) continue;
            // Summed in 64 bits so that far-off positions cannot wrap round into the target.
            const int64_t px = int64_t(c) + aLeft + aX, py = int64_t(r) + aBaseline - aTop;
            if (uint64_t(px) >= width || uint64_t(py) >= height) continue;
            // Called once for each set pixel and not worked out per row: CSpriteFrameBuffer does
            // its drawing inside PixelOffset.
            const int32_t offset = aTarget.PixelOffset(int32_t(px), int32_t(py));
            std::memcpy(aTarget.Base() + offset, &aColour, sizeof aColour);
        }
    }
}

// Codes end with a 0; a null pointer counts as empty text, so the walks below accept it.
template <class T> int32_t CodeCount(const T* aCodes) {
    int32_t n = 0;
    if (aCodes) {
        while (aCodes[n]) ++n;
    }
    return n;
}

uint32_t CodeAt(const uint32_t* aCodes, int32_t aIndex) { return aCodes[aIndex]; }
// Through uint8_t, a char of 0xE9 becomes code 233 instead of a huge number from a negative char.
uint32_t CodeAt(const char* aText, int32_t aIndex) { return uint8_t(aText[aIndex]); }

// The text walks both fonts share; aAdvance(code) gives the pen's step after
// a code (with the kerning of the pair, where a font has it).
template <class T> int32_t MaxAscent(MFont& aFont, const T* aCodes) {
    // Starting from 0 makes empty text 0 high.
    int32_t ascent = 0;
    for (int32_t i = 0, n = CodeCount(aCodes); i < n; ++i) ascent = std::max(ascent, aFont.GlyphAscent(CodeAt(aCodes, i)));
    return ascent;
}

template <class T, class F> int32_t SumAdvances(const T* aCodes, F&& aAdvance) {
    int32_t width = 0;
    // aAdvance runs exactly once per code and in text order, which a stepper that remembers the
    // previous glyph relies on.
    for (int32_t i = 0, n = CodeCount(aCodes); i < n; ++i) width += aAdvance(CodeAt(aCodes, i));
    return width;
}

// Draws with the text's top at aY (its baseline the text's ascent lower),
// glyph after glyph while the pen is left of the target's right edge: true
// when every glyph drew.
template <class T, class F>
bool DrawCodes(MFont& aFont, MFrameBuffer& aTarget, const T* aCodes, int32_t aX, int32_t aY, uint16_t aColour,
               F&& aAdvance) {
    const int32_t count = CodeCount(aCodes);
    if (count == 0) return true;
    // Taken over the whole text, including glyphs beyond the right edge, so the baseline does not
    // depend on how much fits.
    const int32_t baseline = aY + MaxAscent(aFont, aCodes);
    bool all = true;
    for (int32_t i = 0; i < count && aX < aTarget.Width(); ++i) {
        const uint32_t code = CodeAt(aCodes, i);
        // DrawGlyph stands left of the && so that later glyphs are still drawn after one has
        // failed. Glyphs never reached because the pen passed the right edge do not count as
        // failures.
        all = aFont.DrawGlyph(aTarget, code, aX, baseline, aColour) && all;
        aX += aAdvance(code);
    }
    return all;
}

} // namespace

int32_t CodeStringLength(const uint32_t* aCodes) { return CodeCount(aCodes); }

// ---- CSpriteFrameBuffer -------------------------------------------------------

CSpriteFrameBuffer* CSpriteFrameBuffer::New(int32_t aWidth, int32_t aHeight) {
    CSpriteFrameBuffer* self = new CSpriteFrameBuffer();
    if (!self) return nullptr;
    // CSprite::New refuses negative sides and sides from 2048 on, and this function then returns
    // null. On success the caller owns the buffer, whose destructor frees the sprite.
    self->iSprite = CSprite::New(TPoint(aWidth, aHeight), 1, 8);
    if (!self->iSprite) {
        delete self;
        return nullptr;
    }
    self->iSprite->Fill(KIndexWhite);
    self->iWidth = aWidth;
    self->iHeight = aHeight;
    return self;
}

CSpriteFrameBuffer::~CSpriteFrameBuffer() { CSprite::Free(iSprite); }

// Asking for an offset is what sets the pixel, to black whatever the text colour. The result is 0
// for every position, so DrawBits puts its two colour bytes at Base() itself each time. Positions
// outside the sprite set nothing.
int32_t CSpriteFrameBuffer::PixelOffset(int32_t aX, int32_t aY) {
    if (aX >= 0 && aY >= 0 && aX < iWidth && aY < iHeight) iSprite->Pixels()[int64_t(aY) * iWidth + aX] = KIndexBlack;
    return 0;
}

// ---- CFreeTypeManager ---------------------------------------------------------

CFreeTypeManager& CFreeTypeManager::Instance() {
    static CFreeTypeManager manager;
    return manager;
}

CFreeTypeManager::~CFreeTypeManager() {
    if (iLibrary) FT_Done_FreeType(iLibrary);
}

// Returns the address of the library pointer, which is never null itself: callers must test what
// it points to. The user is counted even when FreeType fails to start, so each Acquire is matched
// by one Release; a later Acquire tries to start it again.
FT_LibraryRec_** CFreeTypeManager::Acquire() {
    if (!iLibrary && FT_Init_FreeType(&iLibrary) != 0) iLibrary = nullptr;
    ++iUsers;
    return &iLibrary;
}

void CFreeTypeManager::Release() {
    // The last user closes the library. Faces must be closed before that, since FT_Done_FreeType
    // destroys those still open.
    if (iUsers > 0 && --iUsers == 0 && iLibrary) {
        FT_Done_FreeType(iLibrary);
        iLibrary = nullptr;
    }
}

// ---- CFreeTypeFont ------------------------------------------------------------

CFreeTypeFont::CFreeTypeFont(const Tdes& aPath, int32_t aPixelSize, bool aWantKerning) {
    // Comes before every early return because the destructor always calls Release, also for a font
    // that failed to open.
    iLibrary = CFreeTypeManager::Instance().Acquire();
    const TOsPath path(aPath);
    if (!*iLibrary || path.IsEmpty() || FT_New_Face(*iLibrary, path.Get(), 0, &iFace) != 0) {
        iFace = nullptr;
        return;
    }
    // The size is in 1/64 points and a resolution of 0 means 72 dpi, where a point is a pixel:
    // aPixelSize 12 is passed as 768 and gives 12 pixels. Width 0 means the same as the height.
    if (FT_Set_Char_Size(iFace, 0, FT_F26Dot6(aPixelSize) * 64, 0, 0) != 0) {
        FT_Done_Face(iFace);
        iFace = nullptr;
        return;
    }
    iKerning = aWantKerning && FT_HAS_KERNING(iFace) ? 1 : 0;
    // Reached only with a face that is both open and sized; on failure iFace is null and the
    // methods below test for that.
    iValid = 1;
}

CFreeTypeFont::~CFreeTypeFont() {
    // The face goes first: Release may close the library it belongs to.
    if (iFace) FT_Done_Face(iFace);
    CFreeTypeManager::Instance().Release();
}

uint32_t CFreeTypeFont::IndexOf(uint32_t aCode) { return iFace ? FT_Get_Char_Index(iFace, aCode) : 0; }

// Fills aBitmap with a pointer into the face's glyph slot, not a copy, so the bits must be used or
// copied before anything loads another glyph. True with null iBits means the glyph exists but has
// nothing to draw; false means there is no usable glyph.
bool CFreeTypeFont::LoadBitmap(uint32_t aCode, TBitmap& aBitmap) {
    // A code the font lacks would load the font's "missing" box: it has no
    // glyph of its own.
    if (IndexOf(aCode) == 0) return false;
    if (FT_Load_Char(iFace, aCode, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return false;
    const FT_GlyphSlot slot = iFace->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Only a one-bit bitmap that runs downwards is drawn; anything else
    // (an embedded colour or grey bitmap) counts as a failed load.
    if (bitmap.buffer && (bitmap.pixel_mode != FT_PIXEL_MODE_MONO || bitmap.pitch < 0)) return false;
    // A bitmap without a pixel set (FreeType gives a space one blank pixel)
    // counts as none.
    bool empty = true;
    // Rounded up to whole bytes: a width of 10 takes 2. The pitch may be larger, and bytes beyond
    // the width are not looked at.
    const int32_t rowBytes = (int32_t(bitmap.width) + 7) / 8;
    for (int32_t r = 0; r < int32_t(bitmap.rows) && empty && bitmap.buffer; ++r) {
        const uint8_t* row = bitmap.buffer + int64_t(r) * bitmap.pitch;
        for (int32_t b = 0; b < rowBytes && empty; ++b) empty = row[b] == 0;
    }
    aBitmap = {int32_t(bitmap.width), int32_t(bitmap.rows), bitmap.pitch, slot->bitmap_left, slot->bitmap_top,
               empty ? nullptr : bitmap.buffer};
    return true;
}

int32_t CFreeTypeFont::PairAdvance(uint32_t aPrevious, uint32_t aIndex) {
    if (!iFace) return 0;
    int32_t kerning = 0;
    // Index 0 stands for no glyph, so the first character of a text and codes the font lacks get
    // no kerning.
    if (iKerning && aPrevious && aIndex) {
        FT_Vector delta = {0, 0};
        if (FT_Get_Kerning(iFace, aPrevious, aIndex, FT_KERNING_DEFAULT, &delta) == 0) kerning = Pixels26(delta.x);
    }
    if (FT_Load_Glyph(iFace, aIndex, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
        // Advances count 1/64 pixels: 640 is 10 pixels. A kerning of -64 would make that 9.
        return kerning + Pixels26(iFace->glyph->advance.x);
    }
    const FT_Size_Metrics& metrics = iFace->size->metrics;
    return kerning + Pixels26(FT_MulFix(metrics.max_advance, metrics.x_scale));
}

// Previous index 0 switches kerning off. For a code the font lacks the index is 0 as well, and the
// step is that of the font's "missing" glyph.
int32_t CFreeTypeFont::Advance(uint32_t aCode) { return PairAdvance(0, IndexOf(aCode)); }

int32_t CFreeTypeFont::GlyphAscent(uint32_t aCode) {
    if (!iFace) return 0;
    const bool loaded = FT_Load_Char(iFace, aCode, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0;
    const FT_GlyphSlot slot = iFace->glyph;
    const int32_t rows = int32_t(slot->bitmap.rows);
    if (!loaded) return rows;
    // A glyph of 10 rows with 3 below the baseline has its top at 7 and gives 7. When the top is
    // negative or not below the row count, the row count is taken.
    return slot->bitmap_top >= 0 && slot->bitmap_top < rows ? slot->bitmap_top : rows;
}

int32_t CFreeTypeFont::TextAscent(const uint32_t* aCodes) { return MaxAscent(*this, aCodes); }
int32_t CFreeTypeFont::TextAscent(const char* aText) { return MaxAscent(*this, aText); }

// Each character's advance is paired with the character before it.
auto CFreeTypeFont::PairStepper() {
    // The lambda carries the previous glyph index, so each text needs a fresh stepper; kerning
    // then never reaches across two texts. The return type is deduced, so this definition must
    // stay above the methods that use it.
    return [this, previous = uint32_t(0)](uint32_t aCode) mutable {
        const uint32_t index = IndexOf(aCode);
        const int32_t advance = PairAdvance(previous, index);
        previous = index;
        return advance;
    };
}

int32_t CFreeTypeFont::TextWidth(const uint32_t* aCodes) { return SumAdvances(aCodes, PairStepper()); }
int32_t CFreeTypeFont::TextWidth(const char* aText) { return SumAdvances(aText, PairStepper()); }

bool CFreeTypeFont::DrawGlyph(MFrameBuffer& aTarget, uint32_t aCode, int32_t aX, int32_t aBaseline,
                              uint16_t aColour) {
    TBitmap bitmap;
    // A blank glyph such as a space loads with null bits and counts as drawn; only a failed load
    // gives false.
    if (!LoadBitmap(aCode, bitmap)) return false;
    if (bitmap.iBits) {
        DrawBits(aTarget, bitmap.iBits, bitmap.iWidth, bitmap.iRows, bitmap.iPitch, bitmap.iLeft, bitmap.iTop, aX,
                 aBaseline, aColour);
    }
    return true;
}

// Nothing is kept between steps: a drawn character is rendered once for the ascent, again for its
// bits and again for its advance.
bool CFreeTypeFont::DrawText(MFrameBuffer& aTarget, const uint32_t* aCodes, int32_t aX, int32_t aY, uint16_t aColour) {
    return DrawCodes(*this, aTarget, aCodes, aX, aY, aColour, PairStepper());
}

bool CFreeTypeFont::DrawText(MFrameBuffer& aTarget, const char* aText, int32_t aX, int32_t aY, uint16_t aColour) {
    return DrawCodes(*this, aTarget, aText, aX, aY, aColour, PairStepper());
}

int32_t CFreeTypeFont::GetMetric(int32_t aKind) {
    if (!iFace) return 0;
    const FT_Size_Metrics& metrics = iFace->size->metrics;
    switch (aKind) {
        // Face units times the 16.16 scale give 1/64 pixels. With 2048 units per em at 16 pixels
        // the scale is 32768, so a height of 2400 units becomes 1200, and 18 whole pixels.
        case EMetricLineHeight: return Pixels26(FT_MulFix(iFace->height, metrics.y_scale));
        case EMetricMaxAdvance: return Pixels26(FT_MulFix(iFace->max_advance_width, metrics.x_scale));
        case EMetricAscender: return Pixels26(FT_MulFix(iFace->ascender, metrics.y_scale));
        // Negative for a face that reaches below its baseline, and the shift rounds down: -250
        // becomes -4.
        case EMetricDescender: return Pixels26(FT_MulFix(iFace->descender, metrics.y_scale));
        default: return 0;
    }
}

// ---- CBitmappedFont -----------------------------------------------------------

CBitmappedFont::~CBitmappedFont() {
    // Each slot owns its bits, which StoreGlyph allocated with SysAlloc.
    for (TCachedGlyph& entry : iEntries) SysFree(entry.iBits);
    SysFree(iBlank.iBits);
}

void CBitmappedFont::ClearSlot(int32_t aSlot) {
    if (aSlot < 0 || aSlot >= KSlotCount) return;
    SysFree(iEntries[aSlot].iBits);
    // Replacing the whole entry also drops the pointer just freed, so it cannot be freed again or
    // drawn from.
    iEntries[aSlot] = TCachedGlyph();
}

// Copies the bits, so the caller's buffer may change afterwards. The slot is cleared first: aBits
// must not point to bits that slot already holds, and if memory runs out the slot stays empty.
// Null bits or a size of 0 store an entry that has measures but draws nothing.
bool CBitmappedFont::StoreGlyph(uint32_t aCode, int32_t aWidth, int32_t aRows, int32_t aPitch, int32_t aAdvance,
                                int32_t aAscent, int32_t aLeft, int32_t aTop, const uint8_t* aBits) {
    const int32_t slot = SlotOf(aCode);
    if (slot < 0 || slot >= KSlotCount) return false;
    ClearSlot(slot);
    const int64_t size = int64_t(aRows) * aPitch;
    uint8_t* bits = nullptr;
    if (aBits && size > 0) {
        bits = static_cast<uint8_t*>(SysAlloc(size_t(size)));
        if (!bits) return false;
        std::memcpy(bits, aBits, size_t(size));
    }
    TCachedGlyph& entry = iEntries[slot];
    entry.iCode = aCode;
    entry.iWidth = aWidth;
    entry.iRows = aRows;
    entry.iPitch = aPitch;
    // Advance returns this half as the pen's step: an advance of 11 is kept as 5.
    entry.iHalfAdvance = aAdvance / 2;
    entry.iAscent = aAscent < 0 ? 1 : aAscent;
    entry.iLeft = aLeft;
    entry.iTop = aTop;
    entry.iBits = bits;
    return true;
}

// Looks a code up in the failed list, then in its slot, and renders it on a miss. The reference
// points into the cache, so it holds that glyph only until another code is rendered into the same
// slot; use it before looking up the next one.
const TCachedGlyph& CBitmappedFont::GlyphEntry(uint32_t aCode) {
    // Searched first, so a code that failed once is not rendered again at every use; it gets the
    // blank entry's measures.
    if (std::find(iFailed.begin(), iFailed.end(), aCode) != iFailed.end()) return iBlank;
    const int32_t slot = SlotOf(aCode);
    if (slot < 0 || slot >= KSlotCount) return iBlank;
    TCachedGlyph& entry = iEntries[slot];
    if (entry.iCode == aCode) {
        OnCacheHit();
        return entry;
    }
    // RenderGlyph has to fill this very entry. StoreGlyph finds it again through SlotOf, so both
    // must agree on the slot.
    if (RenderGlyph(aCode, entry)) return entry;
    try {
        iFailed.push_back(aCode);
    } catch (const std::bad_alloc&) {
        // Not remembered: the code is merely tried again next time.
    }
    return iBlank;
}

int32_t CBitmappedFont::GlyphAscent(uint32_t aCode) { return GlyphEntry(aCode).iAscent; }
int32_t CBitmappedFont::Advance(uint32_t aCode) { return GlyphEntry(aCode).iHalfAdvance; }

// No kerning: each character advances by its cached half advance.
int32_t CBitmappedFont::TextAscent(const uint32_t* aCodes) { return MaxAscent(*this, aCodes); }
int32_t CBitmappedFont::TextAscent(const char* aText) { return MaxAscent(*this, aText); }
int32_t CBitmappedFont::TextWidth(const uint32_t* aCodes) {
    return SumAdvances(aCodes, [this](uint32_t aCode) { return Advance(aCode); });
}
int32_t CBitmappedFont::TextWidth(const char* aText) {
    return SumAdvances(aText, [this](uint32_t aCode) { return Advance(aCode); });
}

bool CBitmappedFont::DrawGlyph(MFrameBuffer& aTarget, uint32_t aCode, int32_t aX, int32_t aBaseline,
                               uint16_t aColour) {
    // True for blank and failed codes too, so DrawText of this font does not report missing
    // glyphs.
    const TCachedGlyph& entry = GlyphEntry(aCode);
    if (entry.iBits) {
        DrawBits(aTarget, entry.iBits, entry.iWidth, entry.iRows, entry.iPitch, entry.iLeft, entry.iTop, aX,
                 aBaseline, aColour);
    }
    return true;
}

bool CBitmappedFont::DrawText(MFrameBuffer& aTarget, const uint32_t* aCodes, int32_t aX, int32_t aY,
                              uint16_t aColour) {
    return DrawCodes(*this, aTarget, aCodes, aX, aY, aColour, [this](uint32_t aCode) { return Advance(aCode); });
}

bool CBitmappedFont::DrawText(MFrameBuffer& aTarget, const char* aText, int32_t aX, int32_t aY, uint16_t aColour) {
    return DrawCodes(*this, aTarget, aText, aX, aY, aColour, [this](uint32_t aCode) { return Advance(aCode); });
}

// ---- CCachedFreeTypeFont ------------------------------------------------------

CCachedFreeTypeFont* CCachedFreeTypeFont::New(const Tdes& aPath, int32_t aPixelSize) {
    CCachedFreeTypeFont* self = new CCachedFreeTypeFont();
    if (!self) return nullptr;
    // The font keeps its own copy of the path, since the face is opened later and possibly many
    // times.
    self->iPath = aPath.Alloc();
    if (!self->iPath) {
        delete self;
        return nullptr;
    }
    self->iPixelSize = aPixelSize;
    // A provisional step for blank codes; EnsureFace replaces it once the "M" can be measured.
    self->iBlank.iHalfAdvance = 4;
    return self;
}

CCachedFreeTypeFont::~CCachedFreeTypeFont() {
    delete iFace;
    DeleteHeapDes(iPath);
}

bool CCachedFreeTypeFont::EnsureFace() {
    if (iFace) return true;
    // Opened without kerning, as the cached advances belong to single glyphs and not to pairs. A
    // failed opening leaves iFace null, so the next call tries again.
    CFreeTypeFont* face = new CFreeTypeFont(*iPath, iPixelSize, false);
    if (!face || !face->Valid()) {
        delete face;
        return false;
    }
    iFace = face;
    ++iFaceOpens;
    // Codes without a bitmap (a space, a code the font lacks) advance by a
    // share of the "M".
    int32_t half = iFace->Advance('M') / 2;
    // An "M" 20 pixels wide gives 10, reduced to 8, and blanks step 4. One 8 pixels wide gives 4,
    // is not reduced, and blanks step 2.
    if (half > 4) half -= 2;
    SysFree(iBlank.iBits);
    iBlank = TCachedGlyph();
    iBlank.iHalfAdvance = half / 2;
    return true;
}

bool CCachedFreeTypeFont::RenderGlyph(uint32_t aCode, TCachedGlyph& aEntry) {
    SysFree(aEntry.iBits);
    // The reset must follow the free: StoreGlyph clears the same slot again and would otherwise
    // free these bits a second time. The slot's former glyph is lost even if rendering fails
    // below.
    aEntry = TCachedGlyph();
    if (!EnsureFace()) return false;
    // The advance and ascent load the glyph again: ask for them first.
    const int32_t advance = iFace->Advance(aCode);
    const int32_t ascent = iFace->GlyphAscent(aCode);
    CFreeTypeFont::TBitmap bitmap;
    // A blank bitmap is treated as a failure on purpose: GlyphEntry then remembers the code and
    // answers with iBlank, whose step comes from the "M".
    if (!iFace->LoadBitmap(aCode, bitmap) || !bitmap.iBits) return false;
    if (!StoreGlyph(aCode, bitmap.iWidth, bitmap.iRows, bitmap.iPitch, advance, ascent, bitmap.iLeft, bitmap.iTop,
                    bitmap.iBits)) {
        return false;
    }
    // Hits are counted from the latest rendering, so a text that keeps bringing new glyphs keeps
    // the face open.
    iHits = 0;
    return true;
}

void CCachedFreeTypeFont::OnCacheHit() {
    if (!iFace) return;
    // Cached glyphs stay usable with the face closed; it is opened again
    // only when a new glyph must be rendered.
    if (iHits++ > 200) {
        delete iFace;
        iFace = nullptr;
    }
}

// Metrics are not cached, so this may open the face again; 0 when that fails.
int32_t CCachedFreeTypeFont::GetMetric(int32_t aKind) { return EnsureFace() ? iFace->GetMetric(aKind) : 0; }

// Closes the face only. Stored glyphs stay and can still be drawn; the next miss opens the face
// again through EnsureFace.
void CCachedFreeTypeFont::Flush() {
    delete iFace;
    iFace = nullptr;
}

CCachedFreeTypeFont* CreateCachedFreeTypeFont(const Tdes& aPath, int32_t aPixelSize) {
    // A trial opening tells at once whether path and size work, giving null if not. The probe is
    // closed again, and the font returned opens its own face at the first glyph or metric it
    // needs.
    CFreeTypeFont* probe = new CFreeTypeFont(aPath, aPixelSize, true);
    const bool valid = probe && probe->Valid();
    delete probe;
    return valid ? CCachedFreeTypeFont::New(aPath, aPixelSize) : nullptr;
}
