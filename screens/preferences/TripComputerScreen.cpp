#include "screens/preferences/TripComputerScreen.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentTrips.h"
#include "app/settings/GameSettings.h"
#include "foundation/text/TextUtil.h"
#include "foundation/time/DateTime.h"
#include "foundation/time/WallClock.h"
#include "foundation/active/Active.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/SpriteFont.h"
#include "tracking/trips/TripStatistics.h"
#include "foundation/geometry/GeoData.h"

namespace {

constexpr int32_t KTextMetres = 49;    // StrUnitaMeters
constexpr int32_t KTextKms = 52;       // StrUnitaKms
constexpr int32_t KTextFeet = 48;      // StrUnitaFeet
constexpr int32_t KTextYards = 47;     // StrUnitaYards
constexpr int32_t KTextMiles = 51;     // StrUnitaMiles
constexpr int32_t KTextKmh = 64;       // StrPostfixKMH
constexpr int32_t KTextMph = 65;       // StrPostfixMPH
constexpr int32_t KTextTime = 70;      // StrTime
constexpr int32_t KTextSunday = 2965;  // StrDOWSunday
constexpr int32_t KTextItems = 4631;   // StrFmtItems
constexpr int32_t KTextReset = 1230;   // StrResetSettings
constexpr int32_t KTextStop = 2123;    // StrStop
constexpr int32_t KTextStart = 2120;   // StrStart
constexpr int32_t KTextQueryResend = 1527;
constexpr int32_t KTextRecordingPrompt = 3252;
constexpr int32_t KWordCompact = 385;
constexpr int32_t KWordTwelveHour = 805;
constexpr int32_t KWordCoordinates = 810;
constexpr int32_t KWordMetric = 812;
constexpr int32_t KCodeReset = 1;
constexpr int32_t KStripHeight = 75;

const int32_t KTripCells[] = {36, 31, 41, 38, 31, 35, 7, 6, 19};
const int32_t KTotalCells[] = {37, 30, 42, 37, 31, 35, 7, 24, 19};
const int32_t KCompactTripCells[] = {41, 36, 38, 29};
const int32_t KCompactTotalCells[] = {42, 37, 31, 30};

constexpr uint32_t KPageColour[2] = {0xB5A3CF, 0xF1B7B9};
constexpr uint32_t KLabelColour[2] = {0x4772B8, 0x00AED4};
constexpr uint32_t KValueColour = 0x00667B;
constexpr uint32_t KNoFixColour = 0x7B7B7B;
constexpr uint32_t KPausedColour = 0xB7B7B7;

void SetNone(TTripValueText& aOut) {
    aOut.iValue.Copy(Tptr("-"));
    aOut.iUnit.SetLength(0);
}

__attribute__((format(printf, 2, 3))) void Print(Tdes& aOut, const char* aFormat, ...) {
    char text[32];
    va_list arguments;
    va_start(arguments, aFormat);
    std::vsnprintf(text, sizeof text, aFormat, arguments);
    va_end(arguments);
    aOut.Copy(Tptr(text));
}

// Kilometres with one decimal below 100 km, whole above.
void MetricLength(int32_t aMetres, TTripValueText& aOut) {
    if (aMetres < 10000) {
        Print(aOut.iValue, "%d", aMetres);
        aOut.iUnitText = KTextMetres;
    } else if (aMetres < 100000) {
        const int32_t k = (aMetres + 50) / 1000;
        Print(aOut.iValue, "%d.%d", k, (aMetres + 50) / 100 - 10 * k);
        aOut.iUnitText = KTextKms;
    } else {
        Print(aOut.iValue, "%d", (aMetres + 500) / 1000);
        aOut.iUnitText = KTextKms;
    }
}

bool NeedsFix(int32_t aValue) { return aValue == 24 || aValue == 19; }

}  // namespace

void FormatTripDistance(int32_t aMetres, int32_t aMetric, TTripValueText& aOut) {
    aOut.iUnit.SetLength(0);
    if (aMetres == KNoStatistic) {
        SetNone(aOut);
        aOut.iUnitText = aMetric ? KTextMetres : KTextFeet;
        return;
    }
    if (aMetric) return MetricLength(aMetres, aOut);
    const int64_t m = aMetres;
    if (m <= 30) {
        Print(aOut.iValue, "%d", int32_t((m * 10000 + 1524) / 3048));
        aOut.iUnitText = KTextFeet;
    } else if (m < 1143) {
        Print(aOut.iValue, "%d", int32_t((m * 10000 + 4572) / 9144));
        aOut.iUnitText = KTextYards;
    } else if (m < 160854) {
        const int32_t a = int32_t((m * 1000 + 80467) / 160934);
        Print(aOut.iValue, "%d.%d", a / 10, a % 10);
        aOut.iUnitText = KTextMiles;
    } else if (m <= 21000000) {
        Print(aOut.iValue, "%d", int32_t((m * 100 + 80467) / 160934));
        aOut.iUnitText = KTextMiles;
    } else {
        Print(aOut.iValue, "%d", int32_t((double(m) + 805) / 1609.34));
        aOut.iUnitText = KTextMiles;
    }
}

