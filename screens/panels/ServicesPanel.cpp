/*
 * Shows up to KMaxSections blocks of service news (traffic, fuel, cameras, weather), or a waiting
 * screen while the route or the services are not ready or none is available. SetSettings turns the
 * settings' flags into the list iSections, Layout gives that list its rectangles, and Draw, the
 * pointer handlers and the script output work from them. The texts stay in the values object and
 * are fetched through Texts when needed, so the list holds kinds and geometry but no text.
 * IsWaiting decides which of the two screens is laid out, drawn and hit-tested. A change of
 * settings must therefore pass through SetSettings and then a layout before the rectangles mean
 * anything.
 */
#include "screens/panels/ServicesPanel.h"

#include <algorithm>
#include <string>

#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "foundation/active/Active.h"
#include "graphics/canvas/Canvas.h"
#include "screens/panels/TabbedPanel.h"

// ---- companions ----------------------------------------------------------------------------------

void CQuoretPanelSettings::Reset() {
    CTitledPanelSettings::Reset();
    iWaitingForRoute = 0;
    // Starts at 1 so that a freshly reset panel shows the waiting screen; SetSettings builds no
    // sections until this flag and iWaitingForRoute are both 0.
    iWaitingForServices = 1;
    iAllUnavailable = 0;
    iHasTraffic = iHasFuel = iHasCameras = iHasWeather = 0;
    // -1 stands for no hotspot; DescribeHotspotsForScript passes the same number when there are no
    // settings.
    for (int32_t& hotspot : iSectionHotspot) hotspot = -1;
}

void CQuoretPanelValues::Reset() {
    // The buffers are reached through their common base Tdes so that one loop can empty them all.
    // Fuel has a single line, hence no iLine2 for it; a text added to the values must be added
    // here too, or it survives a reset.
    Tdes* texts[] = {&iWaitingTitle, &iWaitingText, &iTraffic.iTitle, &iTraffic.iLine1, &iTraffic.iLine2,
                     &iFuel.iTitle, &iFuel.iLine1, &iCameras.iTitle, &iCameras.iLine1, &iCameras.iLine2,
                     &iWeather.iTitle, &iWeather.iLine1, &iWeather.iLine2};
    for (Tdes* text : texts) text->SetLength(0);
    // Each service starts as waiting, so a section whose data has not come yet shows its title and
    // a spinner instead of blank lines.
    iTraffic.iWaiting = iFuel.iWaiting = iCameras.iWaiting = iWeather.iWaiting = 1;
    iTraffic.iUnavailable = iFuel.iUnavailable = iCameras.iUnavailable = iWeather.iUnavailable = 0;
    iCameras.iHidden = 0;
    iWeather.iImage = TPanelImage();
}

// ---- the panel ---------------------------------------------------------------------------------------

const CQuoretPanelSettings* CQuoretPanel::ServicesSettings() const {
    // Gives null both when no settings are set and when they are of another class, so callers have
    // to test the result.
    return dynamic_cast<const CQuoretPanelSettings*>(iSettings);
}

CQuoretPanelValues* CQuoretPanel::Values() const { return dynamic_cast<CQuoretPanelValues*>(iValues); }

// Missing settings count as waiting. iAllUnavailable counts too, although SetSettings does not
// test it: sections may then exist in the list while Draw and ItemAt pass over them.
bool CQuoretPanel::IsWaiting() const {
    const CQuoretPanelSettings* s = ServicesSettings();
    return !s || s->iWaitingForRoute || s->iWaitingForServices || s->iAllUnavailable;
}

