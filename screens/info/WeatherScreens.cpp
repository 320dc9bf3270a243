/*
 * Draws two weather screens from one weather result: a one-day view of its first day, and a
 * five-day grid with a detail panel or full-screen detail. In both, Start stores a pointer to the
 * result and runs Prepare, which sets the titles and calls Layout; Layout picks fonts and records
 * areas as hotspots, and Draw reads those areas back. The result is not copied, so it has to
 * outlive the screen. On the five-day screen the selected day and the full-screen flag drive
 * everything, and a change to either goes through Prepare again, since the date line depends on
 * the day. The text helpers at the top and in weathertext join, split and fit the wording for both
 * screens.
 */
#include "screens/info/WeatherScreens.h"

#include <algorithm>
#include <cmath>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/spatial/Regions.h"
#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentUnits.h"
#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "screens/info/InfoDrawing.h"
#include "screens/info/InfoTexts.h"

namespace {

constexpr int32_t KIconImages = 201;
constexpr int32_t KOverlayImages = 202;
constexpr int32_t KWeatherImages = 203;
constexpr int32_t KThermometer = 14;
constexpr int32_t KCompass = 20;
constexpr int32_t KWordLanguage = 2;
constexpr int32_t KWordTemperatureUnit = 38144;
constexpr int32_t KWordBarometerUnit = 38145;
constexpr int32_t KWordWindUnit = 38146;
// Tested as a mask: either bit is enough for a description to be built.
constexpr int32_t KDescriptionFlags = 0x4000 | 0x100000;
constexpr int32_t KUvIndexFlag = 0x100;
constexpr int32_t KPrecipitationSumFlag = 0x8000;
constexpr int32_t KChanceOfSunFlag = 0x40000;
constexpr int32_t KChanceOfPrecipitationFlag = 0x80000;

int32_t TextNumber(const char* aName) { return StringNumberOfName(aName); }

Tptr Text(const CAnyGadget& aGadget, const char* aName) {
    // A text that is not found becomes an empty string, so callers can hand the result straight to
    // FillText or Append.
    const char* text = aGadget.GetText(TextNumber(aName));
    return Tptr(text ? text : "");
}

int32_t FontHeight(const CSpriteFont* aFont) { return aFont ? aFont->Height() : 0; }

int32_t ThemeOr(const CAnyGadget& aGadget, int32_t aNumber, int32_t aFallback) {
    return aGadget.HasThemeColour(aNumber) ? aGadget.GetThemeColour(aNumber) : aFallback;
}

// The pressure line: the value in the barometer unit and its unit text.
void PressureLine(const CAnyGadget& aGadget, int32_t aPressure, int32_t aUnit, Tdes& aOut) {
    // Any unit number other than the two tested here is shown as millibar.
    const char* unit = aUnit == weathertext::KHectopascal ? "StrUnitsHPa"
                       : aUnit == weathertext::KMercury   ? "StrUnitsMMHg"
                                                          : "StrUnitsMbar";
    const Tptr name = Text(aGadget, unit);
    FillText(Text(aGadget, "StrAirPressure"), {weathertext::ShownPressure(aPressure, aUnit), name}, aOut);
}

// The place title: fitted as a place name where the map writes places so.
void SetWeatherTitle(CTitledGadget& aGadget, CGameEnvironment* aEnvironment, const TWeatherResult& aResult) {
    Tbuf<256> place(aResult.iPlace);
    CData* map = aEnvironment ? aEnvironment->GetMapData() : nullptr;
    // Without map data the region cannot be worked out, so the place goes in as a plain title.
    if (map) {
        const TMapRegionContext context = map->RegionContext();
        if (IsInNorthAmericaAustraliaOrTaiwan(aResult.iPoint, context)) {
            aGadget.SetPlaceTitle(place.CStr(), GetRegionOfPoint(aResult.iPoint, context));
            return;
        }
    }
    aGadget.SetTitleText(place.CStr());
}

// The largest font from aLargest down to 0 in which aText stays on one line.
int32_t OneLineFont(const CAnyGadget& aGadget, CCanvas& aCanvas, const Tdes& aText, int32_t aWidth, int32_t aLargest) {
    Tbuf<256> text(aText);
    // Assumes that a smaller font number means narrower text. A font that is missing is passed
    // over, as is one that is too wide.
    for (int32_t size = aLargest; size > 0; --size) {
        const CSpriteFont* font = aGadget.GetFont(size);
        if (font && aCanvas.MeasureText(text.CStr(), font) <= aWidth) return size;
    }
    // Font 0 is the last resort and is returned unmeasured, so the text may still be wider than
    // aWidth.
    return 0;
}

}  // namespace

