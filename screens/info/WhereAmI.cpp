/*
 * Shows where the device is as a description, coordinates and a small map with a marker, and for
 * the help kinds also a phone number. Start reads the position and lays the screen out; after that
 * Update fetches the position again, marks the map stale when the position or the rounded minutes
 * without a fix change, and advances the renderer a few steps. The map is rendered into a canvas
 * of its own, and Draw copies it only once iImageReady is set. iDrawing, iImageReady and iRelayout
 * carry the map's state between these methods. The user's choice goes back through iResult in the
 * parameter record, written before the gadget closes.
 */
#include "screens/info/WhereAmI.h"

#include "app/environment/InfoForScript.h"

#include <algorithm>
#include <cstring>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/spatial/Regions.h"
#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentDisplay.h"
#include "app/settings/GameSettings.h"
#include "device/ModelRules.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "graphics/raster/RasterContext.h"
#include "render/renderer/MapRenderer.h"
#include "routing/route/Route.h"
#include "screens/info/TipBox.h"
#include "tracking/GpsTracker.h"
#include "ui/framework/GadgetController.h"

namespace {

constexpr int32_t KTextWhereAmI = 3681;
constexpr int32_t KTextNationalAlarm = 3691;
constexpr int32_t KTextFinished = 9;
constexpr int32_t KTextPhoneForHelp = 3689;
constexpr int32_t KTextNavigateToHelp = 3690;
constexpr int32_t KTextNavigateLoc = 380;
constexpr int32_t KTextWalkToLoc = 3726;
constexpr int32_t KTextNoValidGps = 86;
constexpr int32_t KTextNoPhone = 1529;
constexpr int32_t KButtonImages = 496;
constexpr int32_t KPhoneImages = 455;
// Layout offers walking up to and including this distance; only a greater one drops the button.
constexpr int32_t KWalkLimitMetres = 20000;

// A font that is not there counts as height 0, so the layout sums still work without a null check
// at each use.
int32_t FontHeight(const CSpriteFont* aFont) { return aFont ? aFont->Height() : 0; }

}  // namespace

CWhereAmIGadget::CWhereAmIGadget(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 34) {
    iClassName = "CWhereAmIGadget";
}

// The drawing has to stop first, because the renderer was handed iMapCanvas as its target and
// would otherwise still be working on a deleted canvas.
CWhereAmIGadget::~CWhereAmIGadget() {
    AbortMapDrawing();
    delete iMapCanvas;
    delete iPanel;
    delete iPhonePanel;
}

int32_t CWhereAmIGadget::PhoneUsable() {
    // Hands-free audio over a connected phone; the device's phone link
    // reports it (none on a device without one).
    return iEnvironment && IsFeatureEnabled(KFeaturePhone) && iEnvironment->IsPhoneConnectedWith(66) ? 1 : 0;
}

int32_t CWhereAmIGadget::PhoneCallCount() { return 0; }

// The range test relies on the help kinds having consecutive values from KHelpPlace to
// KNamedHelpPlace. Without a record the kind counts as 0. Update compares this answer with the
// button on screen to decide on a new layout.
int32_t CWhereAmIGadget::WantsPhoneButton() {
    const int32_t kind = iParams ? iParams->iKind : 0;
    return kind >= TParamsWhereAmI::KHelpPlace && kind <= TParamsWhereAmI::KNamedHelpPlace && PhoneUsable() ? 1 : 0;
}

// The country of the place, not of the device, selects the number format. An empty location counts
// as outside North America, so dashes are dropped then. Without a record the result is empty.
void CWhereAmIGadget::FormattedPhone(Tdes& aOut) const {
    aOut.SetLength(0);
    if (!iParams) return;
    const TLocation& place = iParams->iLocation;
    const bool america = place.iKind != ELocationEmpty && (IsInUsa(place.iPoint) || IsInCanada(place.iPoint));
    FormatHelpPhone(iParams->iPhone, america, aOut);
}

void CWhereAmIGadget::OpenPhoneMenu() {
    iPhoneMenu.Reset();
    iPhoneMenu.iPage = 33;
    const int32_t model = CurrentModelId();
    const bool listed = model == 12 || model == 13 || model == 22 || model == 29 || model == 30 || model == 42;
    // Entry 0 is preselected unless the model is one of the six listed, which start with -1.
    iPhoneMenu.iPendingSelection = PhoneCallCount() <= 1 && !listed ? 0 : -1;
    OpenGadget(KPhoneMenu, &iPhoneMenu, KPhoneMenuCode);
}

// Has to run before Layout, which takes the panel arrangement only when iPanel exists. Both panels
// are created here, so LayoutPanels can use iPhonePanel once iPanel is set.
void CWhereAmIGadget::PreparePanels() {
    const int32_t night = SettingsWord(386) ? 1 : 0;
    // The where-am-I panel, its id and its title are set up once; later calls only refresh the
    // style, so a changed setting 386 takes effect. The phone panel below is rebuilt on each call.
    if (!iPanel) {
        iPanel = new CWhereAmIPanel(iEnvironment);
        iPanelSettings.Reset();
        iPanelSettings.iId = 12003;
        const char* title = GetText(KTextWhereAmI);
        iPanelSettings.iTitle.CopyZ(title ? title : "");
    }
    iPanelSettings.iStyle = night ? 3 : 2;
    delete iPhonePanel;
    iPhonePanel = new CPhoneForHelpPanel(iEnvironment);
    iPhoneSettings.Reset();
    iPhoneSettings.iId = 12004;
    iPhoneSettings.iStyle = night ? 3 : 2;
}

