/*
 * Keeps the corrections made to a map as records in two stores, the user's and a shared one, and
 * turns them into an index that the map applies. An add operation builds a record, resolves its
 * roads to node pairs where it has roads, and passes it to Store, which appends, saves and then
 * calls Rebuild. Rebuild makes the whole correction set anew from the two stores, filtered by the
 * type and trust masks, and replaces what the index held. Deleted points of interest bypass the
 * index: IsPoiDeleted searches the records directly. Init must come first, and DetachMap has to be
 * called when the map goes, because the index belongs to the map.
 */
#include "poi/corrections/MapCorrections.h"

#include <ctime>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/records/MapPatchIndex.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"
#include "poi/PoiText.h"

namespace {

constexpr int32_t KIndexUnits = 4;
constexpr int32_t KDeletedPoiMetres = 20;

// A clock that fails (time returns -1) gives 0 here rather than a huge unsigned value, which would
// make the record look like the newest.
uint32_t Now() {
    const std::time_t now = std::time(nullptr);
    return now > 0 ? uint32_t(now) : 0;
}

// Reports and marked locations share the user's store with the corrections but change nothing on
// the map. Rebuild, NthOfKind with kind 1, DeleteOldestCorrection and CorrectionCount rely on this
// same test, so their ideas of a correction agree.
bool IsCorrection(uint8_t aType) { return aType != EPatchReport && aType != EPatchMarkedLocation; }

} // namespace

CMapCorrections::CMapCorrections() = default;

CMapCorrections::~CMapCorrections() {
    // The index belongs to the map, which may be gone already.
    delete iUser;
    delete iServer;
}

// Loads the two stores, then gives the map an empty index and fills it through Rebuild. A refused
// store does not make Init fail: its message goes into iError, the store object stays, and Rebuild
// passes over it. Calling it again replaces both stores, so references taken from UserStore or
// ServerStore are then no longer valid.
int32_t CMapCorrections::Init(const Tdes& aFolder, CData& aMap, int32_t aTypeMask) {
    iTypeMask = aTypeMask;
    iError.clear();
    Tbuf<512> path;
    path.Copy(aFolder);
    path.AppendZ(Tptr("userpatch.dat"));
    delete iUser;
    iUser = new CMapPatchStore(path);
    path.Copy(aFolder);
    path.AppendZ(Tptr("mapserverpatch.dat"));
    delete iServer;
    iServer = new CMapPatchStore(path);
    if (!iUser || !iServer) return KErrCorrections;
    if (iUser->Load() == KErrCorrupt) iError += "userpatch.dat: refused: " + iUser->Error() + "\n";
    if (iServer->Load() == KErrCorrupt) iError += "mapserverpatch.dat: refused: " + iServer->Error() + "\n";
    iIndex = new CMapPatchIndex(aMap.BlockPool(), KIndexUnits);
    if (!iIndex) return KErrCorrections;
    // Set before Rebuild, because AddRestrictionCodes looks up line numbers in the map and yields
    // nothing while iMap is null.
    iMap = &aMap;
    aMap.SetPatchIndex(iIndex);
    Rebuild();
    return KErrNone;
}

// Forgets both pointers without deleting anything. Afterwards Rebuild returns at once and Resolve
// fails with KErrBadInput, so corrections of roads are refused, while records without roads, such
// as marked locations, can still be stored.
void CMapCorrections::DetachMap() {
    iMap = nullptr;
    iIndex = nullptr;
}