// Maps a kind to pointers into the values object, so the result must not outlive those values.
// Callers take a null iTitle to mean that there is nothing to show, as with missing values or an
// unknown kind. Fuel passes nullptr for its second line, and the cameras alone carry a real hidden
// flag.
CQuoretPanel::TSectionTexts CQuoretPanel::Texts(int32_t aKind) const {
    TSectionTexts t;
    const CQuoretPanelValues* v = Values();
    if (!v) return t;
    switch (aKind) {
        case EServiceTraffic:
            t = {&v->iTraffic.iTitle, {&v->iTraffic.iLine1, &v->iTraffic.iLine2}, v->iTraffic.iWaiting,
                 v->iTraffic.iUnavailable, 0};
            break;
        case EServiceFuel:
            t = {&v->iFuel.iTitle, {&v->iFuel.iLine1, nullptr}, v->iFuel.iWaiting, v->iFuel.iUnavailable, 0};
            break;
        case EServiceCameras:
            t = {&v->iCameras.iTitle, {&v->iCameras.iLine1, &v->iCameras.iLine2}, v->iCameras.iWaiting,
                 v->iCameras.iUnavailable, v->iCameras.iHidden};
            break;
        case EServiceWeather:
            t = {&v->iWeather.iTitle, {&v->iWeather.iLine1, &v->iWeather.iLine2}, v->iWeather.iWaiting,
                 v->iWeather.iUnavailable, 0};
            break;
        default: break;
    }
    return t;
}

void CQuoretPanel::SetSettings(CPanelSettings* aSettings) {
    CPanel::SetSettings(aSettings);
    iSectionCount = 0;
    // A line count of 0 marks a slot as unused, which Draw checks before it picks a background.
    for (TSection& section : iSections) section.iLines = 0;
    const CQuoretPanelSettings* s = ServicesSettings();
    if (!s || s->iWaitingForRoute || s->iWaitingForServices) return;
    const CQuoretPanelValues* values = Values();
    auto add = [&](int32_t aKind) {
        // Kinds are added in a fixed order, and once the array is full later ones are dropped;
        // weather, tried last, is the first to lose its place.
        if (iSectionCount >= KMaxSections) return;
        TSection& section = iSections[iSectionCount++];
        // Clears the pressed state, icon and rectangles that the slot kept from the previous list.
        section = TSection();
        section.iKind = aKind;
        // The title counts as a line: fuel has a title and one line, the others a title and two.
        // The count selects the background image and through it the section's height.
        section.iLines = aKind == EServiceFuel ? 2 : 3;
    };
    if (s->iHasTraffic) add(EServiceTraffic);
    if (s->iHasFuel) add(EServiceFuel);
    // The hidden flag is read from the values at this moment, so the values should be set before
    // the settings; without values the cameras are listed. With traffic, cameras and weather on
    // but cameras hidden, the list is traffic, weather.
    if (s->iHasCameras && (!values || !values->iCameras.iHidden)) add(EServiceCameras);
    if (s->iHasWeather && iSectionCount < KMaxSections) add(EServiceWeather);
}

void CQuoretPanel::Layout() {
    CTitledPanel::Layout();
    const TPanelStyle& style = Style();
    iHeadingColour = Colour(style.iHighlightColour);
    iTextColour = Colour(style.iTextColour);
    iDimColour = Colour(style.iDimColour);
    iHeaderFont = style.iHeaderFont;
    iLineFont = style.iTitleFont;
    // Draw lays out again whenever iChanged is set, so leaving it set would repeat the layout on
    // every frame.
    if (iSettings) iSettings->iChanged = 0;
    if (IsWaiting()) {
        LayoutWaiting();
    } else {
        LayoutSections();
    }
}

// Places the parts one below the other from the top of iContent, then spreads the height left over
// by means of offsets that Draw adds to the rectangles. When all services are unavailable there is
// just the text, without title or spinner.
void CQuoretPanel::LayoutWaiting() {
    const CQuoretPanelSettings* s = ServicesSettings();
    const CQuoretPanelValues* values = Values();
    const TPanelStyle& style = Style();
    TRect& c = iContent;
    Tbuf<4> empty;
    const bool allUnavailable = s && s->iAllUnavailable;
    if (!allUnavailable) {
        iWaitingTitleRect = PlaceCentred(values ? static_cast<const Tdes&>(values->iWaitingTitle) : empty, 1,
                                         style.iTitleFont, iWaitingTitleFont);
        // Measured on frame 6, the first of the animation, so that the place reserved does not
        // depend on the moment of the layout. A missing image reserves nothing.
        const CSprite* spinner = Image(KSpinnerImages, 6);
        iSpinnerRect = CentredAt(c, c.top, spinner ? spinner->Size() : TPoint());
        c.top += iSpinnerRect.bottom - iSpinnerRect.top;
    }
    iWaitingTextRect = PlaceCentred(values ? static_cast<const Tdes&>(values->iWaitingText) : empty, 6,
                                    style.iTitleFont, iWaitingTextFont);
    const int32_t free = c.bottom - c.top;
    if (allUnavailable) {
        iWaitingTextOffset = TPoint(0, free / 2);
    } else {
        // With 80 pixels left, q is 20: the title moves down 20, the spinner 40 and the text 60.
        // In the unavailable case the text alone would move down 40.
        const int32_t q = free / 4;
        iWaitingTitleOffset = TPoint(0, q);
        iSpinnerOffset = TPoint(0, 2 * q);
        iWaitingTextOffset = TPoint(0, 3 * q);
    }
}