// Places the panels and returns in aMap what is left to the right of them. The phone panel appears
// only for a help kind whose number formats to something. With a canvas 480 high it starts at 480
// * 3 / 5 + 4 = 292 and the upper panel ends at 288, a gap of 4; without it the upper panel takes
// the full height of the body.
void CWhereAmIGadget::LayoutPanels(const TRect& aBody, TRect& aMap) {
    const int32_t h = iCanvas->Height();
    const int32_t width = ::TPanelStyle::Of(iPanelSettings.iStyle).PanelWidth();
    Tbuf<48> phone;
    FormattedPhone(phone);
    const bool help = iParams && iParams->iKind != TParamsWhereAmI::KPlain && phone.Length() > 0;
    const int32_t phoneTop = h * 3 / 5 + 4;
    // The where-am-I panel down the left, the phone-for-help panel below it.
    const TRect where(aBody.left, aBody.top, aBody.left + width, help ? phoneTop - 4 : aBody.bottom);
    iPanelSettings.Place(iPanelSettings.iStyle, EPanelAbsolute, where.right - where.left, h);
    // Position and height are assigned after Place so that these values are the ones the panel is
    // given.
    iPanelSettings.iX = where.left, iPanelSettings.iY = where.top, iPanelSettings.iHeight = where.bottom - where.top;
    iPanelSettings.iChanged = 1;
    iPanel->SetSettings(&iPanelSettings);
    iPanel->LayoutNow();
    TRect outer;
    iPanel->GetRect(outer);
    AddHotspot(KWhereAmIPanel, outer, 0);
    // Removed first and added again only when there is a number: DrawPanels uses this hotspot to
    // tell whether the phone panel is to be drawn.
    RemoveHotspot(KPhonePanel);
    if (help) {
        iPhoneSettings.Place(iPhoneSettings.iStyle, EPanelAbsolute, width, h);
        iPhoneSettings.iX = aBody.left, iPhoneSettings.iY = phoneTop, iPhoneSettings.iHeight = aBody.bottom - phoneTop;
        iPhoneSettings.iChanged = 1;
        iPhonePanel->SetSettings(&iPhoneSettings);
        iPhonePanel->LayoutNow();
        TRect phoneRect;
        iPhonePanel->GetRect(phoneRect);
        AddHotspot(KPhonePanel, phoneRect, 0, "PHONE_FOR_HELP");
        SetHotspotCommand(KPhonePanel, 0);
    }
    // The map starts at the edge the panel reports after its layout, not at the width asked for,
    // and never left of the body.
    aMap = TRect(std::max(outer.right, aBody.left), aBody.top, aBody.right, aBody.bottom);
}

void CWhereAmIGadget::FillPhoneForHelpPanel() {
    iPhoneValues.Reset();
    if (!iParams) return;
    const TParamsWhereAmI& r = *iParams;
    // The title: the place's own or the record's, and how far it is.
    Tbuf<256>& title = iPhoneValues.iDescription;
    // A named help place uses the record's own title; the others prefer the location's title and
    // fall back to the text number in the record. With none of these the title stays empty.
    if (r.iKind == TParamsWhereAmI::KNamedHelpPlace) {
        title.CopyZ(r.iTitle ? r.iTitle : "");
    } else if (r.iLocation.iTitle.Length() > 0) {
        title.Copy(r.iLocation.iTitle);
    } else if (const char* text = GetText(r.iTitleText)) {
        title.CopyZ(text);
    }
    // An empty location has no usable point, so no distance is added and the arrow flag below
    // stays 0.
    if (r.iLocation.iKind != ELocationEmpty) {
        Tbuf<64> distance;
        FormatDistance(distance, MapDistance(iPosition, r.iLocation.iPoint), 1, nullptr);
        title.Append(Tptr(" - "));
        title.Append(distance);
    }
    FormattedPhone(iPhoneValues.iNumber);
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    iPhoneValues.iFix = tracker && tracker->HasValidFix() ? 1 : 0;
    iPhoneValues.iArrow = r.iLocation.iKind != ELocationEmpty ? 1 : 0;
    int32_t heading = 0;
    // The heading counts only with the perspective setting on; otherwise it stays 0 and the angle
    // is taken from north. Without a valid fix the last known heading serves.
    if (SettingsWord(KWordPerspective) && tracker) heading = tracker->HasValidFix() ? tracker->GetHeading() : tracker->GetLastKnownHeading();
    // Angles are in hundredths of a degree, hence the factor 100 on the bearing. Heading 9000 and
    // bearing 180 give 9000 - 18000 = -9000, which becomes 27000. With both inputs within one
    // turn, a single correction is enough.
    int32_t angle = heading - 100 * MapBearing(iPlace.Current().iPoint, r.iLocation.iPoint);
    if (angle < 0) angle += 36000;
    if (angle > 36000) angle -= 36000;
    iPhoneValues.iRelativeBearing = angle;
}

// The values are copied into the panels on each draw, so new texts from UpdateLocation need no
// separate hand-over.
void CWhereAmIGadget::DrawPanels() {
    if (!iPanel) return;
    iPanelValues.Reset();
    iPanelValues.iText.Copy(iDescription);
    iPanelValues.iLatitude.Copy(iLatitude);
    iPanelValues.iLongitude.Copy(iLongitude);
    iPanel->SetValues(&iPanelValues);
    iPanel->Draw(nullptr);
    if (iPhonePanel && IsHotspotPresent(KPhonePanel)) {
        FillPhoneForHelpPanel();
        iPhonePanel->SetValues(&iPhoneValues);
        iPhonePanel->Draw(nullptr);
    }
}

void CWhereAmIGadget::DrawPhoneButton() {
    if (!IsHotspotPresent(KPhoneButton)) return;
    const TRect button = GetHotspot(KPhoneButton).Rect();
    const int32_t focused = PressedHotspot() == KPhoneButton;
    DrawButtonFrame(button, KIndexWhite, focused, 0);
    if (const CSprite* icon = GetImage(KPhoneImages, PhoneCallCount() > 0 ? 8 : 4)) {
        TRect inside = button;
        inside.Shrink(4, 4);
        iCanvas->DrawSpriteInRect(inside, icon, KIndexKey, 0);
    }
}

