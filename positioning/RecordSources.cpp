/*
 * Turns a source address into timed text records and hands them to the drivers by type.
 * OpenRecordSource chooses the source: a file, serial or daemon byte stream feeds the NMEA line
 * splitter, while a file that begins with "HEADER:" gets the positioning log reader. CLogReplay
 * pulls records through a single pending slot, moves the due ones into an array on Advance, and
 * Take gives them out until the next Advance. Ownership runs down this chain: the replay deletes
 * its source, a source its stream or file, and a factory given a file or stream releases it when
 * it fails.
 */
#include "positioning/RecordSources.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "foundation/active/Active.h"
#include "foundation/active/Base.h"
#include "platform/FileSystem.h"
#include "platform/Net.h"
#include "positioning/NmeaParser.h"
#include "platform/SerialPort.h"

namespace {

// Taken when the address is "gpsd" with no port after it.
constexpr int32_t KGpsdPort = 2947;
constexpr int64_t KGpsdRetryMs = 5000;
// A serial receiver that went away is looked for again this often (real
// time: a device comes back in the world's time, not the replay's).
constexpr int64_t KSerialRetryMs = 1000;

// A steady clock, so a change of the system's date or time neither shortens nor stretches a retry
// interval.
int64_t RealMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A zero or negative time returns at once, so callers may pass a deadline that has already gone
// by.
void SleepRealMs(int64_t aMs) {
    if (aMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(aMs));
}
// A jump between two sentence times beyond this is a splice in the
// recording, replayed as one second rather than waited for.
constexpr int64_t KLargestReplayStepMs = 10000;

bool IsDigit(char aChar) { return aChar >= '0' && aChar <= '9'; }

// ---- byte streams ---------------------------------------------------------------

class CFileByteStream : public MByteStream {
public:
    // Takes over an open file; it must not be null, because the destructor closes it without a
    // test.
    explicit CFileByteStream(std::FILE* aFile) : iFile(aFile) {}
    ~CFileByteStream() override { std::fclose(iFile); }
    // Follows the stream convention the line splitter relies on: a positive count of bytes, 0 for
    // nothing at the moment, negative for the end. A file gives no 0; its end and a read error
    // both return -1.
    int32_t Read(char* aBuffer, int32_t aSize) override {
        const size_t n = std::fread(aBuffer, 1, size_t(aSize), iFile);
        return n > 0 ? int32_t(n) : -1;
    }
    bool IsLive() const override { return false; }

private:
    std::FILE* iFile;
};

// A serial receiver. When it goes away (a hang-up, an end of file, a read
// error: the device was unplugged) the loss is reported once, the port is
// closed, and its path is tried again every second until the device is back.
class CSerialByteStream : public MByteStream {
public:
    // Path and speed are stored before the attempt because Read needs them to open the port again
    // after a loss.
    bool Open(const char* aPath, int32_t aBaud) {
        std::snprintf(iPath, sizeof iPath, "%s", aPath);
        iBaud = aBaud;
        return iPort.Open(aPath, aBaud);
    }
    // Returns 0 rather than a negative value while the device is away, so the line splitter above
    // does not take the loss for the end of the source.
    int32_t Read(char* aBuffer, int32_t aSize) override {
        if (!iPort.IsOpen()) {
            const int64_t now = RealMs();
            if (now - iLastTry < KSerialRetryMs) return 0;
            // Noted before the attempt, so a failed one also waits out the full interval.
            iLastTry = now;
            if (!iPort.Open(iPath, iBaud)) return 0;
            std::fprintf(stderr, "CPositioningLog: the receiver %s is back\n", iPath);
            iLost = false;
        }
        const int32_t n = iPort.Receive(reinterpret_cast<uint8_t*>(aBuffer), aSize);
        if (n >= 0) return n;
        iPort.Close();
        iLost = true;
        iLastTry = RealMs();
        std::fprintf(stderr, "CPositioningLog: the receiver %s is gone; waiting for it to come back\n", iPath);
        return 0;
    }
    bool IsLive() const override { return true; }
    bool Lost() const override { return iLost; }
    // With the port closed it sleeps no longer than until the next attempt is allowed. If the last
    // attempt was 700 ms ago and aMs is 1000, due is 300 and the sleep lasts 300 ms.
    void Wait(int32_t aMs) override {
        if (iPort.IsOpen()) {
            iPort.WaitReadable(aMs);
        } else {
            const int64_t due = iLastTry + KSerialRetryMs - RealMs();
            SleepRealMs(due < aMs ? due : aMs);
        }
    }

private:
    platform::TSerialPort iPort;
    char iPath[KLogPathSize] = {};
    int32_t iBaud = 4800;
    bool iLost = false;
    int64_t iLastTry = 0;
};

// A local GPS daemon asked for its raw NMEA; reconnects every 5 s while it
// cannot be reached. Its JSON lines start with "{" and are dropped by the
// sentence framing like any other text before a "$".
class CGpsdByteStream : public MByteStream {
public:
    explicit CGpsdByteStream(int32_t aPort) : iPort(aPort) {}
    ~CGpsdByteStream() override { Drop(); }