void CQuoretPanel::LayoutSections() {
    const TPanelStyle& style = Style();
    style.SectionImages(0, iImageSet, iTwoLine, iThreeLine);
    // The set returned for the pressed images is dropped: Draw takes pressed and normal frames
    // alike from iImageSet, so a style must keep both in the same set.
    int32_t set = -1;
    style.SectionImages(1, set, iTwoLinePressed, iThreeLinePressed);
    TRect& c = iContent;
    int32_t heights[KMaxSections] = {};
    int32_t sum = 0;
    for (int32_t i = 0; i < iSectionCount; ++i) {
        const CSprite* image = iImageSet >= 0 ? Image(iImageSet, iSections[i].iLines == 2 ? iTwoLine : iThreeLine)
                                              : nullptr;
        // The background image dictates the height; without one the section gets an empty
        // rectangle. All heights are gathered before placing, because the spacing for three
        // sections depends on their sum.
        heights[i] = image ? image->Height() : 0;
        sum += heights[i];
    }
    int32_t spacing = 4;
    // Three sections share the free height as four equal gaps, one above, two between and one
    // below. With 200 pixels of content and heights 60, 40 and 60, the gap is (200 - 160) / 4 =
    // 10. Any other number of sections starts at the top with gaps of 4.
    if (iSectionCount == 3) {
        spacing = (c.bottom - c.top - sum) / 4;
        c.top += spacing;
    }
    for (int32_t i = 0; i < iSectionCount; ++i) {
        iSections[i].iRect = TRect(c.left, c.top, c.right, c.top + heights[i]);
        c.top += heights[i] + spacing;
        TRect inner = iSections[i].iRect;
        inner.Shrink(3, 2);
        LayoutSection(iSections[i], inner);
    }
}

// Sets the title to the right of the icon and moves aInner.top below the taller of the two, so
// that the lines that follow clear both. Without an icon the header still takes at least 20
// pixels.
void CQuoretPanel::LayoutHeader(TSection& aSection, TRect& aInner, const Tdes& aTitle) {
    const CSprite* icon = aSection.iIcon.iSet >= 0 ? Image(aSection.iIcon.iSet, aSection.iIcon.iFrame) : nullptr;
    const TPoint size = aSection.iIcon.iSet >= 0 && icon ? icon->Size() : TPoint(0, 20);
    const bool withIcon = aSection.iIcon.iSet >= 0;
    const TPanelTextBox box = FitText(aTitle, aInner.right - aInner.left - (withIcon ? size.x + 2 : 0),
                                      aInner.bottom - aInner.top, 2, iHeaderFont, iHeaderFont);
    int32_t top = aInner.top;
    // Centres a title that is lower than its icon: a 24 pixel icon beside a 16 pixel title pushes
    // the title down by 4. A taller title stays at the top.
    if (withIcon && size.y > box.iHeight) top += (size.y - box.iHeight) >> 1;
    const int32_t left = aInner.left + size.x + 2;
    aSection.iTitleRect = TRect(left, top, left + box.iWidth, top + box.iHeight);
    aInner.top += std::max(size.y, box.iHeight);
}

void CQuoretPanel::LayoutLine(TRect& aOut, TRect& aInner, const Tdes& aText) {
    const TPanelTextBox box =
        FitText(aText, aInner.right - aInner.left, aInner.bottom - aInner.top, 1, iLineFont, iLineFont);
    aOut = TRect(aInner.left, aInner.top, aInner.left + box.iWidth, aInner.top + box.iHeight);
    // Leaves 2 pixels before the next line; the caller's rectangle shrinks, which is how
    // successive calls stack.
    aInner.top += box.iHeight + 2;
}