CMapRenderer* CWhereAmIGadget::Renderer() { return iEnvironment ? iEnvironment->MapRenderer() : nullptr; }

// Drops blanks and control characters, and dashes too outside North America, then marks a break
// point with '|'. Outside North America "555-1234" shrinks to "5551234" and ends as "555-|1234",
// and "0123456789" becomes "0123|456789". North American numbers of nine or more characters keep
// their form, and numbers shorter than seven get no mark.
void CWhereAmIGadget::FormatHelpPhone(const Tdes& aPhone, int32_t aNorthAmerica, Tdes& aOut) {
    aOut.SetLength(0);
    for (int32_t i = 0; i < aPhone.Length(); ++i) {
        const uint32_t c = aPhone.CharAt(i);
        if (c <= ' ') continue;
        if (c == '-' && !aNorthAmerica) continue;
        aOut.AppendChar(c);
    }
    const int32_t n = aOut.Length();
    if (n == 7 || n == 8) {
        // Both insertions use the same index, so the dash, inserted second, lands in front of the
        // bar.
        aOut.InsertChar(n - 4, '|');
        aOut.InsertChar(n - 4, '-');
    } else if (n >= 9 && !aNorthAmerica) {
        aOut.InsertChar(n - 6, '|');
    }
}

// The order matters: UpdateLocation fills the position and place that Layout reads, Prepare
// creates the map canvas and hotspot through Layout, and only then can StartMapDrawing begin.
void CWhereAmIGadget::Start(void* aParameters) {
    // Without parameters the gadget works on its own record, reset to defaults on the next line,
    // so iParams is not null after Start.
    iParams = aParameters ? static_cast<TParamsWhereAmI*>(aParameters) : &iOwnParams;
    if (!aParameters) iOwnParams = TParamsWhereAmI();
    // These values make the comparison in UpdateLocation fail, so the place is looked up and the
    // texts are built even when the gadget starts again at the same spot.
    iDescribedAt = TPoint(-1, -1);
    iDescribedSeconds = -1;
    UpdateLocation();
    Prepare();
    // Without a fix, the hint to take the device outside.
    if (!iLive && ShouldShowTip(iEnvironment, KTipGoOutside, 0))
        OpenGadget(CTipBox::KGadgetNumber, TGadgetRecord::Value(KTipGoOutside), KResultRelayout);
    StartMapDrawing();
}

void CWhereAmIGadget::Prepare() {
    if (!IsPanelLayout()) SetTitleColourScheme(4);
    // Layout may replace the canvas, so the renderer is stopped before anything is rearranged.
    AbortMapDrawing();
    if (IsPanelLayout()) PreparePanels();
    Layout();
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    // Only the plain kind flashes the note about GPS, and a dead-reckoned position does not
    // suppress it, because HasValidFix alone is asked.
    if (iParams && iParams->iKind == TParamsWhereAmI::KPlain && (!tracker || !tracker->HasValidFix()))
        FlashTextById(KTextNoValidGps, 1500);
}

void CWhereAmIGadget::UpdateLocation() {
    if (!iEnvironment) return;
    CGpsTracker* tracker = iEnvironment->GetGpsTracker();
    CData* map = iEnvironment->GetMapData();
    // Dead reckoning counts as live, so the description and the marker treat it like a fix.
    iLive = tracker && (tracker->HasValidFix() || tracker->IsDeadReckoning()) ? 1 : 0;
    if (iLive) tracker->UpdateDisplayPosition(0);
    TPoint position(0, 0);
    if (tracker) tracker->GetPosition(position);
    // The point (0, 0) stands for no known position; the map's default position then takes its
    // place.
    if (position.x == 0 && position.y == 0 && map) map->GetDefaultPosition(&position);
    iPosition = position;
    // Zero while live or without a tracker, so only a real gap in reception ages the position.
    iSecondsWithoutFix = iLive || !tracker ? 0 : tracker->GetSecondsWithoutFix();
    // The crossings are looked up again only when the place or the tense moves.
    const int32_t minutes = (iSecondsWithoutFix + 30) / 60;
    if (position == iDescribedAt && minutes == iDescribedSeconds) return;
    iDescribedAt = position;
    // Holds minutes rounded to the nearest, despite its name: 29 seconds give 0, 30 to 89 give 1
    // and 90 give 2. While the position stays the same, the place is therefore looked up at most
    // about once a minute.
    iDescribedSeconds = minutes;
    iPlace.Update(*iEnvironment, position, iLive, iSecondsWithoutFix);
    BuildTexts();
}

void CWhereAmIGadget::DescribeStateForScript(CInfoForScript& aWriter) {
    CTitledGadget::DescribeStateForScript(aWriter);
    aWriter.WriteString("description", iDescription.PtrZ());
    aWriter.WriteString("latitude", iLatitude.PtrZ());
    aWriter.WriteString("longitude", iLongitude.PtrZ());
}

// Command 100 calls this directly after changing the coordinate format, because UpdateLocation
// returns early while the position has not moved.
void CWhereAmIGadget::BuildTexts() {
    iPlace.BuildDescription(*this, iDescription);
    if (iEnvironment) iPlace.FormatCoordinates(*iEnvironment, iLatitude, iLongitude);
}