namespace weathertext {

// Joins up to three parts: sky, then precipitation after a comma, then the remark after a
// semicolon. For example "cloudy", "light rain" and "windy" give "Cloudy, light rain; windy". A
// separator goes in only when something stands before it, so a missing part leaves no stray mark.
void Description(const TWeatherDay& aDay, const CAnyGadget& aTexts, Tdes& aOut) {
    aOut.SetLength(0);
    if (aDay.iSkyText >= 0) {
        if (const char* t = aTexts.GetText(aDay.iSkyText)) aOut.Append(Tptr(t));
    }
    if (aDay.iPrecipitationText >= 0) {
        if (const char* t = aTexts.GetText(aDay.iPrecipitationText)) {
            if (aOut.Length() > 0) aOut.Append(Tptr(", "));
            aOut.Append(Tptr(t));
        }
    }
    if (aDay.iRemark.Length() > 0) {
        if (aOut.Length() > 0) aOut.Append(Tptr("; "));
        aOut.Append(aDay.iRemark);
    }
    if (aOut.Length() > 0) {
        const uint32_t c = aOut.CharAt(0);
        // Only a plain a to z is raised; a first letter outside that range stays as it is.
        if (c >= 'a' && c <= 'z') aOut.SetCharAt(0, c - 'a' + 'A');
    }
}

// Breaks a description into two lines, at the first comma if there is one, otherwise at a space
// shortly before the middle. If neither is found, aFirst holds the whole text and aSecond stays
// empty.
void SplitDescription(const Tdes& aText, Tdes& aFirst, Tdes& aSecond) {
    aFirst.Copy(aText);
    aSecond.SetLength(0);
    const int32_t n = aText.Length();
    int32_t cut = aText.Locate(','), from = -1;
    if (cut >= 0) {
        from = cut + 1;
        while (from < n && aText.CharAt(from) == ' ') ++from;
    } else {
        // Looks only from a third of the length up to just before half. "Rain and strong wind" has
        // 20 characters, so positions 6 to 9 are tried, and the space at 8 gives "Rain and" and
        // "strong wind".
        for (int32_t i = n / 3; i < n / 2; ++i) {
            if (aText.CharAt(i) == ' ') {
                cut = i;
                from = i + 1;
                break;
            }
        }
    }
    // Also catches a comma with nothing but spaces after it: the text then stays whole in aFirst,
    // comma included. Past this point aSecond gets at least one character, so reading its first
    // one below is valid.
    if (cut < 0 || from >= n) return;
    const bool comma = aText.CharAt(cut) == ',';
    aText.CopyMid(aFirst, 0, cut);
    aText.CopyFrom(aSecond, from);
    const uint32_t c = aSecond.CharAt(0);
    // After a comma the second line loses its lead-in and starts like a sentence: "Cloudy, light
    // rain" becomes "Cloudy" and "Light rain". A break at a space continues the same phrase and
    // keeps its small letter.
    if (comma && c >= 'a' && c <= 'z') aSecond.SetCharAt(0, c - 'a' + 'A');
}

// Turns a fixed arrow shape around aCentre, clockwise in degrees: 0 points up the screen, 90 to
// the right. Sine and cosine accept angles of 360 and more, so the caller need not wrap them.
TArrow CompassArrow(const TPoint& aCentre, int32_t aAngle) {
    const double a = aAngle * 3.14159265358979323846 / 180.0;
    const double s = std::sin(a), k = std::cos(a);
    TArrow arrow;
    arrow.iWingA = TPoint(aCentre.x + int32_t(-(6 * s + 4 * k + 0.5)), aCentre.y + int32_t(6 * k - 4 * s + 0.5));
    arrow.iWingB = TPoint(aCentre.x + int32_t(-(6 * s - 4 * k + 0.5)), aCentre.y + int32_t(4 * s + 6 * k + 0.5));
    // Twelve points along the axis, from 2 behind the centre to 9 ahead of it. At angle 0 these
    // run from y + 2 to y - 8, because the conversion to int32_t cuts -8.5 towards zero, while the
    // wings lie at y + 6.
    for (int32_t n = 2, i = 0; n >= -9; --n, ++i)
        arrow.iShaft[i] = TPoint(aCentre.x + int32_t(-(n * s + 0.5)), aCentre.y + int32_t(n * k + 0.5));
    return arrow;
}

}  // namespace weathertext

// ---- one day ------------------------------------------------------------------------------------

CWeatherGadget::CWeatherGadget(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 16) {
    iClassName = "CWeatherGadget";
}

void CWeatherGadget::Start(void* aParameters) {
    // Keeps the caller's pointer; a null one is accepted and leaves the screen with its title and
    // buttons but no weather.
    iResult = static_cast<const TWeatherResult*>(aParameters);
    Prepare();
}

void CWeatherGadget::Prepare() {
    SetTitleColourScheme(10);
    SetMessageTextId(TextNumber("StrPelmarWeather"));
    SetTitle(TextNumber("StrPromptPoiNear"), TextNumber("StrFinished"), 0);
    // Comes after SetTitle so that the place is the last title set.
    if (iResult) SetWeatherTitle(*this, iEnvironment, *iResult);
    Layout();
    // -1 means no arrow, and it is set before the early return so that an angle from an earlier
    // result does not linger.
    iArrowAngle = -1;
    if (!iResult) return;
    const TWeatherDay& day = iResult->iDays[0];
    // The half turn makes the arrow point away from the given direction: direction 0 becomes 180,
    // which CompassArrow draws pointing down. The second direction is used only when the first is
    // -1.
    if (day.iWindDirection != -1) iArrowAngle = day.iWindDirection + 180;
    else if (day.iWindDirection2 != -1) iArrowAngle = day.iWindDirection2 + 180;
}

void CWeatherGadget::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    // Font numbers go by canvas width, and the largest pair needs both sides to be at least 480,
    // so a wide but low screen gets the middle pair.
    iLargeFont = w <= 176 ? 2 : w <= 240 ? 4 : (w >= 480 && h >= 480) ? 8 : 5;
    iSmallFont = w <= 176 ? 1 : w <= 240 ? 2 : (w >= 480 && h >= 480) ? 7 : 4;
    TRect body(0, 0, w, h);
    LayoutTitleBar(body, 1);
    LayoutBottomButtons(body);
    AddHotspot(KBody, body, 0);
    body.Shrink((body.right - body.left) / 32, (body.bottom - body.top) / 32);
    // Width of the side columns, growing in steps of 40 pixels of canvas: 240 gives 6 * 8 + 2 = 50
    // and 320 gives 66. Below a width of 200 it is fixed at 40.
    const int32_t b = w / 40 > 4 ? w / 40 * 8 + 2 : 40;
    const int32_t middle = (body.top + body.bottom) / 2;
    const TRect upper(body.left, body.top, body.right, middle);
    // The large icon needs room both ways. The column first reaches 64 at a canvas width of 320,
    // where b is 66; at 319 it is 58 and the icon stays at 32.
    const int32_t icon = (upper.bottom - upper.top >= 64 && b >= 64) ? 64 : 32;
    const TRect column(upper.left, upper.top, upper.left + b, upper.bottom);
    AddHotspot(KIcon, CentreRect(column, TPoint(icon, icon)), 0);
    AddHotspot(KDescription, TRect(column.right, upper.top, upper.right, upper.bottom), 0);
    // The lower half is split into temperature on the left, wind on the right and the details in
    // what remains between them.
    TRect left(body.left, middle, body.left + b, body.bottom), right(body.right - b, middle, body.right, body.bottom);
    TRect centre(left.right, middle, right.left, body.bottom);
    left.Shrink(1, 1), right.Shrink(1, 1), centre.Shrink(1, 1);
    AddHotspot(KTemperature, left, 0);
    AddHotspot(KDetails, centre, 0);
    AddHotspot(KWind, right, 0);
    Invalidate();
}

