// The signpost board of the complex-junction view: the exit's road numbers
// and destinations in the colours of the country, above the recommended
// lanes, with a pin pointing down at each of them.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/Tdes.h"
#include "foundation/text/TextUtil.h"
#include "render/renderer/RoadShields.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "guidance/InstructionList.h"
#include "guidance/lanes/ComplexJunctionRenderer.h"
#include "guidance/lanes/LaneGuidanceHost.h"
#include "routing/route/Route.h"

namespace {

// The first number picks the image group of the board pieces, the next line the items in it.
// DrawSignpost needs KBoard and KPin and gives up without them; it checks the other images or has
// the drawing helpers skip a null one.
constexpr int32_t KGroupBoard = 4;
constexpr int32_t KPin = 0, KBoard = 1, KGreenBoard = 2, KOutline = 3, KNumberBox = 4, KNumberFrame = 5;
constexpr int32_t KInsetX = 15, KInsetY = 5;
// Width of the right-hand end of the body and outline images that must not be repeated when they
// are widened. The smaller number boxes pass 10 instead.
constexpr int32_t KEdge = 20;

// The sizes of a board by the picture: its largest width, the road-number
// font and the font ranges of the destination lines and of a main line.
struct TBoardSizes {
    int32_t iMaxWidth, iNumberFont, iLineLargest, iLineSmallest, iMainLargest, iMainSmallest;
};

// The order of the tests matters: a 640x320 picture must be caught by the first one (213 wide), or
// the aW >= 480 test would give it 512. Other results: 320x240 gives 182, 480x272 gives 384 and
// 400x240 gives 133.
TBoardSizes SizesFor(int32_t aW, int32_t aH) {
    if ((aW >= 480 && aH >= 480) || (aW == 640 && aH == 320)) return {aW / 3, 6, 7, 5, 8, 6};
    if (aW <= 320) return {aW * 4 / 7, 2, 4, 1, 4, 1};
    if (aW >= 480) return {aW * 4 / 5, 4, 4, 1, 6, 5};
    return {aW / 3, 2, 4, 1, 4, 1};
}

Tbuf<256> Text(const std::string& aUtf8) {
    Tbuf<256> out;
    Tptr view;
    out.CopyFromUtf8(view, aUtf8.c_str());
    return out;
}

bool Digit(char aChar) { return aChar >= '0' && aChar <= '9'; }

// "A8 E80" written for the board: a blank between a number and the next
// road's letters becomes "/".
std::string NumberRow(const std::string& aText) {
    std::string out = aText;
    for (size_t i = 1; i + 2 < out.size(); ++i) {
        if (out[i] != ' ' || !Digit(out[i - 1])) continue;
        size_t letters = 0;
        while (i + 1 + letters < out.size() && letters < 3 && !Digit(out[i + 1 + letters]) && out[i + 1 + letters] != ' ')
            ++letters;
        if (letters >= 1 && letters <= 2 && i + 1 + letters < out.size() && Digit(out[i + 1 + letters])) out[i] = '/';
    }
    return out;
}

// Splits at "/" and drops empty pieces, so "A8//E80" gives two parts and an empty text none. At
// most six parts come back, each cut to 64 bytes. After a slash at the very end the start equals
// the size, which substr still accepts.
std::vector<std::string> Parts(const std::string& aText) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (parts.size() < 6) {
        const size_t slash = aText.find('/', at);
        std::string part = aText.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        if (part.size() > 64) part.resize(64);
        if (!part.empty()) parts.push_back(part);
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    return parts;
}

// At least half of the first six characters (of all, when fewer) are
// digits, and none of them is "/".
bool LooksLikeNumber(const std::string& aText) {
    const size_t n = std::min<size_t>(aText.size(), 6);
    size_t digits = 0;
    for (size_t i = 0; i < n; ++i) {
        if (aText[i] == '/') return false;
        digits += Digit(aText[i]) ? 1 : 0;
    }
    return n > 0 && digits * 2 >= n;
}

// A road number's family on a European map: 1 European (E 80), 2 national
// (A8, N7, M25 ...), 0 neither.
int32_t NumberFamily(const std::string& aPart) {
    if (aPart.size() < 2) return 0;
    const char first = aPart[0], second = aPart[1];
    const bool follows = Digit(second) || second == ' ' || second == '-';
    if (first == 'E' && follows) return 1;
    // A letter alone is not enough, so that names stay out: "Berlin" fails because "e" follows the
    // B. The second form lets "AP-7" through, where a P and a hyphen stand between the letter and
    // the digits.
    if (std::strchr("ABMNO", first) &&
        (follows || ((second == 'P' || second == 'p') && aPart.size() > 2 && aPart[2] == '-')))
        return 2;
    return 0;
}

std::string Upper(const std::string& aText) {
    std::string out = aText;
    // The cast is needed because toupper is undefined for negative values, which the bytes of
    // UTF-8 characters beyond ASCII are where char is signed. In the C locale only a to z change
    // and those bytes pass through untouched.
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A destination line laid out with the road-number shields it starts with
// (North America, Australia, Taiwan): up to five road numbers split off it,
// each on the shield of its kind, then the rest of the line.
struct TShieldLine {
    struct TShield {
        const CSprite* iImage;
        // Number of the shield image; it also selects the text offset and the colours when the
        // shield is drawn.
        int32_t iSprite;
        Tbuf<32> iNumber, iSuffix;
        int32_t iWidth;  // with the suffix
        int32_t iBox;    // the shield, widened to its number
    };
    std::vector<TShield> iShields;
    Tbuf<256> iRest;
    const CSpriteFont* iNumberFont = nullptr;
    const CSpriteFont* iSuffixFont = nullptr;
    const CSpriteFont* iLineFont = nullptr;
    int32_t iWidth = 0;
    int32_t iHeight = 0;
};

} // namespace

// The line's shields and texts fitted to aMaxWidth: false when it starts
// with no road number (it is drawn as plain text then).
static bool LayOutShieldLine(MLaneGuidanceHost& aHost, const std::string& aLine, int32_t aRegion, int32_t aLargest,
                             int32_t aSmallest, bool aSingleLine, int32_t aMaxWidth, TShieldLine& aOut) {
    constexpr int32_t KShieldGroup = 185, KMaxShields = 5;
    aOut = TShieldLine();
    Tbuf<256> text = Text(aLine);
    Tbuf<256> rest;
    for (int32_t k = 0; k < KMaxShields && text.Length(); ++k) {
        int32_t kind = 0;
        TShieldLine::TShield shield{nullptr, 0, {}, {}, 0, 0};
        Tbuf<256> following, left;
        // SplitRoadNumber works on text itself, so a copy is kept. When no further number is found
        // the copy goes back, and the remaining words survive whole for iRest.
        left.Copy(text);
        if (!SplitRoadNumber(text, kind, shield.iNumber, following, aRegion, 0) || kind <= 0) {
            text.Copy(left);
            break;
        }
        // A short tail is the number's suffix ("N", "Bus"); a longer one
        // the rest of the line.
        following.Trim();
        // "Bus" has three characters and stays beside the shield as a suffix; "West" has four and
        // goes to the rest of the line.
        if (following.Length() <= 3) shield.iSuffix.Copy(following);
        else rest.Copy(following);
        shield.iSprite = ShieldSprite(kind, shield.iNumber, shield.iSuffix, 0);
        shield.iImage = aHost.MainImage(KShieldGroup, shield.iSprite);
        if (!shield.iImage) break;
        aOut.iShields.push_back(shield);
    }
    if (aOut.iShields.empty()) return false;
    aOut.iRest.Copy(rest);
    // Whatever the loop left unsplit follows the tail already set aside, with one blank between
    // the two.
    if (text.Length()) {
        if (aOut.iRest.Length()) aOut.iRest.AppendChar(' ');
        aOut.iRest.Append(text);
    }
    aOut.iRest.Trim();
    const int32_t screen = aHost.ScreenSize().x;
    aOut.iSuffixFont = aHost.Font(screen < 209 ? 0 : 1);
    // A line standing alone first tries a large number font, 4 in region 9 and 7 elsewhere, then
    // falls back to 1. With several lines both entries are 1, and the break at the end of the loop
    // saves the identical second pass.
    for (const int32_t numberSize : {aSingleLine ? (aRegion == 9 ? 4 : 7) : 1, 1}) {
        aOut.iNumberFont = aHost.Font(numberSize);
        if (!aOut.iNumberFont) return false;
        int32_t shields = 0, height = 0;
        for (TShieldLine::TShield& shield : aOut.iShields) {
            // A number wider than its shield widens the box: a 30 pixel image with a 41 pixel
            // number gives 43.
            shield.iBox = std::max(shield.iImage->Width(), aOut.iNumberFont->StringWidth(shield.iNumber) + 2);
            shield.iWidth = shield.iBox;
            if (shield.iSuffix.Length() && aOut.iSuffixFont)
                shield.iWidth += aOut.iSuffixFont->TextWidth(" ") + aOut.iSuffixFont->StringWidth(shield.iSuffix);
            shields += shield.iWidth + 4;
            height = std::max(height, shield.iImage->Height());
        }
        // Goes from the largest line font down and stops at the first size where shields and rest
        // fit together. Widths and heights are set anew on each try, so the output always belongs
        // to the fonts stored with it.
        for (int32_t size = aLargest; size >= aSmallest; --size) {
            aOut.iLineFont = aHost.Font(size);
            if (!aOut.iLineFont) continue;
            const int32_t rest = aOut.iRest.Length() ? aOut.iLineFont->StringWidth(aOut.iRest) + 4 : 0;
            aOut.iWidth = shields + rest;
            aOut.iHeight = std::max(height, aOut.iLineFont->Height());
            if (aOut.iWidth <= aMaxWidth) return true;
        }
        if (numberSize == 1) break;
    }
    // Nothing fitted, but the line still counts as a shield line, laid out with the last sizes
    // tried. Its width may then exceed aMaxWidth; DrawSignpost caps the board's width, not this
    // layout.
    return true;
}

// Draws a laid-out shield line centred on aCentreX from aTop.
static void DrawShieldLine(CCanvas& aCanvas, CPalette& aPalette, const TShieldLine& aLine, int32_t aCentreX, int32_t aTop,
                           int32_t aTextColour) {
    int32_t x = aCentreX - aLine.iWidth / 2;
    TTextExtent extent;
    for (const TShieldLine::TShield& shield : aLine.iShields) {
        const int32_t sy = aTop + (aLine.iHeight - shield.iImage->Height()) / 2;
        const int32_t w = shield.iBox;
        aCanvas.DrawSpriteInRect(TRect(x, sy, x + w, sy + shield.iImage->Height()), shield.iImage, 125, 0);
        TPoint offset;
        ShieldTextOffset(shield.iSprite, shield.iNumber, offset);
        // Text is recoloured from entry 215, so a shield whose text colour stays 215 is drawn
        // without a colour map.
        int32_t text = 215, background = 0;
        ShieldColours(shield.iSprite, aPalette, text, background);
        const TRect box(x + offset.x, sy + offset.y, x + offset.x + w, sy + offset.y + shield.iImage->Height());
        if (text != 215) aCanvas.SetColourise(215, text);
        aCanvas.DrawTextInRect(extent, KTextCentre | KTextMiddle, shield.iNumber, box, aLine.iNumberFont);
        // The map has to go before the next shield, or its image would be drawn through it as
        // well.
        if (text != 215) aCanvas.ClearColourMap();
        if (shield.iSuffix.Length() && aLine.iSuffixFont) {
            aCanvas.SetColourise(215, aTextColour);
            // Without the centre flag the suffix starts 2 pixels right of the box, inside the
            // width the layout reserved for it.
            aCanvas.DrawTextInRect(extent, KTextMiddle, shield.iSuffix,
                                   TRect(x + w + 2, aTop, x + shield.iWidth, aTop + aLine.iHeight), aLine.iSuffixFont);
            aCanvas.ClearColourMap();
        }
        // The same step the layout added up, so after the last shield x stands where the rest of
        // the line begins.
        x += shield.iWidth + 4;
    }
    if (aLine.iRest.Length() && aLine.iLineFont) {
        aCanvas.SetColourise(215, aTextColour);
        aCanvas.DrawTextInRect(extent, KTextMiddle, aLine.iRest, TRect(x, aTop, x + aLine.iWidth, aTop + aLine.iHeight),
                               aLine.iLineFont);
        aCanvas.ClearColourMap();
    }
}

// Also used for the number boxes. aEdge is the part of the body on the right that each further
// copy covers, so only the last copy shows it. aColour must fit in a byte, since it fills a table
// of palette entries.
void CComplexJunctionRenderer::DrawBoard(CCanvas& aCanvas, const CSprite* aBody, const TRect& aRect, int32_t aColour,
                                         int32_t aEdge) {
    // The body drawn again further right in steps of its width less its
    // edge until it covers the board, then its right edge; as a flat shape
    // in aColour when that is given (-1 keeps the image's own colours).
    if (!aBody) return;
    // Sends every palette entry to the one colour, which turns the image into a flat shape. The
    // table lives only in this call, so the map is cleared before returning.
    uint8_t flat[KPaletteSize];
    if (aColour >= 0) {
        std::memset(flat, aColour, sizeof flat);
        aCanvas.SetColourMap(flat);
    }
    const int32_t h = aRect.bottom - aRect.top;
    // At least 1, or a body no wider than its edge would keep the loop below from ever ending. A
    // 60 pixel body with an edge of 20 steps by 40: on a board 200 wide from 0, copies start at 0,
    // 40, 80, 120 and 160.
    const int32_t step = std::max(1, aBody->Width() - aEdge);
    aCanvas.PushClip();
    // The last copy usually sticks out, in the example above to 220 on a board ending at 200, and
    // the clip cuts it off.
    aCanvas.SetClip(aRect);
    for (int32_t x = aRect.left; x < aRect.right - aEdge; x += step)
        aCanvas.DrawSpriteInRect(TRect(x, aRect.top, x + aBody->Width(), aRect.top + h), aBody, 125, 0);
    // Drawn last and flush right, over the repeated copies, so the true right edge ends the board.
    // A body at least as wide as the board skips this, because the first copy already fills it.
    const int32_t edgeLeft = aRect.right - aBody->Width();
    if (edgeLeft > aRect.left)
        aCanvas.DrawSpriteInRect(TRect(edgeLeft, aRect.top, aRect.right, aRect.top + h), aBody, 125, 0);
    aCanvas.PopClip();
    if (aColour >= 0) aCanvas.ClearColourMap();
}

// A frame piece widened by repeating the pixel column next to its left
// edge of aEdge pixels, then its right edge; rows stretched to the height.
static void DrawFramePiece(CCanvas& aCanvas, const CSprite* aPiece, const TRect& aRect, int32_t aColour, int32_t aEdge) {
    if (!aPiece || aPiece->IsRunLength() || !aPiece->Is16Bit() || aCanvas.BitsPerPixel() != 16) return;
    const int32_t w = aRect.right - aRect.left, h = aRect.bottom - aRect.top, pw = aPiece->Width(), ph = aPiece->Height();
    if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0) return;
    // Capped at half the piece, so the left and right edges do not share columns of a narrow
    // image.
    const int32_t edge = std::min(aEdge, pw / 2);
    const TRect clip = aCanvas.Clip();
    auto* pixels = reinterpret_cast<uint16_t*>(aCanvas.Pixels());
    // The stride is halved because the pixels are addressed as 16-bit units.
    const int32_t stride = aCanvas.Stride() / 2;
    const uint16_t flat = aColour >= 0 ? Rgb565(aColour) : 0;
    for (int32_t y = 0; y < h; ++y) {
        const int32_t ty = aRect.top + y;
        if (ty < clip.top || ty >= clip.bottom) continue;
        // Picks the source row by proportion: a 20 row piece on a height of 60 uses each row three
        // times, and row 59 reads row 19.
        const int32_t sy = std::min(ph - 1, y * ph / h);
        for (int32_t x = 0; x < w; ++x) {
            const int32_t tx = aRect.left + x;
            if (tx < clip.left || tx >= clip.right) continue;
            // With an edge of 20, a piece 50 wide and a target of 200, x 0 to 19 reads the same
            // columns, 20 to 179 repeats column 20, and 180 to 199 reads columns 30 to 49.
            const int32_t sx = x < edge ? x : x >= w - edge ? pw - (w - x) : edge;
            const uint16_t p = aPiece->Pixel16(std::clamp(sx, 0, pw - 1), sy);
            // 0xF800, pure red in RGB565, marks the see-through pixels; the board already drawn
            // below stays visible there.
            if (p == 0xF800) continue;
            pixels[size_t(ty) * size_t(stride) + size_t(tx)] = aColour >= 0 ? flat : p;
        }
    }
}

