// CNmeaParser: a GPS receiver's NMEA 0183 text into published position
// fixes. It frames sentences, checks their checksums, splits them into
// fields, parses the position sentences (GGA, GLL, GSA, GSV, RMC, VTG of
// the talkers GP, GN, GL, GA, GB and BD), the receiver's "$PGLOR" status and
// the proprietary "$PVKR105" and "$PVKR106", and merges what each sentence
// delivered into an epoch (one time of day). A complete epoch is copied into
// the caller's destination fix. Nothing is allocated after construction.
#pragma once
#include <cstdint>

#include "positioning/GpsFix.h"

class CNmeaParser {
public:
    static constexpr int32_t KBufferSize = 2048;   // sentence buffer (2,047 characters before a forced flush)
    static constexpr int32_t KSentenceMax = 1024;  // a trimmed sentence this long or longer is refused
    static constexpr int32_t KMaxFields = 32;
    static constexpr int32_t KFieldBufferSize = 1028;
    static constexpr int32_t KGsvTableSize = 32;
    static constexpr int32_t KMaxUsedPrns = 12;

    explicit CNmeaParser(TGpsFix* aDestination);

    // Frames and processes every complete sentence of the text; an
    // incomplete one stays for the next call. 1 when every processed
    // sentence was taken (or none was processed), else 0.
    int32_t FeedText(const char* aText);
    // The same for raw bytes; a NUL byte ends a sentence like a line end.
    int32_t FeedBytes(const char* aBytes, int32_t aCount);
    // The new-epoch flag, cleared by reading.
    int32_t TakeNewEpoch();
    // Parses and merges one sentence: 0 when it was refused.
    int32_t ProcessSentence(const char* aSentence);

    void SetForceInvalid(int32_t aValue) { iForceInvalid = aValue; }
    int32_t ForceInvalid() const { return iForceInvalid; }
    const TGpsFix& Epoch() const { return iEpoch; }
    const TGpsFix& Working() const { return iWorking; }

private:
    int32_t FeedChar(char aChar, int32_t aIsDelimiter);
    int32_t Flush();
    int32_t Split(int32_t aLength);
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
    int32_t ParseTime(const char* aField);
    int32_t ParseDate(const char* aField);
    int32_t ParseStatus(const char* aField);
    int32_t ParsePosition(int32_t aFirstField);
    int32_t ParseSpeed(const char* aValue, const char* aUnit);
    int32_t ParseHeading(const char* aField);
    int32_t ParseAltitude(const char* aField);
    void RefreshUsedFlags();
    void SelectSatellites();
    const char* Field(int32_t aIndex) const { return aIndex < iFieldCount ? iFields[aIndex] : nullptr; }

    int32_t iNewEpoch = 0;
    uint32_t iRequiredFlags = KFixRequired;
    TGpsFix iWorking;
    TGpsFix iEpoch;
    TGpsFix* iDestination;
    char iBuffer[KBufferSize];
    int32_t iFill = 0;
    char iSentence[KSentenceMax];
    const char* iFields[KMaxFields];
    int32_t iFieldCount = 0;
    char iFieldBuffers[3][KFieldBufferSize];
    int32_t iNextFieldBuffer = 0;
    // The satellites-in-view sequence.
    int32_t iGsvExpected = 0;
    int32_t iGsvReceived = 0;
    int32_t iGsvInView = 0;
    TGpsSatellite iGsvTable[KGsvTableSize];
    // Satellites used in the fix, from the latest GSA.
    int32_t iUsedPrns[KMaxUsedPrns];
    int32_t iUsedCount = 0;
    int64_t iSentenceTime = 0;
    int64_t iLastGpsTime = 0;
    int32_t iHexMode = 0;
    int32_t iEpochPublished = 0;
    int32_t iInViewKnown = 0;  // 1 once a satellites-in-view sequence started
    int32_t iForceInvalid = 0;
};

// The fixed-point field parser: value x 10^aDecimals; false for a malformed
// field or one outside [aMin, aMax] (no range when aMin == aMax).
bool NmeaParseFixed(const char* aText, int32_t aDecimals, int64_t& aOut, int64_t aMin = 0, int64_t aMax = 0);
