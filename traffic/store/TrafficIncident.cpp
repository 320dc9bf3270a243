#include "traffic/store/TrafficIncident.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/views/TrafficMap.h"
#include "foundation/active/Errors.h"
#include "traffic/store/TrafficServices.h"

namespace {

constexpr int32_t KBoundsMargin = 200;

void CopyTrimmed(Tdes& aOut, const Tdes& aIn) {
    aOut.Copy(aIn);
    aOut.Trim();
}

// Reads the line from node aA to node aB: 0, or negative.
int32_t ReadLineBetween(MTrafficMap& aMap, int32_t aA, int32_t aB, TLineRec& aOut) {
    TNodeRec node;
    if (!aMap.Graph().ReadNode(aA, &node)) return KErrMapRead;
    const int32_t index = aMap.Routes().ReadLineTo(aOut, node, aB, ELineReadPlain);
    return index < 0 ? index : 0;
}

// The first text a line of the location gives through aText.
template <class F> void FirstLineText(std::string& aOut, const CTrafficIncident& aIncident, MTrafficMap& aMap,
                                      F&& aText) {
    aOut.clear();
    if (aIncident.iNodeCount < 2 || !aIncident.iNodes) return;
    for (int32_t i = 0; i + 1 < aIncident.iNodeCount; ++i) {
        TLineRec line;
        if (ReadLineBetween(aMap, aIncident.iNodes[i], aIncident.iNodes[i + 1], line) != 0) continue;
        std::string text;
        const int32_t n = aText(line, text);
        aMap.Routes().ReleaseLine(line);
        if (n > 0 && !text.empty()) {
            aOut = text;
            return;
        }
    }
}

void WritePoint(MTrafficScriptWriter& aOut, const char* aSection, const TPoint& aPoint) {
    aOut.BeginSection(aSection);
    aOut.WriteInt("x", aPoint.x);
    aOut.WriteInt("y", aPoint.y);
    aOut.EndSection();
}

}  // namespace

const char* IncidentCategoryTextId(int32_t aKind) {
    static const char* const KIds[] = {"StrTTIServerCategory00", "StrTTIServerCategory01", "StrTTIServerCategory02",
                                       "StrTTIServerCategory03", "StrTTIServerCategory04", "StrTTIServerCategory05",
                                       "StrTTIServerCategory06", "StrTTIServerCategory07", "StrTTIServerCategory08",
                                       "StrTTIServerCategory09", "StrTTIServerCategory10"};
    return KIds[aKind >= 1 && aKind <= 10 ? aKind : 0];
}

int32_t FillIncidentText(const TTrafficIncidentDetails& aSource, CTrafficIncident& aIncident,
                         MTrafficEnvironment& aTexts) {
    if (!aIncident.iTexts) {
        aIncident.iTexts = new (std::nothrow) TTrafficIncidentTexts;
        if (!aIncident.iTexts) return KErrNoMemory;
    }
    TTrafficIncidentTexts& t = *aIncident.iTexts;
    CopyTrimmed(t.iReason, aSource.iReason);
    CopyTrimmed(t.iFrom, aSource.iFrom);
    CopyTrimmed(t.iTo, aSource.iTo);
    CopyTrimmed(t.iDescription, aSource.iDescription);
    const std::string none = aTexts.Text("StrTrafficDataNone");
    if (t.iDescription.Length() == 0 || none == t.iDescription.PtrZ())
        t.iDescription.CopyZ(aTexts.Text(IncidentCategoryTextId(aIncident.iKind)).c_str());
    return 0;
}

void IncidentRoadNumber(std::string& aOut, const CTrafficIncident& aIncident, MTrafficMap& aMap) {
    FirstLineText(aOut, aIncident, aMap,
                  [&](TLineRec& aLine, std::string& aText) { return aMap.Routes().LineRoadNumber(aLine, aText); });
}

void IncidentRoadName(std::string& aOut, const CTrafficIncident& aIncident, MTrafficMap& aMap) {
    FirstLineText(aOut, aIncident, aMap,
                  [&](TLineRec& aLine, std::string& aText) { return aMap.Routes().LineName(aLine, aText); });
}

