// The daily trip log files: one file a day, "triplog-YYYY-MM-DD.dat" by the
// UTC date, in the data folder "statdata". A name exists only while the
// clock is synchronised (quality 5 or 6); without it nothing is written. The
// file stays open between records and its name is compared with today's at
// most every 10 s, which closes yesterday's file at the first record after
// midnight. A new file begins with the key record (the trip key under the
// device's RSA key), the codec record and, with a trip type set, a trip-type
// record.
//
// Today's file found begun under another key (an earlier run's, or bytes
// that are no log of ours) is not cut: it is renamed
// "triplog-YYYY-MM-DD.N.dat" and a new file begins.
//
// A write that fails (a full disk) loses that record only: the file is cut
// back to its last whole record and closed, so that the records before it
// stay readable and the next record, when it can be written, follows them.
#pragma once
#include <cstdint>

#include "foundation/files/GameFile.h"
#include "foundation/text/Tdes.h"

class CLocationTracker;

constexpr int32_t KTripDataFolderKind = 45;  // "statdata"
constexpr int32_t KTripRollCheckMs = 10000;

// Told the size of each trip log closed (kilobytes, rounded up).
class TFileEventHandler {
public:
    virtual ~TFileEventHandler() = default;
    virtual void OnFileClosed(int64_t aKilobytes) = 0;
};

class CTripFileStrategy {
public:
    CTripFileStrategy(CLocationTracker& aTracker, TFileEventHandler* aHandler);
    virtual ~CTripFileStrategy();
    CTripFileStrategy(const CTripFileStrategy&) = delete;
    CTripFileStrategy& operator=(const CTripFileStrategy&) = delete;

    // Whether today's file exists in the folder of aFolderKind (aName gets
    // its name): 0 without a name.
    virtual int32_t Exists(int32_t aFolderKind, Tdes& aName) = 0;
    // Today's file name: 1, or 0 without a synchronised clock.
    virtual int32_t MakeName(Tdes& aName) = 0;

    // Writes aLength bytes (opening or rolling the file first when due): 1
    // when they were written.
    int32_t WriteRecord(const uint8_t* aBytes, int32_t aLength);
    void OpenOrRoll();
    void Close();
    // Closes and deletes the current file.
    void DeleteCurrent();
    void InitCurrentSize();
    const Tdes& CurrentPath() const { return iPath; }
    int64_t SizeAtCreation() const { return iSizeAtCreation; }
    int32_t IsOpen() const { return iFile.IsOpen(); }
    // Codec, trip-type, time and event records: 8 payload bytes enciphered
    // behind the 3-byte header, L as given: 1 when written.
    int32_t WriteShortRecord(uint8_t aType, const uint8_t* aPayload, int32_t aLength);

protected:
    int32_t WriteKeyRecord();
    void SetAside(const Tdes& aPath, const Tdes& aName);
    int32_t WriteRaw(const uint8_t* aBytes, int32_t aLength);

    CLocationTracker& iTracker;
    RGameFile iFile;
    int64_t iSizeAtCreation = 0;
    TFileEventHandler* iHandler;
    Tbuf<512> iPath;
    int64_t iBytesWritten = 0;
    int64_t iLastOpenCheck = 0;
    int32_t iCheckedOnce = 0;
    int64_t iGoodSize = 0;  // bytes of whole records in the open file
};

class CDailyTripFileStrategy : public CTripFileStrategy {
public:
    using CTripFileStrategy::CTripFileStrategy;
    int32_t Exists(int32_t aFolderKind, Tdes& aName) override;
    int32_t MakeName(Tdes& aName) override;

private:
    Tbuf<512> iName;
};
