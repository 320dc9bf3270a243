/*
 * Turns a country's colour row and the approaching instruction's road texts into what a signpost
 * board shows. The two halves share nothing but the object: the table is parsed into rows, from
 * which SetCountry copies one into the current colours, while GetSignpostTexts asks the host, its
 * instruction list and the route for texts and keeps the last result. Reading a table leaves the
 * current colours alone until SetCountry is called with a different code. The texts are gathered
 * anew when the instruction index or the route's generation changes, or after ResetCache.
 */
#include "guidance/lanes/Signpost.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "device/files/FileManager.h"
#include "foundation/files/GameFile.h"
#include "graphics/canvas/Palette.h"
#include "DataCore/Database/views/GuidanceMap.h"
#include "guidance/InstructionList.h"
#include "guidance/lanes/LaneGuidanceHost.h"
#include "routing/route/Route.h"
#include "routing/route/SignText.h"

// In slot order, not the order of the file's fields. The indexes are those ParseColour returns:
// 125 at slot 2 is RED, 0 at slot 1 is WHITE.
const uint8_t CSignpost::KDefaultColours[ESignSlotCount] = {87, 0, 125, 0, 0, 212, 0, 0, 0, 0};

namespace {

constexpr int32_t KSignpostFileNumber = 94;
constexpr int32_t KTextUnnamedRoad = 538;
// The file's colour fields in the order they stand, as slots.
constexpr int32_t KFieldSlots[] = {ESignBoard,         ESignOutline,      ESignNationalText,
                                   ESignNationalBody,  ESignNationalFrame, ESignEuropeanText,
                                   ESignEuropeanBody,  ESignEuropeanFrame, ESignDestination};

// The casts matter: toupper is undefined for negative values, which a plain char may hold for
// bytes of accented letters.
bool SameWithoutCase(const std::string& aA, const std::string& aB) {
    if (aA.size() != aB.size()) return false;
    for (size_t i = 0; i < aA.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(aA[i])) != std::toupper(static_cast<unsigned char>(aB[i])))
            return false;
    return true;
}

// A line as the table reads it: control characters but tabs dropped, tabs
// made blanks, nothing below "!" at the end, no blanks at the start.
std::string CleanLine(const std::string& aLine) {
    std::string out;
    // The carriage return of a CRLF file is below 32 and goes here too.
    for (char c : aLine) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '\t') out.push_back(' ');
        else if (u >= 32) out.push_back(c);
    }
    while (!out.empty() && static_cast<unsigned char>(out.back()) < '!') out.pop_back();
    // An empty string has no such position, and substr would throw on npos.
    const size_t first = out.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : out.substr(first);
}

// The texts in double quotes, in order.
std::vector<std::string> QuotedFields(const std::string& aLine) {
    std::vector<std::string> fields;
    size_t at = 0;
    // Separators between the quotes are not looked at. An empty pair still yields an empty field,
    // so later fields keep their positions; a quote left open ends the reading.
    while (true) {
        const size_t open = aLine.find('"', at);
        if (open == std::string::npos) break;
        const size_t close = aLine.find('"', open + 1);
        if (close == std::string::npos) break;
        fields.push_back(aLine.substr(open + 1, close - open - 1));
        at = close + 1;
    }
    return fields;
}

// One of the three numbers of "R,G,B": digits only, 0 to 255.
bool ColourPart(const std::string& aText, int32_t& aOut) {
    // Three digits at most keep atoi within range. Blanks and signs fail, so "10, 20, 30" is no
    // colour; 256 to 999 fail at the return, with aOut already written.
    if (aText.empty() || aText.size() > 3) return false;
    for (char c : aText)
        if (c < '0' || c > '9') return false;
    aOut = std::atoi(aText.c_str());
    return aOut <= 255;
}

// An empty part counts as not contained, though find would report it at 0; otherwise an empty text
// would match every line.
bool Contains(const std::string& aText, const std::string& aPart) {
    return !aPart.empty() && aText.find(aPart) != std::string::npos;
}

// The instruction's road texts as its route node carries them.
std::string RoadNameOf(CInstructionBase& aList, int32_t aIndex) {
    // The street name wins; the road number stands in when the name is null or empty.
    CRouteBase* route = aList.Route();
    if (!route || aIndex < 0 || aIndex >= aList.Count()) return std::string();
    const int32_t node = aList.GetInstruction(aIndex).iRoadNodeIndex;
    if (node < 0 || node >= route->NodeCount()) return std::string();
    const TRouteNodeInfo& info = route->Node(node);
    if (info.iStreetName && *info.iStreetName) return info.iStreetName;
    return info.iRoadNumber ? info.iRoadNumber : "";
}