// Builds a complete new set each time instead of altering the old one, so a deleted record or a
// type switched off disappears simply by not being added. Types without a case below, such as
// points of interest, put nothing into the index.
void CMapCorrections::Rebuild() {
    if (!iIndex) return;
    TMapPatchSet set;
    // Name ids are handed out afresh on each rebuild and run on across both stores, so two names
    // never share one. They are not stable: the same record can get another id after a change, so
    // an id must not be kept outside the set.
    int32_t nextName = KFirstPatchNameId;
    for (CMapPatchStore* store : {iServer, iUser}) {
        if (!store || store->Refused()) continue;
        const int32_t shared = store == iServer ? 1 : 0;
        // A store counts as trusted when at least one bit of its group is set; the finer sources
        // within 0x5F are not told apart here. With a mask of 0x80 the shared store is skipped and
        // the user's is applied.
        if (!(iTrustMask & (shared ? KTrustOthers : KTrustOwn))) continue;
        for (const TPatchRecord& r : store->Records()) {
            if (!IsCorrection(r.iType) || !(iTypeMask & (1 << r.iType))) continue;
            const auto lines = r.Lines();
            // One record may cover several lines, and the index wants a patch for each, so the
            // same type and value are repeated for every node pair.
            auto addLines = [&](int32_t aType, int32_t aValue) {
                for (const auto& [a, b] : lines) {
                    TLinePatch patch;
                    patch.iNodeA = a;
                    patch.iNodeB = b;
                    patch.iType = aType;
                    patch.iValue = aValue;
                    patch.iShared = shared;
                    set.iLines.push_back(patch);
                }
            };
            switch (r.iType) {
            case EPatchLine: addLines(ELinePatchDirection, r.iValue); break;
            case EPatchSpeed: addLines(ELinePatchSpeed, r.iValue); break;
            case EPatchStreetName: {
                TNamePatch name;
                name.iId = nextName++;
                name.iText = r.Text(EFieldName);
                int32_t language = 0;
                const std::string code = r.Text(EFieldName, 1);
                // Packs the code's letters into a number, first letter highest, undoing what
                // AddStreetNameCorrection does: "EN" gives 0x45 * 256 + 0x4E = 0x454E. An empty
                // code gives 0.
                for (char c : code) language = language * 256 + uint8_t(c);
                name.iLanguage = language;
                name.iCities = r.Words(EFieldCities);
                set.iNames.push_back(name);
                // The lines carry the id of the name, not its text; the id ties them to the entry
                // just added to iNames.
                addLines(ELinePatchName, name.iId);
                break;
            }
            case EPatchRoundabout: {
                addLines(ELinePatchRoundabout, r.iValue);
                TPoint at;
                int32_t node = -1;
                // The crossing gets its own patch when the record says the lines are a roundabout
                // and holds both a position and a node number. A value of 0 reaches the lines
                // alone.
                if (r.iValue && r.Point(EFieldPosition, at) && r.Word(EFieldCategory, node) && node >= 0) {
                    TNodePatch patch;
                    patch.iNode = node;
                    patch.iRecord[0] = uint32_t(at.x);
                    patch.iRecord[1] = uint32_t(at.y);
                    patch.iRecord[2] = 1;
                    set.iNodes.push_back(patch);
                }
                break;
            }
            // The stored value is 1 for a turn that is allowed again and 0 for a forbidden one,
            // hence the comparison with 0.
            case EPatchTurnRestriction: AddRestrictionCodes(lines, r.iValue == 0, shared, set.iRestrictions); break;
            default: break;
            }
        }
    }
    iIndex->SetCorrections(std::move(set));
}