    // Works as a state machine spread over calls: open a socket, wait for the connection, send the
    // watch request, then receive. A step that is not finished returns 0 and the next call resumes
    // there. Failures return 0 as well, so this stream does not end.
    int32_t Read(char* aBuffer, int32_t aSize) override {
        const int64_t now = TickCountMs();
        if (iFd < 0) {
            // A zero iLastTry means no attempt yet, which lets the first Read connect without
            // waiting.
            if (iLastTry && now - iLastTry < KGpsdRetryMs) return 0;
            iLastTry = now;
            uint32_t address = 0;
            if (platform::NetResolveIpv4("127.0.0.1", address) < 0) return 0;
            iFd = platform::NetOpenTcp(1);
            if (iFd < 0) return 0;
            const int32_t r = platform::NetConnect(iFd, address, iPort);
            if (r < 0) return Fail();
            // 0 means connected already; a positive result is a connection still under way, which
            // the poll below follows up.
            iConnected = r == 0;
            // The request belongs to one connection, so a new socket has to send it again.
            iWatchSent = false;
        }
        if (!iConnected) {
            const int32_t r = platform::NetPollConnect(iFd);
            if (r < 0) return Fail();
            if (r == 0) return 0;
            iConnected = true;
        }
        if (!iWatchSent) {
            static const char KWatch[] = "?WATCH={\"enable\":true,\"nmea\":true}\n";
            // The size leaves out the closing NUL. A partial send counts as a failure, since half
            // a request could not be continued on the next call.
            if (platform::NetSend(iFd, KWatch, int32_t(sizeof KWatch - 1)) != int32_t(sizeof KWatch - 1)) return Fail();
            iWatchSent = true;
            // iReported doubles as the lost flag: the return is announced after an outage that was
            // announced, and not on a normal first connection.
            if (iReported) std::fprintf(stderr, "CPositioningLog: the GPS daemon at 127.0.0.1:%d answers again\n", int(iPort));
            iReported = false;
        }
        uint8_t ready = 0;
        if (platform::NetPollReadable(&iFd, 1, &ready, 0) <= 0 || !ready) return 0;
        const int32_t n = platform::NetReceive(iFd, aBuffer, aSize);
        if (n <= 0) return Fail();  // readable but nothing: the daemon closed
        return n;
    }
    bool IsLive() const override { return true; }
    bool Lost() const override { return iReported; }
    // A connected socket ends the wait as soon as data arrives. Otherwise the sleep is cut to 100
    // ms, so that Read soon checks a pending connection again.
    void Wait(int32_t aMs) override {
        if (iFd >= 0 && iConnected) {
            uint8_t ready = 0;
            platform::NetPollReadable(&iFd, 1, &ready, aMs);
        } else {
            SleepRealMs(aMs < 100 ? aMs : 100);  // connecting, or waiting to try again
        }
    }

private:
    // Prints once per outage, drops the socket and returns 0 so that Read can pass the result
    // straight on. iLastTry stays as it is: the retry interval counts from the start of the failed
    // attempt.
    int32_t Fail() {
        if (!iReported) {
            std::fprintf(stderr, "CPositioningLog: no GPS daemon at 127.0.0.1:%d; trying again every %d s\n",
                         int(iPort), int(KGpsdRetryMs / 1000));
            iReported = true;
        }
        Drop();
        return 0;
    }
    // Can be called with no socket open. The descriptor of -1 is what makes the next Read start a
    // new connection.
    void Drop() {
        if (iFd >= 0) platform::NetClose(iFd);
        iFd = -1;
        iConnected = false;
    }

