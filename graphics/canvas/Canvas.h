// CCanvas: the software canvas every screen, the map and every offscreen
// image are drawn into. A surface of 8-bit palette indexes or 16-bit RGB565
// pixels (own buffer or external pixels), a clip rectangle, colour-map,
// dimmed and text modes, and redirection of drawing into a sprite.
//
// Clipping: every drawing operation first cuts its area to the clip
// rectangle and the surface in one helper (DrawableRect) and writes only
// inside the result; a canvas without pixels draws nothing. Coordinates and
// sizes may be anything (negative, huge): what lies outside is dropped.
// Only the whole-surface operations (MirrorHorizontal, MoveArea) ignore the
// clip; they stay inside the surface.
//
// 16-bit surfaces hold RGB565 in the host's byte order (little-endian here,
// as in the sprite blocks).
//
// Colours are palette indexes unless a name says RGB (0x00RRGGBB) or 565.
// Indexes reach 16-bit surfaces through the default palette's RGB565 table
// (Rgb565OfIndex), never through the CPalette object.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"

class CSpriteFont;
class Tdes;
struct TCanvasInternals;

// Called with the hook data and the text before each line of text is drawn.
using TTextHook = void (*)(void* aData, const Tdes& aText);

// Corner styles (low byte of a style): 0 square, 1 cut, 2 to 4 rounded with
// that radius; any other non-zero value acts as 1.
constexpr int32_t KFlatFill = 0x100;          // FillRect: flat even on 16-bit surfaces
constexpr int32_t KGradientSwap = 0x200;      // exchange the two colours
constexpr int32_t KGradientHorizontal = 0x400;
constexpr int32_t KGradientRadial = 0x800;
constexpr int32_t KGradientMirrored = 0x1000;
constexpr int32_t KTextBufferSize = 1250;  // texts of at most 1,249 bytes and a zero

// Layout flags of DrawText.
constexpr int32_t KTextAlignRight = 0x01;
constexpr int32_t KTextCentre = 0x02;
constexpr int32_t KTextAlignBottom = 0x04;
constexpr int32_t KTextMiddle = 0x08;        // centred vertically
constexpr int32_t KTextMeasureOnly = 0x10;
constexpr int32_t KTextWrap = 0x20;
constexpr int32_t KTextStopAtHeight = 0x40;  // wrap: no line that would not fit the height
constexpr int32_t KTextInPlace = 0x80;       // the caller's text as it is: no copy, "|" is no break
constexpr int32_t KTextNoDots = 0x100;       // single line: no "..." when too wide
constexpr int32_t KTextHangingIndent = 0x200;
constexpr int32_t KTextVertical = 0x400;     // one character per line
constexpr int32_t KTextNarrower = 0x800;     // single line: one pixel less of width
constexpr int32_t KTextDotsAtEnd = 0x1000;   // wrap: the last line that fits ends with "..."
// Flags of DrawTextLine: bold; a negative flags word makes outline glyphs bold.
constexpr int32_t KTextBold = 0x01;

// The result of text layout.
struct TTextExtent {
    int32_t iHeight = 0;  // line height x lines
    int32_t iRight = 0;   // just right of the last drawn line
    int32_t iTop = 0;     // of the last line
    int32_t iWidest = 0;
    uint8_t iLineCount = 0;
    uint8_t iOverflow = 0;   // a word was broken, or the text does not fit the height
    uint8_t iTruncated = 0;  // a single line was cut
};

class CCanvas : public CBase {
public:
    explicit CCanvas(CPalette* aPalette);
    ~CCanvas() override;

    // ---- surface
    // Sets size and depth (0 means 16), frees an own buffer, then attaches
    // aPixels or allocates an own buffer: 1 when pixels are attached.
    int32_t CreateWithBuffer(const TPoint& aSize, void* aPixels, int32_t aBitsPerPixel);
    int32_t Create(const TPoint& aSize, int32_t aBitsPerPixel);
    void ReleaseBuffer();
    // Size, depth, strides and surface rectangle; the clip becomes the whole
    // surface and the glyph flag is cleared.
    void SetTarget(const TPoint& aSize, int32_t aBitsPerPixel);
    int32_t Width() const { return iWidth; }
    int32_t Height() const { return iHeight; }
    int32_t BitsPerPixel() const { return iBitsPerPixel; }
    int32_t Stride() const { return iStride; }
    uint8_t* Pixels() { return iPixels; }
    const TRect& SurfaceRect() const { return iSurfaceRect; }
    CPalette* Palette() const { return iPalette; }
    uint8_t* TextBuffer() { return iTextBuffer; }