void CWeatherGadget::Draw() {
    CTitledGadget::Draw();
    // KBody is recorded by Layout, which stops early without a canvas, so its presence shows that
    // the other areas exist as well.
    if (!iCanvas || !iResult || !IsHotspotPresent(KBody)) return;
    const TWeatherDay& day = iResult->iDays[0];
    const TRect body = GetHotspot(KBody).Rect();
    const int32_t background = ThemeOr(*this, 145, KIndexWhite);
    iCanvas->FillRect(body, background, KFlatFill);
    const int32_t warm = ThemeOr(*this, 143, KIndexBlack);
    Tbuf<256> description;
    if (day.iFlags & KDescriptionFlags) weathertext::Description(day, *this, description);
    // The icons belong to the description: without any text neither is drawn. Details, temperature
    // and wind below do not depend on it.
    if (description.Length() > 0) {
        const TRect area = GetHotspot(KDescription).Rect();
        SetTextColours(warm, background);
        infodraw::DrawWrappedCentred(*iCanvas, description.CStr(), TRect(area.left + 1, area.top, area.right - 1, area.bottom),
                                     GetFont(iLargeFont));
        ResetTextStyle();
        const TRect icon = GetHotspot(KIcon).Rect();
        if ((day.iFlags & TWeatherDay::KSky) && day.iSkyImage >= 0) {
            if (const CSprite* sprite = GetImage(KIconImages, day.iSkyImage)) iCanvas->DrawSpriteStretched(icon, sprite, 1, 0);
        }
        // Drawn after the sky picture and in the same rectangle, so that the precipitation lies on
        // top.
        if (day.iPrecipitationImage >= 0) {
            if (const CSprite* sprite = GetImage(KOverlayImages, day.iPrecipitationImage))
                iCanvas->DrawSpriteInRect(icon, sprite, KIndexKey, 0);
        }
    }
    DrawDetails(day);
    DrawTemperature(day);
    DrawWind(day);
}

void CWeatherGadget::DrawDetails(const TWeatherDay& aDay) {
    // Humidity decides for the whole block: without a reading, visibility and pressure are left
    // out too. The value 255 counts as no reading even when the flag is set.
    if (!(aDay.iFlags & TWeatherDay::KHumidity) || aDay.iHumidity == 255) return;
    const TRect area = GetHotspot(KDetails).Rect();
    Tbuf<128> lines[3];
    FillText(Text(*this, "StrHumidity"), {int32_t(aDay.iHumidity)}, lines[0]);
    FillText(Text(*this, "StrVisibility"), {aDay.iVisibility}, lines[1]);
    int32_t count = 2;
    // Pressure takes the third and last slot, and count grows to 3 only when it is filled.
    if (aDay.iFlags & TWeatherDay::KPressure) PressureLine(*this, aDay.iPressure, SettingsWord(KWordBarometerUnit), lines[count++]);
    // One and a half font heights per line, taken from the starting font, so the lines stay evenly
    // spaced even when OneLineFont picks a smaller one.
    const int32_t pitch = FontHeight(GetFont(iSmallFont)) * 3 / 2;
    const int32_t background = ThemeOr(*this, 145, KIndexWhite);
    SetTextColours(ThemeOr(*this, 143, KIndexBlack), background);
    // A font that is too wide for one line stays smaller for the lines after it.
    int32_t size = iSmallFont;
    for (int32_t i = 0; i < count; ++i) {
        size = OneLineFont(*this, *iCanvas, lines[i], area.right - area.left - 2, size);
        const TRect band(area.left, area.top + i * pitch, area.right, area.top + (i + 1) * pitch);
        TTextExtent extent;
        iCanvas->DrawText(extent, KTextCentre | KTextMiddle, lines[i].CStr(), band, GetFont(size));
    }
    ResetTextStyle();
}

void CWeatherGadget::DrawTemperature(const TWeatherDay& aDay) {
    // -999 stands for no temperature.
    if (aDay.iTemperature == -999) return;
    const TRect area = GetHotspot(KTemperature).Rect();
    const int32_t small = FontHeight(GetFont(iSmallFont));
    // The box is 44 pixels plus two text lines high, so that centring it places picture and
    // caption as one block.
    const TRect box = CentreRect(area, TPoint(24, 2 * small + 44));
    if (const CSprite* thermometer = GetImage(KWeatherImages, KThermometer))
        iCanvas->DrawSprite(TPoint(box.left, box.top), thermometer, 1);
    Tbuf<64> text;
    FillText(Text(*this, "StrTemperatureCF"), {aDay.iTemperature, weathertext::Fahrenheit(aDay.iTemperature)}, text);
    // Zero counts as cold: only values above it take the warm colour.
    const int32_t colour = aDay.iTemperature > 0 ? ThemeOr(*this, 143, KIndexBlack) : ThemeOr(*this, 144, KIndexBlack);
    SetTextColours(colour, ThemeOr(*this, 145, KIndexWhite));
    TTextExtent extent;
    iCanvas->DrawText(extent, KTextWrap | KTextCentre, text.CStr(), Widened(box, area), GetFont(iSmallFont));
    ResetTextStyle();
}