    int32_t iPort;
    int32_t iFd = -1;
    bool iConnected = false;
    bool iWatchSent = false;
    bool iReported = false;
    int64_t iLastTry = 0;
};

// ---- NMEA lines ---------------------------------------------------------------------

// The time of day (ms) in a sentence that carries one for the parser: field
// 1 of GGA and RMC, field 5 of GLL. -1 when the line has none.
int64_t SentenceTimeOfDay(const char* aLine) {
    const char* p = aLine[0] == '$' ? aLine : std::strchr(aLine, '$');
    if (!p) return -1;
    // Makes sure the six characters after the "$" exist before they are compared; a shorter line
    // has no time.
    for (int32_t i = 1; i < 7; ++i) {
        if (!p[i]) return -1;
    }
    // Steps over "$" and the two talker letters, so "$GPGGA" and "$GNGGA" both compare as "GGA".
    const char* kind = p + 3;
    const auto is = [kind](const char* aKind) { return kind[0] == aKind[0] && kind[1] == aKind[1] && kind[2] == aKind[2]; };
    int32_t field;
    if (is("GGA") || is("RMC")) field = 1;
    else if (is("GLL")) field = 5;
    else return -1;
    // Each turn moves just past the next comma, so one turn reaches field 1 and five turns reach
    // field 5.
    for (int32_t f = 0; f < field; ++f) {
        p = std::strchr(p, ',');
        if (!p) return -1;
        ++p;
    }
    // An empty time field, as receivers send before they know the time, fails here. The NUL at the
    // end of a short line is no digit either, so the check does not run past it.
    for (int32_t i = 0; i < 6; ++i) {
        if (!IsDigit(p[i])) return -1;
    }
    // For "123519" this is (12 * 3600 + 35 * 60 + 19) * 1000 = 45319000 ms.
    int64_t ms = ((int64_t(p[0] - '0') * 10 + (p[1] - '0')) * 3600 + ((p[2] - '0') * 10 + (p[3] - '0')) * 60 +
                  (p[4] - '0') * 10 + (p[5] - '0')) * 1000;
    if (p[6] == '.') {
        // The scale runs 100, 10, 1 and then 0, which ends the loop: ".25" adds 200 + 50 ms, and
        // digits after the third are ignored.
        int64_t scale = 100;
        for (const char* q = p + 7; IsDigit(*q) && scale > 0; ++q, scale /= 10) ms += (*q - '0') * scale;
    }
    return ms;
}

// Splits a byte stream into records of type 1. iBytes holds the last piece read, and iLine the
// start of a line whose end has not been seen yet. A CR, an LF, a NUL or a full buffer ends a
// record, so an overlong line comes out as several records with the same line number.
class CNmeaLineSource : public MRecordSource {
public:
    explicit CNmeaLineSource(MByteStream* aStream) : iStream(aStream) {}
    ~CNmeaLineSource() override { delete iStream; }

    // Loops until it has a record, the stream has nothing now, or it has ended. On ENothingNow the
    // unfinished line stays in iLine and the next call goes on with it.
    int32_t Next(TRawRecord& aOut) override {
        for (;;) {
            if (iPosition >= iLength) {
                if (iEnd) {
                    // Text after the last line end is still delivered, as a final record; the call
                    // after that finds the line empty and reports the end.
                    if (iLineLength > 0) return Emit(aOut, false);
                    return EEnd;
                }
                const int32_t n = iStream->Read(iBytes, int32_t(sizeof iBytes));
                if (n < 0) {
                    iEnd = true;
                    continue;
                }
                if (n == 0) return ENothingNow;
                iLength = n;
                iPosition = 0;
            }
            // The plain bytes up to the next line end or NUL, as far as the
            // line has room, in one copy.
            const int32_t most = std::min(iLength - iPosition, int32_t(KLogLineSize - 2) - iLineLength);
            const int32_t run = NmeaPlainRun(iBytes + iPosition, most, false);
            // run < most guarantees that the byte after the run lies within the piece read and
            // within the line's room. An empty iLine is required too, or the start kept from an
            // earlier read would be lost.
            if (run > 0 && run < most && iLineLength == 0 && (iBytes[iPosition + run] == '\n' || iBytes[iPosition + run] == '\r')) {
                // A whole line in the piece read: straight into the record,
                // its line end with it.
                const char end = iBytes[iPosition + run];
                std::memcpy(aOut.iText, iBytes + iPosition, size_t(run) + 1);
                aOut.iText[run + 1] = 0;
                iPosition += run + 1;
                // Remembered across reads, because the LF of the pair may be the first byte of the
                // next piece.
                iAfterCr = end == '\r';
                return Finish(aOut, true);
            }
            if (run > 0) {
                std::memcpy(iLine + iLineLength, iBytes + iPosition, size_t(run));
                iLineLength += run;
                iPosition += run;
                iAfterCr = false;
                // The line is full: what there is goes out without counting a line end, and the
                // rest follows as the next record.
                if (iLineLength >= KLogLineSize - 2) return Emit(aOut, false);
                continue;
            }
            char c = iBytes[iPosition++];
            if (c == '\n' && iLineLength == 0 && iAfterCr) {
                iAfterCr = false;  // the LF of a CR LF pair whose CR ended the line
                continue;
            }
            iAfterCr = false;
            if (c == 0) {
                // NULs at the start of a line, such as padding, are dropped instead of producing
                // empty records.
                if (iLineLength == 0) continue;
                // A NUL byte ends its sentence like a line end; the rest of
                // the line is the next record, on the same line.
                iLine[iLineLength++] = '\n';
                return Emit(aOut, false);
            }
            iLine[iLineLength++] = c;
            if (c == '\r') iAfterCr = true;
            if (c == '\n' || c == '\r') return Emit(aOut, true);
            if (iLineLength >= KLogLineSize - 2) return Emit(aOut, false);
        }
    }
    bool IsLive() const override { return iStream->IsLive(); }
    const char* Problem() const override { return iStream->Problem(); }
    bool Lost() const override { return iStream->Lost(); }
    void Wait(int32_t aMs) override {
        // With bytes still unread there may be another sentence at hand, and waiting on the stream
        // would hold it back.
        if (iPosition >= iLength && !iEnd) iStream->Wait(aMs);
    }

private:
    int32_t Emit(TRawRecord& aOut, bool aLineEnded) {
        iLine[iLineLength] = 0;
        std::memcpy(aOut.iText, iLine, size_t(iLineLength) + 1);
        iLineLength = 0;
        return Finish(aOut, aLineEnded);
    }
    // The record's text is in place: its type, line and time.
    int32_t Finish(TRawRecord& aOut, bool aLineEnded) {
        aOut.iType = 1;
        aOut.iLine = iLineNumber;
        // Pieces of one line keep its number; it rises after a real line end.
        if (aLineEnded) ++iLineNumber;
        // Live records are stamped with the clock as they are split off. For a file the time line
        // is built from the steps between sentence times.
        if (iStream->IsLive()) {
            aOut.iTime = double(TickCountMs()) / 1000.0;
        } else {
            const int64_t ms = SentenceTimeOfDay(aOut.iText);
            if (ms >= 0) {
                // The first timed sentence just sets the base, so its record stays at 1 s.
                if (iLastMs >= 0) {
                    int64_t step = ms - iLastMs;
                    // From 23:59:59 to 00:00:00 the step is -86399000 + 86400000 = 1000 ms. A
                    // clock that goes back by one second gives 86399000 ms instead, which the next
                    // line turns into a one-second step, so iTime does not run backwards.
                    if (step < 0) step += 86400000;  // past midnight
                    if (step > KLargestReplayStepMs) step = 1000;
                    iTime += double(step) / 1000.0;
                }
                iLastMs = ms;
            }
            // A sentence without a time of its own takes that of the last timed one before it,
            // which keeps the sentences of one fix together.
            aOut.iTime = iTime;
        }
        return ERecord;
    }

