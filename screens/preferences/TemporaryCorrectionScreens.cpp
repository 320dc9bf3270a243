#include "screens/preferences/TemporaryCorrectionScreens.h"

#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "ui/factory/GadgetFactory.h"

namespace {

constexpr int32_t KWordClockFormat = 805;
constexpr int32_t KSecondsPerDay = 86400;

template <class T> CGadget* New(CGameEnvironment& aEnvironment) { return new T(&aEnvironment); }

// The date as day, month and year.
std::string DateText(const TCalDateTime& aDate) {
    char text[24];
    std::snprintf(text, sizeof text, "%d.%d.%d", aDate.iDay + 1, aDate.iMonth + 1, aDate.iYear);
    return text;
}

}  // namespace

int32_t TTemporaryCorrectionValidity::ShownDays() const {
    if (iStartDate.IsNull() || iEndDate.IsNull()) return 7;
    const int64_t days = (int64_t(iEndDate.DateSeconds()) - int64_t(iStartDate.DateSeconds())) / KSecondsPerDay + 1;
    return days < 1 ? 1 : days > 7 ? 7 : int32_t(days);
}

// ---- 295 ---------------------------------------------------------------------------------------------------

void CTemporaryCorrectionSelector::Start(void* aParameters) {
    iRecord = static_cast<TTemporaryCorrectionChoice*>(aParameters);
    const int32_t kind = iRecord ? iRecord->iKind : 0;
    BeginOptions("StrTypeOfSituation", kind == 0 ? "StrThisSituation" : "StrWhenApplicable", Text("StrFinished"));
    SetExtraButtons(Text("StrBack"), -1);
    switch (kind) {
        case TTemporaryCorrectionChoice::KTimeOfYear:
            AddValueOption("StrAllYearLong", 0);
            AddValueOption("StrBetweenStartAndEndDate", 1);
            break;
        case TTemporaryCorrectionChoice::KTimeOfDay:
            AddValueOption("StrAllDayLong", 0);
            AddValueOption("StrBetweenStartAndEndTime", 1);
            break;
        default:
            AddValueOption("StrThisSituationWillAlwaysBeLikeThat", 0);
            AddValueOption("StrThisSituationStaysLikeThatUntil", 1);
            AddValueOption("StrThisSituationIsSometimesLikeThat", 2);
            break;
    }
    EndOptions(iRecord && iRecord->iChosen >= 0 ? iRecord->iChosen : 0);
}

void CTemporaryCorrectionSelector::ApplyOption(int32_t aIndex) {
    if (iRecord) {
        iRecord->iBack = ConfirmedWithSecond() ? 1 : 0;
        iRecord->iChosen = aIndex >= 0 ? aIndex : Selected();
    }
    Close();
}

int32_t CTemporaryCorrectionSelector::HandleCommand(int32_t aCode) {
    if (aCode == KKeyBack) {
        if (iRecord) {
            iRecord->iBack = 1;
            iRecord->iChosen = Selected();
        }
        Close();
        return 0;
    }
    return COptionScreen::HandleCommand(aCode);
}

// ---- 296 ---------------------------------------------------------------------------------------------------

void CTemporaryCorrectionTimeSelector::Start(void* aParameters) {
    iRecord = static_cast<TTemporaryCorrectionValidity*>(aParameters);
    BeginPage("StrWhenApplicable");
    SetExtraButtons(Text("StrBack"), -1);
    if (!iRecord) {
        Prepare();
        return;
    }
    std::copy(iRecord->iDays, iRecord->iDays + 7, iStartDays);
    if (iRecord->iMode == 0) {
        AddTickRow("StrChangeTimeOfYear", iRecord->iChangeYear);
        AddTickRow("StrChangeDaysOfWeek", iRecord->iChangeDays);
        AddTickRow("StrChangeTimeOfDay", iRecord->iChangeTime);
        iHeaderHeight = 60;
    } else {
        iShown = iRecord->ShownDays();
        static constexpr const char* KDays[7] = {"StrDOWSunday",   "StrDOWMonday", "StrDOWTuesday", "StrDOWWednesday",
                                                 "StrDOWThursday", "StrDOWFriday", "StrDOWSaturday"};
        if (iShown == 7) {
            // Monday first, Sunday last.
            iFirstDay = 1;
        } else {
            iFirstDay = iRecord->iStartDate.DayOfWeek();
        }
        for (int32_t i = 0; i < iShown; ++i) {
            const int32_t day = (iFirstDay + i) % 7;
            AddTickRow(KDays[day], iRecord->iDays[day]);
        }
        iHeaderHeight = 0;
    }
    Prepare();
}