// A turn over the lines (node pairs, one after the other through the
// crossings) becomes a code on its last line, read at that line's far end,
// that names the lines back to the start (for a search against the
// traffic), and one on its first line at its own node naming the lines on
// to the end (for a search along it): the forms in which the map stores its
// own restrictions. A turn whose lines do not meet, or which a code cannot
// name, is left out.
void CMapCorrections::AddRestrictionCodes(const std::vector<std::pair<int32_t, int32_t>>& aLines, bool aForbidden,
                                          int32_t aShared, std::vector<TRestrictionPatch>& aOut) const {
    const size_t m = aLines.size();
    // A turn needs two lines at least. Nine is the most a code can hold: it names every line but
    // the carrier, four bits each, so eight lines fill its 32 bits.
    if (!iMap || m < 2 || m > 9) return;
    auto shares = [](const std::pair<int32_t, int32_t>& a, int32_t aNode) { return a.first == aNode || a.second == aNode; };
    // The nodes of the turn, whichever way round each line was given.
    std::vector<int32_t> nodes;
    // Finds the node where each line meets the next. Lines (2,1), (2,3), (4,3) join at 2 and then
    // at 3, so nodes becomes 1, 2, 3 and, after the loop, 4: one node more than there are lines.
    // For line i, nodes[i] is where the turn enters it and nodes[i + 1] where it leaves.
    for (size_t i = 0; i + 1 < m; ++i) {
        const auto& a = aLines[i];
        const auto& b = aLines[i + 1];
        const int32_t join = shares(b, a.second) ? a.second : shares(b, a.first) ? a.first : -1;
        if (join < 0) return;
        // The first line has no earlier node to go by, so its start is the end that is not the
        // join. For later lines the join must differ from the node they were entered by: (1,2),
        // (2,3), (2,5) would leave the second line at 2 again and is dropped.
        if (i == 0) nodes.push_back(join == a.second ? a.first : a.second);
        else if (nodes.back() == join) return;  // a line that leads back
        nodes.push_back(join);
    }
    const auto& last = aLines[m - 1];
    nodes.push_back(last.first == nodes.back() ? last.second : last.first);
    // With nodes 1, 2, 3, 4, group 0 names 3 to 2 and then 2 to 1, and is carried by the last line
    // seen from node 4. Group 1 names 2 to 3 and then 3 to 4, and is carried by the first line
    // seen from node 1.
    for (int32_t group = 0; group < 2; ++group) {
        uint32_t code = 0;
        for (size_t k = 0; k + 1 < m; ++k) {
            // Group 0 walks back from the far end of the last line, group 1
            // on from the first line's far end.
            const size_t i = group == 0 ? m - 1 - k : k + 1;
            const int32_t index = iMap->FindLineIndexAtNode(nodes[i], nodes[group == 0 ? i - 1 : i + 1]);
            if (index < 0 || index > 12) return;
            // One is added so that line number 0 differs from an unused place, and the first line
            // named takes the lowest four bits. Numbers 2 and then 0 give 3 | 1 << 4 = 0x13. The
            // limit of 12 above keeps each entry at 13 or less, within its four bits.
            code |= uint32_t(index + 1) << (4 * k);
        }
        const int32_t carrier = group == 0 ? nodes[m] : nodes[0];
        const int32_t to = group == 0 ? nodes[m - 1] : nodes[1];
        const int32_t at = iMap->FindLineIndexAtNode(carrier, to);
        if (at < 0) return;
        TRestrictionPatch patch;
        patch.iLine = MakeRoadID(carrier, at);
        patch.iTo = to;
        patch.iGroup = group;
        patch.iKey = {-1, code};
        patch.iValue = aForbidden ? 1 : 0;
        patch.iShared = aShared;
        aOut.push_back(patch);
    }
}

// Turns road references into pairs of start and end node, the form in which records keep lines.
// The low 28 bits of a reference are its start node; the end node comes from the map. One unknown
// road fails the whole call, and aOut may then already hold the pairs before it, so callers drop
// it on an error.
int32_t CMapCorrections::Resolve(const TRoadID* aRoads, int32_t aCount, std::vector<std::pair<int32_t, int32_t>>& aOut) {
    if (!iMap || !aRoads || aCount <= 0) return KErrBadInput;
    for (int32_t i = 0; i < aCount; ++i) {
        const int32_t from = int32_t(aRoads[i] & 0x0FFFFFFFu);
        const int32_t to = iMap->GetRoadEndNode(&aRoads[i]);
        if (to < 0) return KErrBadInput;
        aOut.emplace_back(from, to);
    }
    return KErrNone;
}

// The one way by which records enter the user's store. The result is the record's place among
// records of all kinds, not the index within one kind that DeleteRecord and LoadMarkedLocation
// take, and it shifts when an earlier record is deleted.
int32_t CMapCorrections::Store(TPatchRecord aRecord) {
    if (!iUser) return KErrNotReady;
    // Nothing is added to a refused store, so the file that could not be read is not saved over.
    if (iUser->Refused()) return KErrCorrupt;
    if (!aRecord.iTime) aRecord.iTime = Now();
    iUser->Records().push_back(std::move(aRecord));
    if (const int32_t saved = iUser->Save(); saved != KErrNone) {
        // Takes the record out again, so that memory and file stay alike and the caller's error
        // means nothing was added. Rebuild comes after the save for the same reason: the index
        // does not show an unsaved record.
        iUser->Records().pop_back();
        return saved;
    }
    Rebuild();
    return int32_t(iUser->Records().size()) - 1;
}

int32_t CMapCorrections::AddLineCorrection(int32_t aValue, int32_t aShare, int32_t aFlags, int32_t* aOutIds,
                                           const TRoadID* aRoads, int32_t aCount) {
    std::vector<std::pair<int32_t, int32_t>> lines;
    if (const int32_t error = Resolve(aRoads, aCount, lines); error != KErrNone) return error;
    TPatchRecord r;
    r.iType = EPatchLine;
    r.iShare = uint8_t(aShare);
    r.iFlags = uint32_t(aFlags);
    // Keeps the two direction bits and drops the rest: 0x1B is stored as 0x18, closed.
    r.iValue = aValue & 0x18;
    r.AddLines(lines);
    const int32_t index = Store(std::move(r));
    if (aOutIds && index >= 0) aOutIds[0] = index;
    return index;
}

