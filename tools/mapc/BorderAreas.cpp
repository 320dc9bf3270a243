#include "tools/mapc/BorderAreas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "tools/mapwriter/CityTableWriter.h"

namespace mapc {

namespace {

// The longest step between two points of a face: the face records hold a
// step's magnitude in 20 bits; half of that leaves room.
constexpr int64_t KMaxStep = int64_t(1) << 19;
// Splitting a box in halves stops here whatever the faces hold.
constexpr int32_t KMaxDepth = 40;
constexpr int32_t KSeaKind = 1;

int64_t Width(const TBox& aBox) { return int64_t(aBox.iX2) - aBox.iX1; }
int64_t Height(const TBox& aBox) { return int64_t(aBox.iY2) - aBox.iY1; }

bool InBox(const TBox& aBox, const TXY& aP) {
    return aP.first >= aBox.iX1 && aP.first <= aBox.iX2 && aP.second >= aBox.iY1 && aP.second <= aBox.iY2;
}

// The point of the box's edge nearest to a point in the box, and how far it is.
TXY NearestEdgePoint(const TBox& aBox, TXY aP, int64_t& aDistance) {
    aP.first = std::clamp(aP.first, aBox.iX1, aBox.iX2);
    aP.second = std::clamp(aP.second, aBox.iY1, aBox.iY2);
    const int64_t left = int64_t(aP.first) - aBox.iX1, right = int64_t(aBox.iX2) - aP.first;
    const int64_t bottom = int64_t(aP.second) - aBox.iY1, top = int64_t(aBox.iY2) - aP.second;
    aDistance = left;
    TXY q{aBox.iX1, aP.second};
    if (right < aDistance) aDistance = right, q = TXY{aBox.iX2, aP.second};
    if (bottom < aDistance) aDistance = bottom, q = TXY{aP.first, aBox.iY1};
    if (top < aDistance) aDistance = top, q = TXY{aP.first, aBox.iY2};
    return q;
}

// Where a point of the edge lies along it, clockwise from the lower left
// corner: up the left side, along the top, down the right side, back along
// the bottom.
int64_t EdgePosition(const TBox& aBox, TXY aP) {
    if (!(aP.first == aBox.iX1 || aP.first == aBox.iX2 || aP.second == aBox.iY1 || aP.second == aBox.iY2)) {
        int64_t distance = 0;
        aP = NearestEdgePoint(aBox, aP, distance);
    }
    const int64_t w = Width(aBox), h = Height(aBox);
    if (aP.first == aBox.iX1) return int64_t(aP.second) - aBox.iY1;
    if (aP.second == aBox.iY2) return h + (int64_t(aP.first) - aBox.iX1);
    if (aP.first == aBox.iX2) return h + w + (int64_t(aBox.iY2) - aP.second);
    return 2 * h + w + (int64_t(aBox.iX2) - aP.first);
}

// Appends aTo, with points between so that no step is longer than a face
// record holds.
void LineTo(TRing& aRing, const TXY& aTo) {
    if (!aRing.empty()) {
        const TXY from = aRing.back();
        const int64_t dx = int64_t(aTo.first) - from.first, dy = int64_t(aTo.second) - from.second;
        const int64_t steps = (std::max(std::llabs(dx), std::llabs(dy)) + KMaxStep - 1) / KMaxStep;
        for (int64_t i = 1; i < steps; ++i)
            aRing.emplace_back(int32_t(from.first + dx * i / steps), int32_t(from.second + dy * i / steps));
        if (from == aTo) return;
    }
    aRing.push_back(aTo);
}

// The box as a ring with its inside on the right (clockwise).
TRing BoxRing(const TBox& aBox) {
    TRing ring;
    for (const TXY& corner : {TXY{aBox.iX1, aBox.iY1}, TXY{aBox.iX1, aBox.iY2}, TXY{aBox.iX2, aBox.iY2},
                              TXY{aBox.iX2, aBox.iY1}, TXY{aBox.iX1, aBox.iY1}})
        LineTo(ring, corner);
    ring.pop_back();
    return ring;
}

// The part of segment a-b inside the box, as parameters t0 <= t1 along it.
bool ClipSegment(const TBox& aBox, const TXY& aA, const TXY& aB, double& aT0, double& aT1) {
    const double dx = double(aB.first) - aA.first, dy = double(aB.second) - aA.second;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {double(aA.first) - aBox.iX1, double(aBox.iX2) - aA.first, double(aA.second) - aBox.iY1,
                         double(aBox.iY2) - aA.second};
    aT0 = 0;
    aT1 = 1;
    for (int32_t k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0) return false;
            continue;
        }
        const double r = q[k] / p[k];
        if (p[k] < 0) {
            if (r > aT1) return false;
            aT0 = std::max(aT0, r);
        } else {
            if (r < aT0) return false;
            aT1 = std::min(aT1, r);
        }
    }
    return true;
}