// Takes aInner by value, since the header and line helpers eat into it. The rectangles are emptied
// before the early returns, so a section with no texts or hidden cameras keeps none from an
// earlier layout.
void CQuoretPanel::LayoutSection(TSection& aSection, TRect aInner) {
    const TSectionTexts texts = Texts(aSection.iKind);
    aSection.iLineRect[0] = aSection.iLineRect[1] = TRect();
    aSection.iTitleRect = TRect();
    if (!texts.iTitle) return;
    if (aSection.iKind == EServiceCameras && texts.iHidden) return;
    int32_t frame = -1;
    switch (aSection.iKind) {
        case EServiceTraffic: frame = texts.iUnavailable ? 38 : 35; break;
        case EServiceFuel: frame = texts.iUnavailable ? 38 : 3; break;
        case EServiceCameras: frame = texts.iUnavailable ? 38 : 31; break;
        // Weather has no header icon unless it is unavailable; its own picture goes beside the
        // lines further down.
        default: frame = texts.iUnavailable ? 38 : -1; break;
    }
    aSection.iIcon = frame >= 0 ? TPanelImage{KSectionIcons, frame} : TPanelImage();
    LayoutHeader(aSection, aInner, *texts.iTitle);
    if (aSection.iKind == EServiceWeather) {
        CQuoretPanelValues* values = Values();
        // The layout writes into the values object here, so DescribeForScript reports this icon as
        // the weather image once an unavailable section has been laid out.
        if (values && values->iWeather.iUnavailable) values->iWeather.iImage = TPanelImage{KSectionIcons, 38};
        if (values && !texts.iUnavailable && !texts.iWaiting) {
            aSection.iWeatherPoint = TPoint(aInner.left, aInner.top);
            const CSprite* image = values->iWeather.iImage.iSet >= 0
                                       ? Image(values->iWeather.iImage.iSet, values->iWeather.iImage.iFrame)
                                       : nullptr;
            // The lines start to the right of the picture, so this must precede the loop below.
            // With a left edge of 10 and a picture 40 wide, they start at 52.
            if (image) aInner.left += image->Width() + 2;
        }
    }
    for (int32_t i = 0; i < 2; ++i) {
        // An empty line takes no height: if the first is empty, the second moves up into its
        // place.
        if (texts.iLines[i] && texts.iLines[i]->Length() > 0) LayoutLine(aSection.iLineRect[i], aInner, *texts.iLines[i]);
    }
}

// Steps through frames 6 to 17, one every 333 ms, about four seconds a round: at tick 1000, 1000 /
// 333 is 3, giving frame 9. The frame follows from the clock alone, so all spinners turn in step,
// but each step needs a redraw to be seen.
int32_t CQuoretPanel::SpinnerFrame() { return 6 + int32_t((TickCountMs() / 333) % 12); }

void CQuoretPanel::DrawSpinner(const TPoint& aAt) {
    if (CCanvas* canvas = Canvas()) canvas->DrawSprite(aAt, Image(KSpinnerImages, SpinnerFrame()), KPanelImageKeyed);
}