    MByteStream* iStream;
    // A file is read in large pieces: each read is a call into the system.
    char iBytes[65536];
    int32_t iLength = 0;
    int32_t iPosition = 0;
    char iLine[KLogLineSize];
    int32_t iLineLength = 0;
    bool iAfterCr = false;
    bool iEnd = false;
    int32_t iLineNumber = 1;
    double iTime = 1.0;  // a file's time line starts at 1 s (0 is "no sample yet")
    // -1 stands for no timed sentence yet; 0 could not, as it is midnight.
    int64_t iLastMs = -1;
};

// ---- positioning logs -------------------------------------------------------------------

void SetRowFromMask(TReplayHeader& aHeader, int32_t aType, const char* aName, int32_t aDataId, int32_t aPeriod) {
    // ParseMaskText passes on the driver id as it was read, so the range check before indexing has
    // to be here.
    if (aType < 0 || aType >= KDriverTypeCount) return;
    TReplayRow& row = aHeader.iRows[aType];
    row.iPresent = 1;
    row.iDataId = aDataId;
    std::snprintf(row.iName, sizeof row.iName, "%s", aName);
    row.iDataPeriod = aPeriod;
}

// Reads up to and including the "END:" line, which leaves the file at the first record. "HEADER:"
// must come first; "SENSOR:" and "SETTING:" lines may then follow in any order. Another kind of
// line, or a file that ends too early, fails with the line number in aProblem.
bool ParseHeaderLines(std::FILE* aFile, TReplayHeader& aHeader, int32_t& aLineNumber, char* aProblem,
                      size_t aProblemSize) {
    char line[1024];
    int32_t stage = 0;  // 0 HEADER, 1 SENSOR lines, then SETTING, 2 END
    while (std::fgets(line, sizeof line, aFile)) {
        ++aLineNumber;
        line[std::strcspn(line, "\r\n")] = 0;
        if (stage == 0) {
            if (std::strncmp(line, "HEADER:", 7) != 0) break;
            char* p = line + 7;
            while (p && *p) {
                char* next = std::strchr(p, ',');
                // The line is cut up in place: comma and equals sign become NULs, so p is the name
                // and equals + 1 the value. Names not in KDeviceHeaderNames are passed over.
                if (next) *next++ = 0;
                char* equals = std::strchr(p, '=');
                if (equals) {
                    *equals = 0;
                    for (int32_t h = 0; h < 8; ++h) {
                        if (!std::strcmp(p, KDeviceHeaderNames[h])) {
                            std::snprintf(aHeader.iHeader[h], KLogTextSize, "%s", equals + 1);
                        }
                    }
                }
                p = next;
            }
            stage = 1;
        } else if (!std::strncmp(line, "SENSOR:", 7)) {
            int id = -1, dataId = -1, period = 0, consumed = 0;
            char name[KLogTextSize] = {};
            // %n does not count towards the result, so 4 means that all four values were read and
            // consumed is set. A data id of 0 is refused because record lines use 0 for the log's
            // own entries.
            if (std::sscanf(line, "SENSOR:Driver Id=%d,Driver Name=%63[^,],Data Id=%d,Data Period=%d%n", &id, name,
                            &dataId, &period, &consumed) != 4 ||
                id < 0 || id >= KDriverTypeCount || dataId <= 0) {
                break;
            }
            SetRowFromMask(aHeader, id, name, dataId, period);
            // Driver id 3 sets bit 3, 0x8. The range check above keeps the shift within the mask.
            aHeader.iMask |= 1u << id;
            const char* add = line + consumed;
            if (!std::strncmp(add, ",ADD=", 5)) {
                TReplayRow& row = aHeader.iRows[id];
                const char* q = add + 5;
                // Reads up to 16 comma-separated numbers and stops at the first thing that is not
                // one.
                while (*q && row.iExtraCount < 16) {
                    char* end = nullptr;
                    const long v = std::strtol(q, &end, 10);
                    if (end == q) break;
                    row.iExtra[row.iExtraCount++] = int32_t(v);
                    q = *end == ',' ? end + 1 : end;
                }
            }
        } else if (!std::strncmp(line, "SETTING:", 8)) {
            // A replayed log that asks for every position to count as invalid.
            const char* force = std::strstr(line, "@ForceInvalid,2,");
            // 16 is the length of the text searched for, so atoi starts at the value; a non-zero
            // number counts as 1.
            if (force) aHeader.iForceInvalid = std::atoi(force + 16) ? 1 : 0;
        } else if (!std::strncmp(line, "END:", 4)) {
            return true;
        } else {
            break;
        }
    }
    std::snprintf(aProblem, aProblemSize, "its header is damaged at line %d", int(aLineNumber));
    return false;
}

// Reads the record lines after the header. It keeps its own copy of the driver rows, since a mask
// line further on can change which data id belongs to which driver. The first end or damage sets
// iDone, and later calls report the end without reading on.
class CPositioningLogSource : public MRecordSource {
public:
    CPositioningLogSource(std::FILE* aFile, const TReplayHeader& aHeader, int32_t aLineNumber)
        : iFile(aFile), iHeader(aHeader), iLineNumber(aLineNumber) {}
    ~CPositioningLogSource() override { std::fclose(iFile); }