TRect CWeatherGadget::Widened(const TRect& aBox, const TRect& aArea) const {
    // 100 pixels either side, but kept on the screen's body so that a
    // column at the edge does not lose the end of its text.
    const TRect body = GetHotspot(KBody).Rect();
    // Takes the smallest of three half widths so that the text stays centred under its picture.
    // With a body from 0 to 240 and a box from 20 to 44, the centre is 32 and the choices are 112,
    // 32 and 208; the text then spans 0 to 64.
    const int32_t half = std::min({100 + (aBox.right - aBox.left) / 2, (aBox.left + aBox.right) / 2 - body.left,
                                   body.right - (aBox.left + aBox.right) / 2});
    const int32_t centre = (aBox.left + aBox.right) / 2;
    // The text starts 41 pixels below the top of the box, beneath the picture, and may run down to
    // the end of the column.
    return TRect(centre - half, aBox.top + 41, centre + half, aArea.bottom);
}

void CWeatherGadget::DrawWind(const TWeatherDay& aDay) {
    const TRect area = GetHotspot(KWind).Rect();
    const int32_t small = FontHeight(GetFont(iSmallFont));
    const TRect box = CentreRect(area, TPoint(40, 2 * small + 44));
    // The angle was worked out in Prepare from the same first day that Draw passes in, so it
    // matches aDay.
    if (iArrowAngle != -1) {
        if (const CSprite* compass = GetImage(KWeatherImages, KCompass)) {
            iCanvas->DrawSprite(TPoint(box.left, box.top), compass, 1);
            // Centred on the compass picture rather than on the box, which also includes the room
            // for the caption.
            const TPoint centre(box.left + compass->Width() / 2, box.top + compass->Height() / 2);
            const weathertext::TArrow arrow = weathertext::CompassArrow(centre, iArrowAngle);
            const int32_t dark = MakeColour(128, 0, 0);
            // Lines fan out from each wing to the points of the shaft and so fill the two halves
            // of the arrow, one dark red and the other in KIndexKey.
            for (const TPoint& p : arrow.iShaft) {
                iCanvas->DrawLine(arrow.iWingB, p, dark, 1);
                iCanvas->DrawLine(arrow.iWingA, p, KIndexKey, 1);
            }
        }
    }
    // A negative speed means no reading. The arrow is already drawn by then, since a direction can
    // be known without a speed.
    if (aDay.iWindSpeed < 0) return;
    Tbuf<64> text;
    FillText(Text(*this, "StrWindSpeed"),
             {weathertext::Beaufort(aDay.iWindSpeed), weathertext::MetresPerSecond(aDay.iWindSpeed)}, text);
    SetTextColours(ThemeOr(*this, 143, KIndexBlack), ThemeOr(*this, 145, KIndexWhite));
    TTextExtent extent;
    iCanvas->DrawText(extent, KTextWrap | KTextCentre, text.CStr(), Widened(box, area), GetFont(iSmallFont));
    ResetTextStyle();
}

int32_t CWeatherGadget::HandleCommand(int32_t aCode) {
    // These codes are taken without effect; any other command closes the screen.
    if (aCode == 0 || aCode == 4 || aCode == 5) return 1;
    Close();
    return 1;
}

int32_t CWeatherGadget::PointerUp(const TPoint& aPoint) {
    const int32_t index = CTitledGadget::PointerUp(aPoint);
    // The button takes the same path as the back key, so both leave the screen in one way.
    if (index == KButton1) HandleCommand(KKeyBack);
    return index;
}

// ---- five days ----------------------------------------------------------------------------------

CWeatherRuzevuGadget::CWeatherRuzevuGadget(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 23) {
    iClassName = "CWeatherRuzevuGadget";
}

void CWeatherRuzevuGadget::Start(void* aParameters) {
    const auto* params = static_cast<const TParamsWeatherForecast*>(aParameters);
    // The record is copied, so the opener's own may go away, but the result it points to is still
    // shared. A null parameter gives an empty record and with it a null result.
    iOwn = params ? *params : TParamsWeatherForecast();
    iResult = iOwn.iResult;
    iDay = 0;
    iFullScreen = 0;
    Prepare();
}

// Runs at the start and again after each change of day or view, so it rebuilds the date line,
// titles and layout from iDay and the current canvas.
void CWeatherRuzevuGadget::Prepare() {
    SetTitleColourScheme(10);
    // The line is built by appending, so it has to be emptied first or each run would add to the
    // last.
    iMessageLine.SetLength(0);
    if (iResult) {
        const int32_t language = SettingsWord(KWordLanguage);
        // Month-day-year for the languages that write dates so.
        const bool monthFirst = language == 2 || language == 28 || language == 29;
        TCalDateTime date;
        static_cast<TDateTime&>(date) = iResult->iDate;
        // The time is set to noon before whole days are added, which keeps the sum well away from
        // midnight at either end of the day.
        date.iHour = 12, date.iMinute = 0, date.iSecond = 0;
        // Adding seconds leaves month and year ends to the calendar class: 30 April with iDay 2
        // becomes 2 May.
        date.SetSeconds(date.Seconds() + uint32_t(iDay) * 86400u);
        static const char* const KDays[7] = {"StrDOWSun", "StrDOWMon", "StrDOWTue", "StrDOWWed",
                                             "StrDOWThu", "StrDOWFri", "StrDOWSat"};
        const Tptr weather = Text(*this, "StrPelmarWeather");
        const Tptr weekday = Text(*this, KDays[date.DayOfWeek() % 7]);
        // Day and month are stored from 0 and shown from 1; the year is used as stored.
        const int32_t day = date.iDay + 1, month = date.iMonth + 1;
        iMessageLine.Append(weather);
        iMessageLine.Append(Tptr(" - "));
        iMessageLine.Append(weekday);
        // Format writes into iMessageLine while also reading the old text, so the old text is
        // passed as a temporary copy, which lives until the call ends.
        if (monthFirst) iMessageLine.Format("%s, %d-%d-%d", Tbuf<160>(iMessageLine).CStr(), int(month), int(day), int(date.iYear));
        else iMessageLine.Format("%s, %d-%d-%d", Tbuf<160>(iMessageLine).CStr(), int(day), int(month), int(date.iYear));
    }
    SetMessageText(iMessageLine.CStr());
    SetTitle(TextNumber("StrPromptPoiNear"), TextNumber("StrFinished"), 0);
    if (iResult) SetWeatherTitle(*this, iEnvironment, *iResult);
    Layout();
}

