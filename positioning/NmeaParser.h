// CNmeaParser: a GPS receiver's NMEA 0183 text into published position
// fixes. It frames sentences, checks their checksums, splits them into
// fields, parses the position sentences (GGA, GLL, GSA, GSV, RMC, VTG of
// the talkers GP, GN, GL, GA, GB and BD), the receiver's "$PGLOR" status and
// the proprietary "$PVKR105" and "$PVKR106", and merges what each sentence
// delivered into an epoch (one time of day). A complete epoch is copied into
// the caller's destination fix as soon as it is complete and updated there by
// the epoch's later sentences.
//
// An epoch is also closed, once, when it can get nothing more: when the next
// epoch begins, when the sentence that ended the previous epoch's cycle comes
// again, or at the end of the input. The closed epoch is the one a consumer
// that wants each epoch once and whole takes (TakeClosedEpoch); it depends on
// the order of the sentences only, never on how the text was cut into reads.
// Nothing is allocated after construction.
#pragma once
#include <cstdint>

#include "positioning/GpsFix.h"

// How many of the first aCount bytes are plain text: neither a line end
// ("\r", "\n") nor a NUL, nor with aDollar a "$". Eight bytes are looked
// at together, the readers of NMEA text spending most of their time here.
int32_t NmeaPlainRun(const char* aBytes, int32_t aCount, bool aDollar);

class CNmeaParser {
public:
    static constexpr int32_t KBufferSize = 2048;   // sentence buffer (2,047 characters before a forced flush)
    static constexpr int32_t KSentenceMax = 1024;  // a trimmed sentence this long or longer is refused
    static constexpr int32_t KMaxFields = 32;
    static constexpr int32_t KFieldBufferSize = 1028;
    // Satellites in view of every constellation of a cycle (at most 14
    // of each sequence are read).
    static constexpr int32_t KGsvTableSize = 64;
    // Satellites used, from every GSA of a cycle (12 a sentence).
    static constexpr int32_t KMaxUsedPrns = 48;
    // Constellations a table entry is filed under: 0 unknown, 1 to 4.
    static constexpr int32_t KTableSystems = 5;
    // The talkers taken: GP, GN, GL, GA, GB, BD.
    static constexpr int32_t KTalkerSlots = 6;
    // A closed epoch without a course takes its heading from the motion
    // since the previous fix once it moved at least this far (metres);
    // nearer, the previous heading stands. (An epoch of a receiver that
    // reports its course, which lost the report, keeps the last one.)
    static constexpr double KHeadingFromMotionMetres = 3.0;
    // Receivers report no speed above 1,000 knots (514 m/s): a speed field
    // beyond it, or a motion between two fixes faster than it, is damage.
    static constexpr int64_t KMaxSpeedKnots = 1000;
    static constexpr double KMaxSpeedMs = 1000 * 1852.0 / 3600.0;
    // An epoch of a receiver that reports its motion but lost the report
    // keeps the last one this long (ms of its time of day).
    static constexpr int64_t KHoldReportedMs = 5000;

    explicit CNmeaParser(TGpsFix* aDestination);

    // Frames and processes every complete sentence of the text; an
    // incomplete one stays for the next call. 1 when every processed
    // sentence was taken (or none was processed), else 0.
    int32_t FeedText(const char* aText);
    // The same for raw bytes; a NUL byte ends a sentence like a line end.
    int32_t FeedBytes(const char* aBytes, int32_t aCount);
    // Like FeedBytes, but stops right after the sentence that closed an
    // epoch: returns the bytes taken (the rest is for the next call, once
    // the closed epoch was taken).
    int32_t FeedUntilClosed(const char* aBytes, int32_t aCount);
    // The input has ended: a sentence without its line end is taken as it
    // stands, and the epoch is closed.
    void FinishInput();
    // The epoch closed last, once: false when none is waiting. A closed
    // epoch carries what all its sentences delivered; a valid one that no
    // sentence gave a speed or a course gets them from the motion since the
    // previous closed fix (a still or slow receiver keeps its heading).
    bool TakeClosedEpoch(TGpsFix& aOut);
    // The new-epoch flag, cleared by reading.
    int32_t TakeNewEpoch();
    // Parses and merges one sentence: 0 when it was refused.
    int32_t ProcessSentence(const char* aSentence);
    // The same for a sentence of aLength characters (no NUL among them).
    int32_t ProcessSentence(const char* aSentence, int32_t aLength);

    // Sentences refused so far (bad checksum, too short, a required field
    // that does not parse, ...). A receiver without a fix that sends its
    // sentences with every field empty but the status ("$GPRMC,,V,,...",
    // or with the time alone, "$GPRMC,205150.00,V,,..."): those are taken
    // for nothing, not counted as refused.
    int32_t RefusedCount() const { return iRefused; }
    int32_t EmptyNoFixCount() const { return iEmptyNoFix; }
    void SetForceInvalid(int32_t aValue) { iForceInvalid = aValue; }
    int32_t ForceInvalid() const { return iForceInvalid; }
    const TGpsFix& Epoch() const { return iEpoch; }
    const TGpsFix& Working() const { return iWorking; }

private:
    int32_t FeedChar(char aChar, int32_t aIsDelimiter);
    int32_t Flush();
    // Checks, cuts into fields in place and handles a sentence of aLength
    // characters (aSentence has room for the 8-byte reads past its end).
    int32_t ProcessText(char* aSentence, int32_t aLength);
    int32_t Split(char* aSentence, int32_t aLength);
    int32_t Dispatch();
    int32_t HandleGga();
    int32_t HandleGll();
    int32_t HandleRmc();
    int32_t HandleVtg();
    int32_t HandleGsa();
    int32_t HandleGsv();
    int32_t HandlePglor();
    int32_t HandlePvkr105();
    int32_t HandlePvkr106();
    void Merge();
    void CloseEpoch();
    bool CompleteFromMotion(TGpsFix& aFix);
    void RememberSentence(int32_t aKind);
    int32_t ParseTime(const char* aField);
    int32_t ParseDate(const char* aField);
    int32_t ParseStatus(const char* aField);
    int32_t ParsePosition(int32_t aFirstField);
    int32_t ParseSpeed(const char* aValue, const char* aUnit);
    int32_t ParseHeading(const char* aField);
    int32_t ParseAltitude(const char* aField);
    int32_t EmptyNoFix(const char* aStatus);
    void RefreshUsedFlags();
    void SelectSatellites();
    int32_t Feed(const char* aBytes, int32_t aCount, bool aStopWhenClosed);
    const char* Field(int32_t aIndex) const { return aIndex < iFieldCount ? iFields[aIndex] : nullptr; }

