// Drawing operations every screen uses on top of the canvas: the flash
// message box and the screen corners at the end of each frame, text
// colours, rectangle arithmetic, themed boxes and buttons with their plain
// fallbacks, colours picked by the brightness of the background, text that
// also registers itself for test scripts, and a few panel skins.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/GameEnvironment.h"
#include "device/PDDevice.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/SpriteFont.h"
#include "ui/framework/Gadget.h"
#include "ui/framework/GadgetController.h"
#include "ui/framework/GadgetTheme.h"

namespace {

constexpr int32_t KFeatureFramedFlash = 165;
constexpr int32_t KFeatureThemeFrames = 166;
constexpr int32_t KImageSet = 496;
// Both limits are on the scale of PixelBrightness, which runs from 0 for black to 192000 for
// white, so this one lies at two thirds. The comparisons are strict: a ground of exactly 128000
// still counts as dark.
constexpr int32_t KBrightText = 128000;
constexpr int32_t KBrightTitle = 143360;

// The RGB565 value at a point of a 16-bit canvas; -1 elsewhere.
int32_t Pixel565(CCanvas* aCanvas, const TPoint& aPoint) {
    // -1 stands for "no value" because 0 is a valid pixel, black. Callers test for a negative
    // result before they convert it to uint32_t.
    if (!aCanvas || aCanvas->BitsPerPixel() != 16 || !aCanvas->Pixels()) return -1;
    if (aPoint.x < 0 || aPoint.y < 0 || aPoint.x >= aCanvas->Width() || aPoint.y >= aCanvas->Height()) return -1;
    const uint8_t* row = aCanvas->Pixels() + int64_t(aPoint.y) * aCanvas->Stride();
    uint16_t value;
    // The two bytes are copied rather than read through a uint16_t pointer, so the buffer needs no
    // particular alignment. Stride counts bytes, hence the x * 2.
    std::memcpy(&value, row + aPoint.x * 2, 2);
    return value;
}

// Points outside the drawable rectangle are dropped silently, as is every point on a canvas that
// is not 16-bit, so callers may pass coordinates past the edge. aCanvas itself must not be null.
void Put565(CCanvas* aCanvas, int32_t aX, int32_t aY, uint16_t aValue) {
    const TRect clip = aCanvas->DrawableRect();
    if (aCanvas->BitsPerPixel() != 16 || !clip.Contains(TPoint(aX, aY))) return;
    std::memcpy(aCanvas->Pixels() + int64_t(aY) * aCanvas->Stride() + aX * 2, &aValue, 2);
}

// Both ends count: Within(2003, 2001, 2003) is 1.
int32_t Within(int32_t aValue, int32_t aLow, int32_t aHigh) { return aValue >= aLow && aValue <= aHigh; }

} // namespace

// ---- text and colour ------------------------------------------------------------------

// Our glyphs are dark on a clear ground: the dark end of the duotone map is
// what the text shows, so the foreground goes there.
void CAnyGadget::SetTextColours(int32_t aForeground, int32_t aBackground) {
    // Without a canvas or palette the recorded style and scale stay as they were too.
    if (!iCanvas || !iCanvas->Palette()) return;
    uint8_t table[KPaletteSize];
    iCanvas->Palette()->GetColouriseTable(table, aBackground, aForeground);
    iCanvas->SetColourMap(table);
    // New colours drop any recorded style, so SetTextStyle has to come after SetTextColours for
    // its values to last.
    iTextStyle = 0;
    iTextScale = 100;
}

void CAnyGadget::SetTextStyle(int32_t aStyle, int32_t aScale) {
    // The record only: the palette has no builder of style maps, so the
    // colour map stays as the colours set it.
    iTextStyle = aStyle;
    iTextScale = aScale;
}

// Every source index maps to the same colour, so shades within a glyph or sprite are lost. Just
// the low byte of aColour counts: 0x105 gives index 5. The map stays on the canvas until another
// colour call or ResetTextStyle.
void CAnyGadget::SetTextColourSingle(int32_t aColour) {
    if (!iCanvas) return;
    uint8_t table[KPaletteSize];
    std::memset(table, aColour & 0xFF, sizeof table);
    iCanvas->SetColourMap(table);
}

void CAnyGadget::SetTextColourTriple(int32_t aA, int32_t aB, int32_t aC) {
    if (!iCanvas) return;
    // Bright thirds take aA, the middle aB, dark ones aC.
    uint8_t table[KPaletteSize];
    for (int32_t i = 0; i < KPaletteSize; ++i) {
        // Brightness weighs red, green and blue 3:6:1. Pure green gives 1530 / 10 = 153 and takes
        // aB, pure red 765 / 10 = 76 and takes aC, white 255 and takes aA.
        const uint32_t rgb = DefaultPaletteRgb()[i * 3] * 3u + DefaultPaletteRgb()[i * 3 + 1] * 6u +
                             DefaultPaletteRgb()[i * 3 + 2];
        const uint32_t level = rgb / 10;  // 0 to 255
        table[i] = uint8_t(level >= 170 ? aA : level >= 85 ? aB : aC);
    }
    iCanvas->SetColourMap(table);
}

// Counterpart of the colour setters: the map belongs to the canvas and would otherwise colour
// whatever is drawn next. The recorded style and scale are reset even when there is no canvas.
void CAnyGadget::ResetTextStyle() {
    if (iCanvas) {
        iCanvas->SetItalic(0);
        iCanvas->SetTextDrawing(0);
        iCanvas->ClearColourMap();
    }
    iTextStyle = 0;
    iTextScale = 100;
}

int32_t CAnyGadget::MakeColour(int32_t aR, int32_t aG, int32_t aB) const { return NearestColourIndex(aR, aG, aB); }

// Takes 0xRRGGBB and ignores the bits above: 0xFF8000 becomes (255, 128, 0), then the nearest
// palette index.
int32_t CAnyGadget::MakeColourRgb(uint32_t aRgb) const {
    return NearestColourIndex(int32_t(aRgb >> 16) & 0xFF, int32_t(aRgb >> 8) & 0xFF, int32_t(aRgb) & 0xFF);
}

MGadgetTheme* CAnyGadget::Theme() const { return UiState().iTheme; }

// The 0 returned without a theme is also a valid palette index. Code that must tell the two apart
// asks HasThemeColour first.
int32_t CAnyGadget::GetThemeColour(int32_t aNumber) const {
    MGadgetTheme* theme = Theme();
    return theme ? theme->GetColour(aNumber) : 0;
}

int32_t CAnyGadget::HasThemeColour(int32_t aNumber) const {
    MGadgetTheme* theme = Theme();
    return theme && theme->HasColour(aNumber) ? 1 : 0;
}

