/*
 * Shows the traffic screen with its texts in a panel over the map. Layout fills the settings
 * object that the instances share, hands it to the panel and then runs the base layout, for which
 * the overrides here place the buttons, text area and map. The text methods draw nothing: they
 * write into iValues, which DrawPanels completes and passes to the panel just before drawing it.
 * The incident count decides between the base screen's bottom buttons and the grey band.
 */
#include "screens/traffic/paneltraffic/PanelsTrafficInfoGadget.h"

#include <cstdio>
#include <memory>

#include "app/GameEnvironment.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "ui/factory/GadgetFactory.h"

namespace {

constexpr int32_t KIcons = 425;
constexpr int32_t KIconDelayOnRoute = 33;
constexpr int32_t KIconTraffic = 34;
constexpr int32_t KTextSymbolNext = 13;
constexpr int32_t KTextSymbolPrevious = 14;
constexpr int32_t KTextUnitMin = 72;
constexpr int32_t KTextTraffic = 785;
constexpr int32_t KTextIncidentOneOfMany = 878;
constexpr int32_t KTextDelayPanelSubHeader = 879;
constexpr int32_t KTextIncidentDistancePanel = 881;
constexpr int32_t KTextTotalHistoricDelayShort = 893;
constexpr int32_t KTextLastTrafficUpdate = 898;
constexpr int32_t KTextMapIncidents0 = 929;
constexpr int32_t KTextMapIncidents1 = 930;
constexpr int32_t KTextMapIncidentsN = 931;
constexpr int32_t KTextDelayOnRoute = 4659;
constexpr int32_t KTextNoAdditionalDelay = 4660;
constexpr int32_t KTimeLineCapacity = 64;

// Made by the first layout of any instance, gone at program exit.
std::unique_ptr<CTrafficIncidentPanelSettings>& Shared() {
    static std::unique_ptr<CTrafficIncidentPanelSettings> settings;
    return settings;
}

// "%d min".
void MinutesText(Tdes& aOut, int32_t aMinutes, const char* aUnit) {
    char text[48];
    // The output is cut at 47 characters and stays terminated, so a long translated unit is
    // shortened instead of running past the buffer.
    std::snprintf(text, sizeof text, "%d %s", int(aMinutes), aUnit);
    aOut.CopyZ(text);
}

}  // namespace

CTrafficIncidentPanelSettings* CPanelsTrafficInfoGadget::SharedSettings() { return Shared().get(); }

CPanelsTrafficInfoGadget::CPanelsTrafficInfoGadget(CGameEnvironment* aEnvironment)
    : CTrafficInfoGadget(aEnvironment),
      iPanel(new CTrafficIncidentPanel(aEnvironment)),
      iValues(new CTrafficIncidentPanelValues()) {}

CPanelsTrafficInfoGadget::~CPanelsTrafficInfoGadget() {
    delete iValues;
    delete static_cast<CTitledPanel*>(iPanel);
}

// ---- layout --------------------------------------------------------------------------------------------

void CPanelsTrafficInfoGadget::Layout() {
    SetMessageTextId(-1001);  // no title bar
    // Done before the base layout because GetMapViewRect measures the panel, whose size and place
    // come from these settings.
    ApplyIncidentPanelSettings();
    CTrafficInfoGadget::Layout();
}

void CPanelsTrafficInfoGadget::ApplyIncidentPanelSettings() {
    std::unique_ptr<CTrafficIncidentPanelSettings>& shared = Shared();
    if (!shared) {
        shared = std::make_unique<CTrafficIncidentPanelSettings>();
        shared->Reset();
    }
    // Reset runs only at creation, but the fields below are written at every layout: another
    // instance may have left its own style, size or title in the shared object.
    CTrafficIncidentPanelSettings& settings = *shared;
    const int32_t style = SettingsWord(KWordNightColours) ? 3 : 2;
    // The style number, 3 with night colours and 2 otherwise, also gives the panel's width.
    // Without a canvas a height of 240 is assumed.
    settings.Place(style, EPanelTopRight, ::TPanelStyle::Of(style).PanelWidth(), iCanvas ? iCanvas->Height() : 240);
    const bool route = Mode() == 2;
    settings.iTitle.CopyZ(GetText(route ? KTextDelayOnRoute : KTextTraffic));
    settings.iTitleIcon = {KIcons, route ? KIconDelayOnRoute : KIconTraffic};
    settings.iRowGap = KRowGap;
    iPanel->SetSettings(&settings);
}

void CPanelsTrafficInfoGadget::LayoutButtons(TRect& aBody) {
    if (IncidentCount() <= 0) LayoutBottomButtons(aBody);
    else LayoutButtonBand(aBody);
}