// Works in a fixed order: anchors, texts, fonts, then width and height, and only then drawing. The
// sizes must be complete first because the body is painted under everything else.
void CComplexJunctionRenderer::DrawSignpost(const TLaneInfo* aTable, int32_t aCount, CCanvas& aCanvas,
                                            const TRect& aPicture, int32_t aView, int32_t aMirrored) {
    // The board's lane: the first recommended one, from the right in a mirror.
    int32_t lane = -1;
    for (int32_t k = 0; k < aCount && lane < 0; ++k) {
        const int32_t i = aMirrored ? aCount - 1 - k : k;
        if (aTable[i].iRecommended) lane = i;
    }
    if (lane < 0) return;
    TSignpostTexts texts;
    if (!iSignpost.GetSignpostTexts(texts)) {
        // With no texts no board is drawn, but the anchors are still placed. A key lane of -1 can
        // never equal a real lane, so the next signpost is certain to start with fresh anchors.
        iKeyInstruction = iKeyLane = iKeyGeneration = -1;
        PlaceLaneAnchors(aTable, aCount, lane, aView, aMirrored);
        return;
    }
    CInstructionBase* list = iHost.Instructions();
    CRouteBase* route = list ? list->Route() : nullptr;
    const int32_t generation = route ? route->GetGeneration() : -1;
    // Anchors are kept from one draw to the next while instruction, lane and route generation stay
    // the same. A change in any of them discards the old positions before PlaceLaneAnchors runs.
    if (texts.iInstruction != iKeyInstruction || lane != iKeyLane || generation != iKeyGeneration) {
        ResetAnchors();
        iKeyInstruction = texts.iInstruction;
        iKeyLane = lane;
        iKeyGeneration = generation;
    }
    const CSprite* board = iResource.GetImage(KGroupBoard, KBoard);
    const CSprite* pin = iResource.GetImage(KGroupBoard, KPin);
    const TPoint anchor = PlaceLaneAnchors(aTable, aCount, lane, aView, aMirrored);
    // A negative x means the lane has no place in the picture. The error is recorded and nothing
    // has been drawn yet.
    if (!board || !pin || anchor.x < 0) {
        iError = EErrorSignpost;
        return;
    }
    const bool tall = board->Height() > 80;
    const int32_t pw = aPicture.right - aPicture.left, ph = aPicture.bottom - aPicture.top;
    const TBoardSizes sizes = SizesFor(pw, ph);

    // The destination lines, each in the largest font of its range that fits.
    std::vector<std::string> lines(texts.iLines, texts.iLines + texts.iLineCount);
    if (iSignpost.UpperCase())
        for (std::string& line : lines) line = Upper(line);
    // A line is taken as the main one when it stands alone, or when it contains texts.iB or is
    // contained in it; the first match wins. Only that line is then kept, and it gets the larger
    // main fonts.
    int32_t main = -1;
    for (size_t l = 0; l < lines.size() && main < 0; ++l)
        if (lines.size() == 1 || (!texts.iB.empty() && (lines[l].find(texts.iB) != std::string::npos ||
                                                          texts.iB.find(lines[l]) != std::string::npos)))
            main = int32_t(l);
    if (main >= 0) lines = {lines[size_t(main)]};
    // An instruction of -1 is raised to 0, since it is used as an index into the list.
    const TPoint here = list ? list->GetInstructionPosition(std::max(0, texts.iInstruction), 0) : TPoint();
    MGuidanceMap* map = iHost.Map();
    const int32_t region = map ? map->GetRegionOfPoint(here) : 0;
    const bool shieldRegion = region == 2 || region == 3 || region == 6 || region == 9;
    // The number row: the first text there is; road numbers as boxes.
    std::string row = !texts.iNumber.empty() ? texts.iNumber : !texts.iEntry.empty() ? texts.iEntry : !texts.iC.empty() ? texts.iC : texts.iA;
    // True only when the row came from iNumber or iC. A row taken from iEntry or iA is drawn as
    // one centred text and not split into boxes.
    const bool boxes = !texts.iNumber.empty() || (texts.iEntry.empty() && !texts.iC.empty());
    row = NumberRow(row);
    // A low board has no space for a number row and several destinations, so only the first line
    // stays. This must happen before the per-line tables below are sized, because they share the
    // index of lines.
    if (!shieldRegion && !tall && !row.empty() && lines.size() >= 2 && main < 0) lines.resize(1);
    if (shieldRegion && !boxes && main < 0 && !lines.empty()) lines.resize(1);
    // Inside North America, Australia and Taiwan road numbers stand on
    // their shields, the number row's numbers merged into the first line.
    std::vector<TShieldLine> shieldLines(lines.size());
    std::vector<bool> hasShields(lines.size(), false);
    if (shieldRegion && boxes && !texts.iNumber.empty() && !lines.empty()) {
        std::string& first = lines[0];
        // LayOutShieldLine looks for numbers only at the start of a line, so the number is put in
        // front unless the line already begins with it.
        if (first.rfind(texts.iNumber, 0) != 0) first = texts.iNumber + " " + first;
    }
    std::vector<const CSpriteFont*> fonts;
    int32_t widest = 0;
    for (size_t l = 0; shieldRegion && l < lines.size(); ++l) {
        const bool isMain = main >= 0;
        hasShields[l] = LayOutShieldLine(iHost, lines[l], region, isMain ? sizes.iMainLargest : sizes.iLineLargest,
                                         isMain ? sizes.iMainSmallest : sizes.iLineSmallest, lines.size() == 1,
                                         sizes.iMaxWidth, shieldLines[l]);
    }
    bool anyShields = false;
    for (size_t l = 0; l < lines.size(); ++l) anyShields = anyShields || hasShields[l];
    // The numbers now stand on shields in the line, and a number row would show them a second
    // time.
    if (anyShields && boxes) row.clear();
    // Shield lines get a font here too, so that fonts keeps the same index as lines. When no size
    // fits, the smallest is used all the same.
    for (const std::string& line : lines) {
        const bool isMain = main >= 0;
        const int32_t largest = isMain ? sizes.iMainLargest : sizes.iLineLargest;
        const int32_t smallest = isMain ? sizes.iMainSmallest : sizes.iLineSmallest;
        const CSpriteFont* chosen = nullptr;
        const Tbuf<256> text = Text(line);
        for (int32_t f = largest; f >= smallest && !chosen; --f) {
            const CSpriteFont* font = iHost.Font(f);
            if (font && font->StringWidth(text) <= sizes.iMaxWidth) chosen = font;
        }
        if (!chosen) chosen = iHost.Font(smallest);
        fonts.push_back(chosen);
        if (chosen) widest = std::max(widest, chosen->StringWidth(text));
    }
    // Gives a board with shields at least 100 pixels of content, which becomes 130 with the margin
    // of 30 added below, unless the largest width is smaller.
    for (size_t l = 0; l < lines.size(); ++l)
        if (hasShields[l]) widest = std::max({widest, shieldLines[l].iWidth, 130 - 30});
    const CSpriteFont* numberFont = iHost.Font(sizes.iNumberFont);
    const std::vector<std::string> parts = Parts(row);
    int32_t rowWidth = 0;
    if (!row.empty() && numberFont) rowWidth = numberFont->StringWidth(Text(row)) + 15 * int32_t(parts.size()) + 30;

    // The board's width and place: centred over the lanes it stands for.
    int32_t pinMinimum = pin->Width() + 20;
    // Finds the outermost placed lanes with the same recommendation as the board's lane, so that
    // one board can stand over all of them.
    int32_t firstSame = lane, lastSame = lane;
    for (int32_t i = 0; i < aCount; ++i)
        if (aTable[i].iRecommended == aTable[lane].iRecommended && i < KMaxAnchors && iAnchors[i].x >= 0) {
            firstSame = std::min(firstSame, i);
            lastSame = std::max(lastSame, i);
        }
    int32_t centre = anchor.x;
    if (firstSame != lastSame) {
        // With anchors at 100 and 180 the centre is 140 and the minimum grows by 80. Both pins
        // then lie under the board with 10 pixels to spare on each side.
        centre = (iAnchors[firstSame].x + iAnchors[lastSame].x) / 2;
        pinMinimum += std::abs(iAnchors[lastSame].x - iAnchors[firstSame].x);
    }
    // The texts are held to the largest width, but the room for the pins is not, so widely spaced
    // lanes can make the board wider than that.
    int32_t width = std::max({std::min(std::max(widest, 15) + 30, sizes.iMaxWidth), std::min(rowWidth, sizes.iMaxWidth),
                              pinMinimum});
    width = std::max({width, 32, board->Width()});
    // Must come before the clamp below: a board wider than the picture would make its upper bound
    // smaller than the lower one, which std::clamp does not allow.
    width = std::min(width, pw);
    int32_t left = std::clamp(centre - width / 2, aPicture.left, aPicture.right - width);
    // Zero stands for no number row. Drawing tests only this height, which also guarantees that
    // numberFont is not null there.
    const int32_t rowHeight = row.empty() || !numberFont ? 0 : numberFont->Height() + 6;
    int32_t linesHeight = 0;
    // These heights must match the steps y takes when the lines are drawn, or the block would no
    // longer be centred.
    for (size_t l = 0; l < fonts.size(); ++l)
        linesHeight += hasShields[l] ? shieldLines[l].iHeight + 20 : fonts[l] ? fonts[l]->Height() + 1 : 0;
    // Half the pin's height is reserved because the pins reach that far up into the board. The
    // image's own height is the minimum.
    const int32_t height = std::max(board->Height(), 2 * KInsetY + rowHeight + linesHeight + pin->Height() / 2);
    const TRect rect(left, anchor.y, left + width, anchor.y + height);

    // The body and its outline piece.
    CPalette& palette = iHost.Palette();
    const int32_t blue = palette.NearestColour(33, 100, 176), green = palette.NearestColour(34, 144, 41);
    const int32_t boardColour = iSignpost.Colour(ESignBoard);
    const bool greenBoard = boardColour == green;
    const CSprite* body = greenBoard ? iResource.GetImage(KGroupBoard, KGreenBoard) : board;
    if (!body) body = board;
    // The blue and the green board keep their image's own colours; any other colour is painted as
    // a flat shape.
    DrawBoard(aCanvas, body, rect, boardColour == blue || greenBoard ? -1 : boardColour, KEdge);
    if (const CSprite* outline = iResource.GetImage(KGroupBoard, KOutline)) {
        const int32_t colour = iSignpost.Colour(ESignOutline);
        DrawFramePiece(aCanvas, outline, rect, colour != 0 ? colour : -1, KEdge);
    }
    const int32_t boardImageColour = greenBoard ? green : blue;

    // The number row.
    TTextExtent extent;
    int32_t y = rect.top + KInsetY;
    auto drawCentred = [&](const Tbuf<256>& aText, const TRect& aBox, int32_t aColour, const CSpriteFont* aFont) {
        if (aColour != 215) aCanvas.SetColourise(215, aColour);
        aCanvas.DrawTextInRect(extent, KTextCentre | KTextMiddle, aText, aBox, aFont);
        if (aColour != 215) aCanvas.ClearColourMap();
    };
    if (rowHeight > 0) {
        const int32_t inner = width - 2 * KInsetX;
        if (boxes) {
            const int32_t n = int32_t(parts.size());
            std::vector<int32_t> widths;
            int32_t total = 0;
            for (const std::string& part : parts) {
                int32_t w = numberFont->StringWidth(Text(part)) + 3;
                // Keeps several boxes within the row: with 130 pixels inside and two parts, each
                // is 32 to 60 wide. The inner max keeps the bounds in order when many parts push
                // the upper one below 32.
                w = std::clamp(w, 32, std::max(32, inner / std::max(1, n) - 5 * n + 5));
                widths.push_back(w);
                total += w;
            }
            total += 15 * (n - 1);
            int32_t x = rect.left + (width - total) / 2;
            const bool europe = map && map->IsEuropeMap();
            for (int32_t k = 0; k < n; ++k) {
                const std::string& part = parts[size_t(k)];
                const TRect box(x, y, x + widths[size_t(k)], y + rowHeight - 2);
                const int32_t family = europe ? NumberFamily(part) : 0;
                if (family) {
                    const int32_t bodyColour = iSignpost.Colour(family == 1 ? ESignEuropeanBody : ESignNationalBody);
                    const int32_t frameColour = iSignpost.Colour(family == 1 ? ESignEuropeanFrame : ESignNationalFrame);
                    const int32_t textColour = iSignpost.Colour(family == 1 ? ESignEuropeanText : ESignNationalText);
                    // A box whose body and frame both have the board's colour would not be seen,
                    // so only its text is drawn.
                    if (bodyColour != boardImageColour || frameColour != boardImageColour) {
                        const CSprite* boxImage = iResource.GetImage(KGroupBoard, KNumberBox);
                        const CSprite* frame = iResource.GetImage(KGroupBoard, KNumberFrame);
                        DrawBoard(aCanvas, boxImage, box, bodyColour == palette.NearestColour(237, 28, 36) ? -1 : bodyColour, 10);
                        DrawFramePiece(aCanvas, frame, box, frameColour != 0 ? frameColour : -1, 10);
                    }
                    drawCentred(Text(part), box, textColour, numberFont);
                } else {
                    drawCentred(Text(part), box, 0, numberFont);
                    if (LooksLikeNumber(part)) aCanvas.DrawRect(box, iSignpost.Colour(ESignOutline), 0);
                }
                x += widths[size_t(k)] + 15;
            }
        } else {
            const TRect box(rect.left + KInsetX, y, rect.right - KInsetX, y + rowHeight - 2);
            drawCentred(Text(row), box, iSignpost.Colour(ESignNationalText), numberFont);
            if (LooksLikeNumber(row)) {
                // The frame follows the text and not the whole row: a text 48 wide gets a frame of
                // 58 around the centre.
                const int32_t w = numberFont->StringWidth(Text(row)) + 10;
                const int32_t cx = (box.left + box.right) / 2;
                aCanvas.DrawRect(TRect(cx - w / 2, box.top, cx + w / 2, box.bottom), iSignpost.Colour(ESignOutline), 0);
            }
        }
        y += rowHeight;
    }

    // The destination lines, centred between the number row and the pins.
    const int32_t room = rect.bottom - pin->Height() / 2 - KInsetY - y;
    // Never negative, so lines too tall for the room start right below the number row and do not
    // climb into it. With 76 pixels of room and 30 of lines, the block moves down by 23.
    y += std::max(0, (room - linesHeight) / 2);
    for (size_t l = 0; l < lines.size(); ++l) {
        if (hasShields[l]) {
            // Of the 20 extra pixels of a shield line, 10 lie above it and 10 below.
            DrawShieldLine(aCanvas, palette, shieldLines[l], (rect.left + rect.right) / 2, y + 10,
                           iSignpost.Colour(ESignDestination));
            y += shieldLines[l].iHeight + 20;
            continue;
        }
        const CSpriteFont* font = fonts[l];
        if (!font) continue;
        const TRect box(rect.left + KInsetX / 3, y, rect.right - KInsetX / 3, y + font->Height() + 1);
        drawCentred(Text(lines[l]), box, iSignpost.Colour(ESignDestination), font);
        y += font->Height() + 1;
    }

    // A pin over each recommended lane, at the board's bottom.
    const int32_t pinColour = iSignpost.Colour(ESignPins);
    // Drawn last so the pins lie over the board, each with its upper half on it and the rest
    // below. The limit keeps the index inside iAnchors when there are more lanes than anchors.
    for (int32_t i = 0; i < std::min(aCount, KMaxAnchors); ++i) {
        if (!aTable[i].iRecommended || iAnchors[i].x < 0) continue;
        const TPoint at(iAnchors[i].x - pin->Width() / 2, rect.bottom - pin->Height() / 2);
        // Zero means the pin keeps its own colours; otherwise entry 0 of its image is recoloured.
        if (pinColour != 0) aCanvas.SetColourise(0, pinColour);
        aCanvas.DrawSprite(at, pin, 1);
        if (pinColour != 0) aCanvas.ClearColourMap();
    }
}
