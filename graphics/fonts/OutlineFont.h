// The outline font engine: characters the built-in bitmap fonts lack
// (Chinese above all) rendered from an outline font file through FreeType
// as bitmaps of one bit a pixel, drawn in one colour, no anti-aliasing.
//
//   MFont                 the font interface
//   CFreeTypeFont         a FreeType face
//   CBitmappedFont        a cache of 2,000 rendered glyphs, one per slot
//                         (code mod 2000), and the codes that failed
//   CCachedFreeTypeFont   the cache over a face that is opened on demand and
//                         closed again after more than 200 hits in a row
//   MFrameBuffer          a pixel target; CSpriteFrameBuffer collects glyph
//                         pixels in an 8-bit sprite as index 215
//
// Codes are Unicode code points. FreeType's types stay inside the .cpp.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/active/Base.h"
#include "graphics/canvas/Sprite.h"

class Tdes;
struct FT_LibraryRec_;
struct FT_FaceRec_;

// The number of codes before the terminating 0.
int32_t CodeStringLength(const uint32_t* aCodes);

class MFrameBuffer {
public:
    virtual uint8_t* Base() = 0;
    virtual int32_t Width() = 0;
    virtual int32_t Height() = 0;
    virtual int32_t BitsPerPixel() = 0;  // 16: the engine writes one 16-bit colour a pixel
    // Byte offset of the pixel (aX, aY) from Base.
    virtual int32_t PixelOffset(int32_t aX, int32_t aY) = 0;
    virtual ~MFrameBuffer() = default;
    virtual int32_t Reserved() { return 0; }
};

// Collects glyph pixels in a plain 8-bit sprite as index 215, on whatever it
// was filled with; the colour the engine writes lands in a scratch word.
class CSpriteFrameBuffer : public CBase, public MFrameBuffer {
public:
    // Null when the sprite cannot be made (no memory, a side of 2,048 or more).
    static CSpriteFrameBuffer* New(int32_t aWidth, int32_t aHeight);
    ~CSpriteFrameBuffer() override;

    uint8_t* Base() override { return reinterpret_cast<uint8_t*>(&iScratch); }
    int32_t Width() override { return iWidth; }
    int32_t Height() override { return iHeight; }
    int32_t BitsPerPixel() override { return 16; }
    // Paints the pixel of the sprite (when inside it) and answers 0.
    int32_t PixelOffset(int32_t aX, int32_t aY) override;

    CSprite* Sprite() { return iSprite; }

private:
    CSpriteFrameBuffer() = default;
    CSprite* iSprite = nullptr;
    int32_t iWidth = 0, iHeight = 0;  // the sprite's, asked for every pixel
    uint16_t iScratch = 0;
};

class MFont {
public:
    virtual int32_t GlyphAscent(uint32_t aCode) = 0;  // rows above the baseline
    virtual int32_t TextAscent(const uint32_t* aCodes) = 0;
    virtual int32_t TextAscent(const char* aText) = 0;  // 8-bit text
    virtual int32_t Advance(uint32_t aCode) = 0;
    virtual int32_t TextWidth(const uint32_t* aCodes) = 0;
    virtual int32_t TextWidth(const char* aText) = 0;
    // Draw with the top of the text at aY: true when every glyph drew.
    virtual bool DrawText(MFrameBuffer& aTarget, const uint32_t* aCodes, int32_t aX, int32_t aY, uint16_t aColour) = 0;
    virtual bool DrawText(MFrameBuffer& aTarget, const char* aText, int32_t aX, int32_t aY, uint16_t aColour) = 0;
    virtual bool DrawGlyph(MFrameBuffer& aTarget, uint32_t aCode, int32_t aX, int32_t aBaseline, uint16_t aColour) = 0;
    enum EMetric { EMetricLineHeight = 0, EMetricMaxAdvance = 1, EMetricAscender = 2, EMetricDescender = 3 };
    // Pixels; the descender is negative below the baseline; other kinds 0.
    virtual int32_t GetMetric(int32_t aKind) = 0;
    virtual ~MFont() = default;
    // Releases what can be rebuilt.
    virtual void Flush() {}
};

// The one FreeType library of the program, alive while it has users.
class CFreeTypeManager {
public:
    static CFreeTypeManager& Instance();
    ~CFreeTypeManager();
    // The library handle (null when FreeType cannot start); users + 1.
    FT_LibraryRec_** Acquire();
    void Release();  // the last user's release closes the library
    int32_t Users() const { return iUsers; }

private:
    CFreeTypeManager() = default;
    FT_LibraryRec_* iLibrary = nullptr;
    int32_t iUsers = 0;
};

class CFreeTypeFont : public CBase, public MFont {
public:
    // Opens face 0 of the file at the pixel size; Valid() tells whether it could.
    CFreeTypeFont(const Tdes& aPath, int32_t aPixelSize, bool aWantKerning);
    ~CFreeTypeFont() override;
    bool Valid() const { return iValid; }