void CQuoretPanel::DrawSection(const TSection& aSection) {
    CCanvas* canvas = Canvas();
    const TSectionTexts texts = Texts(aSection.iKind);
    if (!canvas || !texts.iTitle) return;
    if (aSection.iKind == EServiceCameras && texts.iHidden) return;
    TRect inner = aSection.iRect;
    // Must be the same inset as in LayoutSections; otherwise the icon drawn here drifts away from
    // the title placed there.
    inner.Shrink(3, 2);
    if (aSection.iIcon.iSet >= 0) {
        canvas->DrawSprite(TPoint(inner.left, inner.top), Image(aSection.iIcon.iSet, aSection.iIcon.iFrame), KPanelImageKeyed);
    }
    DrawColouredText(*texts.iTitle, aSection.iTitleRect, iHeaderFont, 0x60, iHeadingColour);
    // While its data is awaited a section keeps icon and title, and a spinner stands in for the
    // lines, centred across and 10 pixels above the inner bottom edge. The return also keeps the
    // weather picture from being drawn.
    if (texts.iWaiting) {
        const CSprite* spinner = Image(KSpinnerImages, 6);
        const TPoint size = spinner ? spinner->Size() : TPoint();
        DrawSpinner(TPoint((inner.left + inner.right) / 2 - size.x / 2, inner.bottom - size.y - 10));
        return;
    }
    int32_t flags[2] = {0, 0};
    switch (aSection.iKind) {
        case EServiceFuel: flags[0] = 0x40; break;
        case EServiceCameras: flags[0] = flags[1] = 0x40; break;
        case EServiceWeather: flags[0] = 0x40; flags[1] = 0x60; break;
        default: break;
    }
    const int32_t colour = texts.iUnavailable ? iDimColour : iTextColour;
    for (int32_t i = 0; i < 2; ++i) {
        if (texts.iLines[i]) DrawColouredText(*texts.iLines[i], aSection.iLineRect[i], iLineFont, flags[i], colour);
    }
    const CQuoretPanelValues* values = Values();
    // iWeatherPoint is set by a layout made when the weather was neither waiting nor unavailable,
    // so a layout has to follow its arrival before this draws in the right place.
    if (aSection.iKind == EServiceWeather && values && !texts.iUnavailable && values->iWeather.iImage.iSet >= 0) {
        canvas->DrawSprite(aSection.iWeatherPoint, Image(values->iWeather.iImage.iSet, values->iWeather.iImage.iFrame),
                           KPanelImageKeyed);
    }
}

void CQuoretPanel::Draw(CSprite* aTarget) {
    BeginDraw();
    // Done before anything is painted, so that the rectangles used below match the new settings.
    if (iSettings && iSettings->iChanged) Layout();
    if (!IsOneOfSeveralTabs()) CTitledPanel::Draw(aTarget);
    CCanvas* canvas = Canvas();
    if (!canvas) return;
    const CQuoretPanelSettings* s = ServicesSettings();
    const CQuoretPanelValues* values = Values();
    if (IsWaiting()) {
        if (values) {
            if (!(s && s->iAllUnavailable)) {
                DrawColouredText(values->iWaitingTitle, iWaitingTitleRect, iWaitingTitleFont, 0x62, iTextColour,
                                 iWaitingTitleOffset);
            }
            DrawColouredText(values->iWaitingText, iWaitingTextRect, iWaitingTextFont, 0x62, iTextColour,
                             iWaitingTextOffset);
        }
        // Missing settings also bring up the waiting screen, but then without a spinner.
        if (s && (s->iWaitingForRoute || s->iWaitingForServices)) {
            DrawSpinner(TPoint(iSpinnerRect.left + iSpinnerOffset.x, iSpinnerRect.top + iSpinnerOffset.y));
        }
        return;
    }
    for (int32_t i = 0; i < iSectionCount; ++i) {
        const TSection& section = iSections[i];
        if (section.iLines == 0) continue;
        const int32_t frame = section.iLines == 2 ? (section.iPressed ? iTwoLinePressed : iTwoLine)
                                                  : (section.iPressed ? iThreeLinePressed : iThreeLine);
        // The background starts 2 pixels left of the section's rectangle, while hit-testing uses
        // the rectangle itself. It is painted first because icon and texts lie on top of it.
        if (iImageSet >= 0) canvas->DrawSprite(TPoint(section.iRect.left - 2, section.iRect.top), Image(iImageSet, frame), 0);
        DrawSection(section);
    }
    EndDraw();
}

// Returns the kind of the section, not its position: with just fuel and weather listed, a point in
// the second block gives EServiceWeather. Gaps between sections and the waiting screen give -1.
int32_t CQuoretPanel::ItemAt(const TPoint& aPoint) const {
    if (IsWaiting()) return -1;
    for (int32_t i = 0; i < iSectionCount; ++i) {
        if (iSections[i].iRect.Contains(aPoint)) return iSections[i].iKind;
    }
    return -1;
}

const char* CQuoretPanel::SectionTitle(int32_t aIndex) const {
    if (aIndex < 0 || aIndex >= iSectionCount || iSections[aIndex].iKind < 0 || iSections[aIndex].iKind > 3) {
        return "InvalidTitle";
    }
    const TSectionTexts texts = Texts(iSections[aIndex].iKind);
    // The text lives in one static buffer, so the returned pointer holds until the next call; a
    // caller that needs it longer must copy it.
    static std::string title;
    // Reserves three bytes for each character and one for the terminator, so 20 characters get 61
    // bytes. Without values the result is an empty string.
    title.assign(texts.iTitle ? size_t(texts.iTitle->Length()) * 3 + 1 : 1, '\0');
    if (texts.iTitle) texts.iTitle->ToUtf8(title.data(), int32_t(title.size()));
    return title.c_str();
}

