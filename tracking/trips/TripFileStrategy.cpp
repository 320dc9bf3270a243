#include "tracking/trips/TripFileStrategy.h"

#include <cstring>

#include "device/files/FileManager.h"
#include "foundation/active/Active.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/OsPath.h"
#include "foundation/time/WallClock.h"
#include "platform/FileSystem.h"
#include "tracking/trips/LocationTracker.h"
#include "tracking/trips/TripCodec.h"

namespace {

bool IsClockGood(int32_t aQuality) { return aQuality == 5 || aQuality == 6; }

} // namespace

CTripFileStrategy::CTripFileStrategy(CLocationTracker& aTracker, TFileEventHandler* aHandler)
    : iTracker(aTracker), iHandler(aHandler) {}

CTripFileStrategy::~CTripFileStrategy() { Close(); }

void CTripFileStrategy::InitCurrentSize() {
    iSizeAtCreation = 0;
    Tbuf<512> name;
    if (!Exists(KTripDataFolderKind, name)) return;
    Tbuf<520> path;
    CFileManager::GetDirectoryPath(KTripDataFolderKind, &path);
    path.Append(name);
    const int32_t size = FileSize(path);
    iSizeAtCreation = size > 0 ? size : 0;
}

int32_t CTripFileStrategy::WriteRecord(const uint8_t* aBytes, int32_t aLength) {
    if (!aBytes || aLength <= 0) return 0;
    const int64_t now = TickCountMs();
    if (!iCheckedOnce || now - iLastOpenCheck > KTripRollCheckMs || !iFile.IsOpen()) {
        iCheckedOnce = 1;
        iLastOpenCheck = now;
        OpenOrRoll();
    }
    if (!iFile.IsOpen()) return 0;
    return WriteRaw(aBytes, aLength);
}

int32_t CTripFileStrategy::WriteRaw(const uint8_t* aBytes, int32_t aLength) {
    iBytesWritten += aLength;
    const int32_t written = iFile.Write(aBytes, aLength) == 0;
    const int32_t flushed = written && iFile.Flush() == 1;
    if (written && flushed) {
        iGoodSize += aLength;
        return 1;
    }
    // A full disk: the bytes that did reach the file are a torn record. Cut
    // the file back to its whole records and close it; the next record
    // opens it again.
    iFile.Close();
    TOsPath os(iPath);
    if (!os.IsEmpty()) platform::TruncateFileAt(os.Get(), iGoodSize);
    iBytesWritten -= aLength;
    return 0;
}

void CTripFileStrategy::OpenOrRoll() {
    Tbuf<512> name;
    if (!Exists(KTripDataFolderKind, name)) {
        if (iFile.IsOpen()) {
            iFile.Close();
            if (iHandler) iHandler->OnFileClosed((iBytesWritten + 1023) / 1024);
            iBytesWritten = 0;
        }
        if (name.ByteLength() == 0) return;
    }
    if (iFile.IsOpen()) return;
    Tbuf<512> folder;
    CFileManager::CreateDirectoryOfKind(KTripDataFolderKind, folder);
    Tbuf<520> path;
    CFileManager::GetDirectoryPath(KTripDataFolderKind, &path);
    path.Append(name);
    int32_t existing = FileExistsCached(path);
    if (existing) {
        existing = iTracker.KeyMatches();
        // Today's file begun under another key (an earlier run, or bytes
        // that are no log of ours) is kept under a name of its own rather
        // than cut: a new file follows with the current key.
        if (!existing) SetAside(path, name);
    }
    iPath.Copy(path);
    if (iFile.OpenWrite(path, nullptr, existing != 0) != 0) return;
    if (existing) {
        const int32_t size = FileSize(path);
        iGoodSize = size > 0 ? size : 0;
        return;
    }
    iGoodSize = 0;
    if (!WriteKeyRecord()) return;
    iTracker.RememberKey();
    WriteShortRecord(ETripCodec, KTripCodecBytes, 8);
    const int32_t tripType = iTracker.Environment() ? iTracker.Environment()->TripTypeSetting() : 0;
    if (tripType >= 1 && tripType <= 3) {
        const uint8_t type = uint8_t(tripType);
        WriteShortRecord(ETripType, &type, 1);
    }
}