void FormatTripElevation(int32_t aMetres, TTripValueText& aOut) {
    aOut.iUnit.SetLength(0);
    if (aMetres == KNoStatistic) {
        SetNone(aOut);
        aOut.iUnitText = KTextMetres;
        return;
    }
    MetricLength(aMetres, aOut);
}

void FormatTripSpeed(int32_t aMmPerSecond, int32_t aMetric, TTripValueText& aOut) {
    aOut.iUnit.SetLength(0);
    aOut.iUnitText = aMetric ? KTextKmh : KTextMph;
    if (aMmPerSecond == KNoStatistic) return SetNone(aOut);
    const int32_t tenths = aMetric ? int32_t((int64_t(aMmPerSecond) * 9 + 125) / 250)
                                   : int32_t(aMmPerSecond * 0.036 / 1.60934);
    if (tenths < 1000) Print(aOut.iValue, "%d.%d", tenths / 10, tenths % 10);
    else Print(aOut.iValue, "%d", (tenths + 5) / 10);
}

void FormatTripDuration(int32_t aSeconds, TTripValueText& aOut) {
    aOut.iUnit.SetLength(0);
    aOut.iUnitText = -1;
    if (aSeconds == KNoStatistic) return SetNone(aOut);
    const int32_t minutes = (aSeconds % 86400 + 30) / 60;  // the nearest minute
    Print(aOut.iValue, "+%02d:%02d", minutes / 60, minutes % 60);
    if (aSeconds >= 86400) aOut.iUnit.Copy(Tptr("Days"));
}

void FormatTripClock(int32_t aSeconds, int32_t aTwelveHour, TTripValueText& aOut) {
    aOut.iUnit.SetLength(0);
    aOut.iUnitText = -1;
    if (aSeconds == KNoStatistic) {
        aOut.iValue.Copy(Tptr("- : -"));
        return;
    }
    const int32_t hour = aSeconds / 3600 % 24, minute = aSeconds / 60 % 60;
    if (aTwelveHour) {
        Print(aOut.iValue, "%2d:%02d", hour % 12 == 0 ? 12 : hour % 12, minute);
        aOut.iUnit.Copy(Tptr(hour < 12 ? "am" : "pm"));
    } else {
        Print(aOut.iValue, "%02d:%02d", hour, minute);
    }
}

CTripComputerGadget::CTripComputerGadget(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 32) {
    iClassName = "CTripComputerGadget";
}

TTripStatistics* CTripComputerGadget::Statistics() {
    CEnvironmentTrips* trips = iEnvironment ? iEnvironment->Trips() : nullptr;
    return trips ? &trips->Statistics() : nullptr;
}

int32_t CTripComputerGadget::IsPaused() {
    TTripStatistics* statistics = Statistics();
    return statistics ? statistics->IsPaused() : 0;
}

void CTripComputerGadget::TogglePause() {
    CEnvironmentTrips* trips = iEnvironment ? iEnvironment->Trips() : nullptr;
    CTripComputer* computer = trips ? trips->TripComputer() : nullptr;
    if (computer) {
        if (computer->IsPaused()) computer->ResumeStatistics();
        else computer->Pause();
    } else if (TTripStatistics* statistics = Statistics()) {
        statistics->SetPaused(!statistics->IsPaused());
    }
}

// The page is kept between openings.
void CTripComputerGadget::Start(void*) { Layout(); }

void CTripComputerGadget::Prepare() { Layout(); }

void CTripComputerGadget::ChooseCells() {
    const int32_t compact = SettingsWord(KWordCompact) != 0;
    const int32_t* cells = compact ? (iPage ? KCompactTotalCells : KCompactTripCells) : (iPage ? KTotalCells : KTripCells);
    const int32_t count = compact ? 4 : 9;
    iCellCount = count;
    std::copy(cells, cells + count, iCells);
}