// Derives the grid's sizes from the width of a "W" in the large font; a W of 10 gives names of 25
// and boxes of 35. Needs the canvas, iRows and iLargeFont to be set beforehand, and sets iWide as
// a side effect.
void CWeatherRuzevuGadget::Measure(const TRect& aBody, int32_t& aNameWidth, int32_t& aBoxWidth, int32_t& aCellHeight) {
    const int32_t large = FontHeight(GetFont(iLargeFont));
    const int32_t W = GetFont(iLargeFont) ? iCanvas->MeasureText("W", GetFont(iLargeFont)) : 8;
    const int32_t bw = aBody.right - aBody.left, bh = aBody.bottom - aBody.top;
    aNameWidth = W * 5 / 2;
    aBoxWidth = W * 7 / 2;
    iWide = 0;
    if (iRows) {
        // The tests compare width to height without fractions: below 1.25 to 1 the boxes widen, up
        // to 1.75 the basic sizes stay, up to 2.5 the names widen, and beyond that both do.
        if (bw * 4 < 5 * bh) {
            aBoxWidth = 4 * W;
        } else if (bw * 4 < 7 * bh) {
        } else if (bw * 2 < 5 * bh) {
            aNameWidth = 4 * W;
            iWide = 1;
        } else {
            aNameWidth = aBoxWidth = 4 * W;
            iWide = 1;
        }
    }
    // Independent of direction, so measuring again after a switch between rows and columns gives
    // the same cell height.
    aCellHeight = 2 * large;
}

// Fits the five days as rows or columns and gives spare room to a detail panel. The sizes kept
// here must agree with how DrawCell lays out its parts, because both use the same sum of widths or
// heights.
void CWeatherRuzevuGadget::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    iLargeFont = w <= 176 ? 0 : w <= 240 ? 1 : (w >= 480 && h >= 480) ? 3 : 2;
    iSmallFont = w <= 240 ? 0 : (w >= 480 && h >= 480) ? 4 : 3;
    iPitch = FontHeight(GetFont(iSmallFont)) * 3 / 2;
    TRect body(0, 0, w, h);
    LayoutTitleBar(body, 1);
    LayoutBottomButtons(body);
    AddHotspot(KBody, body, 0);
    // On a body at least as wide as it is high the days are rows; otherwise they are columns. The
    // loop below may still reverse this.
    iRows = body.right - body.left >= body.bottom - body.top;
    Measure(body, iNameWidth, iBoxWidth, iCellHeight);
    // Uses the iWide that Measure has just set, so Measure has to run first; a wide body gets half
    // the side margin.
    body.Shrink((body.right - body.left) / (iWide ? 64 : 32), (body.bottom - body.top) / 32);
    const int32_t large = FontHeight(GetFont(iLargeFont));
    const TRect foot(body.left, body.bottom - large, body.right, body.bottom);
    AddHotspot(KFoot, foot, 0);
    TRect grid(body.left, body.top, body.right, foot.top);
    const int32_t smallW = GetFont(iSmallFont) ? iCanvas->MeasureText("W", GetFont(iSmallFont)) : 8;
    iPanel = 0;
    // A panel from an earlier layout would otherwise stay behind when the new one has no room for
    // it.
    RemoveHotspot(KDetail);
    // Tries one direction and, if it does not fit, the other. After a switch the next pass ends
    // the loop: columns were chosen because they fit, and rows that turn out too wide after
    // measuring again find the columns still too high and shrink instead.
    for (int32_t attempt = 0; attempt < 3; ++attempt) {
        const int32_t gw = grid.right - grid.left, gh = grid.bottom - grid.top;
        if (iRows) {
            // A row holds the name, two squares as high as the row, and two temperature boxes.
            // With gh 200, names of 25 and boxes of 35 this is 25 + 80 + 70 = 175.
            const int32_t rowWidth = iNameWidth + 2 * (gh / 5) + 2 * iBoxWidth;
            const int32_t left = gw - rowWidth;
            // The panel needs the width of fifteen small letters: with a W of 8 that is 120, so a
            // grid 300 wide and a row of 175 leave 125 and get one.
            if (left >= 15 * smallW) {
                TRect panel(grid.left + rowWidth + 5, grid.top, grid.right, grid.bottom);
                panel.Shrink(1, 1);
                AddHotspot(KDetail, panel, 0);
                grid.right = grid.left + rowWidth;
                iPanel = 1;
                break;
            }
            // The days fit but a panel does not. The grid keeps the full width and the details are
            // reached through the full-screen view.
            if (left >= 0) break;
            // Too narrow for the rows: smaller boxes, else columns.
            const int32_t needed = 3 * iCellHeight + 2 * (gw / 5);
            if (gh < needed) {
                // The name and both boxes each give up a quarter of the shortfall. Being 40 too
                // wide takes 10 from each of the three; the 10 left over falls to the clamp in
                // DrawCell, which trims the end of the row.
                iNameWidth -= (-left) / 4;
                iBoxWidth -= (-left) / 4;
                break;
            }
            iRows = 0;
            Measure(body, iNameWidth, iBoxWidth, iCellHeight);
        } else {
            const int32_t columnHeight = 3 * iCellHeight + 2 * (gw / 5);
            const int32_t left = gh - columnHeight;
            // The panel under the columns must have room for more than five text lines, not
            // counting its gap and border.
            if (left > 5 * iPitch) {
                TRect panel(grid.left, grid.top + columnHeight + 5, grid.right, grid.bottom);
                panel.Shrink(1, 1);
                AddHotspot(KDetail, panel, 0);
                grid.bottom = grid.top + columnHeight;
                iPanel = 1;
                break;
            }
            if (left >= 0) break;
            const int32_t rowWidth = iNameWidth + 2 * (gh / 5) + 2 * iBoxWidth;
            if (gw < rowWidth) {
                // The same quarter rule as for rows, here applied to the three text cells of a
                // column.
                iCellHeight -= (-left) / 4;
                break;
            }
            iRows = 1;
            Measure(body, iNameWidth, iBoxWidth, iCellHeight);
        }
    }
    // Added only after the loop, because a panel shortens the grid and taps are mapped to days by
    // its final rectangle.
    AddHotspot(KGrid, grid, KHotspotTouchable);
    Invalidate();
}