// Runs again on a changed coordinate format or phone button, not just at the start, so each
// hotspot is either set anew or removed. The steps are: fonts by screen size, title and buttons,
// the areas, the touch cells, and last the canvas that has to fit the map area.
void CWhereAmIGadget::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas || !iParams) return;
    const TParamsWhereAmI& r = *iParams;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    // Class 0 is upright; the others split at width to height ratios of 1.25, 1.75 and 2.5, in
    // whole numbers. A 320 by 240 screen gives 1280, not below 1200 but below 1680, so class 2;
    // 480 by 272 gives 1920, not below 1904 but below 2720, so class 3.
    const int32_t aspect = w < h ? 0 : w * 4 < 5 * h ? 1 : w * 4 < 7 * h ? 2 : w * 4 < 10 * h ? 3 : 4;
    const int32_t heightClass = h <= 160 ? 0 : h <= 240 ? 1 : h <= 320 ? 2 : h <= 480 ? 3 : 4;
    const int32_t x = aspect >= 3 ? 16 : 1;
    // A row for each height class, holding the small, large and coordinate fonts; -1 leaves the
    // coordinate font to the aspect class. A 480 by 272 screen is in height class 2 and aspect
    // class 3, so it gets fonts 4, 8 and 16.
    static const int32_t KFonts[5][3] = {{0, 4, 1}, {2, 6, 3}, {4, 8, -1}, {4, 6, -1}, {5, 7, 16}};
    iSmallFont = KFonts[heightClass][0];
    iLargeFont = KFonts[heightClass][1];
    iCoordinateFont = KFonts[heightClass][2] < 0 ? x : KFonts[heightClass][2];
    // Title and buttons by kind (the panel layout has no title bar); the
    // first button first, which clears the title text.
    SetTitle(-1, KTextFinished, 0);
    if (IsPanelLayout()) {
        SetMessageTextId(-1001);
    } else switch (r.iKind) {
        case TParamsWhereAmI::KPlain: SetMessageTextId(KTextWhereAmI); break;
        case TParamsWhereAmI::KHelpPlace:
            if (r.iLocation.iTitle.Length() > 0) SetMessageText(Tbuf<256>(r.iLocation.iTitle).CStr());
            else SetMessageTextId(r.iTitleText);
            break;
        case TParamsWhereAmI::KAlarmNumber: SetMessageTextId(KTextNationalAlarm); break;
        case TParamsWhereAmI::KCallHome: SetMessageText(Tbuf<32>(r.iPhone).CStr()); break;
        default: SetMessageText(r.iTitle ? r.iTitle : ""); break;
    }
    const bool simple = IsFeatureEnabled(KFeatureSimpleHelp);
    if (r.iKind == TParamsWhereAmI::KPlain) {
        // The texts have to agree with the codes PointerUp sends. KButton2 sends 98, which means
        // navigate with simple help and phone without it; KButton3 sends 119, which means phone
        // with simple help.
        if (simple) SetExtraButtons(KTextNavigateToHelp, KTextPhoneForHelp);
        else SetExtraButtons(KTextPhoneForHelp, -1);
    } else if (r.iKind == TParamsWhereAmI::KHelpPlace || r.iKind == TParamsWhereAmI::KCallHome) {
        // The distance is worked out only when both the current place and the target are known; an
        // unknown one also rules out walking.
        const bool empty = iPlace.Current().iKind == ELocationEmpty || r.iLocation.iKind == ELocationEmpty;
        const bool far = !empty && MapDistance(iPosition, r.iLocation.iPoint) > KWalkLimitMetres;
        // Walking is left out with simple help because the third button's code 119 then reports
        // the phone result.
        SetExtraButtons(KTextNavigateLoc, empty || far || simple ? -1 : KTextWalkToLoc);
    } else {
        SetExtraButtons(-1, -1);
    }
    TRect body(0, 0, w, h);
    const bool panels = IsPanelLayout() && iPanel;
    if (!panels) LayoutTitleBar(body, 1);
    LayoutBottomButtons(body);
    AddHotspot(KBody, body, 0);
    if (!panels) body.left += 4, body.right -= 4, body.top += 4;
    const int32_t large = FontHeight(GetFont(iLargeFont));
    const int32_t coordinates = FontHeight(GetFont(iCoordinateFont));
    const int32_t model = CurrentModelId();
    TRect mapArea = body, description, coordinateArea, phoneArea;
    // Only some of the arrangements below add these hotspots. Removing them first keeps a
    // rectangle from an earlier layout from being drawn or touched.
    RemoveHotspot(KColumn);
    RemoveHotspot(KWhereAmIPanel);
    RemoveHotspot(KPhonePanel);
    if (panels) {
        LayoutPanels(body, mapArea);
    } else if ((model >= 2000 && model <= 2999) || model == 5000) {
        // These models get a map above three lines of description; the coordinate and phone areas
        // stay empty and their hotspots are removed below.
        description = TRect(body.left, body.bottom - 3 * large, body.right, body.bottom);
        mapArea.bottom = description.top;
    } else if (aspect <= 1) {
        // Phone strip, map, coordinates and description stacked, the map taking half of what the
        // strip leaves. With a body from 4 to 300 and fonts 20 and 12 high, the strip is 4 to 34,
        // the map 34 to 167 and the coordinates 167 to 197.
        phoneArea = TRect(body.left, body.top, body.right, body.top + large * 3 / 2);
        const int32_t rest = body.bottom - phoneArea.bottom;
        mapArea = TRect(body.left, phoneArea.bottom, body.right, phoneArea.bottom + rest / 2);
        coordinateArea = TRect(body.left, mapArea.bottom, body.right, mapArea.bottom + coordinates * 5 / 2);
        coordinateArea.Shrink(1, 1);
        // The extra 1 makes up for the shrinking above, so the description starts where the full
        // coordinate strip ended.
        description = TRect(body.left, coordinateArea.bottom + 1, body.right, body.bottom);
        description.Shrink(5, 5);
    } else {
        // The description spans the full width at the bottom; above it the map shares the height
        // with a right-hand column that has the phone at its top and two lines of coordinates at
        // its foot.
        description = TRect(body.left, body.bottom - (h <= 240 ? 2 : 3) * large, body.right, body.bottom);
        const int32_t columnWidth = w <= 320 ? 96 : 156;
        const TRect column(body.right - columnWidth, body.top, body.right, description.top);
        AddHotspot(KColumn, column, 0);
        coordinateArea = TRect(column.left, column.bottom - 2 * coordinates, column.right, column.bottom);
        phoneArea = TRect(column.left, column.top, column.right, coordinateArea.top);
        mapArea = TRect(body.left, body.top, column.left, description.top);
    }
    AddHotspot(KMapArea, mapArea, KHotspotTouchable);
    AddHotspot(KTextBlock, description, 0);
    AddHotspot(KDescription, description, 0);
    // An area left empty by the chosen arrangement loses its hotspot, and the matching draw method
    // then returns at once.
    if (!coordinateArea.IsEmpty()) AddHotspot(KCoordinates, coordinateArea, 0);
    else RemoveHotspot(KCoordinates);
    if (!phoneArea.IsEmpty()) AddHotspot(KPhoneArea, phoneArea, 0);
    else RemoveHotspot(KPhoneArea);
    RemoveHotspot(KPhoneButton);
    // The phone button in the map's top-left corner.
    int32_t below = 0;
    if (WantsPhoneButton()) {
        const TPoint size = w >= 480 && h >= 272 ? TPoint(90, 62) : TPoint(72, 48);
        const TRect button(mapArea.left + 4, mapArea.top + 4, mapArea.left + 4 + size.x, mapArea.top + 4 + size.y);
        AddHotspot(KPhoneButton, button, KHotspotTouchable);
        // The zoom cells start below the phone button, so that a touch on the button is not shared
        // with them.
        below = button.bottom - mapArea.top;
    }
    // The zoom buttons in the map's top corners, their touch areas the
    // top cells of a three-by-three division of the map (below the phone
    // button when there is one).
    const TRect area = aspect <= 1 && !panels ? description : mapArea;
    const int32_t cw = (area.right - area.left) / 3, ch = (area.bottom - area.top) / 3;
    RemoveHotspot(KZoomIn);
    RemoveHotspot(KZoomOut);
    // Models 3000 to 3999 get no zoom hotspots, and DrawZoomButton then draws no picture either;
    // the zoom keys still work.
    if (CurrentModelId() / 1000 != 3 || CurrentModelId() == 4001) {
        const int32_t top = mapArea.top + below;
        AddHotspot(KZoomIn, TRect(mapArea.left, top, mapArea.left + cw, top + ch), KHotspotTouchable);
        AddHotspot(KZoomOut, TRect(mapArea.right - cw, top, mapArea.right, top + ch), KHotspotTouchable);
    }
    // The map's own canvas, its sides rounded up to multiples of 8.
    const TPoint size(((mapArea.right - mapArea.left) + 7) / 8 * 8, ((mapArea.bottom - mapArea.top) + 7) / 8 * 8);
    // A canvas of another size cannot be kept. The renderer is stopped before it is deleted, and
    // clearing iImageReady makes DrawMap show a plain fill until the new picture is done.
    if (iMapCanvas && (iMapCanvas->Width() != size.x || iMapCanvas->Height() != size.y)) {
        AbortMapDrawing();
        delete iMapCanvas;
        iMapCanvas = nullptr;
        iImageReady = 0;
    }
    if (!iMapCanvas && size.x > 0 && size.y > 0) {
        iMapCanvas = new CCanvas(iCanvas->Palette());
        // When the canvas cannot be created the pointer goes back to null; StartMapDrawing then
        // does nothing and the plain fill stays.
        if (!iMapCanvas->Create(size, 16)) {
            delete iMapCanvas;
            iMapCanvas = nullptr;
        }
    }
    // This alone does not redraw the map: StepMapDrawing also wants iImageReady to be 0, so a
    // finished picture of unchanged size is kept.
    iRelayout = 1;
    Invalidate();
}

