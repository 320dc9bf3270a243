// tracegen and trackmatch: synthetic drives on a compiled map with their
// ground truth, and the replay of a drive through the positioning engine and
// the position tracker.
//
//   tracegen MAP (--nodes N1,N2,... | --from X,Y --to X,Y) [--speed KMH] [--noise M]
//            [--noise-time S] [--outage FROM-TO]... [--stand AT+SECONDS]... [--uturn AT] [--rate HZ] [--seed N]
//            [--out FILE]
//   trackmatch MAP TRACE [--truth FILE] [--baseline] [--quiet] [--candidates]
//
// trackmatch replays the trace and, with --truth, scores the match against
// the truth file, which must hold a line for every fix of the trace (a
// truth of another drive, or one cut short, is refused: exit code 2).
//
// tracegen drives the route (a node list, or the route finder's route
// between two points) at the given speed, writes one NMEA epoch ($GPRMC,
// $GPGGA, $GPGSA) per fix with seeded Gaussian noise on the position, no fix
// during outages (seconds from the start), stand-stills and a U-turn, and
// beside the NMEA file (FILE.truth) the line driven at each fix. The U-turn
// (at AT seconds) drives back to the drive's first node on roads a car may
// drive: back the way it came while that may be driven backwards, then on
// the route the device would plan; on a one-way road the car turns over to
// a carriageway beside it (within 40 m) that runs back. Where none does, or
// the drive is over before AT, the drive is refused (exit code 1).
//
// The truth file is text: a first line "tracegen-truth 1", then one line per
// fix: "T FROM TO X Y V" with the time in seconds from the start, the line's
// from-node and to-node in the direction driven, the true point in
// 1/100,000 degree and V 1 for a fix, 0 during an outage.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "foundation/geometry/Geometry.h"