    // ---- clip: pixels with left <= x < right and top <= y < bottom
    void ResetClip();
    void SetClip(const TRect& aRect);  // taken as given
    void SetClipX(int32_t aLeft, int32_t aRight);
    void PushClip();  // one saved slot: a second push overwrites the first
    void PopClip();
    TRect Clip() const { return TRect(iClipLeft, iClipTop, iClipRight, iClipBottom); }
    void ClampRectToClip(TRect& aRect) const;
    // Clips a row range: 1 when nothing is left, else 0 with the range cut
    // and the rows cut at the top in aCutTop.
    int32_t ClipVerticalRange(int32_t& aY, int32_t& aHeight, int32_t& aCutTop) const;
    // What drawing may touch: the clip cut to the surface; empty without pixels.
    TRect DrawableRect() const;

    // ---- modes
    // Copies the map (drawn index i becomes aMap[i] in blits); the ink colour
    // becomes the palette colour of aMap[215].
    void SetColourMap(const uint8_t* aMap);
    void ClearColourMap();
    void SetColourise(int32_t aLight, int32_t aDark);
    void SetDimmed(int32_t aDimmed) { iDimmed = aDimmed ? 1 : 0; }
    int32_t ColourMapOn() const { return iColourMapOn; }
    const uint8_t* ColourMap() const { return iColourMap; }
    uint32_t ExpandedColourMap(int32_t aIndex) const { return iExpandedMap[aIndex & 0xFF]; }
    uint32_t InkColour() const { return iInkColour; }
    int32_t Dimmed() const { return iDimmed; }
    // Text drawing's modes.
    void SetTextHook(TTextHook aHook, void* aData) { iTextHook = aHook; iHookData = aData; }
    void SetLetterFont(CSpriteFont* aFont) { iLetterFont = aFont; }
    CSpriteFont* LetterFont() const { return iLetterFont; }
    void SetGlyphMix(int32_t aOn, int32_t aIndex, int32_t aR, int32_t aG, int32_t aB);
    void SetItalic(int32_t aItalic) { iItalic = aItalic ? 1 : 0; }
    void SetTextDrawing(int32_t aOn) { iTextDrawing = aOn ? 1 : 0; }
    void SetGlyphFlag(int32_t aOn) { iGlyph = aOn ? 1 : 0; }
    int32_t TextDrawing() const { return iTextDrawing; }

    // ---- drawing into a sprite (one level; both steps reset the clip)
    // The sprite's pixels become the surface: 1, or 0 for a run-length
    // sprite or when already redirected.
    int32_t BeginDrawToSprite(CSprite* aSprite);
    void EndDrawToSprite();
    int32_t IsRedirected() const { return iRedirected; }
    // Copies the surface area at aTopLeft into a plain sprite; sprite pixels
    // whose source lies outside the surface are left as they are.
    void CopyToSprite(CSprite* aSprite, const TPoint& aTopLeft);

    // ---- pixels and spans (clipped; the colour map does not apply)
    void PutPixel(int32_t aX, int32_t aY, int32_t aIndex);
    void DrawHLine(int32_t aX, int32_t aY, int32_t aWidth, int32_t aIndex);
    void DrawVLine(int32_t aX, int32_t aTop, int32_t aHeight, int32_t aIndex);
    // 16-bit: the palette index nearest to the pixel; 8-bit: the index; -1 outside.
    int32_t ReadPixelColour(const TPoint& aPoint) const;
    // Colour x alpha + pixel x (256 - alpha), / 256, per 8-bit channel.
    void BlendPixel(int32_t aX, int32_t aY, int32_t aR, int32_t aG, int32_t aB, int32_t aAlpha);
    void MirrorHorizontal();
    // Copies the rectangle's pixels to the rectangle moved by aOffset (both
    // cut to the surface); overlapping areas are copied as a whole.
    void MoveArea(const TRect& aSource, const TPoint& aOffset);