int32_t CMapCorrections::AddSpeedCorrection(int32_t aSpeed, int32_t aShare, int32_t aFlags, int32_t* aOutIds,
                                            const TRoadID* aRoads, int32_t aCount) {
    if (aSpeed < 0 || aSpeed > 255) return KErrArgument;
    std::vector<std::pair<int32_t, int32_t>> lines;
    if (const int32_t error = Resolve(aRoads, aCount, lines); error != KErrNone) return error;
    TPatchRecord r;
    r.iType = EPatchSpeed;
    r.iShare = uint8_t(aShare);
    r.iFlags = uint32_t(aFlags);
    r.iValue = aSpeed;
    r.AddLines(lines);
    const int32_t index = Store(std::move(r));
    if (aOutIds && index >= 0) aOutIds[0] = index;
    return index;
}

// Name and language code go in as two texts under the same field, EFieldName. Rebuild reads them
// by position, the name first and the code second, so their order must not change, and the code is
// added even when it is empty.
int32_t CMapCorrections::AddStreetNameCorrection(const int32_t* aAreaIds, int32_t aAreaCount, const Tdes& aName,
                                                 int32_t aLanguage, int32_t aShare, int32_t aFlags,
                                                 const TRoadID* aRoads, int32_t aCount) {
    const std::string name = PoiUtf8(aName);
    if (name.empty()) return KErrBadInput;
    std::vector<std::pair<int32_t, int32_t>> lines;
    if (const int32_t error = Resolve(aRoads, aCount, lines); error != KErrNone) return error;
    TPatchRecord r;
    r.iType = EPatchStreetName;
    r.iShare = uint8_t(aShare);
    r.iFlags = uint32_t(aFlags);
    r.AddLines(lines);
    r.AddText(EFieldName, name);
    std::string language;
    // Takes the language number apart from its highest byte down and leaves out zero bytes:
    // 0x0000454E becomes "EN", two letters instead of four bytes.
    for (int shift = 24; shift >= 0; shift -= 8)
        if (uint8_t(aLanguage >> shift)) language.push_back(char(uint8_t(aLanguage >> shift)));
    r.AddText(EFieldName, language);
    std::string cities;
    // Each area id is written as four bytes, lowest first, whatever the machine's own byte order:
    // 0x01020304 becomes 04 03 02 01. A null aAreaIds gives no cities, and the field is then left
    // out.
    for (int32_t i = 0; aAreaIds && i < aAreaCount; ++i)
        for (int k = 0; k < 4; ++k) cities.push_back(char(uint32_t(aAreaIds[i]) >> (8 * k)));
    if (!cities.empty()) r.AddText(EFieldCities, cities);
    return Store(std::move(r));
}

int32_t CMapCorrections::AddRoundaboutCorrection(const TNodeRec& aCrossing, int32_t aValue, int32_t aShare,
                                                 int32_t aFlags, const TRoadID* aRoads, int32_t aCount) {
    std::vector<std::pair<int32_t, int32_t>> lines;
    if (const int32_t error = Resolve(aRoads, aCount, lines); error != KErrNone) return error;
    TPatchRecord r;
    r.iType = EPatchRoundabout;
    r.iShare = uint8_t(aShare);
    r.iFlags = uint32_t(aFlags);
    r.iValue = aValue ? 1 : 0;
    r.AddLines(lines);
    r.AddPoint(EFieldPosition, TPoint(aCrossing.iX, aCrossing.iY));
    // The crossing's node number is kept in the category field; Rebuild reads it from there to
    // patch the node.
    r.AddWord(EFieldCategory, aCrossing.iId);
    return Store(std::move(r));
}

// The roads must be given in driving order, as AddRestrictionCodes joins each to the next.
// aShowPoint is stored with the record but plays no part in working out the codes.
int32_t CMapCorrections::AddTurnRestriction(const TPoint& aShowPoint, const TRoadID* aRoads, int32_t aCount,
                                            int32_t aShare, int32_t aFlags, int32_t* aOutIds, int32_t aAllowed) {
    std::vector<std::pair<int32_t, int32_t>> lines;
    if (aCount < 2) return KErrBadInput;
    if (const int32_t error = Resolve(aRoads, aCount, lines); error != KErrNone) return error;
    TPatchRecord r;
    r.iType = EPatchTurnRestriction;
    r.iShare = uint8_t(aShare);
    r.iFlags = uint32_t(aFlags);
    r.iValue = aAllowed ? 1 : 0;
    r.AddLines(lines);
    r.AddPoint(EFieldPosition, aShowPoint);
    const int32_t index = Store(std::move(r));
    if (aOutIds && index >= 0) aOutIds[0] = index;
    return index;
}