    int32_t iNewEpoch = 0;
    uint32_t iRequiredFlags = KFixRequired;
    TGpsFix iWorking;
    TGpsFix iEpoch;
    TGpsFix* iDestination;
    bool iSatellitesToPublish = true;  // the epoch's table changed since it was copied to the destination
    char iBuffer[KBufferSize];
    int32_t iFill = 0;
    const char* iFields[KMaxFields];
    int32_t iFieldCount = 0;
    char iFieldBuffer[KFieldBufferSize];  // a caller's sentence, copied
    // The satellites-in-view sequence. The table holds the sequences of one
    // cycle, one constellation after the other: the running one starts at
    // iGsvBase and reserves up to 14 entries.
    int32_t iGsvExpected = 0;
    int32_t iGsvReceived = 0;
    int32_t iGsvInView = 0;
    int32_t iGsvBase = 0;
    int32_t iGsvFill = 0;          // entries of the table in use
    uint32_t iGsvTalkers = 0;      // talkers whose sequence is in the table
    int32_t iGsvSystem = 0;        // constellation of the running sequence (0 by number)
    TGpsSatellite iGsvTable[KGsvTableSize];
    int32_t iGsvSystems[KGsvTableSize];
    // The table's entries by elevation and number, larger first (without
    // which are used), made again once the table changed.
    uint8_t iGsvOrder[KGsvTableSize];
    bool iGsvOrderStale = true;
    // Satellites used in the fix, from every GSA of the cycle, with their
    // constellations (0 unknown).
    int32_t iUsedPrns[KMaxUsedPrns];
    int32_t iUsedSystems[KMaxUsedPrns];
    int32_t iUsedCount = 0;
    uint32_t iUsedListSystems = 0;  // constellations the list holds
    // A sentence with a time of day came since the last GSA or GSV sequence:
    // the next one starts a new cycle's list.
    int32_t iTimeSinceGsa = 1;
    int32_t iTimeSinceGsv = 1;
    int32_t iTalker = 0;            // talker index of the sentence being parsed
    // The count of satellites used: what the sentence being parsed said of
    // it (0 nothing, else the kind of sentence that counted them), and
    // within the epoch whether a satellites-in-use list gave it and each
    // talker's position-sentence count (-1 none).
    int32_t iUsedStatement = 0;
    int32_t iEpochUsedFromList = 0;
    int32_t iEpochGgaUsed[KTalkerSlots] = {-1, -1, -1, -1, -1, -1};
    // Closing: the epoch's state, the sentence that ended the previous cycle
    // (kind and talker, -1 none yet), the last one merged, and the closed fix.
    int32_t iEpochClosed = 1;
    int32_t iEpochStatusTimed = 0;  // the epoch's status came from a sentence with a time
    int32_t iCycleEnder = -1;
    int32_t iLastMerged = -1;
    // Closed epochs not yet taken, oldest first (one sentence can close two:
    // the epoch before it and, when it ends the cycle, its own).
    static constexpr int32_t KClosedQueue = 4;
    int32_t iClosedReady = 0;
    TGpsFix iClosed[KClosedQueue];
    // The previous closed valid fix, for speed and heading from motion.
    int32_t iHasPrevious = 0;
    int32_t iPreviousLongitude = 0;
    int32_t iPreviousLatitude = 0;
    int64_t iPreviousMs = 0;        // time of day, ms
    int64_t iSentenceTime = 0;
    int64_t iLastGpsTime = 0;
    int32_t iHexMode = 0;
    int32_t iEpochPublished = 0;
    int32_t iInViewKnown = 0;  // 1 once a satellites-in-view sequence started
    int32_t iForceInvalid = 0;
    // The stream has carried a sentence with a valid checksum: from then on
    // one without a checksum is refused.
    int32_t iChecksummed = 0;
    // The receiver reports speeds and courses itself, and its last report
    // (time of day in ms, speed, course, where it was) of a closed fix.
    int32_t iReportsMotion = 0;
    int32_t iHasReported = 0;
    int64_t iLastReportedMs = 0;
    double iReportedSpeedMs = 0;
    int32_t iReportedSpeedKmh = 0;
    int32_t iReportedHeading = 0;
    int32_t iReportedLongitude = 0;
    int32_t iReportedLatitude = 0;
    int32_t iRefused = 0;
    int32_t iEmptyNoFix = 0;
    bool iSentenceEmptyNoFix = false;  // the sentence being parsed is such a one
};

// The fixed-point field parser: value x 10^aDecimals; false for a malformed
// field or one outside [aMin, aMax] (no range when aMin == aMax).
bool NmeaParseFixed(const char* aText, int32_t aDecimals, int64_t& aOut, int64_t aMin = 0, int64_t aMax = 0);