// Returns 24-bit RGB, not a palette index. The mask keeps a real colour from being negative, so -1
// can only mean that there is no theme or no colour 71.
int32_t CAnyGadget::GetThemeColourRgb() const {
    MGadgetTheme* theme = Theme();
    return theme && theme->HasColour(71) ? int32_t(theme->GetColourRgb(71) & 0xFFFFFF) : -1;
}

// Without a theme neither reference is written, so the caller must give both a value beforehand.
void CAnyGadget::GetThemeColourPair(int32_t& aFirst, int32_t& aSecond) const {
    if (MGadgetTheme* theme = Theme()) theme->GetColourPair(aFirst, aSecond);
}

CSpriteFont* CAnyGadget::GetThemeFont() const {
    MGadgetTheme* theme = Theme();
    // Theme value 70 is used as a font number; without a theme it is font 0.
    return GetFont(theme ? theme->Value(70) : 0);
}

void CAnyGadget::GetButtonColours(int32_t aOut[5], int32_t aKind) const {
    // Each kind owns five consecutive theme colours: 3 to 7 by default, 8 to 12 for kind 1, 13 to
    // 17 for kind 2.
    const int32_t first = aKind == 1 ? 8 : aKind == 2 ? 13 : 3;
    // In theme order: second, first, third, fourth, fifth.
    static constexpr int32_t KSlot[5] = {1, 0, 2, 3, 4};
    // The first two are swapped on the way out: for kind 1, colour 8 lands in aOut[1], colour 9 in
    // aOut[0], and 10 to 12 in aOut[2] to aOut[4].
    for (int32_t i = 0; i < 5; ++i) aOut[KSlot[i]] = GetThemeColour(first + i);
}

void CAnyGadget::AppendHtmlColour(int32_t aColour, Tdes& aText) {
    // Negative means no colour, the same convention as the -1 of GetThemeColourRgb; it is written
    // as the word BG instead of a number.
    if (aColour < 0) {
        aText.AppendBytes("BG", 2);
        return;
    }
    // Seven characters and the terminating zero fill this exactly. Each component is masked to one
    // byte, so it cannot print more than two digits: 0x336600 gives "#336600".
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", (aColour >> 16) & 0xFF, (aColour >> 8) & 0xFF, aColour & 0xFF);
    aText.AppendBytes(text, 7);
}

// Takes an RGB565 value, not a palette index. The components are scaled back to about 0 to 255 and
// weighted, and the low eight bits of the sum are cleared. Pure green, 0x07E0, gives 453 * 252 =
// 114156, cut to 113920, which is below KBrightText and so gets white text; yellow, 0xFFE0, gives
// 171008 and gets black.
int32_t CAnyGadget::PixelBrightness(uint32_t aPixel) {
    const int32_t r = int32_t((aPixel >> 11) & 31) * 8;
    const int32_t g = int32_t((aPixel >> 5) & 63) * 4;
    const int32_t b = int32_t(aPixel & 31) * 8;
    return (230 * r + 453 * g + 84 * b) & ~0xFF;
}

void CAnyGadget::PickTextColourAt(const TPoint& aPoint, int32_t& aColour) const {
    const int32_t pixel = Pixel565(iCanvas, aPoint);
    // When the pixel cannot be read, as on an 8-bit canvas or outside it, aColour keeps the
    // caller's value, which therefore serves as the default.
    if (pixel < 0) return;
    aColour = PixelBrightness(uint32_t(pixel)) > KBrightText ? KIndexBlack : KIndexWhite;
}

void CAnyGadget::PickTitleColours(const TRect& aRect, int32_t& aText, int32_t& aSecond, int32_t& aBackground) const {
    const int32_t pixel = Pixel565(iCanvas, aRect.Center());
    // An unreadable pixel is taken as black, unlike in PickTextColourAt. An 8-bit canvas therefore
    // gets the colours for dark ground: theme colours 23 and 25, or white without a theme.
    const uint32_t value = pixel < 0 ? 0 : uint32_t(pixel);
    // Theme colour 27 replaces the reported background, but the choice between bright and dark
    // below still follows the pixel on the canvas.
    aBackground = HasThemeColour(27) ? GetThemeColour(27) : NearestIndexOf565(value);
    const bool bright = PixelBrightness(value) > KBrightTitle;
    aText = GetThemeColour(bright ? 24 : 23);
    aSecond = GetThemeColour(bright ? 26 : 25);
    if (!Theme()) {
        // Without a theme: black on bright ground, white on dark.
        aText = aSecond = bright ? KIndexBlack : KIndexWhite;
    }
}

void CAnyGadget::PickColoursInRect(const TRect& aRect, int32_t& aA, int32_t& aB, int32_t& aBackground) const {
    aA = GetThemeColour(20);
    aB = GetThemeColour(21);
    const int32_t pixel = Pixel565(iCanvas, aRect.Center());
    // The sampled pixel matters just when the theme has no colour 22. The two text colours above
    // do not depend on the ground.
    aBackground = HasThemeColour(22) ? GetThemeColour(22) : NearestIndexOf565(pixel < 0 ? 0 : uint32_t(pixel));
}

// ---- rectangles --------------------------------------------------------------------------

TPoint CAnyGadget::AlignInRect(const TRect& aContainer, const TPoint& aSize, int32_t aFlags) {
    TPoint p;
    // Horizontally, 4 is left and 1 is right, and left wins when both are set; neither means
    // centred. In a container from 0 to 100 a width of 30 lands at 0, 70 or 35.
    p.x = (aFlags & 4) ? aContainer.left : (aFlags & 1) ? aContainer.right - aSize.x
                                                         : (aContainer.left + aContainer.right - aSize.x) / 2;
    // Vertically, 0x20 is top, 8 is bottom and neither is centred. A size larger than the
    // container is not cut: centred, it hangs over both sides.
    p.y = (aFlags & 0x20) ? aContainer.top : (aFlags & 8) ? aContainer.bottom - aSize.y
                                                            : (aContainer.top + aContainer.bottom - aSize.y) / 2;
    return p;
}

// The result has exactly aSize, even where that reaches outside the container.
TRect CAnyGadget::AlignRect(const TRect& aContainer, const TPoint& aSize, int32_t aFlags) {
    const TPoint p = AlignInRect(aContainer, aSize, aFlags);
    return TRect(p.x, p.y, p.x + aSize.x, p.y + aSize.y);
}

TRect CAnyGadget::CentreRect(const TRect& aOuter, const TPoint& aSize) { return AlignRect(aOuter, aSize, 0); }