void CWhereAmIGadget::AbortMapDrawing() {
    if (!iDrawing) return;
    iDrawing = 0;
    CMapRenderer* renderer = Renderer();
    // The renderer is shared, so it is aborted only while its options carry this view's id; a
    // drawing begun for another view goes on.
    if (renderer && renderer->Options().iViewId == KViewId) renderer->Abort();
}

void CWhereAmIGadget::StartMapDrawing() {
    CMapRenderer* renderer = Renderer();
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    // Returning here leaves iRelayout as it was, so if it is set StepMapDrawing tries again at the
    // next update.
    if (!renderer || !map || !iMapCanvas || !IsHotspotPresent(KMapArea)) return;
    const TRect screen(0, 0, iMapCanvas->Width(), iMapCanvas->Height());
    // The viewport is built anew only for a new canvas size; zoom, rotation and centre are applied
    // below on each start.
    if (!iViewport.IsSetUp() || !(iViewport.ScreenRect() == screen)) {
        iViewport = TMapViewport();
        iViewport.SetZoomLevel(6);
        iViewport.Setup(map->MapBounds(), screen);
        iViewport.SetScale(100, &iPosition);
    }
    // A zoom of 0 means not chosen yet. One zoom unit is 16 units of scale, so 6 gives 96, the
    // same scale that is used below when the zoom is still 0.
    if (iZoom == 0) iZoom = iScale / 16;
    CGpsTracker* tracker = iEnvironment->GetGpsTracker();
    const int32_t turned = SettingsWord(KWordPerspective) == 1;
    int32_t heading = 0;
    if (tracker) heading = iLive ? tracker->GetHeading() : tracker->GetLastKnownHeading();
    // The turned view follows the heading; the flat one stays north up.
    iViewport.SetRotation(turned ? heading : 0);
    iViewport.SetScale(iZoom > 0 ? iZoom * 16 : 96, &iPosition);
    TMapViewOptions& o = iOptions;
    o.iViewId = KViewId;
    o.iDrivingView = 0;
    o.iShowPois = 0;
    o.iShowFavourites = 0;
    o.iShowTraffic = 0;
    o.iShowLocationTexts = 1;
    o.iWaterTexture = IsFeatureEnabled(146);
    o.iPerspectiveSmoothing = IsFeatureEnabled(147);
    const CRoute* route = iEnvironment->GetRoute();
    o.iRouteGeneration = route ? route->GetGeneration() : -1;
    o.SelectLayersForScale(iViewport, *map);
    iEnvironment->ColourSchemes().ApplyCurrentColourScheme();
    // A drawing still in progress is aborted whoever began it, since the renderer is about to be
    // given a new target.
    if (renderer->Phase() <= CMapRenderer::KPhaseCompleting) renderer->Abort();
    // On a refused start iDrawing stays 0, so StepMapDrawing does not step a drawing that was
    // never begun.
    if (renderer->BeginDraw(o, iViewport, *iMapCanvas, nullptr, nullptr, 0) < 0) return;
    iDrawing = 1;
    iPhase = renderer->Phase();
    iProgress = 0;
}