    int32_t Next(TRawRecord& aOut) override {
        if (iDone) return EEnd;
        char line[1024];
        if (!std::fgets(line, sizeof line, iFile)) return Finish();
        ++iLineNumber;
        // The closing line and a plain end of file both stop the replay with iProblem empty, which
        // Fetch reports as a normal end.
        if (!std::strncmp(line, "Close log file.", 15)) return Finish();
        // Every line is written whole with its line end: one without it at
        // the end of the file was cut short.
        if (!std::strchr(line, '\n') && std::feof(iFile)) {
            std::snprintf(iProblem, sizeof iProblem, "line %d is cut short", int(iLineNumber));
            return Finish();
        }
        double time = 0;
        int32_t dataId = 0;
        const char* text = nullptr;
        if (!ParseLogRecordLine(line, time, dataId, text)) return Damaged();
        int32_t type = -1;
        // Id 0 marks the log's own lines, passed on with type -1 for TakeLogLine. A mask line is
        // applied here as well, because the records after it may already use its new data ids. The
        // mask itself is not needed here.
        if (dataId == 0) {
            type = -1;
            uint32_t mask = 0;
            if (text && !std::strncmp(text, "MASK:", 5)) ParseMaskText(text, iHeader, mask);
        } else {
            for (int32_t t = 0; t < KDriverTypeCount; ++t) {
                // The search does not stop at a match, so if two rows share a data id the higher
                // driver type gets the record.
                if (iHeader.iRows[t].iPresent && iHeader.iRows[t].iDataId == dataId) type = t;
            }
            // A data id without a driver row cannot be assigned to a driver and ends the replay as
            // damage.
            if (type < 0) return Damaged();
        }
        aOut.iTime = time;
        aOut.iType = type;
        aOut.iLine = iLineNumber;
        std::snprintf(aOut.iText, sizeof aOut.iText, "%s", text ? text : "");
        // The recording keeps each sentence without its line end; the
        // parser needs one to finish the sentence in this record.
        if (type == 1 && text) {
            const size_t n = std::strlen(aOut.iText);
            // Copies three bytes, the line end and its terminator. A text that leaves no room for
            // them is passed on without a line end.
            if (n + 2 < sizeof aOut.iText) std::memcpy(aOut.iText + n, "\r\n", 3);
        }
        return ERecord;
    }
    bool IsLive() const override { return false; }
    const char* Problem() const override { return iProblem; }

private:
    int32_t Finish() {
        iDone = true;
        return EEnd;
    }
    int32_t Damaged() {
        std::snprintf(iProblem, sizeof iProblem, "line %d is damaged", int(iLineNumber));
        return Finish();
    }

    std::FILE* iFile;
    TReplayHeader iHeader;
    int32_t iLineNumber;
    bool iDone = false;
    char iProblem[96] = {};
};

} // namespace