    // ---- shapes
    // 16-bit surfaces without KFlatFill: a gradient from the index's colour
    // to a derived shade (the style's other bits are gradient flags).
    void FillRect(const TRect& aRect, int32_t aIndex, int32_t aStyle);
    void FillRectRgb(const TRect& aRect, uint32_t aRgb, int32_t aCornerStyle);
    // aSecond 0x00RRGGBB, or -1 for a shade derived from aRgb.
    void FillRectGradient(const TRect& aRect, uint32_t aRgb, int32_t aFlags, int32_t aSecond);
    void DrawRect(const TRect& aRect, int32_t aIndex, int32_t aCornerStyle);
    void FillRectStippled(const TRect& aRect, int32_t aIndex);
    void GreyRect(const TRect& aRect, int32_t aBrightness, int32_t aContrast);
    void TintRect(const TRect& aRect, int32_t aR, int32_t aG, int32_t aB, int32_t aCornerStyle);
    void MapRect(const TRect& aRect, int32_t aCornerStyle, const uint8_t* aTable);
    void MapSpan(int32_t aX, int32_t aY, int32_t aLength, const uint8_t* aTable);
    void DrawLine(const TPoint& aFrom, const TPoint& aTo, int32_t aIndex, int32_t aPenWidth);
    void DrawPen(int32_t aX, int32_t aY, int32_t aIndex, int32_t aPenWidth);
    void FillCircle(const TPoint& aCentre, int32_t aRadius, int32_t aIndex);
    void DrawCircle(const TPoint& aCentre, int32_t aRadius, int32_t aIndex);
    void FillCircleSmooth(const TPoint& aCentre, int32_t aRadius, int32_t aIndex);

    // ---- sprite blits (transparent: 0xF800 and index 125 are not drawn)
    void DrawSprite(const TPoint& aTopLeft, const CSprite* aSprite, int32_t aTransparent);
    void DrawSpriteDimmed(const TPoint& aTopLeft, const CSprite* aSprite, int32_t aTransparent);
    void DrawRle(const TPoint& aTopLeft, const CSprite* aSprite);
    void DrawSpriteStretched(const TRect& aRect, const CSprite* aSprite, int32_t aTransparent, int32_t aFast);
    void DrawSprite16Stretched(const TRect& aRect, const CSprite* aSprite, int32_t aTransparent);
    void DrawSprite16Fast(const TRect& aRect, const CSprite* aSprite, int32_t aTransparent);
    void DrawSpriteInRect(const TRect& aRect, const CSprite* aSprite, int32_t aIndex, int32_t aOpaque);
    void DrawSpriteCentred(const TRect& aRect, const CSprite* aSprite);
    // Drawn with the palette's brightness and contrast: 0 when no copy
    // could be made.
    int32_t DrawSpriteAdjusted(const TRect& aRect, const CSprite* aSprite);
    // aRepeat: 1 across, 2 down.
    void DrawSpriteTiled(const TRect& aRect, const CSprite* aSprite, int32_t aTransparent, int32_t aRepeat);
    // A part of a plain 16-bit sprite onto a 16-bit surface: null when drawn,
    // else the sprite (nothing drawn).
    const CSprite* DrawSpritePart(const TPoint& aTopLeft, const CSprite* aSprite, const TPoint& aSource,
                                  int32_t aWidth, int32_t aHeight);
    // Destination x p + source x (256 - p), / 256, with p = percent x 256 / 100.
    void DrawSpriteTranslucent(const TPoint& aTopLeft, const CSprite* aSprite, int32_t aPercent);
    void DrawRleFaded(const TPoint& aTopLeft, const CSprite* aSprite, int32_t aTransparencyPercent);
    // Unpacks a run-length sprite into a plain colour sprite and a 16-bit
    // alpha sprite (level in the green field) of the sprite's size: 0, or
    // -4 with both null.
    static int32_t ExpandRle16(const CSprite* aSprite, CSprite*& aColour, CSprite*& aAlpha);
    void DrawWithAlphaSprite(const TRect& aRect, const CSprite* aColour, const CSprite* aAlpha, int32_t aWhiteKey);
    void StretchRle16(const TRect& aRect, const CSprite* aSprite, int32_t aWhiteKey);
    // The two parts scaled to the rectangle's size: 0, or -4 with both null.
    int32_t ExpandRleScaled(const TRect& aRect, const CSprite* aSprite, CSprite*& aColour, CSprite*& aAlpha);
    // A plain copy with the palette's brightness and contrast applied; null
    // when memory is short.
    CSprite* MakeAdjustedCopy(const CSprite* aSprite);
    // Brightness and contrast are taken as signed bytes.
    static void GreyPixel(uint16_t& aOut, uint16_t aPixel, int32_t aBrightness, int32_t aContrast);