// The file's bytes, at most a megabyte (a colour table is a few lines):
// 0, or -1 when it cannot be read.
int32_t ReadWholeFile(const Tdes& aPath, std::string& aOut) {
    constexpr int32_t KMaxBytes = 1 << 20;
    RGameFile file;
    if (file.Open(aPath) != 0) return -1;
    const int32_t size = file.Size();
    if (size < 0) return -1;
    aOut.assign(size_t(std::min(size, KMaxBytes)), '\0');
    const int32_t read = aOut.empty() ? 0 : file.Read(aOut.data(), int32_t(aOut.size()));
    file.Close();
    // A short read leaves just the bytes that arrived. The max keeps a negative result from
    // becoming a huge size.
    aOut.resize(size_t(std::max(read, 0)));
    return 0;
}

bool InNorthAmericaAustraliaOrTaiwan(MGuidanceMap* aMap, const TPoint& aPoint) {
    if (!aMap) return false;
    const int32_t region = aMap->GetRegionOfPoint(aPoint);
    return region == 2 || region == 3 || region == 6 || region == 9 || aMap->IsInTaiwan(aPoint);
}

} // namespace

// The instruction index does not count as content, and lines past iLineCount are not looked at.
bool TSignpostTexts::Any() const {
    if (!iNumber.empty() || !iEntry.empty() || !iA.empty() || !iB.empty() || !iC.empty() || !iD.empty()) return true;
    for (int32_t i = 0; i < iLineCount; ++i)
        if (!iLines[i].empty()) return true;
    return false;
}

void CSignpost::SetDefaults() {
    std::copy(std::begin(KDefaultColours), std::end(KDefaultColours), iColours);
    iUpperCase = 0;
}

int32_t CSignpost::Init(MLaneGuidanceHost* aHost) {
    iHost = aHost;
    SetDefaults();
    // Without a current country the next SetCountry searches the new table instead of returning
    // early on an unchanged code.
    iCountry[0] = 0;
    ResetCache();
    return LoadColourTable(CFileManager::GetFilePath(KSignpostFileNumber));
}

int32_t CSignpost::LoadColourTable(const Tdes& aPath) {
    // Cleared before reading, so a failed load leaves no rows of the previous table.
    iTable.clear();
    std::string text;
    if (ReadWholeFile(aPath, text) != 0) return -1;
    ParseColourTable(text);
    return 0;
}

int32_t CSignpost::ParseColour(const std::string& aText, int32_t aDefault, const CPalette& aPalette) {
    struct TNamed {
        const char* iName;
        int32_t iIndex;
    };
    static const TNamed KNamed[] = {{"WHITE", 0}, {"BLACK", 215}, {"RED", 125}, {"YELLOW", 120}, {"ORANGE", 122},
                                    {"GREY", 220}};
    // BLUE and GREEN are matched through the palette, the names in KNamed have fixed indexes.
    // Names must match whole, without blanks around them.
    if (SameWithoutCase(aText, "BLUE")) return aPalette.NearestColour(33, 100, 176);
    if (SameWithoutCase(aText, "GREEN")) return aPalette.NearestColour(34, 144, 41);
    for (const TNamed& named : KNamed)
        if (SameWithoutCase(aText, named.iName)) return named.iIndex;
    // With no first comma, b becomes npos as well and the numbers are skipped. A fourth number
    // fails too: in "1,2,3,4" the last part is "3,4", which is not all digits.
    const size_t a = aText.find(','), b = a == std::string::npos ? a : aText.find(',', a + 1);
    int32_t r = 0, g = 0, bl = 0;
    if (b != std::string::npos && ColourPart(aText.substr(0, a), r) && ColourPart(aText.substr(a + 1, b - a - 1), g) &&
        ColourPart(aText.substr(b + 1), bl))
        return aPalette.NearestColour(r, g, bl);
    return aDefault;
}

