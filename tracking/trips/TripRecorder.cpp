#include "tracking/trips/TripRecorder.h"

#include <cstring>
#include <new>

#include "device/HostValues.h"
#include "foundation/active/Active.h"
#include "foundation/files/GameFile.h"
#include "foundation/time/WallClock.h"
#include "tracking/GpsTracker.h"
#include "tracking/PositionHistory.h"
#include "tracking/trips/LocationTracker.h"

namespace {

constexpr int32_t KRecorderMaxOpenBits = 8135;  // the 1,024-byte payload never overflows
constexpr int32_t KReportRoom = 1024;
constexpr int32_t KMissingAfterFlush = 11;
constexpr int32_t KMaxMissing = 9;

uint32_t ClockSecondsIfGood() {
    TDateTime now;
    const int32_t quality = GetClockDateTime(now, 0);
    return quality == 5 || quality == 6 ? DateTimeToSeconds(now) : 0;
}

void Put32(uint8_t* aOut, uint32_t aValue) {
    for (int32_t i = 0; i < 4; ++i) aOut[i] = uint8_t(aValue >> (8 * i));
}

} // namespace

int32_t ReadTripMapNumber(const Tdes& aMapName) {
    if (aMapName.ByteLength() == 0) return 0;
    Tbuf<520> path;
    path.Copy(HostValues().BasePath());
    path.Append(aMapName);
    path.Append(Tptr(".pna"));
    RGameFile file;
    if (file.Open(path) != 0) return 0;
    char line[64];
    if (file.ReadLine(line, int32_t(sizeof line)) < 0) return 0;
    if (file.ReadLine(line, int32_t(sizeof line)) <= 0) return 0;
    Tptr text(line);
    return text.ToInt();
}

CTripRecorder::CTripRecorder(CLocationTracker& aTracker) : iTracker(aTracker) {
    iCodec.Configure(1, 9, 4, 1, 7, 3, 1);
}

CTripRecorder::~CTripRecorder() { delete[] iBuffer; }

void CTripRecorder::ResetRecordState() {
    iState = 1;
    iMissing = 0;
    iNextWake = TickCountMs() + Interval();
    iDecimation = 0;
}

void CTripRecorder::Start() {
    if (!iBuffer) {
        iBuffer = new (std::nothrow) uint8_t[KTripBufferLength];
        if (!iBuffer) return;  // nothing is recorded without a buffer
    }
    std::memset(iBuffer, 0, KTripBufferLength);
    iCapacity = KTripBufferLength;
    iActive = 1;
    iBits = 0;
    iRecordStart = 0;
    ResetRecordState();
}

void CTripRecorder::Stop() {
    Flush();
    delete[] iBuffer;
    iBuffer = nullptr;
    iCapacity = 0;
    iActive = 0;
}

void CTripRecorder::Restart() {
    ResetRecordState();
    WriteEvent(ETripEventRestart);
}

void CTripRecorder::WriteTimeRecord() {
    if (!iTracker.MayRecord()) return;
    Flush();
    uint8_t payload[8];
    Put32(payload, ClockSecondsIfGood());
    int32_t mapNumber = 0;
    if (MTripEnvironment* environment = iTracker.Environment()) {
        Tbuf<256> name;
        if (environment->MapName(name)) mapNumber = ReadTripMapNumber(name);
    }
    Put32(payload + 4, uint32_t(mapNumber));
    if (CDailyTripFileStrategy* file = iTracker.FileStrategy()) file->WriteShortRecord(ETripTime, payload, 8);
}

void CTripRecorder::WriteEvent(int32_t aCode) {
    if (!iTracker.MayRecord()) return;
    const uint32_t seconds = ClockSecondsIfGood();
    if (seconds == 0) return;
    Flush();
    uint8_t payload[5];
    Put32(payload, seconds);
    payload[4] = uint8_t(aCode);
    if (CDailyTripFileStrategy* file = iTracker.FileStrategy()) file->WriteShortRecord(ETripEvent, payload, 5);
}

void CTripRecorder::Tick() {
    if (!iActive || !iBuffer) return;
    const int64_t now = TickCountMs();
    if (now < iNextWake) return;
    MTripEnvironment* environment = iTracker.Environment();
    CGpsTracker* tracker = environment ? environment->GpsTracker() : nullptr;
    if (!tracker) return;
    TPositionSample sample;
    while (tracker->FindPositionSample(iLastSampleTick, sample)) {
        if (!CPositionHistory::HasClockTime(sample)) {
            Flush();
            iDecimation = 0;
        } else if (sample.iClock >= iLastSampleTick + Interval() + 1000) {
            Flush();
            WritePoint(sample);
            iDecimation = 0;
        } else if (sample.iClock > iLastSampleTick) {
            if (iDecimation < Decimation() - 1) {
                ++iDecimation;
            } else {
                WritePoint(sample);
                iDecimation = 0;
            }
        } else {
            ++iDecimation;
        }
        iLastSampleTick = sample.iClock;
    }
    iNextWake += Interval();
    if (iNextWake < now) iNextWake = now + Interval();  // after a long sleep, no catching up
}

