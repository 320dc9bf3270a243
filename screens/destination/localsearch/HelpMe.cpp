/*
 * Answers the help menu's questions from fixed tables, fixed map boxes and short chains of
 * fallbacks, without keeping state between calls. Regions come from the first box that holds a
 * point or rectangle, so the order of the boxes counts. Files are sought under ever shorter
 * language codes through a test the caller supplies. Points of interest come from a scan that
 * hands each point to a callback; the callback decides whether to go on and which areas can be
 * passed over.
 */
#include "screens/destination/localsearch/HelpMe.h"

#include <algorithm>
#include <cstring>

#include "foundation/geometry/MapDistance.h"
#include "poi/PoiCategories.h"
#include "poi/PoiSets.h"

namespace helpme {

namespace {

// HelpKind() reads row kind - 1, so the order of the rows is the numbering of the kinds: kind 6 is
// row 5, the hospitals (7321). Kind 1 has an empty row, with no category and null texts.
constexpr THelpKind KKinds[KKindCount] = {
    {-1, nullptr, nullptr},
    {7310, "IDS_POITYPENAME54", "StrNearestCarRepairShop"},
    {9374, "IDS_POITYPENAME49", "StrNearestDentist"},
    {9373, "IDS_POITYPENAME48", "StrNearestDoctor"},
    {7365, "IDS_POITYPENAME41", "StrYourEmbassy"},
    {7321, "IDS_POITYPENAME22", "StrNearestHospital"},
    {7311, "IDS_POITYPENAME05", "StrNearestOilStation"},
    {7326, "IDS_POITYPENAME55", "StrNearestPharmacy"},
    {7322, "IDS_POITYPENAME40", "StrNearestPolice"},
    {7380, "IDS_POITYPENAME06", "StrNearestPublicTransport"},
    {9375, "IDS_POITYPENAME50", "StrNearestVet"},
    {7392, "StrFireStation", "StrFireStation"},
};
constexpr int32_t KFireStations = 7392;

bool Upper(const Tdes& aCountry, const char* aCode) {
    // Only the first three characters count: "arg" matches "ARG", and so does a longer text that
    // begins with it. aCode must be in capitals and hold three characters.
    if (aCountry.Length() < 3) return false;
    for (int32_t i = 0; i < 3; ++i) {
        uint32_t c = aCountry.CharAt(i);
        if (c >= 'a' && c <= 'z') c -= 32;
        if (c != uint32_t(uint8_t(aCode[i]))) return false;
    }
    return true;
}

// A box that includes its left and top edges and excludes its right and
// bottom edges (top is the larger latitude).
struct TBox {
    // The order is left, right, bottom, top; the brace lists below depend on it.
    int32_t iLeft, iRight, iBottom, iTop;
    bool Holds(const TPoint& aPoint) const {
        // With half-open edges, boxes that touch do not share points: x = 12800000 is outside a
        // box ending there and inside one starting there.
        return aPoint.x >= iLeft && aPoint.x < iRight && aPoint.y <= iTop && aPoint.y > iBottom;
    }
};

// Whether the rectangle's point nearest to the centre lies beyond the radius.
bool AreaBeyond(const TPoint& aCentre, int32_t aRadius, int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom) {
    // The edges may come in either order, but std::clamp needs the lower bound first, hence min
    // and max. With the centre at 50 and edges 100 and 200 the nearest x is 100; a centre inside
    // the area is its own nearest point.
    const int32_t x = std::clamp(aCentre.x, std::min(aLeft, aRight), std::max(aLeft, aRight));
    const int32_t y = std::clamp(aCentre.y, std::min(aTop, aBottom), std::max(aTop, aBottom));
    return MapDistance(aCentre, TPoint(x, y)) > aRadius;
}

}  // namespace

const THelpKind& HelpKind(int32_t aKind) {
    // Static, because a reference to it is returned. Kinds such as 0 or 13 end here.
    static constexpr THelpKind none = {-1, nullptr, nullptr};
    return aKind >= 1 && aKind <= KKindCount ? KKinds[aKind - 1] : none;
}

int32_t CategoryOfKind(int32_t aKind, const CPoiCategories* aCategories, const CPoiSets* aSets) {
    const THelpKind& kind = HelpKind(aKind);
    if (aKind != 12) return kind.iCategory;
    if (aCategories && aCategories->Contains(KFireStations)) return KFireStations;
    int32_t id = 0;
    if (aSets && aSets->FindUserCategoryForFile(Tptr("fire_stations"), id)) return id;
    return -1;
}

void EmergencyNumber(bool aHasLocation, int32_t aRegion, const Tdes& aCountry, Tdes& aOut) {
    // Stays in force for every case that sets nothing else, such as region 8 with a country not
    // listed there.
    const char* number = "112";
    if (aHasLocation) {
        switch (aRegion) {
            case 2: case 3: number = "911"; break;
            case 4: number = "060"; break;
            // The condition covers both countries: ARG and URY give "911", the rest of region 5
            // "192".
            case 5: number = Upper(aCountry, "ARG") || Upper(aCountry, "URY") ? "911" : "192"; break;
            case 6: number = "000"; break;
            case 7: number = "111"; break;
            case 8:
                if (Upper(aCountry, "SGP") || Upper(aCountry, "MYS") || Upper(aCountry, "HKG") || Upper(aCountry, "MAC"))
                    number = "999";
                else if (Upper(aCountry, "THA")) number = "191";
                else if (Upper(aCountry, "IDN")) number = "110";
                else if (Upper(aCountry, "BRN")) number = "991";
                break;
            case 10: number = "10111"; break;
            default: break;  // 0, 1, 9 and above 10: "112"
        }
    }
    aOut.CopyZ(number);
}

int32_t AustralianRegionOfPoint(const TPoint& aPoint) {
    const TPoint& p = aPoint;
    // Boxes 26 and 27 overlap between x 13800000 and 14100000, so the order of the tests matters:
    // (14000000, -2700000) lies in both and gives 26.
    if (TBox{11300000, 12800000, -4400000, -1000000}.Holds(p)) return 24;
    if (TBox{12800000, 13800000, -2600000, -1000000}.Holds(p)) return 25;
    if (TBox{12800000, 14100000, -4400000, -2600000}.Holds(p)) return 26;
    if (TBox{13800000, 15400000, -2900000, -1000000}.Holds(p)) return 27;
    if (TBox{14100000, 15400000, -3920000, -2900000}.Holds(p)) {
        // South of -3,400,000 the line y = -3,920,000 - 0.4 (x - 15,400,000)
        // parts the two states.
        if (p.y > -3400000) return 28;
        // At x = 14400000 the line is at -3920000 + 400000 = -3520000: y = -3600000 gives 29, y =
        // -3500000 gives 28.
        const double line = -3920000.0 - 0.4 * (double(p.x) - 15400000.0);
        return double(p.y) <= line ? 29 : 28;
    }
    if (TBox{14100000, 15400000, -4400000, -3920000}.Holds(p)) return 30;
    return 0;
}

int32_t RegionOfMapRect(const TRect& aRect) {
    struct TRegionBox {
        int32_t iRegion;
        TBox iBox;
    };
    static constexpr TRegionBox boxes[] = {
        {15, {-600000, 1000000, 4100000, 5150000}},
        {12, {448000, 1953000, 3540000, 4720000}},
        {28, {11250000, 15400000, -4400000, -1004000}},
        {31, {16600000, 17910000, -4800000, -3390000}},
    };
    // The rectangle's corners: left-top and right-bottom (top the larger y).
    const TPoint a(aRect.left, std::max(aRect.top, aRect.bottom));
    // Two opposite corners inside an upright box put the whole rectangle inside. The boxes of 15
    // and 12 overlap, and a rectangle within both, say x 500000 to 900000 and y 4200000 to
    // 4600000, gets 15.
    const TPoint b(aRect.right, std::min(aRect.top, aRect.bottom));
    for (const TRegionBox& r : boxes)
        if (r.iBox.Holds(a) && r.iBox.Holds(b)) return r.iRegion;
    return KNoRegion;
}

bool FindHelpPage(int32_t aKind, const Tdes& aLanguageCode, const TFileExists& aExists, Tdes& aPath) {
    // A working copy, cut shorter on each round. For "pt-br" the names are index_pt-br, index_pt
    // and index, each with both extensions.
    Tbuf<32> code(aLanguageCode);
    for (;;) {
        Tbuf<64> base;
        if (code.Length() > 0) {
            base.Copy(Tptr("index_"));
            base.Append(code);
        } else {
            base.Copy(Tptr("index"));
        }
        for (const char* extension : {".htt", ".html"}) {
            Tbuf<80> name(base);
            name.Append(Tptr(extension));
            if (aExists(aKind, name, aPath)) return true;
        }
        // An empty code has just tried the plain "index", so nothing is left. This is what ends
        // the loop.
        if (code.Length() == 0) return false;
        const int32_t dash = code.Locate('-');
        code.SetLength(dash >= 0 ? dash : 0);
    }
}

bool FindManual(const Tdes& aLanguageCode, const TFileExists& aExists, Tdes& aPath) {
    constexpr int32_t KManualFolder = 21;
    Tbuf<32> code(aLanguageCode);
    // "en" stands in for an empty code only. A code such as "pt-br" tries pt-br, then pt, and then
    // gives up.
    if (code.Length() == 0) code.Copy(Tptr("en"));
    for (;;) {
        Tbuf<64> name(Tptr("manual_"));
        name.Append(code);
        name.Append(Tptr(".mnl"));
        if (aExists(KManualFolder, name, aPath)) return true;
        const int32_t dash = code.Locate('-');
        if (dash < 0) return false;
        code.SetLength(dash);
    }
}

void SanitiseFileName(Tdes& aText) {
    static constexpr char KReplaced[] = "\\/&.,?*\";:><%^=";
    for (int32_t i = 0; i < aText.Length(); ++i) {
        const uint32_t c = aText.CharAt(i);
        // Codes from 128 up are kept, and the test for them also keeps them from std::strchr.
        // "A&B, C" becomes "A_B__C".
        if (c <= 32 || (c < 128 && std::strchr(KReplaced, int(c)))) aText.SetCharAt(i, '_');
    }
    aText.ZeroTerminate();
}

int32_t CFindSomePoi::OnPoi(int32_t aCategory, int32_t aX, int32_t aY, const Tdes& aName, int32_t aValue,
                            int32_t aSecondValue) {
    const TPoint point(aX, aY);
    // The same point needs no distance. With radius 0 any other point counts as 1 away, so only an
    // exact match is accepted.
    const int32_t distance = point.x == iCentre.x && point.y == iCentre.y ? 0
                             : iRadius == 0                               ? 1
                                                                          : MapDistance(iCentre, point);
    // 1 lets the scan go on; the 0 at the end stops it at the first point that fits, which need
    // not be the nearest.
    if (distance > iRadius) return 1;
    iFound = aValue;
    iFoundPoint = point;
    iFoundName.Copy(aName);
    return 0;
}

bool CFindSomePoi::SkipArea(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom) {
    return AreaBeyond(iCentre, iRadius, aLeft, aTop, aRight, aBottom);
}

namespace {

// Keeps the nearest point read within the radius.
class CNearestPoi : public CPOICallback {
public:
    CNearestPoi(const TPoint& aCentre, int32_t aRadius) : iCentre(aCentre), iBest(aRadius) {}
    int32_t OnPoi(int32_t, int32_t aX, int32_t aY, const Tdes& aName, int32_t, int32_t) override {
        const int32_t distance = MapDistance(iCentre, TPoint(aX, aY));
        // iBest starts as the radius and shrinks with each hit, so SkipArea() passes over more and
        // more. From 40000, points at 30000, 35000 and 12000 leave it at 30000, 30000 and 12000.
        // Of two equally near points the later one wins.
        if (distance <= iBest) {
            iBest = distance;
            iPoint = TPoint(aX, aY);
            iName.Copy(aName);
            iFound = true;
        }
        return 1;
    }
    bool SkipArea(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom) override {
        return AreaBeyond(iCentre, iBest, aLeft, aTop, aRight, aBottom);
    }
    int32_t CentreX() const override { return iCentre.x; }
    int32_t CentreY() const override { return iCentre.y; }

    TPoint iCentre;
    int32_t iBest;
    bool iFound = false;
    TPoint iPoint;
    Tbuf<256> iName;
};

}  // namespace

bool NearestPoiOfCategory(CPoiSets& aSets, CPoiCategories& aCategories, int32_t aCategoryId, const TPoint& aCentre,
                          int32_t aRadius, Tdes& aName, TPoint& aPoint) {
    const int32_t index = aCategories.FindById(aCategoryId);
    if (index < 0) return false;
    CNearestPoi nearest(aCentre, aRadius);
    TPoiScanState state(nearest);
    // The work happens in the callback, so the loop has no body. All steps must run, as a nearer
    // point may come last.
    while (aSets.ReadStep(state, aCategories, index) > 0) {
    }
    // aName and aPoint are written only on success; on false the caller's values are unchanged.
    if (!nearest.iFound) return false;
    aName.Copy(nearest.iName);
    aPoint = nearest.iPoint;
    return true;
}

}  // namespace helpme