// Called from each Update. It starts a pending drawing, gives up one that another view has
// replaced, or carries on with the running one.
void CWhereAmIGadget::StepMapDrawing() {
    CMapRenderer* renderer = Renderer();
    if (!iDrawing) {
        if (iRelayout && !iImageReady) StartMapDrawing();
        return;
    }
    if (!renderer || renderer->Options().iViewId != KViewId) {
        // Another view has taken the renderer over. Only the flag is dropped, since aborting would
        // stop the other view's drawing; with iRelayout still set, a later call begins again.
        iDrawing = 0;
        return;
    }
    // A few steps a frame, so that the screen keeps answering.
    for (int32_t i = 0; i < 8 && iDrawing; ++i) {
        // A zero return means the picture is complete. Only then is iImageReady set, so DrawMap
        // does not copy a half-drawn canvas, and clearing iRelayout ends the wait for a redraw.
        if (!renderer->Draw(&iPhase, &iProgress, 0)) {
            iDrawing = 0;
            renderer->FinishDraw();
            iImageReady = 1;
            iRelayout = 0;
            if (IsHotspotPresent(KMapArea)) HighlightHotspot(KMapArea);
            Invalidate();
        }
    }
}

void CWhereAmIGadget::Update() {
    CTitledGadget::Update();
    // While one of the three buttons awaits its redraw the position is left alone, unless a new
    // layout is pending.
    const bool pressing = HotspotHasFlags(KButton1, KHotspotRedraw) || HotspotHasFlags(KButton2, KHotspotRedraw) ||
                          HotspotHasFlags(KButton3, KHotspotRedraw);
    if (!pressing || iRelayout) {
        const TPoint before = iPosition;
        const int32_t minutes = (iSecondsWithoutFix + 30) / 60;
        UpdateLocation();
        // A change in the rounded minutes counts like a movement and also has the map drawn again.
        if (!(before == iPosition) || minutes != (iSecondsWithoutFix + 30) / 60) {
            // Follow the vehicle.
            AbortMapDrawing();
            iImageReady = 0;
            iRelayout = 1;
            Invalidate();
        }
    }
    StepMapDrawing();
    // The phone button follows the phone's connection.
    const int32_t kind = iParams ? iParams->iKind : 0;
    // Layout runs only when the wanted and the present state differ, not at each update.
    if (kind >= TParamsWhereAmI::KHelpPlace && kind <= TParamsWhereAmI::KNamedHelpPlace &&
        WantsPhoneButton() != HasPhoneButton())
        Layout();
}

// Takes a third off the zoom in whole numbers: 6, 4, 2, and at 2 it stops. Only the flags are set
// here; the next Update starts the drawing.
void CWhereAmIGadget::ZoomIn() {
    if (iZoom == 0) iZoom = iScale / 16;
    if (iZoom <= 2) return;
    iZoom = iZoom * 2 / 3;
    AbortMapDrawing();
    iImageReady = 0;
    iRelayout = 1;
}

void CWhereAmIGadget::ZoomOut() {
    if (iZoom == 0) iZoom = iScale / 16;
    if (iZoom >= 768) return;
    // Adds a half, rounded down: 6, 9, 13, 19. The limit is tested before the step, so the last
    // one may pass it, as 600 becomes 900.
    iZoom = iZoom * 3 / 2;
    AbortMapDrawing();
    iImageReady = 0;
    iRelayout = 1;
}

void CWhereAmIGadget::DrawMap() {
    if (!IsHotspotPresent(KMapArea)) return;
    const TRect map = GetHotspot(KMapArea).Rect();
    // The rows are copied as raw memory at two bytes a pixel, so both canvases must be 16 bits
    // deep; otherwise, or before the picture is ready, a flat colour stands in.
    if (!iImageReady || !iMapCanvas || iMapCanvas->BitsPerPixel() != 16 || iCanvas->BitsPerPixel() != 16) {
        iCanvas->FillRect(map, 220, KFlatFill);
        return;
    }
    const int32_t x0 = std::max(0, map.left), y0 = std::max(0, map.top);
    // Ends at the nearest of the screen edge, the map area and the map canvas, so the copy neither
    // reads nor writes outside either canvas.
    const int32_t x1 = std::min({iCanvas->Width(), map.right, map.left + iMapCanvas->Width()});
    const int32_t y1 = std::min({iCanvas->Height(), map.bottom, map.top + iMapCanvas->Height()});
    for (int32_t y = y0; y < y1; ++y) {
        // Where the area lies outside the screen, x1 - x0 can be negative; the maximum with 0
        // keeps it from turning into a huge unsigned length.
        std::memcpy(iCanvas->Pixels() + size_t(y) * iCanvas->Stride() + size_t(x0) * 2,
                    iMapCanvas->Pixels() + size_t(y - map.top) * iMapCanvas->Stride() + size_t(x0 - map.left) * 2,
                    size_t(std::max(0, x1 - x0)) * 2);
    }
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    // An old fix: the map greyed under the marker.
    if (!iLive && iSecondsWithoutFix >= 4 && !(tracker && tracker->IsDeadReckoningActive())) {
        iCanvas->GreyRect(TRect(x0, y0, x1, y1), 0, 215);
    }
    // The vehicle marker where the position lies in the view.
    TPoint at;
    iViewport.WorldToScreen(iPosition, at);
    // The viewport counts from the map canvas's own corner, so the area's corner is added to get
    // screen coordinates.
    at.x += map.left;
    at.y += map.top;
    const int32_t turned = SettingsWord(KWordPerspective) == 1;
    int32_t heading = 0;
    if (tracker) heading = iLive ? tracker->GetHeading() : tracker->GetLastKnownHeading();
    CRasterContext raster;
    if (raster.Begin(iCanvas)) {
        // The clip bounds are the last pixels inside the area. They alone keep the marker off the
        // rest of the screen, since the position is not tested against the view.
        raster.SetClipX(map.left, map.right - 1);
        raster.SetClipY(map.top, map.bottom - 1);
        // On a turned map the heading is already in the picture, so the marker points straight up;
        // on a north-up map the marker itself is turned.
        raster.DrawLocationMarker(at, turned ? 0 : heading, 12, 1, 12, 0x30CFCC, 0x218D8B);
        raster.End();
    }
}

