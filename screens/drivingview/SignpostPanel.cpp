// The signpost panel over the top of the map: the sign the driver will see
// next, in its colours (green in North America, Taiwan and China, blue
// elsewhere) with its road-number shield where the region uses them; or,
// without a sign, the coming motorway exit or the current road's name.
#include <algorithm>
#include <cstring>

#include "DataCore/Database/views/ScreenMap.h"
#include "app/GameEnvironment.h"
#include "graphics/horizon/HorizonShader.h"
#include "app/settings/GameSettings.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "foundation/text/TextUtil.h"
#include "guidance/InstructionList.h"
#include "routing/route/Route.h"
#include "render/renderer/RoadShields.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "screens/drivingview/Rects.h"
#include "search/RoadNumbers.h"
#include "tracking/GpsTracker.h"

namespace {

constexpr int32_t KFeatureStatusBar = 158;
constexpr int32_t KWordRoadNamePanel = 844;
constexpr int32_t KWordNight = 386;
constexpr int32_t KWordSidePanel = 847;
constexpr int32_t KShieldSet = 185;
constexpr int32_t KRoundedSpan = 0x102;

enum class EContent { ENone, ESign, ERoadName, EHighway };

// The exact 640 by 320 size counts as large although its height is under 480; 480 by 272 does not.
// The answer picks both the starting font and the room kept for the traffic header.
bool IsLarge(int32_t aW, int32_t aH) { return (aW >= 480 && aH >= 480) || (aW == 640 && aH == 320); }

// An empty part adds nothing, not even a space, so "12", "" and "Lyon" joined in turn give "12
// Lyon".
void Join(std::string& aText, const std::string& aPart) {
    if (aPart.empty()) return;
    if (!aText.empty()) aText += ' ';
    aText += aPart;
}

}  // namespace

// The facts are copied into the gadget, so the caller's structure may go away after the call.
// While the override is set, GatherSignpostFacts returns this copy and asks neither tracker nor
// route; null brings the live facts back.
void CMovingMapGadget::SetSignpostFacts(const TSignpostFacts* aFacts) {
    if (aFacts) {
        iSignCopy = *aFacts;
        iSignOverride = &iSignCopy;
    } else {
        iSignOverride = nullptr;
    }
}

namespace {

std::string Utf8(const Tdes& aText) {
    Tbuf<512> copy(aText);
    return copy.PtrZ();
}

// The kind of shield a road number takes in a region (0: none).
int32_t ShieldKind(const Tdes& aText, int32_t aRegion) {
    if (aText.Length() == 0) return 0;
    Tbuf<256> text(aText), number, following;
    int32_t kind = 0;
    SplitRoadNumber(text, kind, number, following, aRegion, 0);
    // A kind counts only when the splitter also found a number; a text without one gives 0, and
    // the panel then draws no shield.
    return number.Length() > 0 ? kind : 0;
}

}  // namespace

TSignpostFacts CMovingMapGadget::GatherSignpostFacts() {
    if (iSignOverride) return *iSignOverride;
    TSignpostFacts facts;
    CGpsTracker* tracker = Tracker();
    CRoute* route = iEnvironment ? iEnvironment->GetRoute() : nullptr;
    MScreenMap* map = iEnvironment ? iEnvironment->ScreenMap() : nullptr;
    if (!tracker || !route) return facts;
    // Region 0 stands in when there is no screen map or no map data, so the map is not asked
    // without data behind it.
    auto region = [&](const TPoint& aPoint) { return map && iEnvironment->GetMapData() ? map->GetRegionOfPoint(aPoint) : 0; };
    if (CNextSignpostFinder* signs = tracker->GetNextSignpostFinder()) {
        const int32_t node = signs->SignNode();
        // The finder's node is checked against the route as it is now, because it indexes the
        // route's nodes a few lines below.
        if (signs->Found() && node >= 0 && node < route->NodeCount()) {
            facts.iSign = 1;
            facts.iExitNumber = Utf8(signs->Text());
            facts.iRoadNumber = Utf8(signs->Number());
            facts.iDestination = Utf8(signs->Name());
            facts.iSignPoint = TPoint(route->Node(node).iX, route->Node(node).iY);
            facts.iShieldNumber = Utf8(signs->SplitNumber());
            facts.iShieldSuffix = Utf8(signs->SplitRest());
            // The kind is worked out from the sign's name, in the region where the sign stands, so
            // iSignPoint has to be filled in before this line.
            if (!facts.iShieldNumber.empty()) facts.iShieldType = ShieldKind(signs->Name(), region(facts.iSignPoint));
        }
    }
    if (CNextHighwayFinder* exits = tracker->GetNextHighwayFinder()) {
        if (!exits->Done() && exits->Instruction() >= 0 && exits->ExitText().Length() > 0) {
            facts.iExit = exits->Instruction();
            facts.iExitInstruction = exits->Instruction();
            facts.iExitKind = exits->TextKind();
            facts.iExitKindFour = exits->TextKind() == 4 ? 1 : 0;
            // A road change without a street name is not worth a panel.
            facts.iExitSuppressed = exits->NoStreetName();
            // The rest of the text is preferred because the number goes on the shield; when
            // nothing is left after the number, the full text is used so that the panel is not
            // blank.
            facts.iExitName = Utf8(exits->RestText().Length() > 0 ? exits->RestText() : exits->ExitText());
            facts.iExitPoint = exits->CurrentNodePosition();
            facts.iExitShieldNumber = Utf8(exits->NumberText());
            if (!facts.iExitShieldNumber.empty())
                facts.iExitShieldType = ShieldKind(exits->ExitText(), region(facts.iExitPoint));
        }
    }
    return facts;
}

