// trackmatch: a drive replayed through the positioning engine and the
// position tracker on a compiled map, fix by fix, with the share of fixes
// matched to the line driven when the ground truth is given.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "foundation/active/Base.h"
#include "foundation/geometry/MapDistance.h"
#include "platform/Clock.h"
#include "positioning/PositioningEngine.h"
#include "positioning/PositioningLog.h"
#include "routing/route/RouteSettings.h"
#include "tools/mapdump/MapDump.h"
#include "tools/tracegen/ToolTracker.h"
#include "tools/tracegen/TraceGen.h"

namespace tracegen {

namespace {

std::string Utf8(const Tdes& aText) {
    if (aText.Length() == 0) return std::string();
    std::vector<char> buffer(size_t(aText.Length()) * 4 + 4);
    return aText.ToUtf8(buffer.data(), int32_t(buffer.size())) ? std::string(buffer.data()) : std::string();
}

bool SameLine(int32_t aA, int32_t aB, const TTruthFix& aTruth) {
    return (aA == aTruth.iFrom && aB == aTruth.iTo) || (aA == aTruth.iTo && aB == aTruth.iFrom);
}

// The virtual clock's step between two turns of the positioning engine: a
// fix reaches the tracker at most this late.
constexpr int64_t KReplayTickMs = 20;

struct TReplayContext {
    CGpsTracker* iTracker;
    CData* iData;
    const std::string* iMapIdentity;  // the map's files, for answers kept across replays
    const std::vector<TTruthFix>* iTruth;
    int32_t iTruthStart;
    const TReplayOptions* iOptions;
    std::ostream* iOut;
    TMatchFigures* iFigures;
    platform::TVirtualClock* iClock;
    bool iEverMatched = false;
    bool iSettled = false;  // the tracker matched its first fix
    bool iInOutage = false;
    int32_t iAfterOutage = 0;
    int32_t iUntilAccepted = 0;
    int32_t iOutageTruthIndex = -1;
    bool iEverOnLine = false;  // a fix of the drive was on the line driven
    bool iOutageOpen = false;  // in an outage that began after that
    int32_t iRecovering = 0;   // after an outage: the fix being judged, 1 for its first
};

const TTruthFix* TruthAt(const TReplayContext& aContext, const TGpsFix& aFix) {
    if (!aContext.iTruth || aContext.iTruth->empty()) return nullptr;
    const TDateTime& d = aFix.iDateTime;
    const double t = d.iHour * 3600.0 + d.iMinute * 60.0 + d.iSecond + d.iMicroSecond / 1e6 - aContext.iTruthStart;
    // The truth is in time order at a fixed rate: find the nearest time.
    const std::vector<TTruthFix>& truth = *aContext.iTruth;
    size_t lo = 0, hi = truth.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (truth[mid].iTime < t - 1e-3) lo = mid + 1;
        else hi = mid;
    }
    if (lo < truth.size() && std::fabs(truth[lo].iTime - t) < 0.05) return &truth[lo];
    return nullptr;
}

// The matched line is the line driven just before or after the true one,
// and the true point or the matched point lies within 10 m of the node
// between them: at the junction where the truth changes lines, a fix that
// the noise puts a few metres on the other side (or a match already a few
// metres into the next line, or still at the end of the last) shows the way
// the vehicle goes. A line the vehicle does not drive is always a miss.
bool NextToJunction(const TReplayContext& aContext, const TTruthFix& aTruth, int32_t aFrom, int32_t aTo,
                    const TPoint& aMatched) {
    const std::vector<TTruthFix>& truth = *aContext.iTruth;
    const size_t index = size_t(&aTruth - truth.data());
    auto neighbour = [&](int32_t aStep, int32_t& aNode) {
        for (size_t k = index; k < truth.size(); k += size_t(aStep)) {
            const TTruthFix& t = truth[k];
            if (t.iFrom != aTruth.iFrom || t.iTo != aTruth.iTo) {
                if (!SameLine(aFrom, aTo, t)) return false;
                aNode = aStep > 0 ? aTruth.iTo : aTruth.iFrom;
                return true;
            }
            if (aStep < 0 && k == 0) break;
        }
        return false;
    };
    int32_t node = -1;
    if (!neighbour(1, node) && !neighbour(-1, node)) return false;
    TNodeRec record;
    if (!aContext.iData->ReadNode(node, &record)) return false;
    const TPoint junction(record.iX, record.iY);
    return MapDistance(junction, aTruth.iPoint) <= 10 || MapDistance(junction, aMatched) <= 10;
}

// A straight piece of a road near a point, with the nodes of its line.
struct TNearPiece {
    int32_t iFrom = 0, iTo = 0;
    TPoint iEnds[2];
};

// Every piece of the roads (classes 0 to 10, as the nearest-road search
// takes them) within about aMetres of aPoint, shape steps included.
std::vector<TNearPiece> PiecesNear(CData& aData, const TPoint& aPoint, int32_t aMetres) {
    std::vector<TNearPiece> pieces;
    std::unique_ptr<CAreaResolver> resolver(new CAreaResolver(&aData, 0));
    if (!resolver) return pieces;
    resolver->iKeepLines = 1;  // asked at every fix, around the same places
    TRect box;
    BoundingBoxAround(box, aPoint, aMetres);
    if (aData.BeginAreaScan(box, 0, std::max(aData.MaxNodeLevel(), 0), *resolver) != 0) return pieces;
    int32_t segment[4];
    while (TLineRec* line = aData.NextLineInArea(segment, *resolver, 7)) {
        if ((line->iClass & 0xF) <= 10) {
            TPoint last(segment[0], segment[1]);
            auto add = [&](const TPoint& aNext) {
                TNearPiece piece;
                piece.iFrom = line->iFrom;
                piece.iTo = line->iTo;
                piece.iEnds[0] = last;
                piece.iEnds[1] = aNext;
                pieces.push_back(piece);
                last = aNext;
            };
            if (line->iData)
                for (int32_t i = 0; i < line->iCount; ++i) add(last + static_cast<const TPoint*>(line->iData)[i]);
            add(TPoint(segment[2], segment[3]));
        }
        aData.ReleaseLineBuffers(*line);
    }
    return pieces;
}

// Another road runs beside the line driven at this true point: 8 to 20 m to
// one side of it, and again 10 m further along, the nearest road is one and
// the same line, sharing no node with the line driven, within 5 m of both
// points. The way along is the true points' own, from the fix before to the
// fix after.
bool FindBesideAnotherRoad(const TReplayContext& aContext, const TTruthFix& aTruth) {
    const std::vector<TTruthFix>& truth = *aContext.iTruth;
    const size_t index = size_t(&aTruth - truth.data());
    if (index == 0 || index + 1 >= truth.size()) return false;
    const TPoint& a = truth[index - 1].iPoint;
    const TPoint& b = truth[index + 1].iPoint;
    const double cosLat = std::cos(aTruth.iPoint.y / 100000.0 * 3.14159265358979 / 180.0);
    const double east = (b.x - a.x) * cosLat, north = double(b.y - a.y);
    const double length = std::hypot(east, north);
    if (length < 3) return false;  // standing: no way along
    const double ue = east / length, un = north / length;  // along, in metres of either axis
    auto at = [&](double aAlong, double aSide) {
        const double e = ue * aAlong + un * aSide, n = un * aAlong - ue * aSide;  // side: to the right
        return TPoint(aTruth.iPoint.x + int32_t(std::lround(e * 0.8983 / cosLat)),
                      aTruth.iPoint.y + int32_t(std::lround(n * 0.8983)));
    };
    // The roads near the true point are read once, and every probe below is
    // answered from them: a map query per probe (twelve per fix) made the
    // replay of long drives many times slower than the tracking itself.
    const std::vector<TNearPiece> pieces = PiecesNear(*aContext.iData, aTruth.iPoint, 40);
    auto nearest = [&](const TPoint& aPoint, TLineRec& aLine) {
        const TNearPiece* best = nullptr;
        int32_t bestDistance = INT32_MAX;
        for (const TNearPiece& piece : pieces) {
            TPoint q;
            PointToSegment(q, piece.iEnds, aPoint);
            const int32_t d = MapDistance(q, aPoint);
            if (d < bestDistance) {
                bestDistance = d;
                best = &piece;
            }
        }
        if (!best) return false;
        aLine.iFrom = best->iFrom;
        aLine.iTo = best->iTo;
        return bestDistance <= 5;
    };
    for (const double side : {-1.0, 1.0}) {
        for (const double metres : {8.0, 14.0, 20.0}) {
            TLineRec first, second;
            if (!nearest(at(0, side * metres), first) || !nearest(at(10, side * metres), second)) continue;
            const bool same = (first.iFrom == second.iFrom && first.iTo == second.iTo) ||
                              (first.iFrom == second.iTo && first.iTo == second.iFrom);
            const bool shares = first.iFrom == aTruth.iFrom || first.iFrom == aTruth.iTo ||
                                first.iTo == aTruth.iFrom || first.iTo == aTruth.iTo;
            if (same && !shares) return true;
        }
    }
    return false;
}

// The answer of FindBesideAnotherRoad, kept for the process: the same
// drive is replayed at several noise levels, and its true points (with the
// line driven and the points either side) are the same in each. The answers
// belong to the map's files, not to the map object: a map opened later at
// the same address, or written again into the same folder, is another map.
bool BesideAnotherRoad(const TReplayContext& aContext, const TTruthFix& aTruth) {
    const std::vector<TTruthFix>& truth = *aContext.iTruth;
    const size_t index = size_t(&aTruth - truth.data());
    if (index == 0 || index + 1 >= truth.size()) return false;
    const TPoint& a = truth[index - 1].iPoint;
    const TPoint& b = truth[index + 1].iPoint;
    using TKey = std::pair<std::string, std::array<int64_t, 8>>;
    const TKey key = {*aContext.iMapIdentity,
                      {aTruth.iPoint.x, aTruth.iPoint.y, aTruth.iFrom, aTruth.iTo, a.x, a.y, b.x, b.y}};
    static std::mutex lock;
    static std::map<TKey, bool> known;
    {
        std::lock_guard<std::mutex> guard(lock);
        const auto it = known.find(key);
        if (it != known.end()) return it->second;
    }
    const bool beside = FindBesideAnotherRoad(aContext, aTruth);
    std::lock_guard<std::mutex> guard(lock);
    known.emplace(key, beside);
    return beside;
}

void OnFix(const TGpsFix& aFix, void* aContext) {
    TReplayContext& c = *static_cast<TReplayContext*>(aContext);
    CGpsTracker& tracker = *c.iTracker;
    if (aFix.iPositionValid) ++c.iFigures->iPositions;
    ++c.iFigures->iTraceFixes;
    tracker.OnFix(aFix);
    const TTruthFix* truth = TruthAt(c, aFix);
    if (c.iTruth && !truth && c.iFigures->iWithoutTruth++ == 0) {
        const TDateTime& d = aFix.iDateTime;
        c.iFigures->iFirstWithoutTruth = d.iHour * 3600.0 + d.iMinute * 60.0 + d.iSecond + d.iMicroSecond / 1e6;
    }
    const bool accepted = tracker.HasValidFix() != 0;
    TPoint raw;
    aFix.PositionE5(raw);
    tracker.UpdateDisplayPosition(500);
    const TPoint ahead = tracker.GetDisplayPosition();
    tracker.UpdateDisplayPosition(0);
    const TPoint shown = tracker.GetDisplayPosition();
    // The line the tracker shows the vehicle on: the match of an accepted
    // fix, the road it carries the position along while it holds a fix back.
    TLineRec line;
    const bool matched = tracker.Matcher()->IsMatched() &&
                         (accepted ? tracker.GetMatchedRoad(line) == 0 : tracker.GetDisplayRoad(line) == 0);
    const int32_t from = matched ? line.iFrom : -1, to = matched ? line.iTo : -1;
    TLocation location;
    tracker.GetCurrentLocation(location);
    const std::string street = location.IsOnLine() ? Utf8(location.iName) : std::string();
    TMatchFigures& f = *c.iFigures;
    if (!street.empty()) f.iLastStreetName = street;
    const bool validFix = truth && aFix.iFixState == 2 && aFix.iPositionValid && truth->iValid;
    const bool onTrueLine = validFix && matched && SameLine(from, to, *truth);
    const bool onLine =
        onTrueLine || (validFix && matched && NextToJunction(c, *truth, from, to, tracker.GetMatchedPosition()));
    // An outage begins: the fixes after it count until the match is back.
    if (truth && !truth->iValid && c.iEverOnLine && !c.iOutageOpen) {
        c.iOutageOpen = true;
        c.iRecovering = 0;
    }
    // From the drive's first fix: a fix not matched yet is a miss too.
    if (validFix) {
        ++f.iDriveFixes;
        f.iDriveOnTrueLine += onTrueLine ? 1 : 0;
        f.iDriveOnTrueLineAtJunction += onLine ? 1 : 0;
        if (!c.iEverOnLine && onLine) {
            c.iEverOnLine = true;
            f.iFixesUntilFirstOnLine = f.iDriveFixes;
        }
        if (c.iOutageOpen) {
            c.iOutageOpen = false;
            f.iRecoveries.push_back(0);
            c.iRecovering = 1;
        }
        // After an outage: the fixes, taken or not, until the match is on
        // the line driven again.
        if (c.iRecovering > 0) {
            if (onLine) {
                f.iRecoveries.back() = c.iRecovering;
                c.iRecovering = 0;
            } else {
                ++c.iRecovering;
            }
        }
    }
    // Counted from the tracker's first match: before it there is nothing to judge.
    if (accepted && tracker.Matcher()->IsMatched()) c.iSettled = true;
    if (truth && !c.iSettled) ++f.iBeforeFirstAccepted;
    if (truth && c.iSettled) {
        ++f.iFixes;
        const bool valid = validFix;
        if (valid) {
            ++f.iValidFixes;
            if (onTrueLine) ++f.iOnTrueLine;
            if (onLine) ++f.iOnTrueLineAtJunction;
            bool baseline = false;
            if (c.iOptions->iBaseline) {
                TLineRec nearest;
                if (c.iData->FindNearestLineAt(raw, &nearest, nullptr, nullptr, 500, 0) > 0 &&
                    SameLine(nearest.iFrom, nearest.iTo, *truth)) {
                    ++f.iBaselineOnTrueLine;
                    baseline = true;
                }
            }
            if (c.iOptions->iBesideRoads && BesideAnotherRoad(c, *truth)) {
                ++f.iBesideFixes;
                f.iBesideOnTrueLine += onLine ? 1 : 0;
                f.iBesideBaseline += baseline ? 1 : 0;
            }
            // After an outage: the fixes the tracker drops before it takes
            // one again (a position far from where dead reckoning left it is
            // a jump, dropped twice), then the fixes until the match is back
            // on the line driven or its neighbour at their junction.
            if (c.iInOutage) {
                c.iInOutage = false;
                c.iUntilAccepted = 1;
                c.iAfterOutage = 0;
            }
            if (c.iUntilAccepted > 0) {
                if (accepted) {
                    f.iFixesUntilAccepted = std::max(f.iFixesUntilAccepted, c.iUntilAccepted);
                    c.iUntilAccepted = 0;
                    c.iAfterOutage = 5;  // the fixes in which the match must come back
                } else {
                    ++c.iUntilAccepted;
                }
            }
            if (c.iAfterOutage > 0) {
                --c.iAfterOutage;
                if (onLine) {
                    ++f.iReanchoredAfterOutage;
                    f.iFixesUntilReanchored = std::max(f.iFixesUntilReanchored, 5 - c.iAfterOutage);
                    c.iAfterOutage = 0;
                }
            }
            if (matched) c.iEverMatched = true;
        } else if (!truth->iValid && c.iEverMatched) {
            if (!c.iInOutage) {
                c.iInOutage = true;
                ++f.iOutages;
            }
            ++f.iOutageFixes;
            if (tracker.IsDeadReckoning() && MapDistance(shown, truth->iPoint) < 60) ++f.iDeadReckoned;
            if (tracker.IsDeadReckoning()) ++f.iDeadReckoningSteps;
        }
    }
    if (!c.iOptions->iPrint) return;
    char text[512];
    std::snprintf(text, sizeof text,
                  "%02d:%02d:%02d.%02d %s line %d-%d at %d,%d road %d dr %d show %d,%d +500ms %d,%d heading %d.%02d",
                  int(aFix.iDateTime.iHour), int(aFix.iDateTime.iMinute), int(aFix.iDateTime.iSecond),
                  int(aFix.iDateTime.iMicroSecond / 10000), accepted ? "accepted" : "rejected", int(from), int(to),
                  int(tracker.GetMatchedPosition().x), int(tracker.GetMatchedPosition().y), int(tracker.IsOnRoad()),
                  int(tracker.IsDeadReckoning()), int(shown.x), int(shown.y), int(ahead.x), int(ahead.y),
                  int(tracker.GetSmoothedHeading() / 100), int(tracker.GetSmoothedHeading() % 100));
    *c.iOut << text << " street \"" << street << "\"";
    if (truth) *c.iOut << " truth " << truth->iFrom << "-" << truth->iTo << (truth->iValid ? "" : " outage");
    *c.iOut << "\n";
    if (c.iOptions->iCandidates) {
        // The best candidates of the matcher after this fix.
        const CMapMatcher& m = *tracker.Matcher();
        std::vector<const TMatchSegment*> best;
        for (const TMatchSegment& s : m.Segments()) best.push_back(&s);
        std::sort(best.begin(), best.end(),
                  [](const TMatchSegment* aA, const TMatchSegment* aB) { return aA->iScore > aB->iScore; });
        if (truth) {
            // the odometer's error along the line driven
            int32_t bestD = INT32_MAX, err = 0;
            for (const TMatchSegment& s : m.Segments()) {
                const int32_t li = m.FindLine(s.iRoad);
                if (li < 0 || !SameLine(RoadNode(s.iRoad), int32_t(m.Lines()[size_t(li)].iToNode), *truth)) continue;
                if (int32_t(RoadNode(s.iRoad)) != truth->iFrom) continue;
                TPoint q;
                const TPoint seg[2] = {s.iStart, s.iEnd};
                PointToSegment(q, seg, truth->iPoint);
                const int32_t d = MapDistance(q, truth->iPoint);
                if (d < bestD) {
                    bestD = d;
                    err = m.Odometer() - (s.iStartDistance + MapDistance(s.iStart, q));
                }
            }
            if (bestD < 5) *c.iOut << "  along-error " << err << "\n";
        }
        bool truthShown = false;
        for (size_t k = 0; k < best.size() && (k < 5 || (truth && !truthShown)); ++k) {
            const TMatchSegment& s = *best[k];
            const int32_t li = m.FindLine(s.iRoad);
            const bool onTruth = truth && li >= 0 && SameLine(RoadNode(s.iRoad), int32_t(m.Lines()[size_t(li)].iToNode), *truth);
            if (k >= 5 && !onTruth) continue;
            if (onTruth) truthShown = true;
            if (onTruth) *c.iOut << "  *";
            std::snprintf(text, sizeof text,
                          "    candidate %d-%d order %d score %d position %d heading %d start %d length %d odometer %d"
                          " off %d vehicle %d deficit %d flags %x\n",
                          int(RoadNode(s.iRoad)), li >= 0 ? int(m.Lines()[size_t(li)].iToNode) : -1, int(s.iOrder),
                          int(s.iScore), int(s.iPositionScore), int(s.iHeading), int(s.iStartDistance),
                          int(s.iLength), int(m.Odometer()), int(MapDistance(s.iMatched, raw)), int(m.Heading()),
                          li >= 0 ? int(m.Lines()[size_t(li)].iDeficitIn) : -1, unsigned(s.iFlags));
            *c.iOut << text;
        }
    }
}

}  // namespace