int32_t CMapCorrections::AddPoi(int32_t aCategory, const TPoint& aPoint, const Tdes& aName, const Tdes& aPhone,
                                int32_t aShare, int32_t aFlags) {
    if (aName.Length() == 0) return KErrBadInput;
    TPatchRecord r;
    r.iType = EPatchPoi;
    // The operation tells the three kinds of point record apart: 1 adds, 2 deletes and 3 changes.
    // IsPoiDeleted looks for 2.
    r.iOperation = 1;
    r.iShare = uint8_t(aShare);
    r.iFlags = uint32_t(aFlags);
    r.AddPoint(EFieldPosition, aPoint);
    r.AddWord(EFieldCategory, aCategory);
    r.AddText(EFieldPoiName, PoiUtf8(aName));
    if (aPhone.Length()) r.AddText(EFieldPhone, PoiUtf8(aPhone));
    return Store(std::move(r));
}

int32_t CMapCorrections::DeletePoi(const TPoint& aPoint, const Tdes& aName, int32_t aCategory, int32_t aShare,
                                   int32_t aFlags) {
    TPatchRecord r;
    r.iType = EPatchPoi;
    r.iOperation = 2;
    r.iShare = uint8_t(aShare);
    r.iFlags = uint32_t(aFlags);
    r.AddPoint(EFieldPosition, aPoint);
    r.AddWord(EFieldCategory, aCategory);
    r.AddText(EFieldPoiName, PoiUtf8(aName));
    return Store(std::move(r));
}

// The record holds the old position, category and name to identify the point, and after them the
// new values whose bits are set in aChanged. The old name goes under EFieldTitle, which leaves
// EFieldPoiName for the new one.
int32_t CMapCorrections::FixPoi(const TPoint& aOld, const Tdes& aOldName, int32_t aCategory, int32_t aChanged,
                                int32_t aNewCategory, const TPoint& aNewPoint, const Tdes& aName, const Tdes& aPhone,
                                int32_t aShare, int32_t aFlags) {
    TPatchRecord r;
    r.iType = EPatchPoi;
    r.iOperation = 3;
    r.iShare = uint8_t(aShare);
    r.iFlags = uint32_t(aFlags);
    r.AddPoint(EFieldPosition, aOld);
    r.AddWord(EFieldCategory, aCategory);
    r.AddText(EFieldTitle, PoiUtf8(aOldName));
    r.AddWord(EFieldChanged, aChanged);
    if (aChanged & 0x10) r.AddText(EFieldPoiName, PoiUtf8(aName));
    if (aChanged & 0x20) r.AddText(EFieldPhone, PoiUtf8(aPhone));
    if (aChanged & 0x40) r.AddPoint(EFieldSecondPosition, aNewPoint);
    // The second entry under EFieldCategory. The old category is written first, so order alone
    // tells the two apart.
    if (aChanged & 0x80) r.AddWord(EFieldCategory, aNewCategory);
    return Store(std::move(r));
}

// Compares a point with the delete records of both stores. Category and name must be equal, the
// name exactly as UTF-8, but the position may be up to and including 20 metres off. With point
// corrections switched off in the type mask, no point counts as deleted.
bool CMapCorrections::IsPoiDeleted(int32_t aCategoryId, const TPoint& aPosition, const Tdes& aName) {
    if (!(iTypeMask & (1 << EPatchPoi))) return false;
    const std::string name = PoiUtf8(aName);
    for (CMapPatchStore* store : {iUser, iServer}) {
        if (!store || store->Refused()) continue;
        for (const TPatchRecord& r : store->Records()) {
            if (r.iType != EPatchPoi || r.iOperation != 2) continue;
            int32_t category = 0;
            TPoint at;
            if (!r.Word(EFieldCategory, category) || category != aCategoryId || !r.Point(EFieldPosition, at)) continue;
            if (MapDistance(at, aPosition) <= KDeletedPoiMetres && r.Text(EFieldPoiName) == name) return true;
        }
    }
    return false;
}