int32_t ComputeIncidentBounds(CTrafficIncident& aIncident, MTrafficMap& aMap) {
    if (aIncident.iNodeCount <= 0 || !aIncident.iNodes) return 0;
    bool any = false;
    TRect box;
    for (int32_t i = 0; i < aIncident.iNodeCount; ++i) {
        TNodeRec node;
        if (!aMap.Graph().ReadNode(aIncident.iNodes[i], &node)) continue;
        const TPoint p(node.iX, node.iY);
        if (!any) box = TRect(p.x, p.y, p.x, p.y);
        else box.Include(p);
        any = true;
    }
    if (!any) return 0;
    box.Grow(KBoundsMargin, KBoundsMargin);
    aIncident.iBounds = box;
    return 1;
}

int32_t RoundedSpeed(const CTrafficIncident& aIncident) {
    if (aIncident.iAbsoluteSpeed) return (int32_t(aIncident.iSpeed) + 50) / 100;
    return (int32_t(aIncident.iFreeFlowSpeed) * aIncident.iSpeed / 100 + 50) / 100;
}

void WriteIncident(MTrafficScriptWriter& aOut, const CTrafficIncident& aIncident) {
    const CTrafficIncident& n = aIncident;
    aOut.WriteInt("incident_id", int32_t(n.ExportedId()));
    aOut.WriteInt("incident_server_id", int32_t(n.iId & 0xFFFFFF));
    aOut.WriteBool("is_visible", n.iVisible);
    aOut.WriteInt("length", n.iAffectedLength);
    aOut.WriteInt("incident_total_delay", n.iDelay);
    aOut.WriteInt("direction", n.iDirection);
    aOut.WriteInt("server_categ", n.iKind);
    aOut.WriteInt("status", n.iStatus);
    aOut.WriteInt("blocked_road", n.iAvoidId);
    aOut.WriteBool("is_abs_speed", n.iAbsoluteSpeed);
    aOut.WriteInt("speed", n.iSpeed);
    aOut.WriteInt("server_offset", n.iOffset);
    aOut.WriteInt("server_length", n.iLength);
    aOut.WriteInt("head_error", n.iStartOffset);
    aOut.WriteInt("tail_error", n.iEndOffset);
    aOut.WriteInt("original_speed", n.iFreeFlowSpeed);
    aOut.WriteInt("nr_tmc_codes", n.iCodeCount);
    char key[32];
    if (n.iCodeCount > 0 && n.iCodes) {
        aOut.BeginSection("TMC_CODE");
        for (int32_t i = 0; i < n.iCodeCount; ++i) {
            std::snprintf(key, sizeof key, "%s_%03d", "code", i);
            aOut.WriteInt(key, int32_t(n.iCodes[i] & 0xFFFFFF));
        }
        aOut.EndSection();
    }
    aOut.BeginSection("RDSTMC");
    aOut.WriteBool("is_rdstmc", n.IsRdsTmc());
    aOut.WriteInt("start_loc", int32_t(n.iStartLocation));
    aOut.WriteBool("is_invert", n.iInverted);
    aOut.EndSection();
    aOut.WriteInt("nr_nodes", n.iNodeCount);
    if (n.iNodeCount > 0 && n.iNodes) {
        aOut.BeginSection("NODES");
        for (int32_t i = 0; i < n.iNodeCount; ++i) {
            std::snprintf(key, sizeof key, "%s_%03d", "node", i);
            aOut.WriteInt(key, n.iNodes[i]);
        }
        aOut.EndSection();
    }
    if (n.iTexts) {
        aOut.BeginSection("DETAILS");
        aOut.WriteString("descr", n.iTexts->iDescription.PtrZ());
        aOut.WriteString("reason", n.iTexts->iReason.PtrZ());
        aOut.WriteString("from", n.iTexts->iFrom.PtrZ());
        aOut.WriteString("to", n.iTexts->iTo.PtrZ());
        aOut.EndSection();
    }
    WritePoint(aOut, "MAP_LOC", n.iLocationPoint);
    aOut.BeginSection("BOUNDING_AREA");
    aOut.WriteInt("x", n.iBounds.left);
    aOut.WriteInt("y", n.iBounds.top);
    aOut.WriteInt("width", n.iBounds.right - n.iBounds.left);
    aOut.WriteInt("height", n.iBounds.bottom - n.iBounds.top);
    aOut.EndSection();
    aOut.BeginSection("ICON");
    aOut.WriteBool("is_displayed", n.iDisplayed);
    aOut.BeginSection("POS");
    WritePoint(aOut, "SCREEN", n.iScreen);
    WritePoint(aOut, "MAP", n.iAnchor);
    aOut.EndSection();
    aOut.EndSection();
    WritePoint(aOut, "MAP_DIR", n.iDirectionVector);
}