// Splits "time,id" or "time,id,text" in place. "12.5,1,$GPGGA,123519" gives 12.5, 1 and
// "$GPGGA,123519"; commas in the text are kept. aText points into aLine, so it is valid no longer
// than that buffer.
bool ParseLogRecordLine(char* aLine, double& aTime, int32_t& aDataId, const char*& aText) {
    aLine[std::strcspn(aLine, "\r\n")] = 0;
    char* end = nullptr;
    // strtod would also accept leading blanks and words such as "inf" or "nan", so the first
    // character is checked beforehand.
    if (!IsDigit(aLine[0]) && aLine[0] != '-') return false;
    aTime = std::strtod(aLine, &end);
    // aTime == aTime is false for a NaN, which "-nan" would still produce. Its comparisons with
    // the due time would be false, so pacing could not hold such a record back.
    if (end == aLine || *end != ',' || !(aTime == aTime)) return false;
    char* id = end + 1;
    if (!IsDigit(*id)) return false;
    const long dataId = std::strtol(id, &end, 10);
    if (end == id || dataId < 0 || dataId > 1000000) return false;
    aDataId = int32_t(dataId);
    // No text at all gives null, while "12.5,1," gives an empty string.
    if (*end == 0) {
        aText = nullptr;
        return true;
    }
    if (*end != ',') return false;
    aText = end + 1;
    return true;
}

// Writes a row for every complete entry, but returns true just when a "Setting=" number was found,
// and aMask is set in that case alone. Rows can therefore have changed when the result is false.
bool ParseMaskText(const char* aText, TReplayHeader& aHeader, uint32_t& aMask) {
    bool any = false;
    for (const char* p = std::strstr(aText, "MASK:"); p; p = std::strstr(p + 5, "MASK:")) {
        int id = -1, dataId = -1, period = 0;
        char name[KLogTextSize] = {};
        if (std::sscanf(p, "MASK:Driver Id=%d,Driver Name=%63[^,],Data Id=%d,Data Period=%d", &id, name, &dataId,
                        &period) == 4 &&
            dataId > 0) {
            SetRowFromMask(aHeader, id, name, dataId, period);
        }
    }
    const char* setting = std::strstr(aText, "Setting=");
    // strtoul would take a sign or blanks; requiring a digit keeps a value such as "-1" from
    // turning into a mask with all bits set.
    if (setting && IsDigit(setting[8])) {
        aMask = uint32_t(std::strtoul(setting + 8, nullptr, 10));
        any = true;
    }
    return any;
}

MRecordSource* NewNmeaLineSource(MByteStream* aStream) {
    // Null is accepted so that the stream factories can be nested in this call and a failure there
    // comes out as null here.
    if (!aStream) return nullptr;
    MRecordSource* source = new (std::nothrow) CNmeaLineSource(aStream);
    if (!source) delete aStream;
    return source;
}

MByteStream* NewFileByteStream(std::FILE* aFile) {
    MByteStream* stream = new (std::nothrow) CFileByteStream(aFile);
    if (!stream) std::fclose(aFile);
    return stream;
}

MByteStream* NewSerialByteStream(const char* aPath, int32_t aBaud) {
    auto* stream = new (std::nothrow) CSerialByteStream;
    // Null covers both lack of memory and a port that does not open. A receiver must be present at
    // the start; the retries in Read apply to one lost later.
    if (stream && !stream->Open(aPath, aBaud)) {
        delete stream;
        return nullptr;
    }
    return stream;
}

// Makes no connection yet: the first Read does, so a daemon that is not running does not make the
// opening fail.
MByteStream* NewGpsdByteStream(int32_t aPort) { return new (std::nothrow) CGpsdByteStream(aPort); }

// The file belongs to this call from the start and is closed on each failure. The caller gets the
// header through aHeader, and the source works on its own copy.
MRecordSource* NewPositioningLogSource(std::FILE* aFile, const char* aName, TReplayHeader& aHeader) {
    int32_t lineNumber = 0;
    char problem[96];
    if (!ParseHeaderLines(aFile, aHeader, lineNumber, problem, sizeof problem)) {
        std::fprintf(stderr, "CPositioningLog: %s cannot be replayed: %s\n", aName, problem);
        std::fclose(aFile);
        return nullptr;
    }
    MRecordSource* source = new (std::nothrow) CPositioningLogSource(aFile, aHeader, lineNumber);
    if (!source) std::fclose(aFile);
    return source;
}