// Starts a report in iReport, outside the store, where the AddReport methods add to it until
// FinishErrorReport stores it. Beginning again discards a report that was not finished.
int32_t CMapCorrections::BeginErrorReport(int32_t aType, const TLocation& aLocation) {
    iReport = TPatchRecord();
    iReport.iType = EPatchReport;
    iReport.iShare = EShareReport;
    iReport.iValue = aType;
    iReport.AddPoint(EFieldPosition, aLocation.iPoint);
    iReport.AddPoint(EFieldSecondPosition, aLocation.iEntered);
    if (aLocation.IsOnLine()) iReport.AddLines({{aLocation.iLine.iFrom, aLocation.iLine.iTo}});
    iReportOpen = true;
    return 1;
}

int32_t CMapCorrections::AddReportText(uint8_t aField, const Tdes& aText) {
    if (!iReportOpen || aText.Length() == 0) return 0;
    iReport.AddText(aField, PoiUtf8(aText));
    return 1;
}

int32_t CMapCorrections::AddReportValue(uint8_t aField, int32_t aValue) {
    if (!iReportOpen) return 0;
    // These fields hold one byte, so higher bits are lost: 300 would be stored as 44. Other fields
    // keep the whole 32 bits.
    if (aField == EFieldByte || aField == EFieldStreetType || aField == EFieldLanes || aField == EFieldToll)
        iReport.AddByte(aField, uint8_t(aValue));
    else
        iReport.AddWord(aField, aValue);
    return 1;
}

int32_t CMapCorrections::AddReportPosition(uint8_t aField, const TPoint& aPoint) {
    if (!iReportOpen) return 0;
    iReport.AddPoint(aField, aPoint);
    return 1;
}

int32_t CMapCorrections::FinishErrorReport(int32_t aVehicleFlags) {
    if (!iReportOpen) return -1;
    // Closed before storing, so a report whose save fails cannot be finished a second time; it has
    // to be begun again.
    iReportOpen = false;
    iReport.iFlags = uint32_t(aVehicleFlags);
    const int32_t index = Store(iReport);
    return index < 0 ? -1 : index;
}

int32_t CMapCorrections::AddMarkedLocation(const TLocation& aLocation) {
    TPatchRecord r;
    r.iType = EPatchMarkedLocation;
    r.AddPoint(EFieldPosition, aLocation.iPoint);
    r.AddPoint(EFieldSecondPosition, aLocation.iEntered);
    r.AddText(EFieldTitle, PoiUtf8(aLocation.iTitle));
    return Store(std::move(r));
}

// Translates an index within one kind into a place in the store. In a store of mark, speed, mark,
// index 1 of kind 0 gives place 2, and index 0 of kind 1 gives place 1. Values of aKind other than
// 0 and 2 mean corrections; -1 means there are not that many.
int32_t CMapCorrections::NthOfKind(int32_t aKind, int32_t aIndex) const {
    if (aIndex < 0) return -1;
    const auto& records = iUser->Records();
    for (size_t i = 0; i < records.size(); ++i) {
        const uint8_t type = records[i].iType;
        const bool match = aKind == 0 ? type == EPatchMarkedLocation : aKind == 2 ? type == EPatchReport : IsCorrection(type);
        if (match && aIndex-- == 0) return int32_t(i);
    }
    return -1;
}

int32_t CMapCorrections::MarkedLocationCount() const { return iUser ? iUser->CountOfType(EPatchMarkedLocation) : 0; }

int32_t CMapCorrections::LoadMarkedLocation(int32_t aIndex, TLocation& aOut) const {
    const int32_t at = iUser ? NthOfKind(0, aIndex) : -1;
    if (at < 0) return 0;
    const TPatchRecord& r = iUser->Records()[size_t(at)];
    // Reached once the record is found, so aOut keeps its old content when 0 is returned.
    aOut.Reset();
    TPoint point, entered;
    r.Point(EFieldPosition, point);
    // A record without the second position uses the main one for both.
    if (!r.Point(EFieldSecondPosition, entered)) entered = point;
    Tbuf<256> title;
    PoiFromUtf8(r.Text(EFieldTitle), title);
    aOut.SetPosition(point, 0, &title);
    aOut.iEntered = entered;
    return 1;
}

int32_t CMapCorrections::RemoveMarkedLocation(int32_t aIndex) { return DeleteRecord(0, aIndex); }