void CTripFileStrategy::SetAside(const Tdes& aPath, const Tdes& aName) {
    // "triplog-YYYY-MM-DD.dat" becomes "triplog-YYYY-MM-DD.N.dat", the
    // first N free; it sorts before the day's current file.
    const int32_t stem = aName.ByteLength() - 4;
    if (stem <= 0) return;
    for (int32_t number = 1; number < 1000; ++number) {
        Tbuf<520> target;
        CFileManager::GetDirectoryPath(KTripDataFolderKind, &target);
        target.AppendBytes(aName.Ptr(), stem);
        target.AppendChar('.');
        target.AppendNum(number);
        target.Append(Tptr(".dat"));
        if (FileExistsCached(target)) continue;
        MoveFileUncached(aPath, target);
        return;
    }
}

int32_t CTripFileStrategy::WriteKeyRecord() {
    CTripEncryptionStrategy* cipher = iTracker.FileCipher();
    if (!cipher) return 0;
    TTripKeyBlob blob;
    const int32_t b = cipher->WrapKey(blob);
    if (b <= 0) return 0;
    int32_t exponent = 0;
    for (int32_t length = b; length > 128; length /= 2) ++exponent;
    const int32_t payload = b + 13;
    const int32_t padded = TripPaddedLength(payload);
    uint8_t record[KTripRecordHeader + KMaxWrappedKeyLength + 24] = {};
    record[0] = ETripKey;
    record[1] = uint8_t(payload);
    record[2] = uint8_t(payload >> 8);
    record[3] = 5;
    record[4] = 0;
    record[5] = blob.iKeyId;
    record[6] = uint8_t(exponent);
    std::memcpy(record + 7, blob.iBytes, size_t(b));
    std::memcpy(record + 7 + b, KTripKeyTrailer, sizeof KTripKeyTrailer);
    return WriteRaw(record, KTripRecordHeader + padded);
}

int32_t CTripFileStrategy::WriteShortRecord(uint8_t aType, const uint8_t* aPayload, int32_t aLength) {
    CTripEncryptionStrategy* cipher = iTracker.FileCipher();
    if (!cipher || aLength < 0 || aLength > 8) return 0;
    uint8_t record[KTripRecordHeader + 8] = {};
    record[0] = aType;
    record[1] = uint8_t(aLength);
    record[2] = 0;
    if (aLength > 0) std::memcpy(record + KTripRecordHeader, aPayload, size_t(aLength));
    if (cipher->Encrypt(record + KTripRecordHeader, 8) != 8) return 0;
    return WriteRecord(record, int32_t(sizeof record));
}

void CTripFileStrategy::Close() {
    if (iFile.IsOpen()) iFile.Close();
}

void CTripFileStrategy::DeleteCurrent() {
    Close();
    if (iPath.ByteLength() == 0) return;
    CFileExistsCache::Instance().Forget(iPath);
    FileDelete(iPath);
    iGoodSize = 0;
}

int32_t CDailyTripFileStrategy::MakeName(Tdes& aName) {
    aName.SetLength(0);
    TDateTime now;
    if (!IsClockGood(GetClockDateTime(now, 0))) return 0;
    aName.Format("triplog-%04d-%02d-%02d.dat", now.iYear, now.iMonth + 1, now.iDay + 1);
    return 1;
}

int32_t CDailyTripFileStrategy::Exists(int32_t aFolderKind, Tdes& aName) {
    if (!MakeName(aName)) return 0;
    iName.Copy(aName);
    Tbuf<520> path;
    CFileManager::GetDirectoryPath(aFolderKind, &path);
    path.Append(aName);
    return FileExistsCached(path);
}
