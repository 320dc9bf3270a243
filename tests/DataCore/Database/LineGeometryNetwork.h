// The road network of the line-geometry tests, drawn in metres east and
// north of a point in Monaco and opened as a map:
//
//   N0 <---- N1 <-------- N2 <---- N3      westbound carriageway, 10 m north
//             |         /
//            L1       L2 (20 degrees to the carriageways)
//             |     /
//   S0 ----> S1 ----> S2 ---------> S3     eastbound carriageway
//                                    |  R (side road, 50 m)
//                                   R1 --- R3 (path, class 11)
//                                    |
//                                   R2
//                                    |  F (form of way 6)
//                                   F1
//                                  /  \   a fork
//                                F2    F3
//
// and apart from it: small triangles, a hub with four lines, chains of
// short lines, shaped lines and pairs of lines side by side.
#pragma once
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "foundation/geometry/FixedMath.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "tests/DataCore/Database/NetworkMapFixture.h"

namespace test {

class TGeometryNetwork {
public:
    static constexpr int32_t KX = 741000;
    static constexpr int32_t KY = 4373000;

    static TPoint At(double aEast, double aNorth) {
        return TPoint(KX + int32_t(std::lround(aEast * 0.9 * 4096.0 / CosLatitude(KY))),
                      KY + int32_t(std::lround(aNorth * 0.9)));
    }
    // A point near aDistance metres from aFrom whose bearing is exactly aBearing.
    static TPoint AtBearing(const TPoint& aFrom, int32_t aBearing, double aDistance) {
        const double r = aBearing * 3.14159265358979 / 180.0;
        const TPoint guess = At(0, 0);
        const TPoint step = At(aDistance * std::sin(r), aDistance * std::cos(r));
        const TPoint target(aFrom.x + step.x - guess.x, aFrom.y + step.y - guess.y);
        for (int32_t radius = 0; radius < 20; ++radius)
            for (int32_t dx = -radius; dx <= radius; ++dx)
                for (int32_t dy = -radius; dy <= radius; ++dy) {
                    const TPoint p(target.x + dx, target.y + dy);
                    if (MapBearing(aFrom, p) == aBearing) return p;
                }
        ADD_FAILURE() << "no point at bearing " << aBearing;
        return target;
    }

    int32_t Node(const std::string& aName, const TPoint& aPoint) {
        mapwriter::TNodeDesc node;
        node.iX = aPoint.x;
        node.iY = aPoint.y;
        iIds[aName] = int32_t(iDesc.iNodes.size());
        iDesc.iNodes.push_back(node);
        iDesc.iLines.resize(iDesc.iNodes.size());
        return iIds[aName];
    }
    int32_t Node(const std::string& aName, double aEast, double aNorth) { return Node(aName, At(aEast, aNorth)); }
    TPoint Pos(const std::string& aName) const {
        const mapwriter::TNodeDesc& n = iDesc.iNodes[size_t(Id(aName))];
        return TPoint(n.iX, n.iY);
    }
    int32_t Id(const std::string& aName) const { return iIds.at(aName); }

    // A line a-b of class byte aClass (form of way in the high nibble); one
    // way from a to b when asked; aInterior: the shape points between a and
    // b. Its length is the length of its shape.
    void Road(const std::string& aA, const std::string& aB, uint8_t aClass, int32_t aName = -1, bool aOneWay = false,
              const std::vector<TPoint>& aInterior = {}) {
        const int32_t a = Id(aA), b = Id(aB);
        std::vector<TPoint> points = {Pos(aA)};
        points.insert(points.end(), aInterior.begin(), aInterior.end());
        points.push_back(Pos(aB));
        int32_t length = 0;
        for (size_t k = 0; k + 1 < points.size(); ++k) length += MapDistance(points[k], points[k + 1]);
        mapwriter::TLineDesc line;
        line.iClass = aClass;
        line.iLength = uint32_t(length);
        line.iNameId = aName;
        if (!aInterior.empty()) {
            // Steps from the higher-numbered end towards the other.
            line.iFlags |= 0x40;
            if (a < b) std::reverse(points.begin(), points.end());
            for (size_t k = 1; k + 1 < points.size(); ++k)
                line.iSteps.emplace_back(points[k].x - points[k - 1].x, points[k].y - points[k - 1].y);
        }
        mapwriter::TLineDesc atA = line, atB = line;
        atA.iTo = b;
        atB.iTo = a;
        if (aOneWay) {
            atA.iFlags |= 0x08;  // not from b towards a
            atB.iFlags |= 0x10;  // not away from b
        }
        iDesc.iLines[size_t(a)].push_back(atA);
        iDesc.iLines[size_t(b)].push_back(atB);
    }