void CSignpost::ParseColourTable(const std::string& aText) {
    iTable.clear();
    const CPalette palette;
    size_t at = 0;
    // The last line needs no newline: end becomes the text's size and at one more, which ends the
    // loop. After a final newline one empty line is read and skipped.
    while (at <= aText.size()) {
        size_t end = aText.find('\n', at);
        if (end == std::string::npos) end = aText.size();
        const std::string line = CleanLine(aText.substr(at, end - at));
        at = end + 1;
        if (line.size() <= 2 || line[0] == ';' || line.rfind("//", 0) == 0) continue;
        if (line.find("\"COUNTRY_NAME\"") != std::string::npos) continue;
        const std::vector<std::string> fields = QuotedFields(line);
        // The code must have three bytes, since exactly three are copied into the row below.
        if (fields.size() < 2 || fields[1].size() != 3) continue;
        TSignpostColor row{};
        std::copy(std::begin(KDefaultColours), std::end(KDefaultColours), row.iColours);
        // Colours start at the third field. In the header's sample row "GREEN" (field 2) goes to
        // slot 0 and "BLACK" (field 4) to slot 4. A missing field is passed as an empty text and
        // so gives the slot's default.
        for (size_t f = 0; f < std::size(KFieldSlots); ++f) {
            const int32_t slot = KFieldSlots[f];
            const std::string value = 2 + f < fields.size() ? fields[2 + f] : std::string();
            row.iColours[slot] = uint8_t(ParseColour(value, KDefaultColours[slot], palette));
        }
        // The nine colours fill fields 2 to 10, so the flag is field 11 and the pins' colour field
        // 12. A bare "0" there is no colour text; it gives the pins' default, which is 0 as well.
        const std::string flag = fields.size() > 11 ? fields[11] : std::string();
        row.iUpperCase = !flag.empty() && (flag[0] == '1' || flag[0] == 'T' || flag[0] == 'Y') ? 1 : 0;
        row.iColours[ESignPins] =
            uint8_t(ParseColour(fields.size() > 12 ? fields[12] : std::string(), KDefaultColours[ESignPins], palette));
        std::memcpy(row.iCode, fields[1].c_str(), 3);
        row.iCode[3] = 0;
        iTable.push_back(row);
    }
}

int32_t CSignpost::SetCountry(const char* aCode) {
    // Cut to three characters to leave room for the terminator in iCountry; null acts as an empty
    // code.
    const std::string code = aCode ? std::string(aCode).substr(0, 3) : std::string();
    // A country without a row returns 0 when it is chosen, but 1 when it is asked for again, as it
    // is then the current one.
    if (SameWithoutCase(code, iCountry)) return 1;
    std::memset(iCountry, 0, sizeof iCountry);
    std::memcpy(iCountry, code.c_str(), code.size());
    // Where a code has several rows, the first one counts.
    for (const TSignpostColor& row : iTable)
        if (SameWithoutCase(code, row.iCode)) {
            std::copy(std::begin(row.iColours), std::end(row.iColours), iColours);
            iUpperCase = row.iUpperCase;
            return 1;
        }
    SetDefaults();
    return 0;
}

void CSignpost::ResetCache() {
    iCachedInstruction = -1;
    iCachedGeneration = -1;
    iCached = TSignpostTexts();
}