// aRect is input and output: it shrinks to the strip cut off at the given side, and aRest gets
// what remains. Sides are 0 top, 1 bottom, 2 left, otherwise right. Cutting 30 from the left of 0
// to 100 leaves aRect 0 to 30 and aRest 30 to 100. aSize is not limited to the rectangle, and the
// two arguments must be different objects.
TRect CAnyGadget::SplitRect(TRect& aRect, TRect& aRest, int32_t aSide, int32_t aSize) {
    aRest = aRect;
    switch (aSide) {
        case 0: aRect.bottom = aRect.top + aSize; aRest.top = aRect.bottom; break;
        case 1: aRect.top = aRect.bottom - aSize; aRest.bottom = aRect.top; break;
        case 2: aRect.right = aRect.left + aSize; aRest.left = aRect.right; break;
        default: aRect.left = aRect.right - aSize; aRest.right = aRect.left; break;
    }
    return aRect;
}

void CAnyGadget::RotateHotspotRects(int32_t aA, int32_t aB, int32_t aC) {
    // All three rectangles are copied before the first is written; otherwise the second assignment
    // would read a rectangle already replaced. A takes C's place, B takes A's and C takes B's.
    const TRect a = GetHotspot(aA).Rect(), b = GetHotspot(aB).Rect(), c = GetHotspot(aC).Rect();
    SetHotspotRect(aA, c);
    SetHotspotRect(aB, a);
    SetHotspotRect(aC, b);
}

void CAnyGadget::SwapHotspotRects(int32_t aA, int32_t aB) {
    // One copy is enough: B is read before it is overwritten, and A's old rectangle is kept here.
    const TRect a = GetHotspot(aA).Rect();
    SetHotspotRect(aA, GetHotspot(aB).Rect());
    SetHotspotRect(aB, a);
}

// ---- images and boxes ---------------------------------------------------------------------

const CSprite* CAnyGadget::ThemeImage(int32_t aImage, const TPoint& aSize, int32_t aState) const {
    MGadgetTheme* theme = Theme();
    // Null is the signal on which the drawing methods below switch to their plain fallback or draw
    // nothing.
    return theme ? theme->GetImage(aImage, aSize, aState) : nullptr;
}

void CAnyGadget::DrawSpriteCentred(const TRect& aRect, const CSprite* aSprite) {
    if (!iCanvas || !aSprite) return;
    // There is no clipping to aRect here, so a larger sprite covers the surroundings evenly on
    // both sides.
    iCanvas->DrawSprite(AlignInRect(aRect, aSprite->Size(), 0), aSprite, 1);
}

namespace {
// An image whose height lies between the box's and that rounded up to a
// multiple of 8 is laid across the box at its own height; any other is
// stretched over the box.
void DrawBandOrStretched(CCanvas& aCanvas, const TRect& aRect, const CSprite* aImage) {
    const int32_t h = aRect.bottom - aRect.top;
    const int32_t rounded = (h + 7) / 8 * 8;
    const int32_t ih = aImage->Height();
    // For a box 21 high the rounded height is 24: an image 23 high keeps its height and reaches 2
    // pixels below the box, while one of 18 or 30 is scaled to 21. The width is stretched either
    // way.
    if (ih >= h && ih <= rounded) aCanvas.DrawSpriteStretched(TRect(aRect.left, aRect.top, aRect.right, aRect.top + ih), aImage, 1, 0);
    else aCanvas.DrawSpriteStretched(aRect, aImage, 1, 0);
}
} // namespace

// Tries the theme's flat colour (kind 5), then the theme's image, then a plain drawing chosen by
// kind and canvas. A kind outside 0 to 8 is treated as 0.
void CAnyGadget::DrawThemedBox(const TRect& aRect, int32_t aKind) {
    if (!iCanvas) return;
    static constexpr int32_t KImages[9] = {10, 11, 12, 14, 14, 15, 13, 35, 43};
    const int32_t kind = Within(aKind, 0, 8) ? aKind : 0;
    if (kind == 5 && HasThemeColour(0)) {
        iCanvas->FillRect(aRect, GetThemeColour(0), KFlatFill);
        return;
    }
    const TPoint size = aRect.Size();
    const CSprite* image = ThemeImage(KImages[kind], size, 0);
    // Only kind 8 asks for image 43; a theme without it supplies the image of kind 0 instead.
    if (!image && KImages[kind] == 43) image = ThemeImage(10, size, 0);
    if (image) {
        if (KImages[kind] == 15) {
            // An image laid as a band can reach below the box, so image 15 is clipped to it. The
            // push and pop must stay paired so that the caller's clip survives.
            iCanvas->PushClip();
            iCanvas->SetClip(aRect);
            DrawBandOrStretched(*iCanvas, aRect, image);
            iCanvas->PopClip();
        } else {
            DrawBandOrStretched(*iCanvas, aRect, image);
        }
        return;
    }
    switch (kind) {
        // Kinds 1 and 2 paint nothing in this fallback. They set the canvas's colour map to a
        // single index, and that map outlasts the call.
        case 1: SetTextColourSingle(0); return;
        case 2: SetTextColourSingle(1); return;
        case 3:
        case 4:
        case 7:
            if (iCanvas->BitsPerPixel() == 16) {
                const CSprite* back = GetImage(352, 0);
                // A box exactly 183 high takes image 352 unscaled from its top left corner; any
                // other height stretches it over the box.
                if (size.y == 183) iCanvas->DrawSprite(TPoint(aRect.left, aRect.top), back, 0);
                else iCanvas->DrawSpriteStretched(aRect, back, 0, 0);
            } else {
                iCanvas->FillRect(aRect, MakeColour(221, 221, 221), KFlatFill);
            }
            return;
        case 5: iCanvas->FillRect(aRect, MakeColour(51, 102, 0), KFlatFill); return;
        default: break;
    }
    // Kinds 0, 6 and 8 arrive here. The picture depends on the size of the whole canvas, not on
    // that of the box.
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    if (w == 160 && h == 160) {
        DrawSpriteCentred(aRect, GetImage(353, 0));
    } else if (w == 320 && h == 240) {
        TRect left = aRect, right;
        SplitRect(left, right, 2, size.x / 2);
        DrawSpriteCentred(left, GetImage(354, 0));
        DrawSpriteCentred(right, GetImage(355, 0));
    } else {
        const int32_t side = std::min(size.x, size.y);
        // The two halves share a centred square and leave the rest of the box untouched. In a box
        // of 480 by 272 at the origin the side is 272, the square runs from x 104 to 376, and the
        // halves meet at 240.
        TRect square = CentreRect(aRect, TPoint(side, side)), right;
        SplitRect(square, right, 2, side / 2);
        iCanvas->DrawSpriteStretched(square, GetImage(354, 0), 0, 0);
        iCanvas->DrawSpriteStretched(right, GetImage(355, 0), 0, 0);
    }
}