// The point at t along a-b, where it meets the box's edge: rounded to map
// units and put exactly on the edge.
TXY EdgePointAt(const TBox& aBox, const TXY& aA, const TXY& aB, double aT) {
    const double x = aA.first + aT * (double(aB.first) - aA.first);
    const double y = aA.second + aT * (double(aB.second) - aA.second);
    int64_t distance = 0;
    return NearestEdgePoint(aBox, TXY{int32_t(std::lround(x)), int32_t(std::lround(y))}, distance);
}

// The parts of a polyline inside the box; a part that crosses the edge ends
// on it.
std::vector<TRing> ClipPolyline(const TRing& aPoints, const TBox& aBox) {
    std::vector<TRing> parts;
    TRing part;
    for (size_t i = 0; i + 1 < aPoints.size(); ++i) {
        const TXY& a = aPoints[i];
        const TXY& b = aPoints[i + 1];
        double t0 = 0, t1 = 0;
        if (!ClipSegment(aBox, a, b, t0, t1)) continue;
        const TXY from = t0 <= 0 ? a : EdgePointAt(aBox, a, b, t0);
        const TXY to = t1 >= 1 ? b : EdgePointAt(aBox, a, b, t1);
        if (!part.empty() && t0 > 0) {
            parts.push_back(std::move(part));
            part.clear();
        }
        if (part.empty()) part.push_back(from);
        if (part.back() != to) part.push_back(to);
        if (t1 < 1) {
            parts.push_back(std::move(part));
            part.clear();
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    parts.erase(std::remove_if(parts.begin(), parts.end(), [](const TRing& aPart) { return aPart.size() < 2; }),
                parts.end());
    return parts;
}

// A closed ring that leaves the box: its parts inside, each from the edge to
// the edge. false when no point lies outside (the ring is inside).
bool ClipRing(const TRing& aRing, const TBox& aBox, std::vector<TRing>& aParts) {
    aParts.clear();
    size_t outside = aRing.size();
    for (size_t i = 0; i < aRing.size() && outside == aRing.size(); ++i)
        if (!InBox(aBox, aRing[i])) outside = i;
    if (outside == aRing.size()) return false;
    TRing polyline(aRing.begin() + std::ptrdiff_t(outside), aRing.end());
    polyline.insert(polyline.end(), aRing.begin(), aRing.begin() + std::ptrdiff_t(outside) + 1);
    aParts = ClipPolyline(polyline, aBox);
    return true;
}

// A closed chain as a ring (its last point, the first again, left out).
TRing RingOf(const TChain& aChain) { return TRing(aChain.iPoints.begin(), aChain.iPoints.end() - 1); }

double AbsArea2(const std::vector<TRing>& aRings) {
    double sum = 0;
    for (const TRing& ring : aRings) sum += std::fabs(Area2(ring));
    return sum;
}

struct TPart {
    TRing iPoints;
    bool iKnown = false;  // its direction has the inside on the right; else its direction says nothing
};

// Closes the parts along the box. A part whose direction says nothing is
// turned so that, along the edge, the parts' starts and ends alternate:
// between the end of one part and the next start clockwise lies the inside,
// so once one part's side is fixed, every other part's follows. Of the two
// ways to fix it, the parts of known direction choose (by majority); else the
// one whose inside holds more of aMustHold (complete holes of the area);
// else the one of smaller area.
std::vector<TRing> CloseParts(const std::vector<TPart>& aParts, const TBox& aBox,
                              const std::vector<TRing>& aMustHold) {
    std::vector<TRing> plain;
    bool anyUnknown = false;
    for (const TPart& part : aParts) {
        plain.push_back(part.iPoints);
        anyUnknown |= !part.iKnown;
    }
    if (!anyUnknown) return CloseAlongBox(plain, aBox);

    struct TEnd {
        int64_t iPosition;
        size_t iPart;
        bool iFront;
    };
    std::vector<TEnd> ends;
    for (size_t i = 0; i < aParts.size(); ++i) {
        ends.push_back(TEnd{EdgePosition(aBox, aParts[i].iPoints.front()), i, true});
        ends.push_back(TEnd{EdgePosition(aBox, aParts[i].iPoints.back()), i, false});
    }
    std::sort(ends.begin(), ends.end(), [](const TEnd& a, const TEnd& b) {
        return a.iPosition != b.iPosition ? a.iPosition < b.iPosition
                                          : a.iPart != b.iPart ? a.iPart < b.iPart : a.iFront > b.iFront;
    });
    std::vector<size_t> rankFront(aParts.size()), rankBack(aParts.size());
    for (size_t r = 0; r < ends.size(); ++r) (ends[r].iFront ? rankFront : rankBack)[ends[r].iPart] = r;

    // Candidate c: a part starts where its rank along the edge has parity c.
    std::vector<TRing> candidate[2];
    int32_t votes[2] = {0, 0};
    for (size_t i = 0; i < aParts.size(); ++i) {
        const size_t front = rankFront[i] % 2, back = rankBack[i] % 2;
        if (aParts[i].iKnown && front != back) ++votes[front];
        for (size_t c = 0; c < 2; ++c) {
            TRing points = aParts[i].iPoints;
            if (!aParts[i].iKnown && front != c && back == c) std::reverse(points.begin(), points.end());
            candidate[c].push_back(std::move(points));
        }
    }
    if (votes[0] != votes[1]) return CloseAlongBox(candidate[votes[1] > votes[0] ? 1 : 0], aBox);
    std::vector<TRing> closed[2] = {CloseAlongBox(candidate[0], aBox), CloseAlongBox(candidate[1], aBox)};
    int32_t holds[2] = {0, 0};
    for (size_t c = 0; c < 2; ++c)
        for (const TRing& ring : aMustHold)
            holds[c] += mapwriter::AreaHolds(closed[c], ring[0].first, ring[0].second) ? 1 : 0;
    if (holds[0] != holds[1]) return closed[holds[1] > holds[0] ? 1 : 0];
    return closed[AbsArea2(closed[1]) < AbsArea2(closed[0]) ? 1 : 0];
}

// Consecutive repeats (and a repeated closing point) taken out.
TRing Cleaned(const TRing& aRing) {
    TRing out;
    for (const TXY& p : aRing)
        if (out.empty() || out.back() != p) out.push_back(p);
    while (out.size() > 1 && out.front() == out.back()) out.pop_back();
    return out;
}

// The region's rings as faces: each outline (inside on its right:
// clockwise) with the holes (counter-clockwise) whose first point it is the
// smallest outline to hold. Holes no outline holds are dropped.
std::vector<std::vector<TRing>> Group(const std::vector<TRing>& aRegion) {
    std::vector<std::vector<TRing>> faces;
    std::vector<double> areas;
    std::vector<TRing> holes;
    for (const TRing& raw : aRegion) {
        TRing ring = Cleaned(raw);
        if (ring.size() < 3) continue;
        const double area = Area2(ring);
        if (area < 0) {
            faces.push_back({std::move(ring)});
            areas.push_back(-area);
        } else if (area > 0) {
            holes.push_back(std::move(ring));
        }
    }
    for (TRing& hole : holes) {
        size_t best = faces.size();
        for (size_t f = 0; f < faces.size(); ++f)
            if ((best == faces.size() || areas[f] < areas[best]) &&
                mapwriter::RingHolds(faces[f][0], hole[0].first, hole[0].second))
                best = f;
        if (best < faces.size()) faces[best].push_back(std::move(hole));
    }
    return faces;
}

// The region (rings with the inside on their right) as faces, the box split
// in halves until every face keeps within the rules.
void Faces(const std::vector<TRing>& aRegion, int32_t aKind, const TBox& aBox, const TBorderRules& aRules,
           int32_t aDepth, std::vector<mapwriter::TAreaDesc>& aOut) {
    if (aRegion.empty()) return;
    const int64_t w = Width(aBox), h = Height(aBox);
    // A box larger than a tile is split before its holes are sorted out
    // (that costs holes x outline points).
    if (aRules.iMaxTile <= 0 || (w <= aRules.iMaxTile && h <= aRules.iMaxTile) || aDepth >= KMaxDepth) {
        const std::vector<std::vector<TRing>> faces = Group(aRegion);
        bool fits = true;
        for (const std::vector<TRing>& face : faces) {
            size_t points = 0;
            for (const TRing& ring : face) points += ring.size();
            fits = fits && face.size() <= size_t(aRules.iMaxRings) && points <= size_t(aRules.iMaxPoints);
        }
        if (fits || aDepth >= KMaxDepth || (w <= 1 && h <= 1)) {
            for (const std::vector<TRing>& face : faces) {
                mapwriter::TAreaDesc area;
                area.iKind = aKind;
                area.iRings = face;
                aOut.push_back(std::move(area));
            }
            return;
        }
    }
    const bool vertical = w >= h;  // a vertical split line halves the width
    TBox halves[2] = {aBox, aBox};
    double testX = 0, testY = 0;   // a point of the split line
    if (vertical) {
        halves[0].iX2 = halves[1].iX1 = int32_t(aBox.iX1 + w / 2);
        testX = halves[0].iX2;
        testY = aBox.iY1 + double(h) / 2 + 0.25;
    } else {
        halves[0].iY2 = halves[1].iY1 = int32_t(aBox.iY1 + h / 2);
        testX = aBox.iX1 + double(w) / 2 + 0.25;
        testY = halves[0].iY2;
    }
    for (const TBox& half : halves) {
        std::vector<TRing> parts, region, clipped;
        for (const TRing& ring : aRegion) {
            if (ClipRing(ring, half, clipped)) parts.insert(parts.end(), clipped.begin(), clipped.end());
            else region.push_back(ring);
        }
        // No ring crosses the half's edge: the split line is all inside or
        // all outside, as the whole region says.
        if (parts.empty() && mapwriter::AreaHolds(aRegion, testX, testY)) region.push_back(BoxRing(half));
        const std::vector<TRing> closed = CloseAlongBox(parts, half);
        region.insert(region.end(), closed.begin(), closed.end());
        Faces(region, aKind, half, aRules, aDepth + 1, aOut);
    }
}

bool Degenerate(const TBox& aBox) { return Width(aBox) <= 0 || Height(aBox) <= 0; }

void Reverse(TChain& aChain) {
    std::reverse(aChain.iNodes.begin(), aChain.iNodes.end());
    std::reverse(aChain.iPoints.begin(), aChain.iPoints.end());
    std::swap(aChain.iCutStart, aChain.iCutEnd);
}

} // namespace

double Area2(const TRing& aRing) {
    if (aRing.size() < 3) return 0;
    const double x0 = aRing[0].first, y0 = aRing[0].second;
    double sum = 0;
    for (size_t i = 1; i + 1 < aRing.size(); ++i)
        sum += (aRing[i].first - x0) * (aRing[i + 1].second - y0) - (aRing[i + 1].first - x0) * (aRing[i].second - y0);
    return sum;
}

std::vector<TChain> RunsOfWay(const std::vector<int64_t>& aNodes, const TRing& aPoints,
                              const std::vector<bool>& aPresent) {
    std::vector<TChain> runs;
    TChain run;
    const size_t n = std::min({aNodes.size(), aPoints.size(), aPresent.size()});
    for (size_t i = 0; i < n; ++i) {
        if (aPresent[i]) {
            if (run.iNodes.empty()) run.iCutStart = i > 0;
            run.iNodes.push_back(aNodes[i]);
            run.iPoints.push_back(aPoints[i]);
        } else if (!run.iNodes.empty()) {
            run.iCutEnd = true;
            runs.push_back(std::move(run));
            run = TChain();
        }
    }
    if (!run.iNodes.empty()) runs.push_back(std::move(run));
    return runs;
}

bool IsClosed(const TChain& aChain) {
    return aChain.iNodes.size() >= 2 && aChain.iNodes.front() == aChain.iNodes.back() && !aChain.iCutStart &&
           !aChain.iCutEnd;
}

std::vector<TChain> JoinChains(std::vector<TChain> aChains, bool aKeepDirection) {
    std::unordered_multimap<int64_t, size_t> starts, ends;  // free ends by node
    for (size_t i = 0; i < aChains.size(); ++i) {
        const TChain& c = aChains[i];
        if (c.iNodes.empty() || IsClosed(c)) continue;
        if (!c.iCutStart) starts.emplace(c.iNodes.front(), i);
        if (!c.iCutEnd) ends.emplace(c.iNodes.back(), i);
    }
    std::vector<bool> used(aChains.size(), false);
    auto take = [&used, &aChains](const std::unordered_multimap<int64_t, size_t>& aIndex, int64_t aNode) {
        const auto range = aIndex.equal_range(aNode);
        for (auto it = range.first; it != range.second; ++it)
            if (!used[it->second]) return it->second;
        return aChains.size();
    };
    std::vector<TChain> out;
    for (size_t i = 0; i < aChains.size(); ++i) {
        if (used[i] || aChains[i].iNodes.empty()) continue;
        used[i] = true;
        TChain c = std::move(aChains[i]);
        // Onwards from the end, then backwards from the start.
        for (int32_t side = 0; side < 2; ++side) {
            while (!IsClosed(c) && !(side == 0 ? c.iCutEnd : c.iCutStart)) {
                const int64_t node = side == 0 ? c.iNodes.back() : c.iNodes.front();
                size_t j = take(side == 0 ? starts : ends, node);
                bool reverse = false;
                if (j == aChains.size() && !aKeepDirection) {
                    j = take(side == 0 ? ends : starts, node);
                    reverse = true;
                }
                if (j == aChains.size()) break;
                used[j] = true;
                TChain next = std::move(aChains[j]);
                if (reverse) Reverse(next);
                if (side == 0) {
                    c.iNodes.insert(c.iNodes.end(), next.iNodes.begin() + 1, next.iNodes.end());
                    c.iPoints.insert(c.iPoints.end(), next.iPoints.begin() + 1, next.iPoints.end());
                    c.iCutEnd = next.iCutEnd;
                } else {
                    next.iNodes.insert(next.iNodes.end(), c.iNodes.begin() + 1, c.iNodes.end());
                    next.iPoints.insert(next.iPoints.end(), c.iPoints.begin() + 1, c.iPoints.end());
                    next.iCutEnd = c.iCutEnd;
                    c = std::move(next);
                }
            }
        }
        out.push_back(std::move(c));
    }
    return out;
}

bool ClipChain(const TChain& aChain, const TBox& aBox, int32_t aReach, std::vector<TRing>& aParts) {
    aParts.clear();
    TRing points = aChain.iPoints;
    if (points.size() < 2) return true;
    for (int32_t side = 0; side < 2; ++side) {
        const TXY end = side == 0 ? points.front() : points.back();
        if (!InBox(aBox, end)) continue;
        int64_t distance = 0;
        const TXY edge = NearestEdgePoint(aBox, end, distance);
        if (!(side == 0 ? aChain.iCutStart : aChain.iCutEnd) && distance > aReach) return false;
        if (edge == end) continue;
        if (side == 0) points.insert(points.begin(), edge);
        else points.push_back(edge);
    }
    aParts = ClipPolyline(points, aBox);
    return true;
}

std::vector<TRing> CloseAlongBox(const std::vector<TRing>& aParts, const TBox& aBox) {
    std::vector<TRing> rings;
    const size_t n = aParts.size();
    const int64_t w = Width(aBox), h = Height(aBox), perimeter = 2 * (w + h);
    if (n == 0 || perimeter <= 0) return rings;
    std::vector<int64_t> start(n), end(n);
    for (size_t i = 0; i < n; ++i) {
        start[i] = EdgePosition(aBox, aParts[i].front());
        end[i] = EdgePosition(aBox, aParts[i].back());
    }
    const int64_t cornerAt[4] = {0, h, h + w, 2 * h + w};
    const TXY corner[4] = {{aBox.iX1, aBox.iY1}, {aBox.iX1, aBox.iY2}, {aBox.iX2, aBox.iY2}, {aBox.iX2, aBox.iY1}};
    std::vector<bool> used(n, false);
    for (size_t first = 0; first < n; ++first) {
        if (used[first]) continue;
        used[first] = true;
        TRing ring;
        size_t at = first;
        for (;;) {
            for (const TXY& p : aParts[at]) LineTo(ring, p);
            // The next start clockwise from this end; the ring's own first
            // part closes it.
            size_t next = first;
            int64_t gap = ((start[first] - end[at]) % perimeter + perimeter) % perimeter;
            for (size_t j = 0; j < n; ++j) {
                if (used[j]) continue;
                const int64_t d = ((start[j] - end[at]) % perimeter + perimeter) % perimeter;
                if (d < gap) gap = d, next = j;
            }
            // Along the edge, round the corners in between.
            int64_t passed[4];
            int32_t count = 0;
            for (int64_t c : cornerAt) {
                const int64_t d = ((c - end[at]) % perimeter + perimeter) % perimeter;
                if (d > 0 && d < gap && count < 4) passed[count++] = d;
            }
            for (int32_t i = 1; i < count; ++i)  // at most four corners
                for (int32_t k = i; k > 0 && passed[k - 1] > passed[k]; --k) std::swap(passed[k - 1], passed[k]);
            for (int32_t k = 0; k < count; ++k)
                for (int32_t c = 0; c < 4; ++c)
                    if (((cornerAt[c] - end[at]) % perimeter + perimeter) % perimeter == passed[k]) LineTo(ring, corner[c]);
            LineTo(ring, aParts[next].front());
            if (next == first) break;
            used[next] = true;
            at = next;
        }
        if (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
        rings.push_back(std::move(ring));
    }
    return rings;
}

TBorderFaces CutArea(const std::vector<TChain>& aOuter, const std::vector<TChain>& aInner, int32_t aKind,
                     const TBox& aBox, const TBorderRules& aRules, const std::vector<TXY>& aInside) {
    TBorderFaces result;
    if (Degenerate(aBox)) return result;
    std::vector<TPart> parts;
    std::vector<TRing> rings, outlines, holes, clipped;
    for (int32_t inner = 0; inner < 2; ++inner)
        for (const TChain& chain : inner ? aInner : aOuter) {
            if (!IsClosed(chain)) {
                if (!ClipChain(chain, aBox, aRules.iReach, clipped)) {
                    ++result.iOpenChains;
                    continue;
                }
                for (TRing& part : clipped) parts.push_back(TPart{std::move(part), false});
                continue;
            }
            // A complete ring: an outline turned clockwise, a hole
            // counter-clockwise, so that the area lies on its right.
            TRing ring = RingOf(chain);
            const double area = Area2(ring);
            if (area == 0) continue;
            if ((area > 0) != bool(inner)) std::reverse(ring.begin(), ring.end());
            if (ClipRing(ring, aBox, clipped)) {
                for (TRing& part : clipped) parts.push_back(TPart{std::move(part), true});
                continue;
            }
            (inner ? holes : outlines).push_back(ring);
            rings.push_back(std::move(ring));
        }
    // A complete hole that no complete outline holds lies in the cut part.
    std::vector<TRing> mustHold;
    for (const TRing& hole : holes) {
        bool held = false;
        for (const TRing& outline : outlines) held = held || mapwriter::RingHolds(outline, hole[0].first, hole[0].second);
        if (!held) mustHold.push_back(hole);
    }
    for (const TXY& point : aInside)
        if (InBox(aBox, point)) mustHold.push_back(TRing{point});
    std::vector<TRing> region = CloseParts(parts, aBox, mustHold);
    region.insert(region.end(), rings.begin(), rings.end());
    Faces(region, aKind, aBox, aRules, 0, result.iFaces);
    return result;
}

TBorderFaces Sea(const std::vector<TChain>& aCoast, const TBox& aBox, const TBorderRules& aRules) {
    TBorderFaces result;
    if (Degenerate(aBox)) return result;
    std::vector<TPart> parts;
    std::vector<TRing> islands, clipped;
    for (const TChain& chain : aCoast) {
        if (IsClosed(chain)) {
            // A closed coastline is an island whichever way it was drawn:
            // counter-clockwise, the sea on its right.
            TRing ring = RingOf(chain);
            const double area = Area2(ring);
            if (area == 0) continue;
            if (area < 0) std::reverse(ring.begin(), ring.end());
            if (ClipRing(ring, aBox, clipped)) {
                for (TRing& part : clipped) parts.push_back(TPart{std::move(part), true});
            } else {
                islands.push_back(std::move(ring));
            }
            continue;
        }
        if (!ClipChain(chain, aBox, aRules.iReach, clipped)) {
            ++result.iOpenChains;
            continue;
        }
        for (TRing& part : clipped) parts.push_back(TPart{std::move(part), true});
    }
    if (result.iOpenChains > 0 || (parts.empty() && islands.empty())) return result;
    std::vector<TRing> region = CloseParts(parts, aBox, {});
    // Only islands in the box: the sea is all around them.
    if (parts.empty()) region.push_back(BoxRing(aBox));
    region.insert(region.end(), islands.begin(), islands.end());
    Faces(region, KSeaKind, aBox, aRules, 0, result.iFaces);
    return result;
}

// ---- the collector

namespace {

struct TWayData {
    int32_t iKind = -1;
    std::vector<int64_t> iNodes;
    TRing iPoints;
    std::vector<bool> iPresent;
};

struct TRelation {
    int64_t iId = 0;
    int32_t iKind = -1;
    std::vector<std::pair<int64_t, bool>> iMembers;
    bool iAssembled = false;
};

void AddRuns(const TWayData& aWay, std::vector<TChain>& aOut) {
    std::vector<TChain> runs = RunsOfWay(aWay.iNodes, aWay.iPoints, aWay.iPresent);
    for (TChain& run : runs) aOut.push_back(std::move(run));
}

void Append(TBorderFaces& aTo, TBorderFaces&& aFrom) {
    for (mapwriter::TAreaDesc& face : aFrom.iFaces) aTo.iFaces.push_back(std::move(face));
    aTo.iOpenChains += aFrom.iOpenChains;
}

// A relation's member ways as joined chains, outer and inner apart; false
// when nothing of it is cut (whole but not assembled: broken, not cut).
bool RelationChains(const TRelation& aRelation, const std::unordered_map<int64_t, TWayData>& aWays,
                    std::vector<TChain>& aOuter, std::vector<TChain>& aInner) {
    aOuter.clear();
    aInner.clear();
    bool cut = false;
    for (const auto& [way, isInner] : aRelation.iMembers) {
        const auto it = aWays.find(way);
        if (it == aWays.end()) {
            cut = true;
            continue;
        }
        const TWayData& data = it->second;
        cut = cut || std::find(data.iPresent.begin(), data.iPresent.end(), false) != data.iPresent.end();
        AddRuns(data, isInner ? aInner : aOuter);
    }
    aOuter = JoinChains(std::move(aOuter), false);
    aInner = JoinChains(std::move(aInner), false);
    for (const std::vector<TChain>* chains : {&aOuter, &aInner})
        for (const TChain& chain : *chains) cut = cut || !IsClosed(chain);
    return cut;
}

} // namespace

struct CBorderAreas::TImpl {
    std::vector<TRelation> iRelations;
    std::vector<TRelation> iCountries;
    std::unordered_map<int64_t, std::vector<int64_t>> iInsideNodes;  // by country
    std::unordered_map<int64_t, size_t> iRelationAt;
    std::unordered_set<int64_t> iMembers;
    std::unordered_map<int64_t, TWayData> iMemberWays;
    std::vector<TWayData> iCoast;
    std::vector<TWayData> iAreaWays;
};

CBorderAreas::CBorderAreas() : iImpl(std::make_unique<TImpl>()) {}
CBorderAreas::~CBorderAreas() = default;
CBorderAreas& CBorderAreas::operator=(CBorderAreas&&) noexcept = default;

void CBorderAreas::AddRelation(int64_t aId, int32_t aKind, const std::vector<std::pair<int64_t, bool>>& aMembers) {
    if (aKind < 0 || iImpl->iRelationAt.count(aId)) return;
    iImpl->iRelationAt[aId] = iImpl->iRelations.size();
    iImpl->iRelations.push_back(TRelation{aId, aKind, aMembers, false});
    for (const auto& member : aMembers) iImpl->iMembers.insert(member.first);
}

bool CBorderAreas::IsMember(int64_t aWay) const { return iImpl->iMembers.count(aWay) != 0; }

void CBorderAreas::AddCountry(int64_t aId, const std::vector<std::pair<int64_t, bool>>& aMembers,
                              const std::vector<int64_t>& aInsideNodes) {
    if (iImpl->iInsideNodes.count(aId)) return;
    iImpl->iInsideNodes[aId] = aInsideNodes;
    iImpl->iCountries.push_back(TRelation{aId, 0, aMembers, false});
    for (const auto& member : aMembers) iImpl->iMembers.insert(member.first);
}

void CBorderAreas::Assembled(int64_t aRelation) {
    const auto it = iImpl->iRelationAt.find(aRelation);
    if (it != iImpl->iRelationAt.end()) iImpl->iRelations[it->second].iAssembled = true;
    for (TRelation& country : iImpl->iCountries)
        if (country.iId == aRelation) country.iAssembled = true;
}

bool CBorderAreas::Wants(int64_t aWay, int32_t aKind, bool aCoastline, bool aClosed, bool aComplete) const {
    return aCoastline || IsMember(aWay) || (aKind >= 0 && (!aClosed || !aComplete));
}

void CBorderAreas::AddWay(int64_t aWay, int32_t aKind, bool aCoastline, const std::vector<int64_t>& aNodes,
                          const TRing& aPoints, const std::vector<bool>& aPresent) {
    TWayData data{aKind, aNodes, aPoints, aPresent};
    const bool closed = aNodes.size() >= 2 && aNodes.front() == aNodes.back();
    const bool complete = std::find(aPresent.begin(), aPresent.end(), false) == aPresent.end();
    if (aCoastline) iImpl->iCoast.push_back(data);
    if (IsMember(aWay)) iImpl->iMemberWays[aWay] = data;
    // An open way of a multipolygon is the multipolygon's.
    else if (aKind >= 0 && (!closed || !complete)) iImpl->iAreaWays.push_back(std::move(data));
}

CBorderAreas::TResult CBorderAreas::Build(const TBox& aBox, const TBorderRules& aRules,
                                          const TBorderRules& aSeaRules) const {
    TResult result;
    auto add = [&result](TBorderFaces&& aFaces) {
        if (!aFaces.iFaces.empty()) ++result.iCutAreas;
        Append(result.iAreas, std::move(aFaces));
    };
    for (const TRelation& relation : iImpl->iRelations) {
        if (relation.iAssembled) continue;
        std::vector<TChain> outer, inner;
        if (!RelationChains(relation, iImpl->iMemberWays, outer, inner)) continue;
        add(CutArea(outer, inner, relation.iKind, aBox, aRules));
    }
    for (const TWayData& way : iImpl->iAreaWays) {
        std::vector<TChain> runs;
        AddRuns(way, runs);
        add(CutArea(JoinChains(std::move(runs), true), {}, way.iKind, aBox, aRules));
    }
    std::vector<TChain> coast;
    for (const TWayData& way : iImpl->iCoast) AddRuns(way, coast);
    if (!coast.empty()) result.iSea = Sea(JoinChains(std::move(coast), true), aBox, aSeaRules);
    return result;
}

std::vector<CBorderAreas::TCountryArea> CBorderAreas::Countries(
    const TBox& aBox, const TBorderRules& aRules, const std::function<bool(int64_t, TXY&)>& aNodeAt) const {
    std::vector<TCountryArea> out;
    for (const TRelation& country : iImpl->iCountries) {
        std::vector<TChain> outer, inner;
        if (country.iAssembled || !RelationChains(country, iImpl->iMemberWays, outer, inner)) continue;
        std::vector<TXY> inside;
        for (int64_t node : iImpl->iInsideNodes.at(country.iId)) {
            TXY point;
            if (aNodeAt(node, point)) inside.push_back(point);
        }
        TBorderFaces faces = CutArea(outer, inner, 0, aBox, aRules, inside);
        TCountryArea area;
        area.iId = country.iId;
        area.iOpenChains = faces.iOpenChains;
        // A boundary left open cannot tell its inside: no area rather than a
        // wrong one.
        if (area.iOpenChains == 0)
            for (mapwriter::TAreaDesc& face : faces.iFaces)
                for (TRing& ring : face.iRings) area.iRings.push_back(std::move(ring));
        out.push_back(std::move(area));
    }
    return out;
}

} // namespace mapc