namespace tracegen {

struct TTruthFix {
    double iTime = 0;
    int32_t iFrom = -1;
    int32_t iTo = -1;
    TPoint iPoint;
    int32_t iValid = 1;
};

// The truth file: written and read back. ReadTruth takes any bytes: 0 with
// the fixes, or -1 with a message for a file that is not a truth file (a
// bad line names its number); nothing is read past 1,000,000 fixes.
void WriteTruth(std::ostream& aOut, const std::vector<TTruthFix>& aFixes);
int32_t ReadTruth(const std::string& aText, std::vector<TTruthFix>& aOut, std::string& aError);

struct TDriveOptions {
    std::vector<int32_t> iNodes;
    bool iUseFinder = false;
    TPoint iFrom;
    TPoint iTo;
    int32_t iSpeedKmh = 50;
    double iNoiseMetres = 5.0;   // spread of the position error on each axis (one standard deviation)
    double iNoiseSeconds = 20.0;  // its correlation time; 0: independent at every fix
    struct TSpan {
        double iFrom;
        double iTo;
    };
    std::vector<TSpan> iOutages;
    std::vector<TSpan> iStands;  // stand still from iFrom for iTo seconds
    bool iTunnelOutages = false;  // no fix while the car is on a line under ground
    double iUTurnAt = -1;        // seconds from the start, -1 none
    double iRateHz = 1.0;
    uint32_t iSeed = 1;
};

// The line and point of a drive at each fix, and the NMEA text.
struct TDrive {
    std::vector<TTruthFix> iTruth;
    std::string iNmea;
    int32_t iLengthMetres = 0;  // the metres driven (there and back with a U-turn)
};

class MDriveMap;

// Builds a drive on the map folder: 0, 1 no route between the points, a
// node list that is no connected path or a U-turn that cannot be driven, 2
// a map that does not open or cannot be read (aError names the damaged file).
int32_t MakeDrive(const std::string& aMapFolder, const TDriveOptions& aOptions, TDrive& aOut, std::string& aError);

// The command lines (returns the exit code).
int RunTracegen(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr);
int RunTrackmatch(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr);

// What a replay of a drive gives.
struct TMatchFigures {
    int32_t iPositions = 0;            // fixes with a valid position read from the trace
    // With a truth: the fixes of the trace (valid or not) without a line of
    // it, and the trace's time of the first of them (seconds of the day).
    int32_t iWithoutTruth = 0;
    double iFirstWithoutTruth = -1;
    int32_t iTraceFixes = 0;           // all fixes read from the trace
    int32_t iBeforeFirstAccepted = 0;  // fixes before the tracker's first match (not counted below)
    int32_t iFixes = 0;         // fixes handed to the tracker with a truth line
    int32_t iValidFixes = 0;    // of those, fixes with a position
    int32_t iOnTrueLine = 0;    // valid fixes matched to the line driven (either direction)
    // ... or, within 10 m of the junction between them, to the line driven
    // just before or just after it: a fix at a junction is matched to one
    // of the two lines meeting there as the noise has it.
    int32_t iOnTrueLineAtJunction = 0;
    int32_t iBaselineOnTrueLine = 0;  // the plain nearest road of the raw position
    // Valid fixes where another road runs beside the line driven (8 to 20 m
    // to one side of the true point, over 10 m along, a line sharing no node
    // with it), and of those: on the line driven (junction neighbours
    // counted as above), and the nearest road's.
    int32_t iBesideFixes = 0;
    int32_t iBesideOnTrueLine = 0;
    int32_t iBesideBaseline = 0;
    int32_t iOutageFixes = 0;   // fixes during outages after the first match
    int32_t iDeadReckoningSteps = 0;  // of those, fixes while the tracker dead-reckoned
    int32_t iDeadReckoned = 0;  // ... with the shown position within 60 m of the true point
    // After an outage: the most fixes until the tracker took one again (1:
    // the first), outages after which one of the first 5 fixes taken is on
    // the true line (or its neighbour at their junction), and the most
    // fixes taken until then.
    int32_t iFixesUntilAccepted = 0;
    int32_t iReanchoredAfterOutage = 0;
    int32_t iFixesUntilReanchored = 0;
    int32_t iOutages = 0;
    // Counted from the drive's first fix, before the tracker's first match
    // too (a fix the tracker has not matched is a miss): the valid fixes,
    // and of those on the line driven, and on it or its neighbour at their
    // junction.
    int32_t iDriveFixes = 0;
    int32_t iDriveOnTrueLine = 0;
    int32_t iDriveOnTrueLineAtJunction = 0;
    // Fixes from the drive's first until the first on the line driven (or
    // its neighbour at their junction); 0 when none ever was.
    int32_t iFixesUntilFirstOnLine = 0;
    // After each outage, the fixes from the first one after it (taken or
    // not, 1 for that one) until the match is on the line driven or its
    // neighbour at their junction: one entry per outage, in order, 0 when
    // the match did not come back before the next outage or the end.
    std::vector<int32_t> iRecoveries;
    int32_t iLastStreetNameLength = 0;
    std::string iLastStreetName;
};

struct TReplayOptions {
    bool iPrint = true;
    bool iBaseline = false;
    // The fixes where another road runs beside the one driven, counted
    // apart; a replay whose caller reads none of those figures is spared
    // the map search around every true point.
    bool iBesideRoads = true;
    bool iCandidates = false;  // the matcher's best candidates after each fix
};

// Replays NMEA text (or a positioning log file named by aTracePath) through
// the positioning engine and the tracker on the map; per-fix lines go to
// aOut when asked. 0, or 2 when the map does not open or the trace cannot
// be read.
int32_t ReplayDrive(const std::string& aMapFolder, const std::string& aTracePath,
                    const std::vector<TTruthFix>* aTruth, const TReplayOptions& aOptions, std::ostream& aOut,
                    TMatchFigures& aFigures, std::string& aError);

}  // namespace tracegen