void CPanelsTrafficInfoGadget::LayoutButtonBand(TRect& aBody) {
    // The bar height plus 2 is rounded down to a multiple of 8, less 1: a height of 40 gives 42 /
    // 8 * 8 - 1 = 39, and 30 gives 31.
    const int32_t height = (BottomBarHeight() + 2) / 8 * 8 - 1;
    TRect band = aBody, rest;
    SplitRect(band, rest, 1, height);
    // The caller goes on with what the band leaves over, so that later areas do not overlap it.
    aBody = rest;
    AddHotspot(KBand, band, 0);
    const bool four = ButtonText(2) > 0;
    // The grid numbers its cells upwards from the given hotspot, so the band's hotspots must stay
    // consecutive: four from KSecondButton to KFirstButton, or three from KPrevious when there is
    // no second button.
    if (four) AddHotspotGrid(KSecondButton, band, 4, 1, KHotspotTouchable, -1);
    else AddHotspotGrid(KPrevious, band, 3, 1, KHotspotTouchable, -1);
    if (SettingsWord(KWordLeftHanded)) {
        // With four buttons the two outer ones change places and previous and next stay in the
        // middle; with three, all of them move round.
        if (four) SwapHotspotRects(KSecondButton, KFirstButton);
        else RotateHotspotRects(KPrevious, KNext, KFirstButton);
    }
}

void CPanelsTrafficInfoGadget::LayoutTextArea(TRect& /*aBody*/, int32_t /*aSizeClass*/) {
    // The panel shows the texts, so one pixel is enough here. The hotspot must still exist,
    // because ShowIncidentTexts tests its present and redraw flags.
    AddHotspot(KTextArea, TRect(0, 0, 1, 1), 1, nullptr, -1);
}

void CPanelsTrafficInfoGadget::LayoutMapArea(TRect& aRect) {
    // Both sides are rounded down to multiples of 8 and the result is centred again: 479 by 271
    // becomes 472 by 264. The caller's rectangle changes with it.
    const TPoint size((aRect.right - aRect.left) / 8 * 8, (aRect.bottom - aRect.top) / 8 * 8);
    aRect = CentreRect(aRect, size);
    AddHotspot(KMapArea, aRect, 0);
}

TRect CPanelsTrafficInfoGadget::GetMapViewRect() {
    TRect view = GetHotspot(KMapArea).Rect();
    // The panel may not have been drawn yet, so it is laid out before its rectangle is read. Only
    // the view ends 10 pixels left of the panel; the map hotspot keeps its full width.
    iPanel->LayoutNow();
    TRect panel;
    iPanel->GetRect(panel);
    view.right = panel.left - 10;
    return view;
}

// ---- texts ---------------------------------------------------------------------------------------------

void CPanelsTrafficInfoGadget::ShowIncidentTexts() {
    if (!HotspotHasFlags(KTextArea, KHotspotPresent | KHotspotRedraw)) return;
    if (!IsRouteSummary()) {
        FillIncidentTexts();
        return;
    }
    FillRouteTrafficTexts();
    MTrafficInfoSource* source = TrafficInfoSource();
    if (source && source->IsReceiving()) {
        // Kept in the values, which do not show it; the note takes the
        // second description line, empty at this point.
        iValues->iSpare.CopyZ(GetText(KTextLastTrafficUpdate));
        iValues->iNote.Copy(Line(1));
    }
}

void CPanelsTrafficInfoGadget::FormatIncidentLine() {
    Tdes& out = iValues->iDetailText;
    const Tdes& delay = DelayText();
    const Tdes& distance = DistanceText();
    // A delay of "5 min" and a distance of "2 km" give "5 min (2 km)|", one of them alone gives "5
    // min|", and neither gives "|". The bar is written in all three cases, so that the text
    // UpdateMessageText appends starts after it.
    out.SetLength(0);
    if (delay.Length() && distance.Length()) {
        FillText(Tptr("%s (%s)|"), {delay, distance}, out);
    } else if (delay.Length() || distance.Length()) {
        FillText(Tptr("%s|"), {delay.Length() ? delay : distance}, out);
    } else {
        out.CopyZ("|");
    }
}

void CPanelsTrafficInfoGadget::UpdateMessageText() {
    if (IsRouteSummary()) return;
    Tdes& out = iValues->iDetailText;
    // Has to come first, since it empties the detail text that the steps below append to.
    FormatIncidentLine();
    // Appends stop at the detail text's capacity.
    if (TypeText().Length()) {
        out.Append(TypeText());
        out.AppendChar('|');
    }
    // In mode 1 the text ends here, without the time line.
    if (Mode() == 1) return;
    // The whole-number division drops the remainder: 12345 is formatted as 123.
    Tbuf<32> time;
    FormatTimeValue(time, IncidentTime() / 100, 2);
    Tbuf<KTimeLineCapacity> line;
    FillText(Tptr(GetText(KTextIncidentDistancePanel)), {time}, line);
    out.Append(line);
}

// ---- drawing -------------------------------------------------------------------------------------------