void CWhereAmIGadget::DrawZoomButton(int32_t aHotspot, int32_t aIn) {
    if (!IsHotspotPresent(aHotspot) || !IsHotspotPresent(KMapArea)) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    // Picks the column of the image tables: 1 for screens up to 176 wide, 2 from 480 by 480, else
    // 0. The row is the night setting.
    const int32_t size = w <= 176 ? 1 : (w >= 480 && h >= 480) ? 2 : 0;
    const bool night = SettingsWord(386) != 0;
    static const int32_t KIn[2][3] = {{112, 113, 115}, {123, 114, 116}};
    static const int32_t KInPressed[2][3] = {{119, 120, 117}, {122, 121, 118}};
    static const int32_t KOut[2][3] = {{100, 101, 103}, {111, 102, 104}};
    static const int32_t KOutPressed[2][3] = {{107, 108, 105}, {110, 109, 106}};
    const bool pressed = PressedHotspot() == aHotspot;
    const int32_t image = aIn ? (pressed ? KInPressed : KIn)[night][size] : (pressed ? KOutPressed : KOut)[night][size];
    const CSprite* sprite = GetImage(KButtonImages, image);
    if (!sprite) return;
    const TRect map = GetHotspot(KMapArea).Rect();
    // With a phone button both sit at the bottom instead.
    const int32_t y = IsHotspotPresent(KPhoneButton) ? map.bottom - 4 - sprite->Height() : map.top + 4;
    const TPoint corner = aIn ? TPoint(map.left + 4, y) : TPoint(map.right - 4 - sprite->Width(), y);
    // The same limits at which ZoomIn and ZoomOut refuse to go on, so a greyed button is one that
    // does nothing. A zoom of 0 is not chosen yet and does not grey the zoom-in button.
    const bool limit = aIn ? (iZoom != 0 && iZoom <= 2) : iZoom >= 768;
    if (limit) {
        const TRect rect(corner.x, corner.y, corner.x + sprite->Width(), corner.y + sprite->Height());
        iCanvas->DrawSprite(corner, sprite, 1);
        iCanvas->GreyRect(rect, 39, 45);
    } else {
        iCanvas->DrawSprite(corner, sprite, 1);
    }
}

void CWhereAmIGadget::DrawDescription() {
    if (!IsHotspotPresent(KDescription)) return;
    const TRect area = GetHotspot(KDescription).Rect();
    const char* text = iDescription.CStr();
    int32_t size = iLargeFont;
    // Tries the fonts from the large one downwards, skipping numbers without a font, until the
    // wrapped text fits the area in height and without overflow.
    for (; size >= 1; --size) {
        TTextExtent extent;
        if (!GetFont(size)) continue;
        iCanvas->MeasureTextBalanced(extent, text, area.right - area.left, GetFont(size));
        if (extent.iHeight <= area.bottom - area.top && !extent.iOverflow) break;
    }
    // Nothing fitted, so font 0 is used whatever room it needs.
    if (size < 1) size = 0;
    const int32_t colour = iPlace.Current().iKind == ELocationEmpty ? 154 : 153;
    SetTextColours(HasThemeColour(colour) ? GetThemeColour(colour) : KIndexBlack, KIndexWhite);
    TTextExtent extent;
    iCanvas->DrawText(extent, KTextWrap | KTextCentre | KTextMiddle, text, area, GetFont(size));
    ResetTextStyle();
}

void CWhereAmIGadget::DrawCoordinates() {
    if (!IsHotspotPresent(KCoordinates) || IsFeatureEnabled(KFeatureHideGpsInformation)) return;
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    // A fix from GPS alone gets theme colour 155; any other state, including no tracker, gets 154.
    const int32_t colour = tracker && tracker->HasPureGpsFix() ? 155 : 154;
    SetTextColours(HasThemeColour(colour) ? GetThemeColour(colour) : KIndexBlack, KIndexWhite);
    const TRect area = GetHotspot(KCoordinates).Rect();
    // With an odd height the extra pixel goes to the longitude's half.
    const int32_t half = (area.bottom - area.top) / 2;
    TTextExtent extent;
    iCanvas->DrawText(extent, KTextCentre | KTextMiddle, iLatitude.CStr(), TRect(area.left, area.top, area.right, area.top + half),
                      GetFont(iCoordinateFont));
    iCanvas->DrawText(extent, KTextCentre | KTextMiddle, iLongitude.CStr(),
                      TRect(area.left, area.top + half, area.right, area.bottom), GetFont(iCoordinateFont));
    ResetTextStyle();
}