void CWeatherRuzevuGadget::DrawTemperatureBox(const TRect& aBox, int32_t aCelsius) {
    // The colour goes by the Celsius value whichever unit the text is shown in.
    iCanvas->FillRectRgb(aBox, weathertext::TemperatureBandColour(aCelsius), 1);
    Tbuf<32> text;
    if (SettingsWord(KWordTemperatureUnit) == 1) FillText(Text(*this, "StrTemperatureF"), {weathertext::Fahrenheit(aCelsius)}, text);
    else FillText(Text(*this, "StrTemperatureC"), {aCelsius}, text);
    SetTextColourSingle(ThemeOr(*this, 147, KIndexBlack));
    TTextExtent extent;
    iCanvas->DrawText(extent, KTextCentre | KTextMiddle, text.CStr(), aBox, GetFont(iLargeFont));
    ResetTextStyle();
}

// Draws one day in the fixed order name, sky, low, high, wind. A part is left out when its data is
// missing or its space has run out, and the others keep their places.
void CWeatherRuzevuGadget::DrawCell(int32_t aDay, const TRect& aCell) {
    const TWeatherDay& day = iResult->iDays[aDay];
    static const char* const KDays[7] = {"StrDOWSun", "StrDOWMon", "StrDOWTue", "StrDOWWed",
                                         "StrDOWThu", "StrDOWFri", "StrDOWSat"};
    TCalDateTime date;
    static_cast<TDateTime&>(date) = iResult->iDate;
    date.iHour = 12;
    date.SetSeconds(date.Seconds() + uint32_t(aDay) * 86400u);
    const Tptr name = Text(*this, KDays[date.DayOfWeek() % 7]);
    // The side of the two picture squares is the cell's short dimension, the counterpart of the
    // fifth used in Layout.
    const int32_t square = iRows ? (aCell.bottom - aCell.top) : (aCell.right - aCell.left);
    // The parts one after the other, along the row or down the column,
    // while room remains.
    TRect parts[5];
    if (iRows) {
        int32_t x = aCell.left;
        const int32_t widths[5] = {iNameWidth, square, iBoxWidth, iBoxWidth, square};
        for (int32_t i = 0; i < 5; ++i) {
            // Only the far edge is clamped, so a part that starts beyond the cell gets its right
            // edge left of its left edge, and the room test below rejects it.
            parts[i] = TRect(x, aCell.top, std::min(aCell.right, x + widths[i]), aCell.bottom);
            x += widths[i];
        }
    } else {
        int32_t y = aCell.top;
        const int32_t heights[5] = {iCellHeight, square, iCellHeight, iCellHeight, square};
        for (int32_t i = 0; i < 5; ++i) {
            parts[i] = TRect(aCell.left, y, aCell.right, std::min(aCell.bottom, y + heights[i]));
            y += heights[i];
        }
    }
    auto room = [&](const TRect& aPart) { return aPart.right > aPart.left + 2 && aPart.bottom > aPart.top + 2; };
    if (room(parts[0])) {
        SetTextColours(KIndexBlack, ThemeOr(*this, 146, KIndexWhite));
        SetTextColourSingle(ThemeOr(*this, 146, KIndexBlack));
        TTextExtent extent;
        Tbuf<64> text(name);
        iCanvas->DrawText(extent, KTextCentre | KTextMiddle, text.CStr(), parts[0], GetFont(iLargeFont));
        ResetTextStyle();
    }
    if (room(parts[1]) && (day.iFlags & TWeatherDay::KSky)) {
        TRect icon = parts[1];
        icon.Shrink(1, 1);
        if (const CSprite* sprite = GetImage(KIconImages, day.iSkyImage)) iCanvas->DrawSpriteStretched(icon, sprite, 1, 0);
        if (day.iPrecipitationImage >= 0)
            if (const CSprite* sprite = GetImage(KOverlayImages, day.iPrecipitationImage))
                iCanvas->DrawSpriteInRect(icon, sprite, KIndexKey, 0);
    }
    // The flag for the second temperature governs both boxes; the high one is also left out at
    // -999.
    if (day.iFlags & TWeatherDay::KSecondTemperature) {
        TRect low = parts[2], high = parts[3];
        low.Shrink(1, 1), high.Shrink(1, 1);
        if (room(low)) DrawTemperatureBox(low, day.iSecondTemperature);
        if (room(high) && day.iTemperature != -999) DrawTemperatureBox(high, day.iTemperature);
    }
    if (room(parts[4]) && (day.iFlags & TWeatherDay::KWindDirection)) {
        const int32_t d = day.iWindDirection != -1 ? day.iWindDirection : day.iWindDirection2;
        if (const CSprite* sprite = GetImage(KWeatherImages, weathertext::WindDirectionImage(d))) {
            const TRect at = CentreRect(parts[4], TPoint(sprite->Width(), sprite->Height()));
            iCanvas->DrawSprite(TPoint(at.left, at.top), sprite, 1);
        }
    }
}