void CTripComputerGadget::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas) return;
    Tbuf<32> pages;
    FillText(Tptr(GetText(KTextItems)), {iPage + 1, 2}, pages);
    iTitle.Copy(Tptr("TripComputer "));
    iTitle.Append(pages);
    SetMessageText(iTitle.PtrZ());
    SetTitle(-1, 9, 1);  // StrFinished
    SetExtraButtons(KTextReset, IsPaused() ? KTextStart : KTextStop);
    TRect body(0, 0, iCanvas->Width(), iCanvas->Height());
    LayoutTitleBar(body, 0);
    LayoutBottomButtons(body);
    ChooseCells();
    iHasStrip = std::find(iCells, iCells + iCellCount, 35) == iCells + iCellCount;
    TRect grid = body;
    if (iHasStrip) {
        grid.bottom = std::max(grid.top, grid.bottom - KStripHeight);
        const int32_t half = (body.left + body.right) / 2;
        AddHotspot(KPrevious, TRect(body.left, grid.bottom, half, body.bottom), KHotspotTouchable);
        AddHotspot(KNext, TRect(half, grid.bottom, body.right, body.bottom), KHotspotTouchable);
    }
    const int32_t w = grid.right - grid.left, h = grid.bottom - grid.top;
    const int32_t columns = std::clamp(w / 100, 1, 3), rows = std::clamp(h / 55, 1, 3);
    iCellCount = std::min(iCellCount, columns * rows);
    for (int32_t i = 0; i < iCellCount; ++i) {
        const int32_t c = i % columns, r = i / columns;
        AddHotspot(KFirstCell + i,
                   TRect(grid.left + w * c / columns, grid.top + h * r / rows, grid.left + w * (c + 1) / columns,
                         grid.top + h * (r + 1) / rows),
                   KHotspotTouchable);
    }
    Invalidate();
}

const char* CTripComputerGadget::ValueLabel(int32_t aValue) {
    switch (aValue) {
        case 6: return GetText(KTextTime);
        case 7: return "Date";
        case 19: return "Elevation";
        case 24: return "@Position";
        case 29: return "Max";
        case 30: return "Average";
        case 31:
        case 38: return "Moving";
        case 36:
        case 41: return "Trip";
        case 37:
        case 42: return "Total";
        default: return "";
    }
}

void CTripComputerGadget::FormatValue(int32_t aValue, TTripValueText& aOut) {
    aOut = TTripValueText();
    TTripStatistics* s = Statistics();
    if (!s) return SetNone(aOut);
    const TTripTotals& t = s->Totals();
    const int32_t metric = SettingsWord(KWordMetric) != 0;
    switch (aValue) {
        case 6: {
            int32_t seconds = 0;
            if (GetTimeOfDay(seconds) == 5) FormatTripClock(seconds, SettingsWord(KWordTwelveHour) == 1, aOut);
            return;
        }
        case 7: {
            TDateTime now;
            GetClockDateTimeOrEpoch(now, 1);
            if (now.iYear <= 1970 && now.iMonth == 0 && now.iDay == 0) return SetNone(aOut);
            char text[32];
            std::snprintf(text, sizeof text, "%02d-%02d-%04d", int(now.iDay + 1), int(now.iMonth + 1), int(now.iYear));
            aOut.iValue.Copy(Tptr(text));
            aOut.iUnitText = KTextSunday + now.DayOfWeek();
            return;
        }
        case 19: return FormatTripElevation(s->iSmoothedElevation, aOut);
        case 24: {
            if (s->iLastPosition.x == 0 && s->iLastPosition.y == 0) return SetNone(aOut);
            // Degrees and decimal minutes, as the coordinate text takes them.
            auto packed = [](int32_t aUnits) {
                const int32_t sign = aUnits < 0 ? -1 : 1, u = aUnits * sign;
                const int32_t degrees = u / 100000, minutes = int32_t(int64_t(u % 100000) * 60 / 1000);
                return sign * (degrees * 1000000 + minutes * 100);
            };
            CGeoData latitude(SettingsWord(KWordCoordinates), CGeoData::ELatitude);
            latitude.SetValue(packed(s->iLastPosition.y));
            aOut.iValue.Copy(Tptr(latitude.FormatDefault()));
            CGeoData longitude(SettingsWord(KWordCoordinates), CGeoData::ELongitude);
            longitude.SetValue(packed(s->iLastPosition.x));
            aOut.iUnit.Copy(Tptr(longitude.FormatDefault()));
            return;
        }
        // The highest speed is held in km/h: the cell shows it as mm/s.
        case 29: return FormatTripSpeed(t.iHighestSpeed == KNoStatistic ? KNoStatistic : t.iHighestSpeed * 1000000 / 3600, metric, aOut);
        case 30: return FormatTripSpeed(s->iAverageSpeed, metric, aOut);
        case 31: return FormatTripSpeed(s->iAverageMovingSpeed, metric, aOut);
        case 36: return FormatTripDuration(t.iTripElapsedTime, aOut);
        case 37: return FormatTripDuration(t.iTotalMovingTime, aOut);
        case 38: return FormatTripDuration(t.iTripMovingTime, aOut);
        case 41: return FormatTripDistance(t.iTripDistance, metric, aOut);
        case 42: return FormatTripDistance(t.iTotalDistance, metric, aOut);
        default: return;
    }
}