namespace {

// The map folder's files as they are now: the folder's own path, and each
// file's name, size and modification time.
std::string MapIdentity(const std::string& aFolder) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::string identity = fs::weakly_canonical(fs::path(aFolder), error).string();
    std::vector<std::string> files;
    for (fs::directory_iterator it(aFolder, error), end; !error && it != end; it.increment(error)) {
        std::error_code fileError;
        if (!it->is_regular_file(fileError)) continue;
        const auto size = it->file_size(fileError);
        const auto time = it->last_write_time(fileError).time_since_epoch().count();
        files.push_back(it->path().filename().string() + ':' + std::to_string(size) + ':' + std::to_string(time));
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) identity += '\n' + file;
    return identity;
}

}  // namespace

int32_t ReplayDrive(const std::string& aMapFolder, const std::string& aTracePath,
                    const std::vector<TTruthFix>* aTruth, const TReplayOptions& aOptions, std::ostream& aOut,
                    TMatchFigures& aFigures, std::string& aError) {
    aFigures = TMatchFigures();
    CMemBlockPool pool;
    if (pool.Init() != 0) {
        aError = "out of memory";
        return 2;
    }
    CData data(nullptr, &pool, nullptr, 0);
    const std::string path = aMapFolder + (aMapFolder.empty() || aMapFolder.back() == '/' ? "" : "/");
    if (data.Open(Tbuf<512>(path.c_str()), 300, 1, 1, Tbuf<8>("")) != 0) {
        aError = "cannot open the map in " + aMapFolder;
        return 2;
    }
    platform::TVirtualClock clock(1000);
    platform::SetClock(&clock);
    int32_t result = 0;
    {
        // The map's roads priced as on the device, which attaches its route
        // settings to every map it opens: the dead reckoning's road speeds
        // come from them.
        CRouteSettings routeSettings(&data);
        TToolTrackerEnvironment environment(&data);
        CGpsTracker tracker;
        CPositioningEngine* engine = nullptr;
        if (tracker.Init(&environment) != 0 || Trap([&] { engine = CPositioningEngine::NewL(); }) != KErrNone) {
            aError = "out of memory";
            result = 2;
        } else {
            engine->SetReplaySource(aTracePath.c_str());
            // Played in the drive's own time on the virtual clock, as a
            // receiver delivers it: the tracker's timers (the gap after which
            // a fix resumes the match, the limit of dead reckoning) see the
            // seconds the drive took, not the moments the replay took.
            engine->SetReplaySpeed(1000);
            engine->SetMode(EModeReplay);
            CPositioningLog& log = engine->Log();
            if (!log.IsReplaying() && !log.ReplayEnded()) {
                aError = aTracePath + " cannot be replayed";
                result = 2;
            } else {
                const std::string identity = MapIdentity(aMapFolder);
                TReplayContext context{&tracker, &data, &identity, aTruth, 10 * 3600,
                                       &aOptions, &aOut, &aFigures, &clock};
                RunReplay(*engine, &OnFix, &context,
                          [](void* aContext) {
                              static_cast<TReplayContext*>(aContext)->iClock->Advance(KReplayTickMs);
                          });
                const std::string problem = log.ReplayProblem();
                if (!problem.empty()) {
                    aError = problem;
                    result = 2;
                }
            }
        }
        delete engine;
    }
    platform::SetClock(nullptr);
    data.CloseMap();
    return result;
}