// aColour has two roles: it is the fill when the theme has no image, and four values of it select
// a special image. The result is the colour found at the centre after drawing, which
// DrawRoundButton uses for its icon; without a canvas aColour comes back unchanged.
int32_t CAnyGadget::DrawButtonFrame(const TRect& aRect, int32_t aColour, int32_t aState, int32_t aKind) {
    if (!iCanvas) return aColour;
    iLastTextColour = aColour;
    const TPoint size = aRect.Size();
    int32_t image;
    switch (aColour) {
        case 43: image = 6; break;
        case 44: image = 7; break;
        case 125: image = 1; break;
        case 212: image = 2; break;
        default:
            // A button taller than wide takes image 3 whatever its kind. A square one counts as
            // wide and goes by aKind.
            if (size.y > size.x) image = 3;
            else image = aKind == 1 ? 0 : aKind == 3 ? 4 : aKind == 4 ? 36 : 5;
            break;
    }
    if (const CSprite* sprite = ThemeImage(image, size, aState)) {
        const TPoint s = sprite->Size();
        // A difference of one pixel is accepted without scaling: a sprite of 41 by 20 in a
        // rectangle of 40 by 20 is drawn pixel for pixel from the top left corner.
        if (std::abs(s.x - size.x) <= 1 && std::abs(s.y - size.y) <= 1) {
            iCanvas->DrawSprite(TPoint(aRect.left, aRect.top), sprite, 1);
        } else {
            // The ground colour must be read before the sprite covers it. A negative reading means
            // there is none, and KIndexKey takes its place.
            const int32_t key = iCanvas->ReadPixelColour(aRect.Center());
            iCanvas->DrawSpriteInRect(aRect, sprite, key < 0 ? KIndexKey : key, 1);
        }
    } else {
        iCanvas->FillRect(aRect, aColour, iCanvas->Width() > 176 ? 4 : 2);
    }
    return iCanvas->ReadPixelColour(aRect.Center());
}

// Type 2 selects image 2 through colour 212. Every other type passes colour 0 with kind 3, hence
// image 4, or image 3 when taller than wide; type 1 adds state 1.
void CAnyGadget::DrawButtonFrameByType(const TRect& aRect, int32_t aType) {
    if (aType == 2) DrawButtonFrame(aRect, 212, 0, 1);
    else DrawButtonFrame(aRect, 0, aType == 1 ? 1 : 0, 3);
}

int32_t CAnyGadget::DrawRoundButton(const TRoundButton& aButton) {
    if (!iCanvas) return 0;
    const int32_t kind = Within(aButton.iKind, 0, 5) ? aButton.iKind : 0;
    // Pressed takes precedence over the state, so a button that is both shows variant 2.
    const int32_t variant = aButton.iPressed ? 2 : aButton.iState ? 1 : 0;
    // Kinds 0 to 5 map to theme images 37 to 42. Such an image is the whole button, so the frame
    // and icon below are skipped.
    if (const CSprite* image = ThemeImage(37 + kind, aButton.iRect.Size(), variant)) {
        DrawSpriteCentred(aButton.iRect, image);
        return iCanvas->ReadPixelColour(aButton.iRect.Center());
    }
    const int32_t fallback = kind <= 2 && HasThemeColour(34) ? GetThemeColour(34) : MakeColour(140, 140, 140);
    const int32_t colour = DrawButtonFrame(aButton.iRect, fallback, variant, 1);
    static constexpr int32_t KIcons[6] = {99, 19, 19, 255, 31, 74};
    // The icons of kinds 4 and 5 are recoloured to suit the frame, so the frame has to be drawn
    // first. On a canvas that is not 16-bit the pixel is -1, the ground counts as dark and theme
    // colour 2 is used.
    if (kind == 4 || kind == 5) {
        const int32_t pixel = Pixel565(iCanvas, aButton.iRect.Center());
        const bool bright = pixel >= 0 && PixelBrightness(uint32_t(pixel)) > KBrightText;
        SetTextColours(colour, GetThemeColour(bright ? 1 : 2));
    }
    DrawSpriteCentred(aButton.iRect, GetImage(KImageSet, KIcons[kind]));
    // Reset under the same condition that set the map, so other kinds leave a map set by the
    // caller alone.
    if (kind == 4 || kind == 5) ResetTextStyle();
    return colour;
}

// Works in layers: a frame or ground, the sprite, then a tint or the outlines over it. The order
// decides what the tint affects.
void CAnyGadget::DrawFramedBox(const TRect& aRect, const CSprite* aSprite, int32_t aWithFrame, int32_t aSquare,
                               int32_t aScaled, int32_t aExtraWidth) {
    if (!iCanvas) return;
    TRect box = aRect;
    box.Shrink(4, 4);
    if (aSquare) {
        // The square takes the longer side and keeps its top left corner, so a box of 60 by 40
        // grows 20 pixels downwards.
        const int32_t side = std::max(box.right - box.left, box.bottom - box.top);
        box.right = box.left + side;
        box.bottom = box.top + side;
    }
    // A box close to the left or top edge is pushed 5 pixels inwards; its size does not change.
    if (box.left <= 4) box.Move(5, 0);
    if (box.top <= 4) box.Move(0, 5);
    // The theme frame needs both features; with just one of them the plain outlines are drawn.
    const bool themed = IsFeatureEnabled(KFeatureThemeFrames) && IsFeatureEnabled(KFeatureFramedFlash);
    const int32_t night = IsNightMode();
    if (themed) {
        const CSprite* frame = GetImage(424, night ? 1 : 0);
        if (aWithFrame) iCanvas->DrawSpriteInRect(box, frame, KIndexKey, 1);
        else iCanvas->DrawSpriteInRect(box, frame, night ? 95 : KIndexKey, 0);
    } else if (aWithFrame) {
        iCanvas->FillRect(box, KIndexWhite, 3);
    } else {
        iCanvas->TintRect(box, 220, 220, 220, 0);
    }
    if (aSprite) {
        TRect inner = box;
        inner.Shrink(2, 2);
        const TPoint size = aSprite->Size();
        const int32_t model = CPDDevice::Instance().ModelId();
        const int32_t innerWidth = inner.right - inner.left;
        if (aScaled && !Within(model, 2001, 2003) && size.x > innerWidth) {
            // The default of 8 makes the picture slightly wider than the inner area, and the
            // height follows in proportion. With an inner width of 92, a sprite of 200 by 100
            // becomes 100 wide and 100 * 100 / 200 = 50 high.
            const int32_t width = innerWidth + (aExtraWidth == -1 ? 8 : aExtraWidth);
            const int32_t height = size.x > 0 ? size.y * width / size.x : size.y;
            iCanvas->DrawSpriteStretched(CentreRect(inner, TPoint(width, height)), aSprite, 1, 0);
        } else {
            TPoint at = AlignInRect(inner, size, 0);
            // Halves the gap above the sprite: with 40 pixels of free height, centring leaves 20
            // above and this leaves 10.
            if (!aScaled) at.y -= (at.y - inner.top) / 2;
            iCanvas->DrawSprite(at, aSprite, 1);
        }
    }
    if (themed && aWithFrame) {
        // Tinted after the sprite, so the picture is tinted along with its frame. The unthemed box
        // without a frame was tinted before the sprite, which therefore keeps its colours.
        iCanvas->TintRect(box, 220, 220, 220, 0);
    } else if (!themed) {
        TRect outline = box;
        outline.Grow(1, 1);
        outline.Move(1, 1);
        // The white rectangle is shifted and drawn first, so the second outline covers it where
        // they overlap.
        iCanvas->DrawRect(outline, KIndexWhite, 0);
        iCanvas->DrawRect(box, 220, 0);
    }
}