void CWeatherRuzevuGadget::DrawGrid() {
    const TRect grid = GetHotspot(KGrid).Rect();
    for (int32_t d = 0; d < TWeatherResult::KDays; ++d) {
        TRect cell = grid;
        if (iRows) {
            // Multiplying before dividing spreads the remainder and makes neighbours share an
            // edge: a height of 203 gives borders at 0, 40, 81, 121, 162 and 203. The divisor 5
            // has to agree with KDays.
            cell.top = grid.top + (grid.bottom - grid.top) * d / 5;
            cell.bottom = grid.top + (grid.bottom - grid.top) * (d + 1) / 5;
        } else {
            cell.left = grid.left + (grid.right - grid.left) * d / 5;
            cell.right = grid.left + (grid.right - grid.left) * (d + 1) / 5;
        }
        // The selected day is filled before its contents and framed after them, so that neither
        // hides the other.
        if (d == iDay && HasThemeColour(149)) {
            TRect fill = cell;
            fill.Shrink(1, 1);
            iCanvas->FillRect(fill, GetThemeColour(149), KFlatFill);
        }
        DrawCell(d, cell);
        if (d == iDay) iCanvas->DrawRect(cell, ThemeOr(*this, 148, KIndexBlack), 0);
    }
}

// Draws one line and moves aY down by a pitch. Returns 0, with aY unchanged, when the line does
// not fit, and 1 for an empty text, which takes no space; callers can therefore pass optional
// lines unchecked.
int32_t CWeatherRuzevuGadget::DrawLine(const TRect& aArea, int32_t& aY, const Tdes& aText) {
    if (aText.Length() == 0) return 1;
    if (aY + iPitch > aArea.bottom) return 0;
    const int32_t size = OneLineFont(*this, *iCanvas, aText, aArea.right - aArea.left - 4, iSmallFont);
    Tbuf<256> text(aText);
    TTextExtent extent;
    iCanvas->DrawText(extent, KTextMiddle, text.CStr(), TRect(aArea.left + 2, aY, aArea.right - 2, aY + iPitch), GetFont(size));
    aY += iPitch;
    return 1;
}

// Fills aArea with the selected day's details, for the side panel or the full screen. Lines go
// from top to bottom, and those that no longer fit are dropped.
void CWeatherRuzevuGadget::DrawDetail(const TRect& aArea, int32_t aFullScreen) {
    if (HasThemeColour(151)) iCanvas->DrawRect(aArea, GetThemeColour(151), 0);
    else DrawThemedBox(aArea, 5);
    TRect inside = aArea;
    inside.Shrink(2, 1);
    if (HasThemeColour(150)) iCanvas->FillRect(inside, GetThemeColour(150), KFlatFill);
    const TWeatherDay& day = iResult->iDays[iDay];
    SetTextColours(KIndexBlack, ThemeOr(*this, 150, KIndexWhite));
    SetTextColourSingle(ThemeOr(*this, 146, KIndexBlack));
    int32_t y = inside.top;
    const bool fahrenheit = SettingsWord(KWordTemperatureUnit) == 1;
    Tbuf<256> line;
    // Shown only in full screen, where the grid with its temperature boxes is not drawn.
    if (aFullScreen && (day.iFlags & TWeatherDay::KSecondTemperature) && day.iTemperature != -999) {
        const int32_t low = fahrenheit ? weathertext::Fahrenheit(day.iSecondTemperature) : day.iSecondTemperature;
        const int32_t high = fahrenheit ? weathertext::Fahrenheit(day.iTemperature) : day.iTemperature;
        // The sign is a text of its own, so the number is passed without one. It is taken after
        // conversion: -5 Celsius is 23 Fahrenheit and gets a plus, and zero gets a blank.
        auto sign = [](int32_t v) { return v > 0 ? "+" : v == 0 ? " " : "-"; };
        const Tptr lowSign(sign(low)), highSign(sign(high));
        FillText(Text(*this, fahrenheit ? "StrTempMinMaxF" : "StrTempMinMaxC"),
                 {lowSign, low < 0 ? -low : low, highSign, high < 0 ? -high : high}, line);
        DrawLine(inside, y, line);
    }
    if (day.iFlags & KDescriptionFlags) {
        Tbuf<256> description, first, second;
        weathertext::Description(day, *this, description);
        weathertext::SplitDescription(description, first, second);
        DrawLine(inside, y, first);
        DrawLine(inside, y, second);
    }
    const bool sum = day.iFlags & KPrecipitationSumFlag, chance = day.iFlags & KChanceOfPrecipitationFlag;
    line.SetLength(0);
    // Both values share one line when both are known. With neither, the line stays empty and takes
    // no space.
    if (sum && chance) FillText(Text(*this, "StrPrecipInfo"), {int32_t(day.iColumn10), day.iColumn9}, line);
    else if (chance) FillText(Text(*this, "StrChancePrecip"), {day.iColumn9}, line);
    else if (sum) FillText(Text(*this, "StrSumPrecip"), {int32_t(day.iColumn10)}, line);
    DrawLine(inside, y, line);
    line.SetLength(0);
    if (day.iFlags & KChanceOfSunFlag) FillText(Text(*this, "StrChanceSun"), {day.iColumn7}, line);
    DrawLine(inside, y, line);
    // The values, in two columns when the panel is low.
    Tbuf<96> values[5];
    // Counts the filled entries. Five readings can follow, one for each slot of the array, so a
    // further one needs a larger array.
    int32_t count = 0;
    if (day.iFlags & TWeatherDay::KVisibility) FillText(Text(*this, "StrVisibility"), {day.iVisibility}, values[count++]);
    if (day.iFlags & KUvIndexFlag) {
        values[count].Append(Text(*this, "StrUVIndex"));
        values[count].AppendChar(' ');
        values[count++].AppendNum(day.iColumn8);
    }
    if ((day.iFlags & TWeatherDay::KHumidity) && day.iHumidity != 255)
        FillText(Text(*this, "StrHumidity"), {int32_t(day.iHumidity)}, values[count++]);
    if (day.iFlags & TWeatherDay::KPressure)
        PressureLine(*this, day.iPressure, SettingsWord(KWordBarometerUnit), values[count++]);
    if (day.iWindSpeed >= 0) {
        const int32_t unit = SettingsWord(KWordWindUnit);
        // Stays in kilometres per hour unless a branch below converts it, as when no environment
        // is there to ask.
        int32_t speed = day.iWindSpeed;
        const char* postfix = "StrPostfixKMH";
        if (unit == weathertext::KBeaufort) {
            speed = weathertext::Beaufort(day.iWindSpeed);
            postfix = "StrPostfixBft";
        } else if (unit == weathertext::KMetresPerSecond) {
            speed = weathertext::MetresPerSecond(day.iWindSpeed);
            postfix = "StrPostfixMPS";
        } else if (iEnvironment) {
            speed = iEnvironment->Units().KilometresToUserUnits(day.iWindSpeed, 1);
            // Absent settings count as not metric here, giving the miles label.
            if (!(GetSettings() && GetSettings()->GetMetricUnits())) postfix = "StrPostfixMPH";
        }
        const Tptr prefix = Text(*this, "StrWindSpeedPrefix"), name = Text(*this, postfix);
        values[count].Append(prefix);
        values[count].AppendChar(' ');
        values[count].AppendNum(speed);
        values[count].AppendChar(' ');
        values[count++].Append(name);
    }
    // Judged by the whole height of the panel, not by what the lines above have left. With a pitch
    // of 18 the side panel changes to two columns below 126 pixels, the full screen below 144.
    const int32_t twoColumns = (inside.bottom - inside.top) < (aFullScreen ? 8 : 7) * iPitch;
    if (!twoColumns) {
        for (int32_t i = 0; i < count; ++i)
            if (!DrawLine(inside, y, values[i])) break;
    } else {
        const int32_t middle = (inside.left + inside.right) / 2;
        int32_t yl = y, yr = y;
        for (int32_t i = 0; i < count; ++i) {
            // Even entries go left and odd ones right, each side with its own y, so the reading
            // order runs across and then down.
            if (i % 2 == 0) DrawLine(TRect(inside.left, inside.top, middle, inside.bottom), yl, values[i]);
            else DrawLine(TRect(middle, inside.top, inside.right, inside.bottom), yr, values[i]);
        }
    }
    ResetTextStyle();
}