int32_t CSignpost::GetSignpostTexts(TSignpostTexts& aOut) {
    aOut = TSignpostTexts();
    CInstructionBase* list = iHost ? iHost->Instructions() : nullptr;
    CRouteBase* route = list ? list->Route() : nullptr;
    const int32_t a = iHost ? iHost->CurrentInstructionIndex() : -1;
    if (!list || !route || !iHost->HasValidFix() || !iHost->IsFollowingRoute() || a < 0) {
        ResetCache();
        return 0;
    }
    // An index may mean another instruction in a changed route. The generation is stored after the
    // reset, which sets it to -1.
    if (route->GetGeneration() != iCachedGeneration) {
        ResetCache();
        iCachedGeneration = route->GetGeneration();
    }
    // Place name and road data are not asked again while the instruction stays the same, even if
    // the earlier result was empty.
    if (a == iCachedInstruction) {
        aOut = iCached;
        return aOut.Any() ? 1 : 0;
    }
    TSignpostTexts t;
    t.iInstruction = a;
    const int32_t n = list->FindSignpostNode(a);
    if (n >= 0) {
        std::string exit, destination;
        route->GetNodeRoadTexts(exit, t.iNumber, destination, nullptr, n);
        std::vector<int32_t> kinds;
        const char* text = route->Node(n).iSignpost;
        int32_t position = 0, kind = 0;
        std::string entry;
        while (text) {
            const int32_t before = position;
            const int32_t read = SignText::NextEntry(text, position, entry, kind, false);
            // An entry that does not move the position would repeat forever.
            if (position == before) break;
            if (!read || entry.empty()) continue;
            if (kind == 2) {
                if (!t.iEntry.empty()) t.iEntry += "/";
                t.iEntry += entry;
                continue;
            }
            // A place named twice (one name within the other) is one line;
            // the line of a plain entry takes the text of a numbered one.
            bool same = false;
            // For example, "Leeds" of kind 0 followed by "Leeds North" of kind 1 stays one line
            // and becomes "Leeds North"; if both are of kind 0, "Leeds" stays.
            for (int32_t l = 0; l < t.iLineCount && !same; ++l) {
                if (!Contains(entry, t.iLines[l]) && !Contains(t.iLines[l], entry)) continue;
                same = true;
                if (kind != 0 && kinds[size_t(l)] == 0) t.iLines[l] = entry;
            }
            // Further places are dropped once the lines are full. Kinds grows together with
            // iLineCount, so each line has its entry there.
            if (!same && t.iLineCount < TSignpostTexts::KMaxLines) {
                t.iLines[t.iLineCount++] = entry;
                kinds.push_back(kind);
            }
        }
    }
    const int32_t textKind = list->GetTextKind(a);
    if (textKind == ETextMotorwayExit || textKind == ETextMotorwayExitNumber) {
        list->GetSignpostText(a, t.iA, 4);
        list->GetSignpostText(a, t.iB, 2);
        list->GetSignpostText(a, t.iC, 0x04);
    }
    // Instructions of other text kinds come here with these texts still empty, so they always take
    // the road name.
    if ((t.iC.empty() && t.iB.empty()) || t.iB == t.iA) {
        t.iB = RoadNameOf(*list, a);
        list->GetSignpostText(a, t.iC, 32);
        if ((textKind == ETextMajorRoad || textKind == ETextMotorwayExitNumber) && t.iC.empty())
            list->GetSignpostText(a, t.iC, 0x04);
        Tbuf<256> here;
        iHost->CurrentPlaceName(here);
        char place[1024] = {};
        here.ToUtf8(place, int32_t(sizeof place));
        if (textKind != ETextMotorwayExit && SameWithoutCase(t.iB, place)) t.iB.clear();
        if (textKind == ETextMotorwayExit && !t.iB.empty()) {
            const std::string p(place);
            // A motorway exit loses its name when the place ends with it, as "Leeds" does in
            // "North Leeds". The size test comes first because the subtraction would otherwise
            // wrap.
            if (p.size() >= t.iB.size() && p.compare(p.size() - t.iB.size(), t.iB.size(), t.iB) == 0) t.iB.clear();
        }
        list->GetSignpostText(a, t.iD, 2);
        MGuidanceMap* map = list->Map();
        const int32_t roadClass = list->GetRoadClass(a), form = list->GetRoadForm(a);
        // With another text to show, the road name gives way if the road has flag 0x08, or if its
        // class or form is 0 on a map that is not Australia's. Without a map just the flag counts.
        if ((!t.iD.empty() || !t.iC.empty()) &&
            ((list->GetRoadFlag(a) & 0x08) || (map && !map->IsAustraliaMap() && (roadClass == 0 || form == 0))))
            t.iB.clear();
    }
    const TPoint position = list->GetInstructionPosition(a, 0);
    bool numberSet = n >= 0 && !t.iNumber.empty();
    // No node carries a signpost: the board is made up from the instruction's own texts, iC as
    // number, iB as line and iA as entry.
    if (n < 0) {
        Tbuf<64> unnamed;
        iHost->Text(KTextUnnamedRoad, unnamed);
        char unnamedText[256] = {};
        unnamed.ToUtf8(unnamedText, int32_t(sizeof unnamedText));
        if (SameWithoutCase(t.iB, unnamedText)) t.iB.clear();
        if (!t.iC.empty()) {
            t.iNumber = t.iC;
            numberSet = true;
        }
        if (!t.iB.empty()) {
            t.iLines[0] = t.iB;
            t.iLineCount = 1;
        }
        if (!t.iA.empty()) t.iEntry = t.iA;
    }
    // Done after the lines are set, so that a borrowed text does not become a line too.
    if (t.iB.empty()) t.iB = !t.iEntry.empty() ? t.iEntry : !t.iA.empty() ? t.iA : t.iD;
    // Here nothing but the number is left, as an empty iB means that iEntry, iA and iD are empty
    // as well. Outside the listed regions it is cleared, and the result is 0.
    if (n < 0 && numberSet && t.iB.empty() && !t.iC.empty() &&
        !InNorthAmericaAustraliaOrTaiwan(list->Map(), position)) {
        t.iNumber.clear();
        t.iC.clear();
    }
    iCached = t;
    iCachedInstruction = a;
    aOut = t;
    return t.Any() ? 1 : 0;
}