namespace {
// Reports whether anything was painted, so a missing theme image becomes the 0 that the two
// background methods return.
bool DrawBackgroundImage(CCanvas& aCanvas, const TRect& aRect, const CSprite* aImage) {
    if (!aImage) return false;
    DrawBandOrStretched(aCanvas, aRect, aImage);
    return true;
}
} // namespace

// Returns 0 when nothing was painted, and the caller then has to supply the ground itself. The
// flat colour is considered just for a non-zero aStyle.
int32_t CAnyGadget::DrawTitleBackground(const TRect& aRect, int32_t aStyle) {
    if (!iCanvas) return 0;
    if (aStyle && HasThemeColour(0)) {
        iCanvas->FillRect(aRect, GetThemeColour(0), KFlatFill);
        return 1;
    }
    return DrawBackgroundImage(*iCanvas, aRect, ThemeImage(8, aRect.Size(), 0)) ? 1 : 0;
}

int32_t CAnyGadget::DrawBottomBackground(const TRect& aRect, int32_t aStyle) {
    if (!iCanvas) return 0;
    if (aStyle && HasThemeColour(0)) {
        iCanvas->FillRect(aRect, GetThemeColour(0), KFlatFill);
        return 1;
    }
    // Style 0 uses image 9. Other styles arrive here when the theme has no flat colour 0 and use
    // image 15.
    return DrawBackgroundImage(*iCanvas, aRect, ThemeImage(aStyle ? 15 : 9, aRect.Size(), 0)) ? 1 : 0;
}

void CAnyGadget::DrawToggleImage(const TToggleImage& aToggle) {
    if (!iCanvas) return;
    // State and flag 1 combine to images 19 to 22: a set state with flag 1 gives 19 + 2 + 1 = 22.
    const int32_t image = 19 + (aToggle.iState ? 2 : 0) + ((aToggle.iFlags & 1) ? 1 : 0);
    const CSprite* sprite = ThemeImage(image, aToggle.iRect.Size(), 0);
    if (!sprite) return;
    if (aToggle.iFlags & 2) iCanvas->DrawSpriteInRect(aToggle.iRect, sprite, KIndexKey, 0);
    else DrawSpriteCentred(aToggle.iRect, sprite);
}

// There is no plain fallback: without a theme image the mark is not drawn at all.
void CAnyGadget::DrawOptionMark(const TRect& aRect, int32_t aOn) {
    if (!iCanvas) return;
    const CSprite* sprite = ThemeImage(aOn ? 24 : 23, aRect.Size(), 0);
    if (!sprite) return;
    const TPoint size = sprite->Size();
    // A narrower sprite is centred at its own size. One that fills the width is drawn unscaled if
    // the height matches exactly, and is otherwise fitted to the rectangle.
    if (size.x < aRect.right - aRect.left) {
        DrawSpriteCentred(aRect, sprite);
    } else if (size.y == aRect.bottom - aRect.top) {
        iCanvas->DrawSprite(TPoint(aRect.left, aRect.top), sprite, 1);
    } else {
        const int32_t key = iCanvas->ReadPixelColour(aRect.Center());
        iCanvas->DrawSpriteInRect(aRect, sprite, key < 0 ? KIndexKey : key, 0);
    }
}

void CAnyGadget::DrawListRowBackground(const TRect& aRect, int32_t aSelected) {
    if (!iCanvas) return;
    if (aSelected) {
        iCanvas->FillRect(aRect, GetThemeColour(36), KFlatFill);
    } else if (const CSprite* image = ThemeImage(17, aRect.Size(), 0)) {
        iCanvas->DrawSpriteStretched(aRect, image, 1, 0);
    } else {
        iCanvas->FillRect(aRect, GetThemeColour(34), KFlatFill);
    }
}

void CAnyGadget::DrawThemeImageInRect(const TRect& aRect, int32_t aImage) {
    if (!iCanvas) return;
    const CSprite* image = ThemeImage(aImage, aRect.Size(), 0);
    if (!image) return;
    // Image 18 keeps its own height and is placed relative to the middle of the rectangle. For a
    // rectangle from y 0 to 40 the bottom edge is 20 + 5 = 25, and an image 10 high starts at 15.
    // The vertical part of Shrink is overwritten.
    if (aImage == 18) {
        TRect r = aRect;
        r.Shrink(4, 4);
        const int32_t bottom = aRect.Center().y + 5;
        r.bottom = bottom;
        r.top = bottom - image->Height();
        iCanvas->DrawSpriteStretched(r, image, 1, 0);
    } else {
        iCanvas->DrawSpriteStretched(aRect, image, 1, 0);
    }
}

void CAnyGadget::DrawIconMenuBackground(TIconMenuBackground& aBackground) {
    if (!iCanvas) return;
    if (const CSprite* image = ThemeImage(44, aBackground.iRect.Size(), 0)) {
        DrawSpriteCentred(aBackground.iRect, image);
        // iColour is an output: the colour actually at the centre, so it must be read after the
        // image is drawn.
        aBackground.iColour = iCanvas->ReadPixelColour(aBackground.iRect.Center());
        return;
    }
    aBackground.iColour = GetThemeColour(47);
    iCanvas->FillRect(aBackground.iRect, aBackground.iColour, 4);
}

// The first match wins: theme colour 43, theme colour 149, theme image 145, then a themed box.
// Without a theme the first three fail and kind 5 ends in its plain green fill.
void CAnyGadget::DrawThemeBoxOfColour(const TRect& aRect) {
    if (!iCanvas) return;
    if (HasThemeColour(43)) {
        iCanvas->FillRect(aRect, GetThemeColour(43), 0);
    } else if (HasThemeColour(149)) {
        iCanvas->FillRect(aRect, GetThemeColour(149), 2561);
    } else if (const CSprite* box = ThemeImage(145, aRect.Size(), 0)) {
        iCanvas->DrawSpriteStretched(aRect, box, 1, 0);
    } else {
        DrawThemedBox(aRect, Theme() ? 3 : 5);
    }
}