void CWhereAmIGadget::DrawPhone() {
    if (!iParams || iParams->iKind == TParamsWhereAmI::KPlain || iParams->iPhone.Length() == 0) return;
    if (!IsHotspotPresent(KPhoneArea)) return;
    const TRect area = GetHotspot(KPhoneArea).Rect();
    if (const CSprite* icon = GetImage(KPhoneImages, 4)) {
        const int32_t cx = (area.left + area.right) / 2;
        iCanvas->DrawSpriteInRect(TRect(cx - 22, area.top, cx + 23, area.top + 30), icon, KIndexKey, 0);
    }
    const TLocation& place = iParams->iLocation;
    const bool america = place.iKind != ELocationEmpty && (IsInUsa(place.iPoint) || IsInCanada(place.iPoint));
    Tbuf<48> phone;
    FormatHelpPhone(iParams->iPhone, america, phone);
    const TRect text(area.left, area.top + 31, area.right, area.bottom);
    SetTextColours(HasThemeColour(156) ? GetThemeColour(156) : KIndexBlack, KIndexWhite);
    TTextExtent extent;
    // A number made up only of characters that the formatting drops, such as a few blanks, ends up
    // empty here and is replaced by the text for no phone. A wholly empty number has already
    // returned at the top.
    if (phone.Length() > 0) {
        iCanvas->DrawText(extent, KTextWrap | KTextCentre, phone.CStr(), text, GetFont(iLargeFont));
    } else {
        const char* none = GetText(KTextNoPhone);
        iCanvas->DrawText(extent, KTextWrap | KTextCentre, none ? none : "", text, GetFont(iSmallFont));
    }
    ResetTextStyle();
}

void CWhereAmIGadget::Draw() {
    CTitledGadget::Draw();
    if (!iCanvas || !IsHotspotPresent(KBody)) return;
    // The box covers the whole body, so it has to come before the map and everything laid over it.
    DrawThemedBox(GetHotspot(KBody).Rect(), 5);
    DrawMap();
    DrawZoomButton(KZoomIn, 1);
    DrawZoomButton(KZoomOut, 0);
    DrawPhoneButton();
    // The panels carry the description, the coordinates and the phone number themselves, so the
    // separate drawing below is skipped.
    if (IsPanelLayout() && iPanel) {
        DrawPanels();
        return;
    }
    DrawDescription();
    DrawCoordinates();
    DrawPhone();
}

// The result is stored before closing, so that it is in the record by the time the gadget is gone.
// Choices that lead to something else have to end here rather than in a plain Close.
void CWhereAmIGadget::CloseWithRecordResult(int32_t aResult) {
    if (iParams) iParams->iResult = aResult;
    Close();
}

// Keys and touches meet here, as PointerUp turns the buttons into the same codes. Each code
// returns 1, so none is passed on as unhandled.
int32_t CWhereAmIGadget::HandleCommand(int32_t aCode) {
    const bool simple = IsFeatureEnabled(KFeatureSimpleHelp);
    const int32_t kind = iParams ? iParams->iKind : 0;
    switch (aCode) {
        case 4: case 5: case 17: case KKeyLeft: case KKeyRight: case 26: return 1;
        case 6: case 8: case 15: case KKeyBack:
            // Leaving the plain screen with simple help on gives a result of its own, so that the
            // opener can tell it from an ordinary close.
            CloseWithRecordResult(simple && kind == 0 ? TParamsWhereAmI::KResultSimpleHelp : TParamsWhereAmI::KResultClosed);
            return 1;
        case 9: case KKeySelect: case 51:
            // The negation stores exactly 0 or 1, which matters because StartMapDrawing and
            // DrawMap compare the word with 1. The map is then drawn anew, as its rotation
            // changes.
            if (CGameSettings* settings = GetSettings()) (*settings)[KWordPerspective] = !(*settings)[KWordPerspective];
            AbortMapDrawing();
            iImageReady = 0;
            StartMapDrawing();
            return 1;
        case 14: case 66: case 98:
            CloseWithRecordResult(simple ? TParamsWhereAmI::KResultNavigate : TParamsWhereAmI::KResultPhone);
            return 1;
        case KKeyUp: case 43: case 105: ZoomIn(); return 1;
        case KKeyDown: case 45: case 111: ZoomOut(); return 1;
        case 78: case 110: CloseWithRecordResult(TParamsWhereAmI::KResultNavigate); return 1;
        case 87: case 119:
            CloseWithRecordResult(simple ? TParamsWhereAmI::KResultPhone : TParamsWhereAmI::KResultWalk);
            return 1;
        case 100:
            if (CGameSettings* settings = GetSettings()) {
                int32_t& word = (*settings)[KWordCoordinateFormat];
                // Steps through the formats 0, 1, 2 and back to 0; any other stored value also
                // returns to 0.
                word = word == 0 ? 1 : word == 1 ? 2 : 0;
            }
            BuildTexts();
            Layout();
            return 1;
        // An unlisted code closes the gadget and leaves iResult as it was.
        default: Close(); return 1;
    }
}

// The base class finds the hotspot first, and its index is returned unchanged after the action.
int32_t CWhereAmIGadget::PointerUp(const TPoint& aPoint) {
    const int32_t index = CTitledGadget::PointerUp(aPoint);
    const int32_t kind = iParams ? iParams->iKind : 0;
    switch (index) {
        case KButton1: HandleCommand(KKeyBack); break;
        case KButton2:
            if (kind == 0) HandleCommand(98);
            else if (kind == 1 || kind == 3) HandleCommand(110);
            break;
        case KButton3: HandleCommand(119); break;
        case KMapArea: HandleCommand(9); break;
        case KZoomIn: ZoomIn(); break;
        case KZoomOut: ZoomOut(); break;
        case KPhoneButton:
            // The connection is asked again, because the phone may have gone since the last layout
            // and the button is removed only at the next Update.
            if (PhoneUsable()) OpenPhoneMenu();
            break;
        default: break;
    }
    return index;
}

void CWhereAmIGadget::Close() {
    // Stops the renderer while the canvas still exists. The destructor's second call then returns
    // at once, because iDrawing is already 0.
    AbortMapDrawing();
    CTitledGadget::Close();
}