    // ---- text (CanvasText.cpp). Texts are 8-bit or two-byte text; "|" ends
    // a line unless the text is used in place. A null font draws nothing.
    // Lays out and draws (or only measures) a C text in the rectangle.
    void DrawText(TTextExtent& aExtent, int32_t aFlags, const char* aText, const TRect& aRect,
                  const CSpriteFont* aFont);
    // Copies at most 1,249 bytes of the text (whole characters) into the
    // text buffer, then DrawText.
    void DrawTextInRect(TTextExtent& aExtent, int32_t aFlags, const Tdes& aText, const TRect& aRect,
                        const CSpriteFont* aFont);
    // One line of glyphs with its top-left at (aX, aY).
    void DrawTextLine(const Tdes& aText, int32_t aX, int32_t aY, const CSpriteFont* aFont, int32_t aFlags);
    // The width of a text; with a letter font, what follows the leading
    // characters up to "@" (64) is measured in the letter font.
    int32_t MeasureText(const char* aText, const CSpriteFont* aFont);
    // Word-wrapped measuring with the narrowest width that keeps the height.
    void MeasureTextBalanced(TTextExtent& aExtent, const char* aText, int32_t aMaxWidth, const CSpriteFont* aFont);
    // The same; the overflow flag is set when the height exceeds aMaxHeight.
    void MeasureTextInBox(TTextExtent& aExtent, const char* aText, int32_t aMaxWidth, int32_t aMaxHeight,
                          const CSpriteFont* aFont);

private:
    friend struct TCanvasInternals;
    friend class CKeptStretch;

    TTextHook iTextHook = nullptr;
    void* iHookData = nullptr;
    int32_t iRedirected = 0;
    int32_t iSavedDepth = 0;
    TPoint iSavedSize;
    uint8_t* iSavedPixels = nullptr;
    int32_t iColourMapOn = 0;
    uint8_t iColourMap[KPaletteSize] = {};
    uint32_t iExpandedMap[KPaletteSize] = {};
    CSpriteFont* iLetterFont = nullptr;
    int32_t iGlyphMix = 0;
    int32_t iMixIndex = 0, iMixRed = 0, iMixGreen = 0, iMixBlue = 0;
    int32_t iItalic = 0;
    int32_t iClipTop = 0, iClipBottom = 0, iClipLeft = 0, iClipRight = 0;
    int32_t iSavedClipTop = 0, iSavedClipBottom = 0, iSavedClipLeft = 0, iSavedClipRight = 0;
    int32_t iClipSaved = 0;
    int32_t iTextDrawing = 0;
    CPalette* iPalette;
    CSprite* iOwnBuffer = nullptr;
    uint8_t* iPixels = nullptr;
    int32_t iBitsPerPixel = 8;
    int32_t iDimmed = 0;
    int32_t iGlyph = 0;
    uint32_t iInkColour = 0;
    int32_t iWidth = 0, iHeight = 0;
    int32_t iStride = 0, iStrideWords = 0;
    TRect iSurfaceRect;
    uint8_t iTextBuffer[KTextBufferSize] = {};
};

// A 16-bit run-length sprite drawn stretched to one size again and again (a
// status icon at every frame): its expanded and scaled planes are kept and
// blended again while the sprite's bytes, the size and the canvas's drawing
// modes are the ones they were made with, and made again when any changes.
// What is drawn is what the canvas's DrawSpriteStretched(aRect, aSprite, 1,
// 0) draws; other sprites and surfaces are drawn by it.
class CKeptStretch {
public:
    CKeptStretch() = default;
    ~CKeptStretch();
    CKeptStretch(const CKeptStretch&) = delete;
    CKeptStretch& operator=(const CKeptStretch&) = delete;

    void Draw(CCanvas& aCanvas, const TRect& aRect, const CSprite* aSprite);
    // The sprite drawn last (null when nothing is kept).
    const CSprite* Sprite() const { return iSprite; }
    void Forget();
    // How often the planes were made: for tests.
    int32_t Builds() const { return iBuilds; }

private:
    const CSprite* iSprite = nullptr;
    std::vector<uint8_t> iBytes;  // the sprite's header and runs
    TPoint iSize;
    CCanvas* iModes = nullptr;    // no surface: the modes the planes were made under
    CSprite* iColour = nullptr;
    CSprite* iAlpha = nullptr;
    int32_t iBuilds = 0;
};