void CPanelsTrafficInfoGadget::DrawPanels() {
    CTrafficIncidentPanelValues& values = *iValues;
    // Without a selected incident the detail fields below keep their earlier contents, and iDetail
    // 0 tells the panel so.
    values.iDetail = SelectedIncident() != 0 ? 1 : 0;
    if (values.iDetail) {
        // The index counts from 0 and the text from 1: index 0 of 3 incidents fills in 1 and 3.
        FillText(Tptr(GetText(KTextIncidentOneOfMany)), {CurrentIndex() + 1, IncidentCount()}, values.iDetailTitle);
        values.iDetailPosition.Copy(LocationText());
        // Takes the last description line that has text, trying the third, the second and then the
        // first; if all are empty the field becomes empty.
        values.iDetailLocation.Copy(Line(2).Length() ? Line(2) : Line(1).Length() ? Line(1) : Line(0));
        values.iDetailHeading.CopyZ(GetText(KTextDelayPanelSubHeader));
    }
    if (IsRouteSummary() && IsFeatureEnabled(KFeatureHistoricalDelays)) {
        // Without a source both stay 0, which the code below treats as no delay.
        int32_t traffic = 0, historic = 0;
        if (MTrafficInfoSource* source = TrafficInfoSource()) source->GetRouteDelay(traffic, historic);
        const char* unit = GetText(KTextUnitMin);
        if (traffic != 0) MinutesText(values.iDelay, traffic, unit);
        else values.iDelay.SetLength(0);
        // Emptied first, so that no old count remains when there is no route with instructions or
        // no GPS tracker.
        values.iIncidentCount.SetLength(0);
        if (iEnvironment && iEnvironment->HasRouteWithInstructions() && iEnvironment->GetGpsTracker()) {
            const int32_t count = IncidentCount();
            if (count == 0) {
                values.iIncidentCount.CopyZ(GetText(KTextMapIncidents0));
            } else if (count == 1) {
                values.iIncidentCount.CopyZ(GetText(KTextMapIncidents1));
            } else {
                // None and one have fixed texts of their own; only other counts need the number
                // filled in.
                FillText(Tptr(GetText(KTextMapIncidentsN)), {count}, values.iIncidentCount);
            }
        }
        if (historic != 0) {
            MinutesText(values.iHistoricDelay, historic, unit);
            values.iHistoricCaption.CopyZ(GetText(KTextTotalHistoricDelayShort));
        } else {
            values.iHistoricDelay.SetLength(0);
            // With no historic delay the caption itself carries the message and the number beside
            // it is emptied.
            values.iHistoricCaption.CopyZ(GetText(KTextNoAdditionalDelay));
        }
        values.iTotalLabel.CopyZ("Total");
        // Unlike the two parts, the total is written even when it is 0: 7 and 3 give 10 with the
        // unit, 0 and 0 give 0 with the unit.
        MinutesText(values.iTotal, traffic + historic, unit);
    }
    iPanel->SetValues(&values);
    iPanel->Draw(nullptr);
}

void CPanelsTrafficInfoGadget::DrawButtonBand() {
    const int32_t colour = MakeColour(204, 204, 204);
    if (HotspotHasFlags(KBand, KHotspotPresent | KHotspotRedraw)) {
        const TRect band = GetHotspot(KBand).Rect();
        // The fill covers the whole band, so it comes before the loop that paints the buttons, and
        // the hotspots lying in it are marked in between.
        iCanvas->FillRect(band, colour, KFlatFill);
        HighlightHotspotsInRect(band);
        ClearHotspotFlags(KBand, KHotspotRedraw);
    }
    const int32_t buttons[4][2] = {{KSecondButton, ButtonText(2)},
                                   {KPrevious, KTextSymbolPrevious},
                                   {KNext, KTextSymbolNext},
                                   {KFirstButton, ButtonText(1)}};
    for (const auto& button : buttons) {
        const int32_t index = button[0], text = button[1];
        // A text number of 0 or less means that the button does not exist, as with the second one
        // in a band of three.
        if (text <= 0 || !HotspotHasFlags(index, KHotspotPresent | KHotspotRedraw)) continue;
        TRect rect = GetHotspot(index).Rect();
        // Two pixels on each side leave the grey visible between neighbouring buttons.
        rect.Shrink(2, 2);
        DrawButtonFrame(rect, ButtonColour(1), PressedHotspot() == index ? 1 : 0, 0);
        DrawTextFitted(rect, Tptr(GetText(text)), ButtonFontSize(), 0);
    }
}

void CPanelsTrafficInfoGadget::DescribePanelsForScript(CInfoForScript& aWriter) { iPanel->DescribeForScript(aWriter); }

// ---- the factory ---------------------------------------------------------------------------------------

void AddPanelsTrafficScreenClasses() {
    AddScreenClass(CTrafficInfoGadget::KGadgetNumber, &CTrafficInfoGadget::New, &CPanelsTrafficInfoGadget::New);
}