MRecordSource* OpenRecordSource(const char* aAddress, int32_t aBaud, TReplayHeader& aHeader) {
    aHeader = TReplayHeader();
    // Every plain NMEA source feeds the GPS driver alone.
    aHeader.iMask = 0x2;
    std::snprintf(aHeader.iRows[1].iName, KLogTextSize, "%s", "Standard GPS");
    aHeader.iRows[1].iPresent = 1;
    aHeader.iRows[1].iDataId = 1;
    aHeader.iRows[1].iDataPeriod = 1000;
    // The character after "gpsd" is tested so that a file called "gpsd.log" is still opened as a
    // file.
    if (!std::strncmp(aAddress, "gpsd", 4) && (aAddress[4] == 0 || aAddress[4] == ':')) {
        int32_t port = KGpsdPort;
        if (aAddress[4] == ':') {
            char* end = nullptr;
            const long p = std::strtol(aAddress + 5, &end, 10);
            if (end == aAddress + 5 || *end || p < 1 || p > 65535) {
                std::fprintf(stderr, "CPositioningLog: \"%s\": a GPS daemon is \"gpsd\" or \"gpsd:PORT\"\n", aAddress);
                return nullptr;
            }
            port = int32_t(p);
        }
        return NewNmeaLineSource(NewGpsdByteStream(port));
    }
    // A serial receiver: a path under /dev/ or of any character device (a
    // link to one too), with an optional "@baud".
    char path[KLogPathSize];
    std::snprintf(path, sizeof path, "%s", aAddress);
    int32_t baud = aBaud;
    // The suffix is cut off if it is a whole number: "/dev/ttyUSB0@9600" becomes the path and 9600
    // baud, while "/dev/ttyUSB0@x" keeps its full text and the baud rate passed in.
    if (char* at = std::strrchr(path, '@')) {
        char* end = nullptr;
        const long b = std::strtol(at + 1, &end, 10);
        if (end != at + 1 && *end == 0) {
            *at = 0;
            baud = int32_t(b);
        }
    }
    if (!std::strncmp(path, "/dev/", 5) || platform::IsCharacterDevice(path)) {
        MByteStream* stream = NewSerialByteStream(path, baud);
        if (!stream) {
            std::fprintf(stderr, "CPositioningLog: cannot open the receiver %s at %d baud\n", path, int(baud));
            return nullptr;
        }
        return NewNmeaLineSource(stream);
    }
    // Uses the address as given, not the shortened path, so a file whose name ends in "@5" is
    // found.
    std::FILE* file = platform::OpenFileStream(aAddress, "rb");
    if (!file) {
        std::fprintf(stderr, "CPositioningLog: cannot open %s\n", aAddress);
        return nullptr;
    }
    char first[8] = {};
    const size_t n = std::fread(first, 1, 7, file);
    // The test consumed up to seven bytes, and both readers need the file from its first byte.
    std::rewind(file);
    if (n == 7 && !std::strncmp(first, "HEADER:", 7)) {
        // Clears the GPS defaults set above, so that the rows and mask come from the log's own
        // sensor lines alone.
        aHeader = TReplayHeader();
        return NewPositioningLogSource(file, aAddress, aHeader);
    }
    return NewNmeaLineSource(NewFileByteStream(file));
}

// ---- pacing ------------------------------------------------------------------------------------

namespace {

// A record without the unused rest of its text (a line is a tenth of the room).
void CopyRecord(TRawRecord& aTo, const TRawRecord& aFrom) {
    aTo.iTime = aFrom.iTime;
    aTo.iType = aFrom.iType;
    aTo.iLine = aFrom.iLine;
    const size_t length = strnlen(aFrom.iText, sizeof aFrom.iText - 1);
    std::memcpy(aTo.iText, aFrom.iText, length);
    aTo.iText[length] = 0;
}

} // namespace

CLogReplay::CLogReplay(MRecordSource* aSource, const char* aName) : iSource(aSource) {
    std::snprintf(iName, sizeof iName, "%s", aName);
    // The allocation may fail; Advance then returns 0 and iDueCount stays 0, so Take does not
    // touch the array.
    iDue = static_cast<TRawRecord*>(std::calloc(KDueCapacity, sizeof(TRawRecord)));
}

CLogReplay::~CLogReplay() {
    delete iSource;
    std::free(iDue);
}

// Makes sure iPending holds the next record and returns true if it does. Repeated calls do not
// read further until iHasPending is cleared. False means nothing now or the end; iEnded keeps the
// closing message from being printed twice.
bool CLogReplay::Fetch() {
    if (iHasPending) return true;
    if (iEnded) return false;
    const int32_t r = iSource->Next(iPending);
    if (r == MRecordSource::ERecord) {
        iHasPending = true;
        ++iRecords;
        return true;
    }
    if (r == MRecordSource::EEnd) {
        iEnded = true;
        const char* problem = iSource->Problem();
        if (problem && *problem) {
            std::fprintf(stderr, "CPositioningLog: replay of %s stopped after %d records: %s\n", iName,
                         int(iRecords), problem);
        } else {
            std::fprintf(stderr, "CPositioningLog: replay of %s ended after %d records\n", iName, int(iRecords));
        }
    }
    return false;
}

void CLogReplay::TakeLogLine(CPositioningLog& aLog) {
    // A sensor mask line brings its drivers' rows and the mask to switch to.
    TReplayHeader added;
    uint32_t mask = 0;
    if (ParseMaskText(iPending.iText, added, mask)) {
        for (int32_t t = 0; t < KDriverTypeCount; ++t) {
            const TReplayRow& row = added.iRows[t];
            if (row.iPresent) aLog.SetDriverRow(t, row.iName, row.iDataId, row.iDataPeriod);
        }
        aLog.SetPendingMask(mask);  // a newer mask replaces one not yet taken
    }
    // Uses up the line even when it held no mask; otherwise Fetch would return it again and the
    // loops that call this would not finish.
    iHasPending = false;
}