void CAnyGadget::DrawPanelFrame(const TRect& aRect, int32_t aKind, int32_t aShift, const TPanelStyle& aStyle) {
    if (!iCanvas) return;
    const TPoint size = aRect.Size();
    switch (aKind) {
        case 0: {
            TRect inset = aRect;
            inset.Shrink(aStyle.iInset, aStyle.iInset);
            iCanvas->FillRect(aRect, MakeColour(204, 0, 0), 0);
            iCanvas->FillRect(inset, MakeColour(192, 192, 192), 0);
            break;
        }
        case 1: {
            // Nine parts: corners 0, 2, 6, 8, edges 1, 3, 5, 7, middle 4.
            const int32_t c = std::max<int32_t>(aStyle.iInset, 1);
            // Four boundaries give three columns: for 0 to 100 with an inset of 10 they are 0, 10,
            // 90 and 100. The rectangle should be at least twice the inset in each direction, or
            // the middle boundaries cross.
            const int32_t xs[4] = {aRect.left, aRect.left + c, aRect.right - c, aRect.right};
            const int32_t ys[4] = {aRect.top, aRect.top + c, aRect.bottom - c, aRect.bottom};
            for (int32_t r = 0; r < 3; ++r) {
                for (int32_t col = 0; col < 3; ++col) {
                    iCanvas->DrawSpriteStretched(TRect(xs[col], ys[r], xs[col + 1], ys[r + 1]),
                                                 GetImage(223, r * 3 + col), 1, 0);
                }
            }
            break;
        }
        default: {
            // The image set follows the height: 428 from 96 pixels, 427 from 48 to 95, 426 below
            // that.
            const int32_t set = size.y >= 96 ? 428 : size.y >= 48 ? 427 : 426;
            const int32_t frame = aKind == 2 ? 0 : 1;
            iCanvas->DrawSpriteStretched(aRect, GetImage(set, frame), 1, 0);
            break;
        }
    }
    if (aShift) {
        // Done after the frame is drawn, so the frame itself is not cut. The clip is not pushed
        // here: the lowered top stays in force after the return, and a second call lowers it
        // further.
        const TRect clip = iCanvas->Clip();
        iCanvas->SetClip(TRect(clip.left, clip.top + aStyle.iTopOffset, clip.right, clip.bottom));
    }
}

void CAnyGadget::DrawDottedHLine16(int32_t aY, int32_t aFrom, int32_t aTo, int32_t aColour565) {
    if (!iCanvas) return;
    // aTo is excluded: from 10 to 15 the pixels 10, 12 and 14 are set.
    for (int32_t x = aFrom; x < aTo; x += 2) Put565(iCanvas, x, aY, uint16_t(aColour565));
}

void CAnyGadget::DrawRectOutline16(const TRect& aRect, int32_t aValue565) {
    if (!iCanvas || aRect.IsEmpty()) return;
    for (int32_t x = aRect.left; x < aRect.right; ++x) {
        Put565(iCanvas, x, aRect.top, uint16_t(aValue565));
        Put565(iCanvas, x, aRect.bottom - 1, uint16_t(aValue565));
    }
    // The right and bottom edges lie outside the rectangle, hence the - 1. The first and last rows
    // are complete already, so the columns skip them; for a height of 1 or 2 this loop does not
    // run.
    for (int32_t y = aRect.top + 1; y < aRect.bottom - 1; ++y) {
        Put565(iCanvas, aRect.left, y, uint16_t(aValue565));
        Put565(iCanvas, aRect.right - 1, y, uint16_t(aValue565));
    }
}

void CAnyGadget::DrawStatusHalves(int32_t aFirstState, int32_t aSecondState) {
    if (!iCanvas) return;
    iCanvas->DrawSprite(TPoint(0, 0), GetImage(433, aFirstState ? 2 : 0), 1);
    // The second half starts at a fixed x of 240, whatever the width of the canvas. Its images are
    // 1 and 3, those of the first half 0 and 2.
    iCanvas->DrawSprite(TPoint(240, 0), GetImage(433, aSecondState ? 3 : 1), 1);
}

// The sprite belongs to the caller, who releases it with CSprite::Free. Null means no canvas, an
// empty rectangle or a failed allocation.
CSprite* CAnyGadget::CopyCanvasRegion(const TRect& aRect) {
    if (!iCanvas || aRect.IsEmpty()) return nullptr;
    CSprite* sprite = CSprite::New(aRect.Size(), 1, 16);
    if (sprite) iCanvas->CopyToSprite(sprite, TPoint(aRect.left, aRect.top));
    return sprite;
}

void CAnyGadget::DrawBodyCorners(const TRect& aRect, int32_t aColour) {
    if (!iCanvas || iCanvas->BitsPerPixel() != 8) return;
    const bool wide = iCanvas->Width() > 176;
    const int32_t w = aRect.right - aRect.left;
    // Paints aCount pixels at both ends of a row. With the full row and then 2, 1 and 1 pixels
    // this rounds the corners; between 0 and 240 a count of 2 covers 0, 1, 238 and 239.
    auto ends = [&](int32_t aY, int32_t aCount) {
        iCanvas->DrawHLine(aRect.left, aY, aCount, aColour);
        iCanvas->DrawHLine(aRect.right - aCount, aY, aCount, aColour);
    };
    // On a canvas up to 176 wide, an edge that lies on the canvas border gets neither line nor
    // corners; the bottom edge below follows the same rule.
    if (wide || aRect.top > 0) {
        iCanvas->DrawHLine(aRect.left, aRect.top, w, aColour);
        ends(aRect.top + 1, 2);
        ends(aRect.top + 2, 1);
        ends(aRect.top + 3, 1);
    }
    if (wide || aRect.bottom < iCanvas->Height()) {
        iCanvas->DrawHLine(aRect.left, aRect.bottom - 1, w, aColour);
        ends(aRect.bottom - 2, 2);
        ends(aRect.bottom - 3, 1);
        ends(aRect.bottom - 4, 1);
    }
}

// ---- smoothing of enlarged sprites -----------------------------------------------------------

