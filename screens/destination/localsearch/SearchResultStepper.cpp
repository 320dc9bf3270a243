/*
 * Pages through the results held by the results list, showing one at a time beside a map with
 * markers. The stepper keeps an index and reads the rows through iList, so the list must outlive
 * it. Start takes the list and its chosen row, LoadItems clips the count and the index, and
 * ShowItem moves on and tells the list the new row. The outcome is handed back through MarkChosen
 * before Close, and the list acts on it in its ChildResult. A result is drawn in a side panel or
 * in the info area, depending on iPanelMode.
 */
#include "screens/destination/localsearch/SearchResultStepper.h"

#include <algorithm>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/SpriteFont.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/localsearch/LocalSearchService.h"
#include "screens/destination/localsearch/SearchResults.h"
#include "screens/panels/Panel.h"

namespace localsearch {

namespace {
constexpr int32_t KTextSponsored = 682;  // StrPlimseySponsored
constexpr int32_t KDetailsGadget = 284;
constexpr int32_t KMarkerSide = 14;
constexpr int32_t KPanelButtonImages = 492;
constexpr int32_t KWordNightColours = 386;
}  // namespace

CSearchResultStepper::CSearchResultStepper(CGameEnvironment* aEnvironment)
    : CGenericItemStepper(aEnvironment, KLayoutKind) {
    iClassName = "CSearchResultStepper";
}

CSearchResultStepper::~CSearchResultStepper() { delete iPanel; }

// False without a list, and for rows past the cap: with 75 results held, 59 is the last valid
// index. The getters below turn a false into an empty text or a neutral value, so they can be
// called on an empty list.
bool CSearchResultStepper::Valid(int32_t aIndex) const {
    return iList && aIndex >= 0 && aIndex < std::min(iList->HeldCount(), KMostShown);
}

// Names the type that Start casts its untyped parameter to; the two must stay the same.
const std::type_info& CSearchResultStepper::RecordType() const { return typeid(CSearchResultGadget); }

// The parameter must point to the CSearchResultGadget itself, as the cast from void makes no
// check. Without a list there is nothing to show and the stepper closes at once.
void CSearchResultStepper::Start(void* aParameters) {
    iList = static_cast<CSearchResultGadget*>(aParameters);
    if (!iList) {
        Close();
        return;
    }
    // Taken before the base's start, so that calls it makes back into this class already find the
    // chosen row. LoadItems puts an index out of range right afterwards.
    iIndex = iList->ChosenIndex();
    CGenericItemStepper::Start(aParameters);
    LoadItems();
}

void CSearchResultStepper::Prepare() {
    // On a device with the panel layout the result is shown in a panel
    // beside the map: a counter, the name, the rating and distance, and
    // buttons to call and to show the details.
    iPanelMode = IsFeatureEnabled(KFeaturePanels) ? 1 : 0;
    if (iPanelMode) {
        // Prepare runs again when the details page closes, so the panel is made once and then
        // reused; the destructor deletes it.
        if (!iPanel) iPanel = new CSearchResultsStepperPanel(iEnvironment);
        // Style, images, labels and commands are all set again after the reset. This has to come
        // before Layout, since LayoutPanel takes the panel's width from iStyle.
        iPanelSettings.Reset();
        iPanelSettings.iStyle = SettingsWord(KWordNightColours) ? 3 : 2;
        iPanelSettings.iButtonImage[0] = {KPanelButtonImages, 5};
        iPanelSettings.iButtonLabel[0].CopyZ(GetText(destination::Text("StrCall")));
        iPanelSettings.iButtonCommand[0] = KCallButton;
        iPanelSettings.iButtonImage[1] = {KPanelButtonImages, 9};
        iPanelSettings.iButtonLabel[1].CopyZ(GetText(destination::Text("StrShowInfo")));
        iPanelSettings.iButtonCommand[1] = KInfoButton;
    }
    // Calls CLocationPreviewBaseGadget directly and so passes over CGenericItemStepper, the
    // immediate base.
    CLocationPreviewBaseGadget::Prepare();
    Layout();
    iLastDialled.SetLength(0);
}

// Clips the count to the cap and sends an index outside it back to the first result: with 5 held,
// index 7 becomes 0. For an empty list both become 0 and no location is loaded.
void CSearchResultStepper::LoadItems() {
    iCount = iList ? std::min(iList->HeldCount(), KMostShown) : 0;
    if (iCount <= 0) {
        iCount = iIndex = 0;
        return;
    }
    if (iIndex < 0 || iIndex >= iCount) iIndex = 0;
    LoadLocation();
}

// The new index also goes to the list, so that the list and the details page opened from it agree
// with the stepper on the current row. LoadItems works from iIndex, so the index is set first and
// the preview is restarted last.
void CSearchResultStepper::ShowItem(int32_t aIndex) {
    if (!iList) return;
    iIndex = aIndex;
    iList->SetChosenIndex(aIndex);
    Invalidate();
    LoadItems();
    RestartPreview();
    StartPreviewDraw();
}

void CSearchResultStepper::ShowDetails() {
    if (!Valid(iIndex)) return;
    iList->SetChosenIndex(iIndex);
    // Not the final word on the choice: Back and ChooseItem each mark the list again before they
    // close the stepper.
    iList->MarkChosen(1, 0);
    OpenGadget(KDetailsGadget, iList->SelfPointer(), KDetailsResult);
}

void CSearchResultStepper::ChildResult(int32_t aCode) {
    if (aCode == KDetailsResult) {
        // Back from the details page, the same result is laid out again; iIndex has not changed.
        Prepare();
        return;
    }
    CGenericItemStepper::ChildResult(aCode);
}

void CSearchResultStepper::ChooseItem() {
    if (!Valid(iIndex)) return;
    iList->SetChosenIndex(iIndex);
    // A result the map resolves is chosen; one it cannot place ends the
    // search as an exit.
    TLocation location;
    const TSearchResultItem& item = iList->Result(iIndex);
    // The point is built longitude first, as x, then latitude as y.
    const bool placed = iEnvironment && iEnvironment->ResolveLocation(location, TPoint(item.iLongitude, item.iLatitude),
                                                                        6, 12, &item.iName, 0, 0);
    const bool resolved = placed && IsResolvedPlace(location);
    // The first argument says chosen, the second exit, and one of the two is set here. They must
    // be in place before Close, because the list reads them when the stepper's result code reaches
    // it.
    iList->MarkChosen(resolved ? 1 : 0, resolved ? 0 : 1);
    Close();
}

void CSearchResultStepper::Back() {
    // Neither chosen nor exit: the list prepares itself again and stays open.
    if (iList) iList->MarkChosen(0, 0);
    Close();
}

void CSearchResultStepper::GetPlaceText(Tdes& aOut) {
    aOut.SetLength(0);
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    if (!map || !Valid(iIndex)) return;
    const TSearchResultItem& item = iList->Result(iIndex);
    Tbuf<256> city;
    // The name goes through a local buffer, so aOut stays empty when no city is found.
    if (map->NearestCityName(TPoint(item.iLongitude, item.iLatitude), city) > 0) aOut.Copy(city);
}

void CSearchResultStepper::GetContactText(Tdes& aOut) { GetItemPhone(iIndex, aOut); }

void CSearchResultStepper::GetItemPoint(TPoint& aOut) {
    aOut = Valid(iIndex) ? TPoint(iList->Result(iIndex).iLongitude, iList->Result(iIndex).iLatitude) : TPoint();
}

int32_t CSearchResultStepper::GetItemDistance(int32_t aIndex) {
    // A result at distance 0 and an invalid index look alike here; callers that care must test the
    // index themselves.
    return Valid(aIndex) ? iList->Result(aIndex).iDistance : 0;
}

void CSearchResultStepper::GetItemName(int32_t aIndex, Tdes& aOut) {
    aOut.SetLength(0);
    if (Valid(aIndex)) aOut.Copy(iList->Result(aIndex).iName);
}

void CSearchResultStepper::GetItemPhone(int32_t aIndex, Tdes& aOut) {
    aOut.SetLength(0);
    if (Valid(aIndex)) aOut.Copy(iList->Result(aIndex).iPhone);
}

// Kind 4 is also what GetItemKind gives for an invalid index, so a missing row counts as not
// related to the route.
int32_t CSearchResultStepper::IsItemRouteRelated(int32_t aIndex) { return GetItemKind(aIndex) != 4 ? 1 : 0; }

int32_t CSearchResultStepper::GetItemKind(int32_t aIndex) {
    return Valid(aIndex) ? iList->Result(aIndex).iDistanceKind : 4;
}

// Negative means no rating, so an invalid index is treated like an unrated result.
int32_t CSearchResultStepper::GetItemRating(int32_t aIndex) { return Valid(aIndex) ? iList->Result(aIndex).iRating : -1; }

int32_t CSearchResultStepper::HasCaption() { return iList && iList->Caption().Length() > 0 ? 1 : 0; }

void CSearchResultStepper::GetCaption(Tdes& aOut) {
    aOut.SetLength(0);
    if (iList) aOut.Copy(iList->Caption());
}

int32_t CSearchResultStepper::GetItemContentProvider(int32_t aIndex) {
    // 0 lies outside the ids 2 to 17 that the places provider accepts as content providers.
    return Valid(aIndex) ? iList->Result(aIndex).iContentProvider : 0;
}

int32_t CSearchResultStepper::GetNoPhoneText() { return destination::Text("StrPlimseyNoPhone"); }

// A rating of 0 counts as a rating and still earns a badge; a negative one does so only for a
// sponsored result.
int32_t CSearchResultStepper::HasBadge() {
    if (!Valid(iIndex)) return 0;
    const TSearchResultItem& item = iList->Result(iIndex);
    return item.iRating >= 0 || item.iSponsored ? 1 : 0;
}

void CSearchResultStepper::DrawBadge(const TRect& aRect) {
    if (!Valid(iIndex) || !iCanvas) return;
    const TSearchResultItem& item = iList->Result(iIndex);
    iCanvas->FillRect(aRect, HasThemeColour(0) ? GetThemeColour(0) : KIndexWhite, KFlatFill);
    // An odd height gives its spare pixel to the lower half: 25 is split into 12 and 13.
    const int32_t half = RectHeight(aRect) / 2;
    const TRect top(aRect.left, aRect.top, aRect.right, aRect.top + half);
    const TRect bottom(aRect.left, aRect.top + half, aRect.right, aRect.bottom);
    const int32_t stars = ListStars(item.iRating);
    Tbuf<16> starText;
    // A negative star count means no rating and must not reach AppendRepeated; the text then stays
    // empty.
    if (stars >= 0) starText.AppendRepeated('*', stars);
    const Tbuf<64> sponsored(GetText(KTextSponsored));
    if (item.iSponsored && stars >= 0) {
        DrawTextFitted(top, sponsored, FontSize(), KIndexBlack);
        DrawTextFitted(bottom, starText, FontSize(), KIndexBlack);
    } else if (item.iSponsored) {
        DrawTextFitted(aRect, sponsored, FontSize(), KIndexBlack);
    } else {
        DrawTextFitted(aRect, starText, FontSize(), KIndexBlack);
    }
}

void CSearchResultStepper::DrawInfoArea(const TRect& aRect) {
    const CSpriteFont* font = GetFont(FontSize());
    const int32_t line = font ? font->Height() : 12;
    TRect below = aRect;
    below.top += line;
    // The base draws its texts one line lower, which frees the top line for the distance. It draws
    // first, because the strip painted afterwards reaches 2 pixels into its area.
    CGenericItemStepper::DrawInfoArea(below);
    if (!iCanvas) return;
    // The 2 extra pixels make up for the text's offset from the top: with a line height of 12 the
    // strip is 14 high and the text fills rows 2 to 13.
    TRect first(aRect.left, aRect.top, aRect.right, aRect.top + line + 2);
    const int32_t background = HasThemeColour(0) ? GetThemeColour(0) : KIndexWhite;
    iCanvas->FillRect(first, background, KFlatFill);
    SetTextColours(HasThemeColour(54) ? GetThemeColour(54) : KIndexBlack, background);
    // "Distance from the start: 1.2 km".
    Tbuf<256> text(GetText(destination::Text("StrDistanceOfPoiFromStart")));
    text.Append(Tptr(": "));
    Tbuf<64> distance;
    FormatDistance(distance, GetItemDistance(iIndex), 2, nullptr);
    text.Append(distance);
    TTextExtent extent;
    first.left += 2;
    first.top += 2;
    DrawTextLine(extent, 0, text, first, font);
}

// Decides both whether the call button is dimmed and whether a tap on it calls, so the two cannot
// disagree.
bool CSearchResultStepper::HasPhone() {
    Tbuf<64> phone;
    GetItemPhone(iIndex, phone);
    return phone.Length() > 0;
}

void CSearchResultStepper::LayoutPanel(const TRect& aBody, TRect& aMap) {
    aMap = aBody;
    if (!iPanel || !iCanvas) return;
    // The panel down the right of the body; the map takes the rest.
    const int32_t width = std::min(::TPanelStyle::Of(iPanelSettings.iStyle).PanelWidth(), RectWidth(aBody) / 2);
    // Place is given the canvas height; the position and height are then overwritten so that the
    // panel lines up with the body.
    iPanelSettings.Place(iPanelSettings.iStyle, EPanelAbsolute, width, iCanvas->Height());
    iPanelSettings.iX = aBody.right - width;
    iPanelSettings.iY = aBody.top;
    iPanelSettings.iHeight = RectHeight(aBody);
    iPanelSettings.iChanged = 1;
    // Must come before SetSettings, as it also writes the counter into iPanelSettings.iTitle.
    FillPanelValues();
    iPanel->SetSettings(&iPanelSettings);
    iPanel->SetValues(&iPanelValues);
    // The panel's own layout places its texts and buttons (the base's
    // placement alone leaves the buttons out).
    iPanel->Layout();
    TRect outer;
    iPanel->GetRect(outer);
    AddHotspot(KPanelHotspot, outer, KHotspotPresent);
    TRect button;
    // A button gets a hotspot only if the panel's layout gave it a rectangle.
    if (iPanel->GetButtonRect(KCallButton, button))
        AddHotspot(KCallButton, button, KHotspotPresent | KHotspotTouchable, "CALL");
    if (iPanel->GetButtonRect(KInfoButton, button))
        AddHotspot(KInfoButton, button, KHotspotPresent | KHotspotTouchable, "SHOW_INFO");
    // The map ends where the panel begins; the lower bound keeps its width from going negative.
    aMap.right = std::max(aBody.left, outer.left);
}

void CSearchResultStepper::FillPanelValues() {
    // Emptied first, so that no text of the previous result is left when the index is invalid or a
    // value is not set.
    iPanelValues.Reset();
    if (!Valid(iIndex)) return;
    const TSearchResultItem& item = iList->Result(iIndex);
    // Counts from 1: index 0 of 14 results reads "1/14".
    iPanelSettings.iTitle.Format("%d/%d", iIndex + 1, iCount);
    iPanelValues.iFirstText.Copy(item.iName);
    const int32_t stars = PanelStars(item.iRating);
    if (stars >= 0) {
        FillTemplate(GetText(destination::Text("StrCommunityRating")), &stars, 1, nullptr, 0, iPanelValues.iRatingText);
        iPanelValues.iStarFrame = stars;
    }
    // "Distance: 170 yd".
    Tbuf<64> distance;
    FormatDistance(distance, item.iDistance, 2, nullptr);
    iPanelValues.iSecondText.CopyZ(GetText(destination::Text("StrDistance")));
    iPanelValues.iSecondText.Append(Tptr(": "));
    iPanelValues.iSecondText.Append(distance);
    // Without a phone the call button is inactive; a focused button is
    // highlighted.
    const bool phone = HasPhone();
    iPanelValues.iDimmed[0] = phone ? 0 : 1;
    iPanelValues.iPressed[0] = phone && iPressedHotspot == KCallButton ? 1 : 0;
    iPanelValues.iPressed[1] = iPressedHotspot == KInfoButton ? 1 : 0;
}

void CSearchResultStepper::DrawPanel() {
    if (!iPanel) return;
    // Filled again for each drawing, because the pressed hotspot may have changed since the
    // layout.
    FillPanelValues();
    iPanelSettings.iChanged = 1;
    iPanel->SetSettings(&iPanelSettings);
    iPanel->SetValues(&iPanelValues);
    iPanel->Draw(nullptr);
}

void CSearchResultStepper::LayoutExtraHotspots(const TRect& aArea) {
    // Both areas are removed before the form is tested, so that none is left over from an earlier
    // layout in which they applied.
    RemoveHotspot(KCallArea);
    RemoveHotspot(KBelowCall);
    if (iPanelMode || !IsWideScreen()) return;
    // The right fifth of the body: the call area above (a tap calls), the
    // area below it, which only takes the focus.
    const TRect& body = GetHotspot(KBody).Rect();
    // For a body from 0 to 480 wide and 0 to 200 high, the call area is 384 to 480 by 0 to 100,
    // and the area below it starts at 100.
    const int32_t left = body.right - RectWidth(body) / 5;
    const int32_t middle = body.top + RectHeight(body) / 2;
    AddHotspot(KCallArea, TRect(left, body.top, body.right, middle), KHotspotPresent | KHotspotTouchable);
    AddHotspot(KBelowCall, TRect(left, middle, body.right, std::max(middle, aArea.bottom)), KHotspotPresent);
}

// The call button keeps its touchable hotspot even when dimmed, so the phone is tested again at
// the tap.
void CSearchResultStepper::OnOtherHotspotTap(int32_t aHotspot) {
    if (!iPanelMode) return;
    if (aHotspot == KInfoButton) OnInfo();
    else if (aHotspot == KCallButton && HasPhone()) CallItem();
}

void CSearchResultStepper::DrawMarker(const TPoint& aAt, int32_t aNumber, int32_t aCurrent) {
    // A numbered head above a short pin whose foot is the result's point.
    const TRect box(aAt.x - KMarkerSide / 2, aAt.y - KMarkerSide - 6, aAt.x + KMarkerSide / 2, aAt.y - 6);
    iPreviewCanvas->FillRect(TRect(aAt.x - 1, aAt.y - 6, aAt.x + 1, aAt.y), KIndexBlack, KFlatFill);
    iPreviewCanvas->FillRect(box, KIndexBlack, KFlatFill);
    TRect inside = box;
    // Leaves one pixel of the black box showing as the head's border.
    inside.Shrink(1, 1);
    // The current result stands out in the list's focus blue.
    iPreviewCanvas->FillRect(inside, aCurrent ? NearestColourIndex(49, 101, 206) : KIndexWhite, KFlatFill);
    if (aCurrent) return;
    Tbuf<8> number;
    number.AppendNum(aNumber);
    const CSpriteFont* font = GetFont(0);
    if (!font) return;
    const int32_t width = font->TextWidth(number.PtrZ());
    iPreviewCanvas->DrawTextLine(number, inside.left + (RectWidth(inside) - width) / 2,
                                 inside.top + (RectHeight(inside) - font->Height()) / 2, font, 0);
}

// A marker is drawn when its foot lies on the canvas, even if its head is partly cut off at the
// edge.
void CSearchResultStepper::DrawPreviewOverlay() {
    if (!iList || !iPreviewCanvas) return;
    const TRect canvas(0, 0, iPreviewCanvas->Width(), iPreviewCanvas->Height());
    const auto place = [&](int32_t aIndex, TPoint& aAt) {
        const TSearchResultItem& item = iList->Result(aIndex);
        Viewport().WorldToScreen(TPoint(item.iLongitude, item.iLatitude), aAt);
        return aAt.x >= canvas.left && aAt.x < canvas.right && aAt.y >= canvas.top && aAt.y < canvas.bottom;
    };
    TPoint at;
    // The current result is passed over here and drawn last, so that no neighbouring marker covers
    // it.
    for (int32_t i = 0; i < iCount; ++i)
        if (i != iIndex && place(i, at)) DrawMarker(at, i + 1, 0);
    if (Valid(iIndex) && place(iIndex, at)) DrawMarker(at, iIndex + 1, 1);
}

}  // namespace localsearch