void CTripRecorder::WritePoint(const TPositionSample& aSample) {
    for (int32_t attempt = 0; attempt < 2; ++attempt) {
        MakeRoom();
        if (iState == 1) {
            BeginRecord(aSample);
            return;
        }
        if (iState == 2) {
            if (!CPositionHistory::HasPosition(aSample)) {
                Flush();
                return;
            }
            const int32_t bits = iCodec.CodeFirst(iWriter, aSample);
            if (bits < 0) {
                Flush();
                continue;  // the sample starts a new record
            }
            iBits += bits;
            iState = 3;
            return;
        }
        if (!CPositionHistory::HasPosition(aSample) && ++iMissing > KMaxMissing) {
            Flush();
            return;
        }
        const int32_t bits = iCodec.CodeNext(iWriter, aSample);
        if (bits < 0) {
            Flush();
            continue;
        }
        iBits += bits;
        return;
    }
}

void CTripRecorder::BeginRecord(const TPositionSample& aSample) {
    if (!CPositionHistory::HasPosition(aSample)) return;
    uint8_t* start = iBuffer + iRecordStart;
    const int32_t header = iCodec.WriteKeyframe(start, aSample);
    iWriter.Init(start + header, iCapacity - iRecordStart - header);
    iBits = header * 8;
    iState = 2;
    iBits += iCodec.CodeFlag(iWriter, KTripFlagPosition);
    iMissing = 0;
}

void CTripRecorder::Flush() {
    if (iBits > 0 && iBuffer) {
        CDailyTripFileStrategy* file = iTracker.FileStrategy();
        CTripEncryptionStrategy* cipher = iTracker.FileCipher();
        if (file && cipher) iCodec.CloseRecord(iBuffer, iBits, iCapacity, iWriter, *file, *cipher);
        iState = 1;
        iMissing = KMissingAfterFlush;
    }
    iBits = 0;
}

void CTripRecorder::MakeRoom() {
    if (iBits > KRecorderMaxOpenBits) Flush();
}

// ---- trip reporting

CTripReporting::CTripReporting(CLocationTracker& aTracker) : CTripRecorder(aTracker) {
    iCodec.Configure(5, 8, 5, 1, 7, 3, 0);
}

void CTripReporting::Restart() {
    iTaken = iUsed = iBits = 0;
    iRecordStart = 0;
    ResetRecordState();
}

void CTripReporting::BeginRecord(const TPositionSample& aSample) {
    iRecordStart = iUsed;
    CTripRecorder::BeginRecord(aSample);
}

void CTripReporting::Flush() {
    if (iBits > 0 && iBuffer) {
        CTripEncryptionStrategy* cipher = iTracker.ReportCipher();
        const int32_t size =
            cipher ? iCodec.CloseReportRecord(iBuffer + iUsed, iBits, iCapacity - iUsed, iWriter, *cipher) : 0;
        iUsed += size;
        iState = 1;
        iMissing = KMissingAfterFlush;
    }
    iBits = 0;
    iRecordStart = iUsed;
}

void CTripReporting::DropFront(int32_t aBytes) {
    if (aBytes <= 0) return;
    if (aBytes > iUsed) aBytes = iUsed;
    std::memmove(iBuffer, iBuffer + aBytes, size_t(iUsed - aBytes));
    iUsed -= aBytes;
    iRecordStart = iUsed;
}

void CTripReporting::Discard() {
    iTaken = iUsed = iBits = 0;
    iRecordStart = 0;
    iState = 1;
    iMissing = KMissingAfterFlush;
}

void CTripReporting::MakeRoom() {
    if (!iBuffer || iBits / 8 + iUsed + 27 < KReportRoom) return;
    if (iTaken == 0 && iUsed > 0) {
        const int32_t older = iUsed;
        Flush();
        DropFront(older);  // keep only the record just closed
    } else if (iTaken == 0) {
        Discard();
    } else {
        Flush();
        DropFront(iTaken);
    }
    iTaken = 0;
}

int32_t CTripReporting::TakeReport(uint8_t* aOut, int32_t aCapacity, int32_t aAcknowledged) {
    if (!iBuffer || !aOut || aCapacity < KTripReportHeaderLength) return 0;
    CTripEncryptionStrategy* cipher = iTracker.ReportCipher();
    if (!cipher || !cipher->HasExportKey()) return 0;
    if (aAcknowledged && iTaken > 0) {
        Flush();
        DropFront(iTaken);
        iTaken = 0;
    }
    Flush();
    if (iUsed == 0) return 0;
    if (aCapacity < KTripReportHeaderLength + iUsed) {
        Discard();
        return 0;
    }
    uint8_t exported[KExportedBlockLength];
    cipher->ExportKey(exported, KExportedBlockLength);
    aOut[0] = ETripReportHeader;
    aOut[1] = 16;
    aOut[2] = 0;
    aOut[3] = 5;
    std::memcpy(aOut + 4, exported, KExportedKeyLength);
    std::memcpy(aOut + 13, KTripReportTrailer, sizeof KTripReportTrailer);
    std::memcpy(aOut + KTripReportHeaderLength, iBuffer, size_t(iUsed));
    iTaken = iUsed;
    return KTripReportHeaderLength + iUsed;
}