void CAnyGadget::SmoothScaledSprite(const TPoint& aPoint, const CSprite* aSprite, int32_t aFactor) {
    // Expects the sprite to be on the canvas already, enlarged aFactor times at aPoint; this pass
    // just repaints the steps along diagonal edges.
    if (!iCanvas || !aSprite || aFactor < 1 || (aSprite->iFlags & KSpriteFromFile) || aSprite->IsRunLength()) return;
    const int32_t k = aFactor;
    const int32_t c = k * 50 / 20;
    const int32_t e = k * 48 / 20;
    const int32_t sw = aSprite->Width(), sh = aSprite->Height();
    // Each step compares a pixel with its right and lower neighbours, so the last row and column
    // cannot start a group.
    int32_t rows = sh - 1;
    const int32_t under = k * sh + aPoint.y - iCanvas->Height();
    if (under > 0) rows = sh - 1 - under;
    if (rows <= 0) return;
    const bool source16 = aSprite->Is16Bit();
    const bool target16 = iCanvas->BitsPerPixel() == 16;
    if (source16 && !target16) return;
    // Colours are read from the sprite and not from the canvas, so blocks already repainted do not
    // influence later comparisons.
    auto pixel = [&](int32_t x, int32_t y) -> uint32_t {
        return source16 ? aSprite->Pixel16(x, y) : aSprite->Pixel8(x, y);
    };
    auto paint = [&](int32_t x, int32_t y, uint32_t value) {
        // An 8-bit sprite on a 16-bit canvas has its palette index converted first. The opposite
        // combination was refused above.
        if (target16) Put565(iCanvas, x, y, source16 ? uint16_t(value) : Rgb565(int32_t(value)));
        else iCanvas->PutPixel(x, y, int32_t(value));
    };
    for (int32_t sy = 0; sy < rows; ++sy) {
        for (int32_t sx = 0; sx + 1 < sw; ++sx) {
            const uint32_t p = pixel(sx, sy), r = pixel(sx + 1, sy), d = pixel(sx, sy + 1), x = pixel(sx + 1, sy + 1);
            // Looks at groups of two by two source pixels in which one differs: rule 1 the lower
            // right, 2 the lower left, 3 the upper right, 4 the upper left. Groups split into two
            // pairs, or all equal, are left alone.
            int32_t rule = 0;
            if (p == r && p == d && p != x) rule = 1;
            else if (p == r && p != d && p == x) rule = 2;
            else if (p != r && p == d && p == x) rule = 3;
            else if (p != r && p != d && p != x) rule = 4;
            if (!rule) continue;
            const int32_t left = aPoint.x + sx * k, top = aPoint.y + sy * k;
            // The block covers all four enlarged pixels. With k = 4 it is 8 by 8 and c is 10, so
            // rule 1 paints where i + j <= 10: that takes 6 of the 16 pixels of the differing
            // lower right square and turns its corner into a slope.
            for (int32_t i = 0; i < 2 * k; ++i) {
                for (int32_t j = 0; j < 2 * k; ++j) {
                    bool on = false;
                    switch (rule) {
                        case 1: on = i + j <= c; break;
                        case 2: on = j >= 2 * k + i - c; break;
                        case 3: on = j <= e - 2 * k + i; break;
                        default: on = i + j >= 4 * k - c; break;
                    }
                    if (on) paint(left + j, top + i, rule == 4 ? x : p);
                }
            }
        }
    }
}

// ---- texts --------------------------------------------------------------------------------------

void CAnyGadget::DrawTextBox(TTextExtent& aExtent, int32_t aFlags, const Tdes& aText, const TRect& aRect,
                             const CSpriteFont* aFont) {
    if (!iCanvas) return;
    // The zero-terminated copy serves the script registration; the drawing below uses aText
    // itself.
    Tbuf<KTextBufferSize> text(aText);
    RegisterTextForScript(aRect, text.PtrZ());
    iCanvas->DrawTextInRect(aExtent, aFlags | KTextWrap, aText, aRect, aFont);
}

void CAnyGadget::DrawTextLine(TTextExtent& aExtent, int32_t aFlags, const Tdes& aText, const TRect& aRect,
                              const CSpriteFont* aFont) {
    if (!iCanvas) return;
    Tbuf<KTextBufferSize> text(aText);
    RegisterTextForScript(aRect, text.PtrZ());
    // Removes the wrap flag even if the caller set it, which is the one difference from
    // DrawTextBox.
    iCanvas->DrawTextInRect(aExtent, aFlags & ~KTextWrap, aText, aRect, aFont);
}

namespace {
// From the largest size down, the first font in which the text is narrower
// than the rectangle less 4 pixels (the smallest when none is).
CSpriteFont* FittingFont(const CAnyGadget& aGadget, const TRect& aRect, const char* aText, int32_t aSize) {
    // A text beginning with '>' starts one size larger. An empty text is fine, as its first
    // character is the terminating zero.
    int32_t size = aSize + (aText[0] == '>' ? 1 : 0);
    CSpriteFont* font = nullptr;
    for (; size >= 0; --size) {
        font = aGadget.GetFont(size);
        // The comparison is strict: in a rectangle 100 wide the text must be at most 95 wide.
        if (font && font->TextWidth(aText) < aRect.right - aRect.left - 4) return font;
    }
    // After an unsuccessful search font holds the result for size 0. The second request matters
    // when the loop never ran, for a negative size.
    return font ? font : aGadget.GetFont(0);
}
} // namespace

void CAnyGadget::DrawTextFitted(const TRect& aRect, const Tdes& aText, int32_t aFontSize, int32_t aColour) {
    if (!iCanvas) return;
    Tbuf<KTextBufferSize> text(aText);
    const char* chars = text.PtrZ();
    CSpriteFont* font = FittingFont(*this, aRect, chars, aFontSize);
    int32_t colour = aColour, background = iLastBackgroundColour;
    const int32_t pixel = Pixel565(iCanvas, aRect.Center());
    // On a 16-bit canvas the ground decides and aColour is ignored. It is used just when the pixel
    // cannot be read, together with the last background colour.
    if (pixel >= 0) {
        const bool bright = PixelBrightness(uint32_t(pixel)) > KBrightText;
        colour = Theme() ? GetThemeColour(bright ? 1 : 2) : bright ? KIndexBlack : KIndexWhite;
        background = NearestIndexOf565(uint32_t(pixel));
    }
    iLastTextColour = colour;
    // Remembered for DrawTextInWidth, which does not sample the ground and relies on this value.
    iLastBackgroundColour = background;
    SetTextColours(colour, background);
    RegisterTextForScript(aRect, chars);
    TTextExtent extent;
    iCanvas->DrawTextInRect(extent, KTextCentre | KTextMiddle, aText, aRect, font);
    ResetTextStyle();
}