std::string CTemporaryCorrectionTimeSelector::Summary() {
    if (!iRecord) return "";
    const TTemporaryCorrectionValidity& v = *iRecord;
    std::vector<std::string> parts;
    auto fmt2 = [&](const std::string& aA, const std::string& aB) {
        Tbuf<256> out;
        FillText(Tptr(GetText(Text("StrSituationApplicableFmt2"))), {Tptr(aA.c_str()), Tptr(aB.c_str())}, out);
        return std::string(out.PtrZ());
    };
    if (v.iStartDate.IsNull()) parts.push_back(GetText(Text("StrAllYearLong")));
    else if (!v.iEndDate.IsNull() && v.iEndDate.Seconds() != v.iStartDate.Seconds())
        parts.push_back(fmt2(DateText(v.iStartDate), DateText(v.iEndDate)));
    else parts.push_back(DateText(v.iStartDate));
    // The days, Monday to Sunday, unless every day is chosen.
    static constexpr const char* KDays[7] = {"StrDOWSunday",   "StrDOWMonday", "StrDOWTuesday", "StrDOWWednesday",
                                             "StrDOWThursday", "StrDOWFriday", "StrDOWSaturday"};
    std::vector<std::string> days;
    for (int32_t i = 1; i <= 7; ++i)
        if (v.iDays[i % 7]) days.push_back(GetText(Text(KDays[i % 7])));
    if (days.size() < 7 && !days.empty()) {
        std::string joined;
        for (size_t i = 0; i < days.size(); ++i) {
            if (i > 0) joined += i + 1 == days.size() ? std::string(" ") + GetText(Text("StrAnd")) + " " : ", ";
            joined += days[i];
        }
        parts.push_back(joined);
    }
    const int32_t format = GetSettings() ? (*GetSettings())[KWordClockFormat] : 0;
    for (int32_t w = 0; w < 2; ++w) {
        if (v.iWindowStart[w].IsNull()) continue;
        Tbuf<32> start, end;
        FormatClockTime(start, int32_t(v.iWindowStart[w].SecondsOfDay()), format, nullptr);
        start.Trim();
        if (v.iWindowEnd[w].IsNull()) {
            parts.push_back(start.PtrZ());
        } else {
            FormatClockTime(end, int32_t(v.iWindowEnd[w].SecondsOfDay()), format, nullptr);
            end.Trim();
            parts.push_back(fmt2(start.PtrZ(), end.PtrZ()));
        }
    }
    if (parts.empty()) return GetText(Text("StrSituationApplicable"));
    std::string joined;
    for (const std::string& part : parts) joined += (joined.empty() ? "" : ", ") + part;
    Tbuf<512> out;
    FillText(Tptr(GetText(Text("StrSituationApplicableFmt1"))), {Tptr(joined.c_str())}, out);
    return out.PtrZ();
}

void CTemporaryCorrectionTimeSelector::Draw() {
    CSliderPage::Draw();
    if (!iCanvas || !iRecord || iRecord->iMode != 0 || !HotspotHasFlags(KHeader, KHotspotPresent)) return;
    const TRect area = GetHotspot(KHeader).Rect();
    const std::string summary = Summary();
    TTextExtent extent;
    iCanvas->MeasureTextInBox(extent, summary.c_str(), area.right - area.left - 16, area.bottom - area.top,
                              GetFont(iLabelFont));
    SetTextColours(GetThemeColour(61), iCanvas->ReadPixelColour(area.Center()));
    DrawTextBox(extent, KTextCentre, Tptr(summary.c_str()),
                TRect(area.left + 8, area.top, area.right - 8, area.bottom), GetFont(iLabelFont));
    ResetTextStyle();
}

void CTemporaryCorrectionTimeSelector::OnValueChanged(int32_t, int32_t) { Invalidate(); }

void CTemporaryCorrectionTimeSelector::Confirm(int32_t aButton) {
    if (aButton == KButton2) {
        Back();
        return;
    }
    if (!iRecord) {
        Close();
        return;
    }
    if (iRecord->iMode == 0) {
        iRecord->iChangeYear = IsRowTicked(0);
        iRecord->iChangeDays = IsRowTicked(1);
        iRecord->iChangeTime = IsRowTicked(2);
    } else {
        int32_t days[7];
        if (iShown < 7) std::fill(days, days + 7, 0);
        else std::copy(iRecord->iDays, iRecord->iDays + 7, days);
        for (int32_t i = 0; i < iShown; ++i) days[(iFirstDay + i) % 7] = IsRowTicked(i);
        bool any = false;
        for (int32_t day : days) any = any || day;
        if (!any) {
            ShowFlashMessageById(Text("StrMsgPleaseSelectDay"), 0, 1500);
            return;
        }
        std::copy(days, days + 7, iRecord->iDays);
    }
    iRecord->iBack = 0;
    Close();
}

void CTemporaryCorrectionTimeSelector::Back() {
    if (iRecord) {
        if (iRecord->iMode == 1) std::copy(iStartDays, iStartDays + 7, iRecord->iDays);
        iRecord->iBack = 1;
    }
    Close();
}

int32_t CTemporaryCorrectionTimeSelector::HandleCommand(int32_t aCode) {
    if (aCode == KKeyBack) {
        Back();
        return 0;
    }
    return CSliderPage::HandleCommand(aCode);
}

void AddTemporaryCorrectionScreenClasses() {
    AddScreenClass(CTemporaryCorrectionSelector::KGadgetNumber, &New<CTemporaryCorrectionSelector>);
    AddScreenClass(CTemporaryCorrectionTimeSelector::KGadgetNumber, &New<CTemporaryCorrectionTimeSelector>);
}
