#include "services/identity/ServiceRecords.h"

#include <cstring>

#include "device/files/FileManager.h"
#include "foundation/files/GameFile.h"
#include "foundation/stream/Checksums.h"
#include "foundation/stream/SerialStream.h"

void CSessionKey::Serialize(CSerialStream& aStream) {
    aStream.Des(iKey);
    aStream.Des(iSecond);
}

void CClientIDData::Build(const Tdes& aMuid) {
    iText.Copy(aMuid);
    TMd5Context context;
    MD5Init(context);
    MD5Update(context, aMuid.Ptr(), uint32_t(aMuid.ByteLength()));
    uint8_t digest[16];
    MD5Final(context, digest);
    std::memcpy(iRecord + 3, digest, 8);
}

namespace {

// One line, line ends removed, blanks and tabs trimmed at both ends; empty
// for a line longer than aOut holds (the next call still reads the next
// line).
void ReadTrimmedLine(RGameFile& aFile, Tdes& aOut) {
    aOut.SetLength(0);
    char line[64];
    const int32_t length = aFile.ReadWholeLine(line, int32_t(sizeof line));
    if (length <= 0 || length >= int32_t(sizeof line)) return;
    int32_t end = length;
    int32_t start = 0;
    while (start < end && (line[start] == ' ' || line[start] == '\t')) ++start;
    while (end > start && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
    if (end - start <= aOut.Capacity()) aOut.CopyBytes(line + start, end - start);
}

} // namespace

void CTrafficData::Load() {
    iName.SetLength(0);
    iKey.SetLength(0);
    Tbuf<520> path(CFileManager::GetFilePath(KFile));
    if (!path.ByteLength()) return;
    RGameFile file;
    if (file.Open(path) != 0) return;
    ReadTrimmedLine(file, iName);
    ReadTrimmedLine(file, iKey);
    if (!iKey.ByteLength()) iName.SetLength(0);
}