// Looks at the next record without using it up, so the caller can sleep until the time returned.
bool CLogReplay::NextDueClock(int32_t aSpeed, int64_t& aClockMs) {
    if (iSource->IsLive() || !Fetch()) return false;
    const int64_t now = TickCountMs();
    aClockMs = now;
    // Before the start, for one of the log's own lines and at speeds up to 1, Advance does not
    // wait for the clock, so the answer is now.
    if (!iStarted || iPending.iType < 0 || aSpeed <= 1) return true;
    // Advance takes the records up to iStartTime + (clock - iStartClock) /
    // aSpeed: the first whole millisecond that reaches this one's time.
    const double ms = (iPending.iTime - iStartTime) * double(aSpeed);
    // Starts one millisecond early and steps up with the same division as Advance, so rounding
    // cannot give a time at which Advance finds nothing due. With start time 10 s, start clock
    // 5000, speed 1000 and a record at 12.5 s, it begins at 7499 and settles on 7500.
    int64_t clock = iStartClock + (ms > 1 ? int64_t(ms) - 1 : 0);
    while (iStartTime + double(clock - iStartClock) / double(aSpeed) < iPending.iTime) ++clock;
    if (clock > now) aClockMs = clock;
    return true;
}

// The record found stays pending, so the first Advance still delivers it. Log lines before it are
// applied on the way, which makes their rows and mask known before the first pass.
bool CLogReplay::FirstRecordTime(CPositioningLog& aLog, double& aTime) {
    if (iStarted || iSource->IsLive()) return false;
    while (Fetch()) {
        if (iPending.iType >= 0) {
            aTime = iPending.iTime;
            return true;
        }
        TakeLogLine(aLog);
    }
    return false;
}

// First moves the untaken records of the types in aKeepTypes to the front, then adds those now
// due. The result counts both.
int32_t CLogReplay::Advance(int32_t aSpeed, CPositioningLog& aLog, uint32_t aKeepTypes) {
    int32_t kept = 0;
    for (int32_t i = 0; i < iDueCount; ++i) {
        // The type is checked against 0 to 31 before it is used as a shift. Since kept is at most
        // i, a copy does not overwrite an entry still to be looked at, and the order is kept.
        if (iTaken[i] || iDue[i].iType < 0 || iDue[i].iType >= 32 || !(aKeepTypes & (1u << iDue[i].iType))) continue;
        if (kept != i) CopyRecord(iDue[kept], iDue[i]);
        iTaken[kept] = false;
        ++kept;
    }
    iDueCount = kept;
    iUntaken = kept;
    if (!iDue) return 0;
    const bool live = iSource->IsLive();
    // At speeds up to 1 a pass is one time step of the recording. While records of an earlier step
    // are still unread, no new step is begun.
    if (kept > 0 && !live && aSpeed <= 1) return kept;
    double until = 0;
    bool first = true;
    // Capacity is tested before Fetch; what does not fit waits for the next pass.
    while (iDueCount < KDueCapacity && Fetch()) {
        if (iPending.iType < 0) {
            TakeLogLine(aLog);
            continue;
        }
        if (!live) {
            if (first) {
                if (!iStarted) {
                    iStarted = true;
                    iStartTime = iPending.iTime;
                    // The clock starts with the first record delivered, not when the source is
                    // opened, so time spent on setting up does not make records overdue.
                    iStartClock = TickCountMs();
                }
                // aSpeed is the number of clock milliseconds per recorded second: 2500 ms after a
                // start at 10 s, speed 1000 gives 12.5 s and speed 500 gives 15 s. The limit is
                // set once per pass, so the pass does not chase the clock.
                until = aSpeed <= 1 ? iPending.iTime
                                    : iStartTime + double(TickCountMs() - iStartClock) / double(aSpeed);
                first = false;
            }
            // The record remains in iPending and is the first one looked at in the next pass.
            if (iPending.iTime > until) break;
        }
        CopyRecord(iDue[iDueCount], iPending);
        iTaken[iDueCount] = false;
        ++iDueCount;
        iHasPending = false;
    }
    iUntaken = iDueCount;
    return iDueCount;
}

// Searches from the front, so records of one type come out in the order they were read. aText
// points into iDue and holds until the next Advance, which reuses the entries.
int32_t CLogReplay::Take(int32_t aType, double& aTime, const char*& aText, int32_t* aLine) {
    for (int32_t i = 0; i < iDueCount; ++i) {
        if (iTaken[i] || iDue[i].iType != aType) continue;
        iTaken[i] = true;
        --iUntaken;
        aTime = iDue[i].iTime;
        aText = iDue[i].iText;
        if (aLine) *aLine = iDue[i].iLine;
        return 1;
    }
    return 0;
}