int32_t CQuoretPanel::HandlePointerDown(const TPoint& aPoint) { return HandlePointerMove(aPoint); }

int32_t CQuoretPanel::HandlePointerMove(const TPoint& aPoint) {
    // Brings the rectangles up to date before the point is tested against them.
    LayoutNow();
    if (IsWaiting()) return 1;
    if (!iEnvironment || !iEnvironment->HasRouteWithInstructions()) return 1;
    int32_t hit = -1;
    // Runs on after a hit because it also releases the other sections: sliding from the first
    // block to the second clears one and presses the other. If rectangles met, the earlier section
    // would win.
    for (int32_t i = 0; i < iSectionCount; ++i) {
        iSections[i].iPressed = 0;
        if (hit < 0 && iSections[i].iRect.Contains(aPoint)) hit = i;
    }
    if (hit < 0) return 0;
    iSections[hit].iPressed = 1;
    return 1;
}

int32_t CQuoretPanel::HandlePointerUp(const TPoint& aPoint) {
    // Clears the whole array, not just the listed sections, and does so before any return, so that
    // no block stays pressed after the finger is lifted.
    for (TSection& section : iSections) section.iPressed = 0;
    LayoutNow();
    const bool inside = iOuter.Contains(aPoint);
    if (IsWaiting()) {
        if (inside) {
            // On the waiting screen a tap inside the panel turns to the next tab; a panel that
            // stands alone just reports the tap as handled.
            if (iContainer) iContainer->NextTab();
            return 1;
        }
    } else {
        if (!iEnvironment || !iEnvironment->HasRouteWithInstructions()) return 0;
        // A release on a section starts nothing here; the result merely reports it, and outside
        // the waiting screen it is 1 only when the panel sits in a container.
        for (int32_t i = 0; i < iSectionCount; ++i) {
            if (iSections[i].iRect.Contains(aPoint) && iContainer) return 1;
        }
    }
    return inside && iContainer ? 1 : 0;
}

void CQuoretPanel::DrawHotspotOutlines() {
    const CQuoretPanelSettings* s = ServicesSettings();
    if (s && !s->iWaitingForRoute && !s->iWaitingForServices) {
        for (int32_t i = 0; i < iSectionCount; ++i) DrawOutline(iSections[i].iRect);
    }
    TRect panel = iOuter;
    // In a tabbed panel the top of iOuter lies under the tab strip, so the outline begins below
    // it: a top of 0 with a strip of 30 gives 30.
    if (iContainer) panel.top += Style().TabStripHeight(Screen());
    DrawOutline(panel);
}

