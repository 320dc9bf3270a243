// A demonstration drive on a drawn map: from one letter to another, heard
// in the demo data's English voice unless asked otherwise.
#pragma once
#include <string>

#include "tests/DataCore/FixtureMapSupport.h"
#include "tools/demodrive/DemoDrive.h"

namespace tracktest {

inline TPoint LetterPoint(const test::TFixtureMapData& aMap, char aLetter) {
    const auto& p = aMap.Map().iPoints.at(aLetter);
    return TPoint(p.first, p.second);
}

inline demodrive::TDemoOptions DrawnDrive(const test::TFixtureMapData& aMap, char aFrom, char aTo, bool aVoice = true) {
    demodrive::TDemoOptions o;
    o.iMap = aMap.OsPath() + "/";
    o.iFrom = LetterPoint(aMap, aFrom);
    o.iTo = LetterPoint(aMap, aTo);
    if (aVoice) o.iVoice = NAV_DEMO_DATA_DIR "voices/data04.chk";
    return o;
}

}  // namespace tracktest