int RunTrackmatch(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr) {
    static const char* const KUsage =
        "usage: trackmatch MAP TRACE [--truth FILE] [--baseline] [--quiet] [--candidates]\n"
        "  --truth: tracegen's truth of the drive, a line for every fix of TRACE\n";
    std::string map, trace, truthPath;
    TReplayOptions options;
    for (size_t i = 0; i < aArgs.size(); ++i) {
        const std::string& a = aArgs[i];
        if (a == "--truth" && i + 1 < aArgs.size()) truthPath = aArgs[++i];
        else if (a == "--baseline") options.iBaseline = true;
        else if (a == "--quiet") options.iPrint = false;
        else if (a == "--candidates") options.iCandidates = true;
        else if (!a.empty() && a[0] != '-' && map.empty()) map = a;
        else if (!a.empty() && a[0] != '-' && trace.empty()) trace = a;
        else {
            aErr << "trackmatch: " << RefusedArgument(aArgs, i, {"--truth"}) << "\n" << KUsage;
            return 2;
        }
    }
    if (map.empty() || trace.empty()) {
        aErr << KUsage;
        return 2;
    }
    std::vector<TTruthFix> truth;
    if (!truthPath.empty()) {
        std::ifstream in(truthPath, std::ios::binary);
        if (!in) {
            aErr << "trackmatch: cannot read " << truthPath << "\n";
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (ReadTruth(text.str(), truth, error) != 0) {
            aErr << "trackmatch: " << truthPath << ": " << error << "\n";
            return 2;
        }
    }
    TMatchFigures figures;
    std::string error;
    const int32_t r = ReplayDrive(map, trace, truthPath.empty() ? nullptr : &truth, options, aOut, figures, error);
    if (r != 0) {
        aErr << "trackmatch: " << error << "\n";
        return r;
    }
    if (figures.iPositions == 0) {
        aErr << "trackmatch: " << trace << ": no valid fix was read (not NMEA, or nothing usable)\n";
        return 3;
    }
    if (!truthPath.empty() && figures.iWithoutTruth > 0) {
        // A score over part of the trace would look like one over all of it.
        const int32_t at = int32_t(figures.iFirstWithoutTruth);
        char when[16];
        std::snprintf(when, sizeof when, "%02d:%02d:%02d", at / 3600 % 24, at / 60 % 60, at % 60);
        aErr << "trackmatch: " << truthPath << " has no line for " << figures.iWithoutTruth << " of the "
             << figures.iTraceFixes << " fixes of " << trace << " (the first at " << when
             << "): the truth of another drive, or cut short; no score\n";
        return 2;
    }
    if (!truthPath.empty()) {
        char line[256];
        const double share = figures.iValidFixes ? 100.0 * figures.iOnTrueLine / figures.iValidFixes : 0.0;
        std::snprintf(line, sizeof line, "on the true line: %d of %d fixes from the first match on (%.1f %%)\n",
                      int(figures.iOnTrueLine), int(figures.iValidFixes), share);
        aOut << line;
        const double tolerant = figures.iValidFixes ? 100.0 * figures.iOnTrueLineAtJunction / figures.iValidFixes : 0.0;
        std::snprintf(line, sizeof line, "on the true line or its neighbour within 10 m of their junction: %d (%.1f %%)\n",
                      int(figures.iOnTrueLineAtJunction), tolerant);
        aOut << line;
        if (figures.iDriveFixes) {
            std::snprintf(line, sizeof line,
                          "from the drive's first fix: %d fixes, on the true line %d (%.1f %%), or its neighbour "
                          "at their junction %d (%.1f %%); the first on it at the %d.\n",
                          int(figures.iDriveFixes), int(figures.iDriveOnTrueLine),
                          100.0 * figures.iDriveOnTrueLine / figures.iDriveFixes,
                          int(figures.iDriveOnTrueLineAtJunction),
                          100.0 * figures.iDriveOnTrueLineAtJunction / figures.iDriveFixes,
                          int(figures.iFixesUntilFirstOnLine));
            aOut << line;
        }
        if (!figures.iRecoveries.empty()) {
            aOut << "back on the true line after each outage at the fix";
            for (int32_t r : figures.iRecoveries) aOut << " " << (r > 0 ? std::to_string(r) : std::string("never"));
            aOut << "\n";
        }
        if (options.iBaseline) {
            const double base = figures.iValidFixes ? 100.0 * figures.iBaselineOnTrueLine / figures.iValidFixes : 0.0;
            std::snprintf(line, sizeof line, "nearest road: %d of %d fixes (%.1f %%)\n",
                          int(figures.iBaselineOnTrueLine), int(figures.iValidFixes), base);
            aOut << line;
        }
        if (figures.iBesideFixes) {
            std::snprintf(line, sizeof line,
                          "beside another road: %d fixes, %d on the true line or its neighbour (%.1f %%)",
                          int(figures.iBesideFixes), int(figures.iBesideOnTrueLine),
                          100.0 * figures.iBesideOnTrueLine / figures.iBesideFixes);
            aOut << line;
            if (options.iBaseline) {
                std::snprintf(line, sizeof line, ", nearest road %d (%.1f %%)", int(figures.iBesideBaseline),
                              100.0 * figures.iBesideBaseline / figures.iBesideFixes);
                aOut << line;
            }
            aOut << "\n";
        }
        if (figures.iOutages) {
            std::snprintf(line, sizeof line,
                          "outages: %d, %d fixes, %d dead-reckoned (%d within 60 m of the true point); after them "
                          "a fix taken again at the %d. at the latest, %d re-anchored on the true line within 5 "
                          "fixes taken (at the %d. at the latest)\n",
                          int(figures.iOutages), int(figures.iOutageFixes), int(figures.iDeadReckoningSteps),
                          int(figures.iDeadReckoned), int(figures.iFixesUntilAccepted),
                          int(figures.iReanchoredAfterOutage), int(figures.iFixesUntilReanchored));
            aOut << line;
        }
    }
    return 0;
}

}  // namespace tracegen