void CAnyGadget::DrawTextInWidth(const TRect& aRect, const Tdes& aText, int32_t aFontSize, int32_t aColour) {
    if (!iCanvas) return;
    Tbuf<KTextBufferSize> text(aText);
    const char* chars = text.PtrZ();
    CSpriteFont* font = FittingFont(*this, aRect, chars, aFontSize);
    // The caller's colour is kept as given, so a background remembered from a different place on
    // the screen affects the shades between text and ground.
    SetTextColours(aColour, iLastBackgroundColour);
    RegisterTextForScript(aRect, chars);
    TTextExtent extent;
    iCanvas->DrawTextInRect(extent, KTextCentre | KTextMiddle, aText, aRect, font);
    ResetTextStyle();
}

// ---- the end of every frame: flash message and screen corners ----------------------------------

void CAnyGadget::Draw() {
    // The order matters: the message covers the screen's content, and the corners come last so
    // that the message box cannot fill them. iDirty is cleared at the end, so a mark set during
    // these two calls is dropped as well.
    DrawFlashMessage();
    DrawScreenCorners();
    iDirty = 0;
}

void CAnyGadget::DrawFlashMessage() {
    if (!iCanvas || !iEnvironment) return;
    TFlashMessage& flash = iEnvironment->FlashMessage();
    // An empty text is how "no message" is expressed.
    if (flash.iText.ByteLength() == 0) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    TRect box = flash.iBox;
    CSprite* saved = nullptr;
    if (IsFeatureEnabled(KFeatureThemeFrames) && IsFeatureEnabled(KFeatureFramedFlash)) {
        const int32_t frameColour = MakeColour(0, 0, 128);
        TRect frame = box;
        frame.Grow(4, 0);
        frame.Grow(2, 2);
        frame.Move(-6, 2);
        // Sides over 255 are rounded up to a multiple of 8: 260 becomes 264, while 256 and 250
        // stay.
        auto roundUp = [](int32_t aSide) { return aSide > 255 ? (aSide + 7) / 8 * 8 : aSide; };
        frame.right = frame.left + roundUp(frame.right - frame.left);
        frame.bottom = frame.top + roundUp(frame.bottom - frame.top);
        // Right and bottom are corrected before left and top, so a frame larger than the canvas
        // ends up with its top left corner visible. At 250 wide on 240 it moves to -10 and then
        // back to 0.
        if (frame.right > w) frame.Move(w - frame.right, 0);
        if (frame.bottom > h) frame.Move(0, h - frame.bottom);
        if (frame.left < 0) frame.Move(-frame.left, 0);
        if (frame.top < 0) frame.Move(0, -frame.top);
        saved = CopyCanvasRegion(frame);
        iCanvas->FillRect(frame, frameColour, 2);
        frame.Shrink(1, 1);
        iCanvas->FillRect(frame, MakeColour(0, 128, 128), 0);
        frame.Shrink(1, 1);
        // From here on the box is the area inside both border rings, so the background fill leaves
        // them visible.
        box = frame;
    }
    iCanvas->FillRect(box, flash.iBackground, 0x402);
    // The icon blinks with the phase; a fixed display shows it in every frame, so pictures do not
    // depend on the moment.
    if (UiState().iFixedDisplay || flash.iBlinkPhase == 1) {
        TRect cell(box.left, box.top, box.left + 32, box.top + 28);
        cell.Shrink(3, 2);
        DrawSpriteCentred(cell, GetImage(flash.iImage, flash.iKind));
    }
    TRect text = box;
    // Room for the icon is reserved even while it is blinked off, so the text does not jump.
    // Together the steps put the text from box.left + 29 to box.right - 5.
    text.left += 28;
    text.left += 3;
    text.right -= 3;
    text.top += 3;
    text.Move(-2, 0);
    // Later tests override earlier ones, so their order matters: 480 by 272 starts with 4 and ends
    // with 5, and models 2001 to 2003 get 8 whatever their canvas.
    int32_t size = 4;
    if (w <= 160) size = 0;
    else if (w <= 176 || w == 216) size = 1;
    if (w >= 480 && h >= 480) size = 6;
    else if (w == 480 && h == 272) size = 5;
    else if (w == 640 && h == 320) size = 7;
    if (Within(CPDDevice::Instance().ModelId(), 2001, 2003)) size = 8;
    if (CSpriteFont* font = GetFont(size)) {
        // One line sits centred in a 25-pixel band; a longer text keeps
        // every line of its box (the centring would push the last one out).
        TTextExtent needed;
        // The height of 10000 keeps the measurement from being limited by the box, so needed holds
        // the height of the whole wrapped text.
        iCanvas->MeasureTextInBox(needed, Tbuf<260>(flash.iText).PtrZ(), text.right - text.left, 10000, font);
        // Must not be negative: std::clamp below requires its upper bound to be no less than the
        // lower one, 0.
        const int32_t spare = std::max(0, (text.bottom - text.top) - needed.iHeight);
        // A font 13 high asks for (23 - 13) / 2 = 5 pixels; if the text leaves just 3 spare, it
        // moves down by 3.
        text.top += std::clamp((23 - font->Height()) / 2, 0, spare);
        if (size == 0 && spare > 0) text.top -= 1;
        SetTextColours(flash.iColour, flash.iBackground);
        TTextExtent extent;
        // The box holds three or four lines at most: a longer text ends its
        // last line with "..." rather than stopping as though it were whole.
        iCanvas->DrawTextInRect(extent, KTextAlignRight | KTextWrap | KTextStopAtHeight | KTextDotsAtEnd, flash.iText,
                                text, font);
    }
    ResetTextStyle();
    if (saved) CSprite::Free(saved);
}

void CAnyGadget::DrawScreenCorners() {
    if (!iCanvas) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const int32_t model = CPDDevice::Instance().ModelId();
    // Canvases up to 176 wide and these four models keep their corners unmasked.
    if (w <= 176 || model == 22 || model == 29 || model == 30 || model == 42) return;
    const int32_t black = iCanvas->BitsPerPixel() == 8 ? KIndexBlack : 0;
    // Per row from the edge: 4, 2, 1, 1 pixels masked in each corner.
    static constexpr int32_t KMask[4] = {4, 2, 1, 1};
    for (int32_t row = 0; row < 4; ++row) {
        const int32_t n = KMask[row];
        // Each pass handles a row and its mirror image. On 320 by 240 the first pass blackens x 0
        // to 3 and 316 to 319 in rows 0 and 239.
        for (int32_t y : {row, h - 1 - row}) {
            if (iCanvas->BitsPerPixel() == 16) {
                for (int32_t i = 0; i < n; ++i) {
                    Put565(iCanvas, i, y, 0);
                    Put565(iCanvas, w - 1 - i, y, 0);
                }
            } else {
                iCanvas->DrawHLine(0, y, n, black);
                iCanvas->DrawHLine(w - n, y, n, black);
            }
        }
    }
}