int32_t CQuoretPanel::DescribeForScript(CInfoForScript& aWriter) {
    DescribeTitle(aWriter);
    const CQuoretPanelSettings* s = ServicesSettings();
    // Stands in when there are no values, so the script sees the state after a reset, with each
    // service waiting. Missing settings are written as 0 throughout, even though IsWaiting treats
    // them as waiting.
    CQuoretPanelValues empty;
    const CQuoretPanelValues& v = Values() ? *Values() : empty;
    aWriter.WriteBool("quoretpanel_WaitingForRoute", s ? s->iWaitingForRoute : 0);
    aWriter.WriteBool("quoretpanel_WaitingForServices", s ? s->iWaitingForServices : 0);
    aWriter.WriteBool("quoretpanel_AllServicesUnavailable", s ? s->iAllUnavailable : 0);
    aWriter.WriteBool("quoretpanel_HasTrafficInfoSection", s ? s->iHasTraffic : 0);
    aWriter.WriteBool("quoretpanel_HasFuelPricesSection", s ? s->iHasFuel : 0);
    aWriter.WriteBool("quoretpanel_HasSafetyCamerasSection", s ? s->iHasCameras : 0);
    aWriter.WriteBool("quoretpanel_HasWeatherSection", s ? s->iHasWeather : 0);
    auto string = [&](const char* aName, const Tdes& aText) { WritePanelText(aWriter, aName, aText); };
    string("quoretpanel_WaitingTitle", v.iWaitingTitle);
    string("quoretpanel_WaitingText", v.iWaitingText);
    aWriter.WriteBool("quoretpanel_WaitingOnTrafficInfo", v.iTraffic.iWaiting);
    aWriter.WriteBool("quoretpanel_TrafficUnavailable", v.iTraffic.iUnavailable);
    string("quoretpanel_TrafficTitle", v.iTraffic.iTitle);
    string("quoretpanel_TrafficLine1", v.iTraffic.iLine1);
    string("quoretpanel_TrafficLine2", v.iTraffic.iLine2);
    aWriter.WriteBool("quoretpanel_WaitingOnFuelPriceInfo", v.iFuel.iWaiting);
    aWriter.WriteBool("quoretpanel_FuelPriceUnavailable", v.iFuel.iUnavailable);
    string("quoretpanel_FuelPriceTitle", v.iFuel.iTitle);
    string("quoretpanel_FuelPriceLine1", v.iFuel.iLine1);
    aWriter.WriteBool("quoretpanel_WaitingOnSafetyCamInfo", v.iCameras.iWaiting);
    aWriter.WriteBool("quoretpanel_SafetyCamsUnavailable", v.iCameras.iUnavailable);
    string("quoretpanel_SafetyCamTitle", v.iCameras.iTitle);
    string("quoretpanel_SafetyCamLine1", v.iCameras.iLine1);
    string("quoretpanel_SafetyCamLine2", v.iCameras.iLine2);
    aWriter.WriteBool("quoretpanel_WaitingOnWeather", v.iWeather.iWaiting);
    aWriter.WriteBool("quoretpanel_WeatherUnavailable", v.iWeather.iUnavailable);
    string("quoretpanel_WeatherTitle", v.iWeather.iTitle);
    aWriter.WriteInt("quoretpanel_WeatherChunkId", v.iWeather.iImage.iSet);
    aWriter.WriteInt("quoretpanel_WeatherItemId", v.iWeather.iImage.iFrame);
    string("quoretpanel_WeatherLine1", v.iWeather.iLine1);
    string("quoretpanel_WeatherLine2", v.iWeather.iLine2);
    return 1;
}

void CQuoretPanel::DescribeHotspotsForScript(CInfoForScript& aWriter) {
    const CQuoretPanelSettings* s = ServicesSettings();
    // Lock mode 1 is the mode in which keys move a focus over the screen.
    const bool keyFocus = iEnvironment && iEnvironment->LockMode() == 1;
    // Indexed by kind, so the order must follow the numbers of the service kinds, 0 to 3;
    // SectionTitle checks the same range.
    static const char* const KIds[] = {"TRAFFICSECTION", "FUELPRICESECTION", "SAFETYCAMERASECTION", "WEATHERSECTION"};
    for (int32_t i = 0; i < iSectionCount; ++i) {
        const int32_t kind = iSections[i].iKind;
        const char* id = kind >= 0 && kind <= 3 ? KIds[kind] : "INVALIDSECTION";
        // Copied into a string of its own because SectionTitle reuses its buffer on the next call.
        const std::string title = SectionTitle(i);
        const TSectionTexts texts = Texts(kind);
        Tbuf<100> narrow;
        if (texts.iTitle) narrow.Copy(*texts.iTitle);
        // The string's name is looked up by its text in narrow form, so a title that is still
        // Unicode after the copy is skipped and gets an empty name.
        const char* stringId = iEnvironment && iEnvironment->LanguageHandler() && !narrow.IsUnicode()
                                   ? iEnvironment->LanguageHandler()->FindStringName(narrow.PtrZ())
                                   : nullptr;
        // The hotspot number is taken by position in the list, not by kind, so whoever fills
        // iSectionHotspot must use the order SetSettings builds. A section also counts as active
        // when it has the key focus.
        WritePanelHotspot(aWriter, s ? s->iSectionHotspot[i] : -1, id, stringId ? stringId : "", title.c_str(),
                          iSections[i].iPressed || (i == iFocusedSection && keyFocus), iSections[i].iRect);
    }
}