void CWeatherRuzevuGadget::Draw() {
    CTitledGadget::Draw();
    if (!iCanvas || !iResult || !IsHotspotPresent(KBody)) return;
    const TRect body = GetHotspot(KBody).Rect();
    if (HasThemeColour(152)) iCanvas->FillRect(body, GetThemeColour(152), KFlatFill);
    else DrawThemedBox(body, 3);
    // The detail takes the place of grid and foot; their hotspots remain from Layout, which is why
    // PointerUp checks the flag too.
    if (iFullScreen) {
        TRect area = body;
        area.Shrink(4, 4);
        DrawDetail(area, 1);
        return;
    }
    DrawGrid();
    if (iPanel && IsHotspotPresent(KDetail)) DrawDetail(GetHotspot(KDetail).Rect(), 0);
    if (iResult->iSecond.Length() > 0) {
        Tbuf<128> second(iResult->iSecond);
        SetTextColourSingle(ThemeOr(*this, 146, KIndexBlack));
        TTextExtent extent;
        iCanvas->DrawText(extent, KTextCentre | KTextMiddle, second.CStr(), GetHotspot(KFoot).Rect(), GetFont(iLargeFont));
        ResetTextStyle();
    }
}

void CWeatherRuzevuGadget::ToggleDetail() {
    // With a panel on screen the details are already visible, so the full-screen view is not
    // opened, yet it can be left in either case. Prepare runs regardless, because PointerUp may
    // just have changed the day.
    if (!iPanel || iFullScreen) iFullScreen = !iFullScreen;
    Prepare();
}

int32_t CWeatherRuzevuGadget::HandleCommand(int32_t aCode) {
    switch (aCode) {
        case 4: case 5: case 26: return 1;
        case KKeySelect: ToggleDetail(); return 1;
        case KKeyUp: case KKeyLeft:
            // The day also changes in full screen, where the detail then shows the new one.
            iDay = weathertext::PreviousDay(iDay);
            Prepare();
            return 1;
        case KKeyDown: case KKeyRight:
            iDay = weathertext::NextDay(iDay);
            Prepare();
            return 1;
        default:
            // Any other command first returns from full screen to the grid; only from the grid
            // does it close the screen.
            if (iFullScreen) {
                iFullScreen = 0;
                Prepare();
            } else {
                Close();
            }
            return 1;
    }
}

int32_t CWeatherRuzevuGadget::PointerUp(const TPoint& aPoint) {
    const int32_t index = CTitledGadget::PointerUp(aPoint);
    if (index == KButton1) {
        HandleCommand(KKeyBack);
    } else if (index == KGrid && !iFullScreen) {
        const TRect grid = GetHotspot(KGrid).Rect();
        const int32_t length = iRows ? grid.bottom - grid.top : grid.right - grid.left;
        const int32_t offset = iRows ? aPoint.y - grid.top : aPoint.x - grid.left;
        // Maps the tap to a fifth of the grid: an offset of 90 in a length of 200 gives 450 / 200
        // = 2, the third day. The clamp keeps a tap on the far edge, which would give 5, on the
        // last day, and an empty grid selects the first.
        iDay = length > 0 ? std::clamp(offset * 5 / length, 0, 4) : 0;
        // Follows the change of iDay, since the Prepare it runs writes the date line for the new
        // day.
        ToggleDetail();
    }
    return index;
}