int32_t CMapCorrections::DeleteRecord(int32_t aKind, int32_t aIndex) {
    if (!iUser || iUser->Refused()) return KErrNotFound;
    const int32_t at = NthOfKind(aKind, aIndex);
    if (at < 0) return KErrNotFound;
    std::vector<TPatchRecord>& records = iUser->Records();
    // A copy, since erase destroys the original. If the save fails it goes back to the same place,
    // which keeps the indexes of the other records as they were.
    const TPatchRecord kept = records[size_t(at)];
    records.erase(records.begin() + at);
    if (iUser->Save() != KErrNone) {
        records.insert(records.begin() + at, kept);
        return KErrNotFound;
    }
    Rebuild();
    return KErrNone;
}

// Finds the correction with the smallest time; of several with the same time, the first in the
// store goes.
int32_t CMapCorrections::DeleteOldestCorrection(int32_t /*aKind*/) {
    if (!iUser) return KErrNotFound;
    int32_t oldest = -1, index = -1, n = 0;
    uint32_t time = 0xFFFFFFFFu;
    for (const TPatchRecord& r : iUser->Records()) {
        if (!IsCorrection(r.iType)) continue;
        if (r.iTime < time) time = r.iTime, oldest = n;
        // Counts corrections alone, because DeleteRecord expects an index within the kind. In a
        // store of mark, speed (time 50), line (time 40), the oldest is number 1, which NthOfKind
        // turns into place 2.
        ++n;
    }
    index = oldest;
    return index < 0 ? KErrNotFound : DeleteRecord(1, index);
}

void CMapCorrections::SetEnabledCorrectionTypes(int32_t aMask) {
    iTypeMask = aMask;
    Rebuild();
}

// Sets the bits a level includes and clears those above it, leaving other bits, such as 0x20, as
// they were. From 0xDF the levels 0 to 3 give 0xC1, 0xC3, 0xC7 and 0xDF. A level outside 0 to 2
// counts as the highest.
int32_t CMapCorrections::TrustMaskOfLevel(int32_t aLevel, int32_t aMask) {
    constexpr int32_t KBase = 0xC3, KMany = 0x04, KSome = 0x18;
    switch (aLevel) {
        case 0: return ((aMask & ~KBase) | 0xC1) & ~(KMany | KSome);
        case 1: return (aMask | KBase) & ~(KMany | KSome);
        case 2: return ((aMask | KBase | KMany) & ~KSome);
        default: return aMask | KBase | KMany | KSome;
    }
}

// Tests from the highest level down, since a higher level's mask also has the bits of the lower
// ones: 0xC7 has 0x02 and 0x04 set and must give 2, not 1.
int32_t CMapCorrections::TrustLevelOfMask(int32_t aMask) {
    if (aMask & 0x18) return 3;
    if (aMask & 0x04) return 2;
    if (aMask & 0x02) return 1;
    return 0;
}

void CMapCorrections::ApplyTrustMask(int32_t aMask) {
    // An unchanged mask would give the same set, so the rebuild is spared.
    if (aMask == iTrustMask) return;
    iTrustMask = aMask;
    Rebuild();
}

int32_t CMapCorrections::GetServerCorrectionTypes() const {
    int32_t types = 0;
    if (iServer && !iServer->Refused())
        for (const TPatchRecord& r : iServer->Records()) types |= 1 << r.iType;
    return types;
}

// Switches records between the two share states and leaves others, such as those of error reports,
// alone. The index does not depend on the share state, so no rebuild follows.
int32_t CMapCorrections::SetSharingAllowed(int32_t aAllowed) {
    if (!iUser || iUser->Refused()) return 0;
    // A full copy, because after a failed save the changed records could not be told from those
    // that already had the new state.
    std::vector<TPatchRecord> before = iUser->Records();
    for (TPatchRecord& r : iUser->Records()) {
        if (aAllowed && r.iShare == EShareIfAllowed) r.iShare = EShareToSend;
        else if (!aAllowed && r.iShare == EShareToSend) r.iShare = EShareIfAllowed;
    }
    if (iUser->Save() != KErrNone) {
        iUser->Records() = std::move(before);
        return 0;
    }
    return 1;
}

int32_t CMapCorrections::CorrectionCount() const {
    int32_t n = 0;
    for (const TPatchRecord& r : iUser->Records()) n += IsCorrection(r.iType) ? 1 : 0;
    return n;
}