void CMovingMapGadget::DrawSignpostPanel(const TGuidanceFacts& aFacts) {
    DrawSignpostPanel(aFacts, GatherSignpostFacts());
}

// Works on one rectangle from start to end: the top band is narrowed for its neighbours, the font
// is fitted to it, and it is then cut down to the text and shield before drawing. The steps depend
// on this order. iSignpostRect is emptied first and set again only by the branch that draws.
void CMovingMapGadget::DrawSignpostPanel(const TGuidanceFacts& aFacts, const TSignpostFacts& aSign) {
    iSignpostRect = TRect();
    const bool hidden = IsMapHidden() != 0;
    CInstructions* list = iEnvironment->GetInstructions();
    // 1. Which content.
    EContent content = EContent::ENone;
    if (aFacts.iFixValid || aFacts.iDeadReckoning) {
        // An exit of kind 4 gives way to a signpost the instruction list knows for the same
        // instruction: with instruction 7, a found node 120 makes this false, a result of -1
        // leaves it true. Without a list or a valid instruction the exit stands.
        const bool exitAhead = aSign.iExit != -1 && !aSign.iExitSuppressed &&
                               (!aSign.iExitKindFour || aSign.iExitInstruction < 0 || !list ||
                                list->FindSignpostNode(aSign.iExitInstruction) < 0);
        // A sign goes before everything else. With the road-name setting on, exitAhead is not
        // consulted: the choice between road name and exit then hangs only on whether the map is
        // hidden.
        if (aSign.iSign) content = EContent::ESign;
        else if (SettingsWord(KWordRoadNamePanel)) content = hidden ? EContent::EHighway : EContent::ERoadName;
        else if (!hidden && exitAhead) content = EContent::EHighway;
    }
    if (content == EContent::ENone) {
        ResetSignpostRect();
        return;
    }
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    MScreenMap* screenMap = iEnvironment->ScreenMap();
    // The region questions are put only to an open map. Without one both flags below are false and
    // a sign comes out blue.
    const bool mapOpen = screenMap && iEnvironment->GetMapData();
    const bool chinese = mapOpen && (screenMap->IsTaiwanMap() || screenMap->IsChinaMap());
    const bool northAmerican = mapOpen && screenMap->IsNorthAmericanMap();
    // 2. The texts.
    std::string main, shieldNumber, shieldSuffix;
    int32_t shieldType = 0;
    TPoint point;
    if (content == EContent::ESign) {
        shieldType = aSign.iShieldType;
        shieldNumber = aSign.iShieldNumber;
        shieldSuffix = aSign.iShieldSuffix;
        Join(main, aSign.iExitNumber);
        // The road number is left out on an Australian map. Elsewhere a recognised number in a
        // shield region is joined as it is; otherwise it is dropped when the destination already
        // starts with it, so "A4" and "A4 Lyon" give "A4 Lyon" and not "A4 A4 Lyon".
        if (!(mapOpen && screenMap->IsAustraliaMap()) && !aSign.iRoadNumber.empty()) {
            Tbuf<64> number;
            number.CopyZ(aSign.iRoadNumber.c_str());
            if (ShieldRegionAt(iViewport.Centre()) && roadnumbers::IsRoadNumberText(number, iRegion)) Join(main, aSign.iRoadNumber);
            else if (aSign.iDestination.rfind(aSign.iRoadNumber, 0) != 0) Join(main, aSign.iRoadNumber);
        }
        Join(main, aSign.iDestination);
        point = aSign.iSignPoint;
    } else if (content == EContent::ERoadName) {
        if (list) {
            list->GetRoadName(aFacts.iInstructionIndex, main);
            point = list->GetInstructionPosition(aFacts.iInstructionIndex, 0);
        }
    } else {
        shieldType = aSign.iExitShieldType;
        shieldNumber = aSign.iExitShieldNumber;
        shieldSuffix = aSign.iExitShieldSuffix;
        main = aSign.iExitName;
        point = aSign.iExitPoint;
    }
    // Asked at the place the content speaks of, not at the map's centre. The shield step below
    // clears the flag when there is no number or kind, and from there on it decides whether the
    // layout keeps room for a shield.
    bool shieldRegion = ShieldRegionAt(point) != 0;
    // 3.
    CSpriteFont* f0 = GetFont(w >= 440 ? 6 : 1);
    // This one flag chooses both the shield's sprite and the font of the number drawn on it at the
    // end; the two uses must agree or the digits will not suit the shield.
    const bool wideDigits = f0 && f0->TextWidth("9") > 10 && !(w == 480 && h == 272);
    // 4. The shield.
    const CSprite* shield = nullptr;
    int32_t shieldWidth = 0, shieldFrame = -1;
    Tbuf<32> number, suffix;
    number.CopyZ(shieldNumber.c_str());
    suffix.CopyZ(shieldSuffix.c_str());
    if (shieldRegion && number.Length() > 0 && shieldType != 0) {
        shieldFrame = ShieldSprite(shieldType, number, suffix, wideDigits ? 1 : 0);
        shield = GetImage(KShieldSet, shieldFrame);
        TPoint trimmed;
        if (shield) shield->GetRleSize(trimmed);
        shieldWidth = trimmed.x + 2;
    } else {
        shieldRegion = false;
    }
    // 5, 6. The panel's place.
    TRect r = GetHotspot(KTopBand).Rect();
    r.left += 4;
    int32_t s = IsLarge(w, h) ? 9 : 6;
    if (w <= 176) {
        r.Move(0, -5);
        s = 4;
    }
    if (content == EContent::ESign) r.Move(0, 2);
    // Room for the traffic header at the right edge: with the bar's header 23 pixels on a large
    // screen and 15 on others, without it 9 plus the delay label if shown, so a label of 40 takes
    // 49.
    if (!hidden && IsHotspotPresent(KTrafficHeader)) {
        if (iTrafficBarHeader) r.right -= IsLarge(w, h) && w > 176 ? 23 : 15;
        else r.right -= 9 + (IsDelayLabelShown() ? MeasureDelayLabel() : 0);
    }
    if (IsFeatureEnabled(KFeatureStatusBar) && SettingsWord(KWordSidePanel) && !iTrafficBarShown) r.Move(-9, 0);
    // 7. The largest font in which the text fits one line.
    Tbuf<256> text;
    Tptr converted;
    // A road name comes from the instruction list in UTF-8, a sign's texts
    // as the system's own 8-bit bytes.
    if (content == EContent::ERoadName) text.CopyFromUtf8(converted, main.c_str());
    else text.CopyZ(main.c_str());
    // With a band 300 wide and a shieldWidth of 34 the text gets 260 pixels; without a shield it
    // gets 296.
    const int32_t available = shieldRegion ? RectWidth(r) - shieldWidth - 6 : RectWidth(r) - 4;
    TTextExtent measured;
    s = std::max(1, s);
    // Steps down one font size at a time until the text fits on one line. Size 1 ends the loop
    // whether it fits or not, so two lines can only occur there. The last measurement belongs to
    // the final s, which the font and the width below rely on.
    for (;; --s) {
        iCanvas->MeasureTextBalanced(measured, text.PtrZ(), available, GetFont(s));
        const bool fits = measured.iHeight <= RectHeight(r) && measured.iWidest <= RectWidth(r) && measured.iLineCount <= 1;
        if (fits || s <= 1) break;
    }
    CSpriteFont* font = GetFont(s);
    const int32_t fontHeight = font ? font->Height() : 0;
    // 8.
    int32_t width = measured.iWidest;
    // No lines counts as one and three or more as two. With a font 20 high the panel becomes 23 or
    // 44 high, but not more than the band; only the shield may push the bottom further down.
    const int32_t lines = std::clamp(int32_t(measured.iLineCount), 1, 2);
    r.bottom = std::min(r.bottom, r.top + lines * fontHeight + (lines == 2 ? 4 : 3));
    if (shieldRegion && shield) r.bottom = std::max(r.bottom, r.top + shield->Height());
    // 9. To the right edge.
    const int32_t before = r.left;
    // With right at 400, a text of 120 and a shieldWidth of 34, left becomes 244. The width grows
    // by 4 only after this, so that the text's rectangle and the shield's place, both cut at width
    // + 2 from the right, meet at 274.
    r.left = r.right - width - (shieldRegion ? shieldWidth + 2 : 0);
    if (shieldRegion) width += 4;
    const int32_t flags = lines == 2 ? 0x1020 : 0;
    // On a hidden map the sign is centred in the band: if left went from 104 to 244, the panel
    // moves back by 70 and has 70 free on both sides.
    if (content == EContent::ESign && hidden) r.Move((before - r.left) / 2, 0);
    const bool night = SettingsWord(KWordNight) != 0;
    const int32_t green = night ? MakeColour(0, 102, 0) : MakeColour(0, 128, 0);
    const int32_t blue = night ? MakeColour(0, 0, 102) : MakeColour(0, 0, 128);
    CHorizonShader* sky = SkyPainter();
    TTextExtent extent;
    if (content == EContent::ESign && aSign.iSign) {
        // 10. A signboard: the colour, a white edge with round corners, the colour again.
        const int32_t c = northAmerican || chinese ? green : blue;
        r.left -= 4;
        // The three shrinks below add up to this growth, 5 across and 4 down, and the bottom's 1
        // is given back, so the text ends up in the original rectangle, only 4 wider on the left.
        r.Grow(5, 4);
        r.bottom -= 1;
        iCanvas->FillRect(r, c, 0);
        // Stored before the shrinking, so that the sky painter and iSignpostRect both hold the
        // outer edge of the board.
        if (sky) sky->iViewRects[0] = r;
        iSignpostRect = r;
        r.Shrink(1, 1);
        iCanvas->FillRect(r, 0, KRoundedSpan);
        r.Shrink(2, 2);
        iCanvas->FillRect(r, c, 2);
        r.Shrink(2, 1);
        r.bottom += 1;
        TRect t = r;
        if (shieldRegion) t.left = t.right - width - 2;
        // The first colour is the paper behind the letters, so it has to be the one the plate was
        // just filled with.
        iCanvas->SetColourise(c, 0);
        iCanvas->DrawTextInRect(extent, flags | KTextMiddle | KTextCentre, text, t, font);
    } else if (content == EContent::ERoadName && !hidden) {
        // 11. The road's name on a dark blue plate.
        const int32_t c = MakeColour(0, 0, 102);
        r.Grow(3, 0);
        iCanvas->FillRect(r, c, 2);
        if (sky) sky->iViewRects[0] = r;
        iSignpostRect = r;
        r.Shrink(3, 0);
        iCanvas->SetColourise(c, 0);
        iCanvas->DrawTextInRect(extent, flags | KTextMiddle | KTextCentre, text, r, font);
    } else {
        // 12. A motorway exit: green where exits are signed green.
        const bool greenExit = aSign.iExitKind == 4 || aSign.iExitKind == 5 || chinese;
        const int32_t c = greenExit ? green : MakeColour(0, 0, 102);
        r.Grow(3, 0);
        r.bottom -= 1;
        iCanvas->FillRect(r, c, 2);
        if (sky) sky->iViewRects[0] = r;
        iSignpostRect = r;
        r.Shrink(3, 0);
        r.bottom += 1;
        TRect t = r;
        if (shieldRegion) t.left = t.right - width - 2;
        iCanvas->SetColourise(c, 0);
        // Beside a shield the text keeps to the right, away from it; alone it is centred.
        iCanvas->DrawTextInRect(extent, flags | KTextMiddle | (shieldRegion ? KTextAlignRight : KTextCentre), text, t,
                                font);
    }
    ResetTextStyle();
    // 13. The shield left of the text, its number in the shield's colours.
    if (shieldRegion && shield && number.Length() > 0) {
        // Cuts off the text's part, using the width already enlarged by 4. In a signboard from 240
        // to 400 with a width of 124, the strip from 240 to 274 is left, and the shield is centred
        // in it.
        r.right -= width + 2;
        const TPoint at = AlignInRect(r, shield->Size(), KTextCentre | KTextMiddle);
        iCanvas->DrawSprite(at, shield, 0);
        TPoint offset;
        // The offset depends on the sprite and the number, and moves the number from the sprite's
        // middle. The rectangle is then widened by 5 on each side to give a long number more room
        // than the shield itself.
        ShieldTextOffset(shieldFrame, number, offset);
        TRect numberRect(at.x, at.y, at.x + shield->Width(), at.y + shield->Height());
        numberRect.Move(offset.x, offset.y);
        numberRect.Grow(5, 0);
        // These two colours stay in use when the canvas has no palette to look the shield's own up
        // in.
        int32_t ink = 215, paper = 0;
        if (iCanvas->Palette()) ShieldColours(shieldFrame, *iCanvas->Palette(), ink, paper);
        iCanvas->SetColourise(paper, ink);
        iCanvas->DrawTextInRect(extent, KTextMiddle | KTextCentre, number, numberRect, GetFont(wideDigits ? 6 : 1));
        ResetTextStyle();
    }
}