    int32_t GlyphAscent(uint32_t aCode) override;
    int32_t TextAscent(const uint32_t* aCodes) override;
    int32_t TextAscent(const char* aText) override;
    int32_t Advance(uint32_t aCode) override;
    int32_t TextWidth(const uint32_t* aCodes) override;
    int32_t TextWidth(const char* aText) override;
    bool DrawText(MFrameBuffer& aTarget, const uint32_t* aCodes, int32_t aX, int32_t aY, uint16_t aColour) override;
    bool DrawText(MFrameBuffer& aTarget, const char* aText, int32_t aX, int32_t aY, uint16_t aColour) override;
    bool DrawGlyph(MFrameBuffer& aTarget, uint32_t aCode, int32_t aX, int32_t aBaseline, uint16_t aColour) override;
    int32_t GetMetric(int32_t aKind) override;

    // The bitmap of a code loaded and rendered at one bit a pixel: false when
    // it cannot be. Valid until the next load.
    struct TBitmap {
        int32_t iWidth, iRows, iPitch, iLeft, iTop;
        const uint8_t* iBits;  // null for a glyph without pixels
    };
    bool LoadBitmap(uint32_t aCode, TBitmap& aBitmap);

private:
    uint32_t IndexOf(uint32_t aCode);
    int32_t PairAdvance(uint32_t aPrevious, uint32_t aIndex);
    auto PairStepper();

    FT_LibraryRec_** iLibrary = nullptr;
    FT_FaceRec_* iFace = nullptr;
    uint8_t iKerning = 0;
    uint8_t iValid = 0;
};

// One entry of the glyph cache.
struct TCachedGlyph {
    uint32_t iCode = 0;  // 0: empty
    int32_t iWidth = 0;
    int32_t iRows = 0;
    int32_t iPitch = 0;
    int32_t iHalfAdvance = 0;  // the advance / 2, rounded toward zero
    int32_t iAscent = 0;       // never negative (stored as 1)
    int32_t iLeft = 0;
    int32_t iTop = 0;
    uint8_t* iBits = nullptr;  // owned: rows x pitch bytes, most significant bit first
};

class CBitmappedFont : public CBase, public MFont {
public:
    static constexpr int32_t KSlotCount = 2000;

    CBitmappedFont() = default;
    ~CBitmappedFont() override;

    int32_t GlyphAscent(uint32_t aCode) override;
    int32_t TextAscent(const uint32_t* aCodes) override;
    int32_t TextAscent(const char* aText) override;
    int32_t Advance(uint32_t aCode) override;  // the half advance
    int32_t TextWidth(const uint32_t* aCodes) override;
    int32_t TextWidth(const char* aText) override;
    bool DrawText(MFrameBuffer& aTarget, const uint32_t* aCodes, int32_t aX, int32_t aY, uint16_t aColour) override;
    bool DrawText(MFrameBuffer& aTarget, const char* aText, int32_t aX, int32_t aY, uint16_t aColour) override;
    bool DrawGlyph(MFrameBuffer& aTarget, uint32_t aCode, int32_t aX, int32_t aBaseline, uint16_t aColour) override;

    // Fills the code's slot (the advance is halved, a negative ascent stored
    // as 1, the bits copied); false when the copy cannot be made.
    virtual bool StoreGlyph(uint32_t aCode, int32_t aWidth, int32_t aRows, int32_t aPitch, int32_t aAdvance,
                            int32_t aAscent, int32_t aLeft, int32_t aTop, const uint8_t* aBits);
    virtual int32_t SlotOf(uint32_t aCode) { return int32_t(aCode % KSlotCount); }
    virtual void ClearSlot(int32_t aSlot);
    virtual bool RenderGlyph(uint32_t aCode, TCachedGlyph& aEntry) = 0;
    // The entry of a code: cached, rendered now, or the blank entry for a
    // code that cannot be rendered (which is then never tried again).
    virtual const TCachedGlyph& GlyphEntry(uint32_t aCode);
    virtual void OnCacheHit() {}

    const TCachedGlyph& Blank() const { return iBlank; }
    int32_t FailedCount() const { return int32_t(iFailed.size()); }

protected:
    TCachedGlyph iBlank;

private:
    TCachedGlyph iEntries[KSlotCount];
    std::vector<uint32_t> iFailed;
};

class CCachedFreeTypeFont : public CBitmappedFont {
public:
    // Null when no face can be opened from the file.
    static CCachedFreeTypeFont* New(const Tdes& aPath, int32_t aPixelSize);
    ~CCachedFreeTypeFont() override;

    bool EnsureFace();  // true when the face is open or could be opened
    bool FaceOpen() const { return iFace != nullptr; }
    int32_t Hits() const { return iHits; }
    // Face opens so far (tests: how often the file was read again).
    int32_t FaceOpens() const { return iFaceOpens; }

    int32_t GetMetric(int32_t aKind) override;
    void Flush() override;  // closes the face
    bool RenderGlyph(uint32_t aCode, TCachedGlyph& aEntry) override;
    void OnCacheHit() override;

private:
    CCachedFreeTypeFont() = default;
    CFreeTypeFont* iFace = nullptr;
    Tdes* iPath = nullptr;
    int32_t iPixelSize = 0;
    int32_t iHits = 0;
    int32_t iFaceOpens = 0;
};

// A cached font, or null when a probe face (kerning wanted) cannot be opened.
CCachedFreeTypeFont* CreateCachedFreeTypeFont(const Tdes& aPath, int32_t aPixelSize);