void CTripComputerGadget::Draw() {
    if (!iCanvas) return;
    iCanvas->FillRectRgb(TRect(0, 0, iCanvas->Width(), iCanvas->Height()), 0xFFFFFF, 0);
    TTripStatistics* statistics = Statistics();
    const int32_t paused = IsPaused();
    const int32_t valid = statistics ? statistics->iValid : 0;
    TTextExtent extent;
    for (int32_t i = 0; i < iCellCount; ++i) {
        TRect cell = GetHotspot(KFirstCell + i).Rect();
        InsetRect(cell);
        iCanvas->FillRectRgb(cell, KPageColour[iPage], 0);
        const int32_t value = iCells[i];
        if (value == 35) {
            if (const CSprite* sprite = GetImage(446, 4)) DrawSpriteCentred(cell, sprite);
            continue;
        }
        const uint32_t background = KPageColour[iPage];
        const int32_t bg = MakeColourRgb(background);
        SetTextColours(MakeColourRgb(paused ? KPausedColour : KLabelColour[iPage]), bg);
        TRect inner = cell;
        inner.Shrink(3, 2);
        DrawTextLine(extent, 0, Tptr(ValueLabel(value)), inner, GetFont(4));
        TTripValueText text;
        FormatValue(value, text);
        const uint32_t colour = paused ? KPausedColour : (NeedsFix(value) && !valid ? KNoFixColour : KValueColour);
        SetTextColours(MakeColourRgb(colour), bg);
        Tbuf<32> unit;
        if (text.iUnitText >= 0) unit.Copy(Tptr(GetText(text.iUnitText)));
        else unit.Copy(text.iUnit);
        const CSpriteFont* small = GetFont(4);
        const int32_t unitWidth = small && unit.Length() ? small->TextWidth(unit.PtrZ()) + 4 : 0;
        int32_t width = 0;
        CSpriteFont* font = FitFont(9, 1, std::max(1, inner.right - inner.left - unitWidth), text.iValue.PtrZ(), width);
        const int32_t labelHeight = small ? small->Height() : 0;
        const TRect valueArea(inner.left, inner.top + labelHeight, inner.right - unitWidth, inner.bottom);
        DrawTextLine(extent, KTextMiddle, text.iValue, valueArea, font);
        if (unitWidth) {
            const TRect unitArea(inner.right - unitWidth + 4, inner.top + labelHeight, inner.right, inner.bottom);
            DrawTextLine(extent, KTextMiddle, unit, unitArea, small);
        }
    }
    if (iHasStrip) {
        if (const CSprite* sprite = GetImage(496, 99)) DrawSpriteCentred(GetHotspot(KPrevious).Rect(), sprite);
        if (const CSprite* sprite = GetImage(496, 19)) DrawSpriteCentred(GetHotspot(KNext).Rect(), sprite);
    }
    ResetTextStyle();
    CTitledGadget::Draw();
}

void CTripComputerGadget::Update() {
    CTitledGadget::Update();
    // The figures change with every step of the statistics: keep drawing.
    Invalidate();
    if (COSALActiveScheduler* scheduler = ActiveScheduler()) scheduler->SetBusy();
}

void CTripComputerGadget::ChildResult(int32_t aCode) {
    if (aCode == KCodeReset && iQuery.iAnswerAffirmative) {
        if (TTripStatistics* statistics = Statistics()) statistics->ResetTrip();
    }
    Layout();
}

int32_t CTripComputerGadget::HandleCommand(int32_t aCode) {
    switch (aCode) {
        case 27: Close(); return 0;
        case 24: iPage = 0; break;
        case 25: iPage = 1; break;
        case 43:
            if (TTripStatistics* s = Statistics()) s->Totals().iHighestElevation += 6;
            break;
        case 45:
            if (TTripStatistics* s = Statistics()) s->Totals().iHighestElevation -= 5;
            break;
        default: return CTitledGadget::HandleCommand(aCode);
    }
    Layout();
    return 0;
}

int32_t CTripComputerGadget::PointerUp(const TPoint& aPoint) {
    const int32_t index = FindHotspotAt(aPoint, KHotspotTouchable);
    CTitledGadget::PointerUp(aPoint);
    if (index == KButton1) {
        Close();
    } else if (index == KButton2) {
        iQuery.Set(1, KTextQueryResend, KTextRecordingPrompt, nullptr, nullptr);
        OpenGadget(24, &iQuery, KCodeReset);
    } else if (index == KButton3) {
        TogglePause();
        Layout();
    } else if (index == KPrevious) {
        HandleCommand(24);
    } else if (index == KNext) {
        HandleCommand(25);
    } else if (index >= KFirstCell && index < KFirstCell + iCellCount) {
        iPage = 1 - iPage;
        Layout();
    }
    return index;
}