    TNetworkDesc iDesc;
    std::map<std::string, int32_t> iIds;
};

inline TGeometryNetwork GeometryNetwork() {
    TGeometryNetwork g;
    g.iDesc.iFeatures = 0x100;
    g.iDesc.iExtraFlags = 0;
    constexpr uint8_t KCarriageway = 3, KLink = 5;
    constexpr int32_t KMainStreet = 7;
    // The dual carriageway and its links.
    g.Node("S0", 0, 0); g.Node("S1", 200, 0); g.Node("S2", 400, 0); g.Node("S3", 600, 0);
    g.Node("N0", 0, 10); g.Node("N1", 200, 10); g.Node("N2", 427.5, 10); g.Node("N3", 600, 10);
    g.Road("S0", "S1", KCarriageway, KMainStreet, true);
    g.Road("S1", "S2", KCarriageway, KMainStreet, true);
    g.Road("S2", "S3", KCarriageway, KMainStreet, true);
    g.Road("N3", "N2", KCarriageway, KMainStreet, true);
    g.Road("N2", "N1", KCarriageway, KMainStreet, true);
    g.Road("N1", "N0", KCarriageway, KMainStreet, true);
    g.Road("S1", "N1", KLink);
    g.Road("S2", "N2", KLink);
    // The side road, its path, and the form-6 line to a fork.
    g.Node("R1", 600, -50); g.Node("R2", 600, -150); g.Node("R3", 650, -50);
    g.Node("F1", 600, -200); g.Node("F2", 550, -250); g.Node("F3", 650, -250);
    g.Road("S3", "R1", KLink);
    g.Road("R1", "R2", KLink);
    g.Road("R1", "R3", 11);
    g.Road("R2", "F1", 0x60 | KLink);
    g.Road("F1", "F2", KLink);
    g.Road("F1", "F3", KLink);
    // Triangles of 18 m and 25 m sides.
    g.Node("T0", 0, -400); g.Node("T1", 18, -400); g.Node("T2", 9, -400 + 15.6);
    g.Road("T0", "T1", KLink); g.Road("T1", "T2", KLink); g.Road("T2", "T0", KLink);
    g.Node("U0", 100, -400); g.Node("U1", 125, -400); g.Node("U2", 112.5, -400 + 21.65);
    g.Road("U0", "U1", KLink); g.Road("U1", "U2", KLink); g.Road("U2", "U0", KLink);
    // A hub with four lines; Q0-H is 150 m long, H-H1-H4 250 m.
    g.Node("H", 1000, 0); g.Node("Q0", 850, 0); g.Node("H1", 1000, 100); g.Node("H2", 1100, 0);
    g.Node("H3", 1000, -100); g.Node("H4", 1000, 250);
    g.Road("Q0", "H", KLink); g.Road("H", "H1", KLink); g.Road("H", "H2", KLink); g.Road("H", "H3", KLink);
    g.Road("H1", "H4", KLink);
    // Short lines: C0-C1 (20 m) goes on north only; D0-D1 forks north and south.
    g.Node("C0", 0, 300); g.Node("C1", 20, 300); g.Node("C2", 20, 330);
    g.Road("C0", "C1", KLink); g.Road("C1", "C2", KLink);
    g.Node("D0", 100, 300); g.Node("D1", 120, 300); g.Node("D2", 120, 330); g.Node("D3", 120, 270);
    g.Road("D0", "D1", KLink); g.Road("D1", "D2", KLink); g.Road("D1", "D3", KLink);
    // An L: 100 m east, then 100 m north.
    g.Node("P0", 200, 300); g.Node("P1", 300, 400);
    g.Road("P0", "P1", KLink, -1, false, {TGeometryNetwork::At(300, 300)});
    // First pieces of 4 m, 7 m and 12 m.
    g.Node("E1a", 400, 300); g.Node("E1b", 404, 350);
    g.Road("E1a", "E1b", KLink, -1, false, {TGeometryNetwork::At(404, 300), TGeometryNetwork::At(404, 307)});
    g.Node("E2a", 500, 300); g.Node("E2b", 507, 360);
    g.Road("E2a", "E2b", KLink, -1, false, {TGeometryNetwork::At(507, 300), TGeometryNetwork::At(507, 320)});
    g.Node("E3a", 600, 300); g.Node("E3b", 612, 360);
    g.Road("E3a", "E3b", KLink, -1, false, {TGeometryNetwork::At(612, 300), TGeometryNetwork::At(612, 320)});
    // A bend whose second piece is the longer, and a hairpin.
    g.Node("Ba", 800, 300); g.Node("Bb", 900, 300);
    g.Road("Ba", "Bb", KLink, -1, false, {TGeometryNetwork::At(830, 340)});
    g.Node("Ga", 800, 400); g.Node("Gb", 800, 420);
    g.Road("Ga", "Gb", KLink, -1, false, {TGeometryNetwork::At(900, 410)});
    // Two nodes at one place.
    g.Node("Z0", 700, 300); g.Node("Z1", 700, 300);
    g.Road("Z0", "Z1", KLink);
    // Continuations at a node of three lines turning by 44 and 45 degrees.
    g.Node("J0", 0, 500); g.Node("J1", 20, 500);
    g.Node("J2", TGeometryNetwork::AtBearing(g.Pos("J1"), 46, 30)); g.Node("J3", 20, 470);
    g.Road("J0", "J1", 4, 3); g.Road("J1", "J2", 4, 3); g.Road("J1", "J3", 4, 3);
    g.Node("K0", 100, 500); g.Node("K1", 120, 500);
    g.Node("K2", TGeometryNetwork::AtBearing(g.Pos("K1"), 45, 30)); g.Node("K3", 120, 470);
    g.Road("K0", "K1", 4, 3); g.Road("K1", "K2", 4, 3); g.Road("K1", "K3", 4, 3);
    // Lone straight lines of 20 m at 90, 105 and 106 degrees.
    g.Node("Va", 0, 700); g.Node("Vb", 20, 700);
    g.Node("Wa", 0, 705); g.Node("Wb", TGeometryNetwork::AtBearing(g.Pos("Wa"), 105, 20));
    g.Node("Xa", 0, 710); g.Node("Xb", TGeometryNetwork::AtBearing(g.Pos("Xa"), 106, 20));
    g.Road("Va", "Vb", KLink); g.Road("Wa", "Wb", KLink); g.Road("Xa", "Xb", KLink);
    // A 60 m line with one 15 m north of it closing in (100 degrees) and one
    // drawing away (80 degrees).
    g.Node("Ya", 0, 900); g.Node("Yb", 60, 900);
    g.Node("Ia", 0, 915); g.Node("Ib", TGeometryNetwork::AtBearing(g.Pos("Ia"), 100, 61));
    g.Node("Oa", 0, 916); g.Node("Ob", TGeometryNetwork::AtBearing(g.Pos("Oa"), 80, 61));
    g.Road("Ya", "Yb", KLink); g.Road("Ia", "Ib", KLink); g.Road("Oa", "Ob", KLink);
    // Shapes follow the node tails.
    g.iDesc.iTails.resize(g.iDesc.iNodes.size());
    for (mapwriter::TNodeTail& t : g.iDesc.iTails) t.iWrite = true;
    return g;
}

// The network opened as a map, with lines and nodes by name.
class TGeometryMap {
public:
    TGeometryMap() : iNet(GeometryNetwork()), iMap(iNet.iDesc) {}
    CData& Data() { return *iMap.iData; }
    int32_t Id(const std::string& aName) const { return iNet.Id(aName); }
    TNodeRec Node(const std::string& aName) { return iMap.Node(Id(aName)); }
    TPoint Pos(const std::string& aName) const { return iNet.Pos(aName); }
    TLineRec Line(const std::string& aA, const std::string& aB) { return iMap.Line(Id(aA), Id(aB)); }

    TGeometryNetwork iNet;
    TOpenNetworkMap iMap;
};

} // namespace test
