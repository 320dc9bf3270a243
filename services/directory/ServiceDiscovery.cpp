#include "services/directory/ServiceDiscovery.h"

#include <cstring>
#include <initializer_list>

#include "device/files/FileManager.h"
#include "foundation/active/Active.h"
#include "foundation/active/Memory.h"
#include "foundation/files/GameFile.h"
#include "foundation/stream/SerialStream.h"
#include "services/common/ServicesHost.h"
#include "services/identity/RuzevuManager.h"
#include "services/request/Request.h"
#include "services/request/RequestEncoding.h"

namespace {

struct TServiceRow {
    int32_t iService;
    const char* iName;
    const char* iKey;
};

constexpr TServiceRow KServices[] = {
    {3, "APN", "APN_LOG"},       {4, "APN", "TEST_BIN"},          {5, "SPD_DD", "DD"},
    {6, "SPD_GD", "GD"},         {7, "SPD_MD", "MD"},              {8, "SPD_PD", "PD"},
    {9, "SPD_CD", "CD"},         {10, "SPD_NV", "NV"},             {11, "SPD_VD", "VD"},
    {12, "SPD_RT", "RT"},        {13, "MESSAGE", "MESSAGE"},       {14, "ROUTER2", "KESWITH"},
    {15, "LOGON", "LOGON"},      {16, "ServiceDiscovery", "SDRegion"}, {18, "WEATHER2", "WEATHER"},
    {19, "SPD_SD", "SD"},        {20, "BUDDY", "BUDDY"},           {21, "DYNSC", "DYNSC"},
    {22, "ROADCONDITIONS", "ROADCONDITIONS"}, {23, "SPD_CU", "CU"},  {26, "MISC", "MB"},
    {29, "SPD_DDS", "DDS"},      {30, "AMBROSK", "AMBROSK"},       {31, "AMBROSK", "AMBROSK"},
    {32, "LOCALSEARCH", "LOCALSEARCH"}, {33, "TRACK", "TRACK"},
};

const TServiceRow* RowOf(int32_t aService) {
    for (const TServiceRow& row : KServices)
        if (row.iService == aService) return &row;
    return nullptr;
}

bool Equals(const Tdes& aText, const char* aZ) {
    const int32_t n = int32_t(std::strlen(aZ));
    return aText.ByteLength() == n && std::memcmp(aText.Ptr(), aZ, size_t(n)) == 0;
}

bool Equals(const Tdes& aText, const uint8_t* aBytes, int32_t aLength) {
    return aText.ByteLength() == aLength && std::memcmp(aText.Ptr(), aBytes, size_t(aLength)) == 0;
}

// One line of a location file, trailing blanks and tabs removed; empty for
// a line longer than aMax bytes (the next call still reads the next line).
void ReadLocationLine(RGameFile& aFile, Tdes& aOut, int32_t aMax) {
    aOut.SetLength(0);
    char line[260];
    const int32_t length = aFile.ReadWholeLine(line, int32_t(sizeof line));
    if (length <= 0 || length > aMax || length >= int32_t(sizeof line)) return;
    int32_t end = length;
    while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
    aOut.CopyBytes(line, end);
}

} // namespace

CServiceDiscovery::~CServiceDiscovery() { SysFree(iText); }

void CServiceDiscovery::BuildRequest(CRequest& aRequest, CDataConnection* aConnection) {
    aRequest.Setup(aConnection, KDirectoryService, CRequest::ETypeRawReply, "", "");
    TByteBuffer query;
    query.Append("u=", 2);
    if (iHost && iHost->Identity()) UrlEncodeText(iHost->Identity()->UserId(KDirectoryService), query);
    query.AppendByte(0);
    aRequest.SetQuery(reinterpret_cast<const char*>(query.Data()));
}

int32_t CServiceDiscovery::SetText(const uint8_t* aBytes, int32_t aLength) {
    if (aLength < 0) return 0;
    char* text = static_cast<char*>(SysAlloc(size_t(aLength) + 1));
    if (!text) return 0;
    if (aLength) std::memcpy(text, aBytes, size_t(aLength));
    text[aLength] = 0;
    SysFree(iText);
    iText = text;
    iTextLength = aLength;
    if (iHost) iHost->DirectoryChanged(iText, iTextLength);
    return 1;
}

void CServiceDiscovery::Clear() {
    const bool had = iText != nullptr;
    SysFree(iText);
    iText = nullptr;
    iTextLength = 0;
    if (had && iHost) iHost->DirectoryChanged(nullptr, 0);
}

void CServiceDiscovery::Serialize(CSerialStream& aStream) {
    int32_t length = iText ? iTextLength : 0;
    aStream.Int(length);
    if (aStream.IsWriting()) {
        if (length > 0) aStream.Bytes(iText, length);
        return;
    }
    Clear();
    if (aStream.Error() != 0 || length < 1) return;
    // A length beyond what the stream holds is an overrun, not an allocation.
    if (length > aStream.BytesLeft()) {
        aStream.SetError(CSerialStream::KErrOverrun);
        return;
    }
    char* text = static_cast<char*>(SysAlloc(size_t(length) + 1));
    if (!text) {
        aStream.SetError(KErrNoMemory);
        return;
    }
    aStream.Bytes(text, length);
    text[length] = 0;
    if (aStream.Error() != 0) {
        SysFree(text);
        return;
    }
    iText = text;
    iTextLength = length;
}

int32_t CServiceDiscovery::DirectorySource() const { return WellKnownFileExists(KDirectoryFile) ? 2 : 1; }

const Tdes& CServiceDiscovery::DirectoryUrl(int32_t aFile) {
    Tbuf<66> host;
    Tbuf<257> path;
    Tbuf<520> location(CFileManager::GetFilePath(aFile));
    RGameFile file;
    if (location.ByteLength() && file.Open(location) == 0) {
        ReadLocationLine(file, host, 64);
        ReadLocationLine(file, path, 255);
        file.Close();
    }
    if (host.ByteLength() && path.ByteLength()) {
        const int32_t question = path.Locate('?');
        if (question >= 0) path.SetLength(question);
    } else {
        host.CopyZ(KDefaultHost);
        path.CopyZ(aFile == KBackEndDirectoryFile ? "/services/directory.php" : "/proxy/directory.php");
    }
    iResult.CopyZ("http://");
    iResult.Append(host);
    iResult.Append(path);
    return iResult;
}

const Tdes& CServiceDiscovery::Lookup(const Tdes& aName, const Tdes& aKey) {
    iResult.SetLength(0);
    if (Equals(aName, "ServiceDiscovery") && Equals(aKey, "SDRegion")) return DirectoryUrl(KDirectoryFile);
    if (iHost && iHost->FeatureValue(CPXRuzevuManager::KFeatureBackEnd) && Equals(aName, "AMBROSK") &&
        Equals(aKey, "AMBROSK")) {
        iResult.Copy(iBackEndAddress);
        return iResult;
    }
    if (!iText || !aName.ByteLength() || !aKey.ByteLength()) return iResult;
    // Two passes: count the matching entries, then take the one the clock picks.
    int32_t chosen = -1;
    for (int32_t pass = 0; pass < 2; ++pass) {
        int32_t matches = 0;
        bool inBlock = false, header = true;
        const char* line = iText;
        const char* end = iText + iTextLength;
        while (line < end) {
            const char* feed = static_cast<const char*>(std::memchr(line, '\n', size_t(end - line)));
            if (!feed) break;  // a line without its line feed ends the text
            const int32_t length = int32_t(feed - line);
            if (length == 0) {
                header = true;
                inBlock = false;
            } else if (header) {
                inBlock = Equals(aName, reinterpret_cast<const uint8_t*>(line), length);
                header = false;
            } else if (inBlock) {
                const char* bar = static_cast<const char*>(std::memchr(line, '|', size_t(length)));
                if (bar && Equals(aKey, reinterpret_cast<const uint8_t*>(line), int32_t(bar - line))) {
                    if (pass == 1 && matches == chosen) {
                        const int32_t valueLength = int32_t(feed - bar - 1);
                        iResult.CopyBytes(bar + 1, valueLength < KResultSize - 1 ? valueLength : KResultSize - 1);
                        return iResult;
                    }
                    ++matches;
                }
            }
            line = feed + 1;
        }
        if (pass == 0) {
            if (matches == 0) return iResult;
            chosen = int32_t(TickCountMs() % matches);
        }
    }
    return iResult;
}

void CServiceDiscovery::SetTrafficNames(const Tdes& aName, const Tdes& aKey) {
    iTrafficName.Copy(aName);
    iTrafficKey.Copy(aKey);
}

void CServiceDiscovery::ServiceName(int32_t aService, Tdes& aOut) const {
    aOut.SetLength(0);
    if (aService == 17) {
        aOut.Copy(iTrafficName);
    } else if (aService == 24) {
        aOut.CopyZ("FUELPRICES");
    } else if (const TServiceRow* row = RowOf(aService)) {
        aOut.CopyZ(row->iName);
    }
}

void CServiceDiscovery::KeyName(int32_t aService, Tdes& aOut) const {
    aOut.SetLength(0);
    if (aService == 17) {
        aOut.Copy(iTrafficKey);
    } else if (aService == 24) {
        aOut.CopyZ(iHost && iHost->IsNorthAmericanMap() ? "FUELPRICES" : "FUELPRICESEUROPE");
    } else if (const TServiceRow* row = RowOf(aService)) {
        aOut.CopyZ(row->iKey);
    }
}

const Tdes& CServiceDiscovery::ServiceUrl(int32_t aService) {
    Tbuf<40> name, key;
    ServiceName(aService, name);
    KeyName(aService, key);
    return Lookup(name, key);
}

int32_t CServiceDiscovery::ServiceIdFor(const Tdes& aName, const Tdes& aKey) const {
    static constexpr int32_t KOrder[] = {3, 4, 5, 29, 6, 7, 8, 9, 10, 11, 12, 18, 17, 21, 23, 16, 15, 14, 13, 20, 19, 22};
    for (int32_t service : KOrder) {
        if (service == 17) {
            if (aName.ByteLength() == iTrafficName.ByteLength() && aKey.ByteLength() == iTrafficKey.ByteLength() &&
                std::memcmp(aName.Ptr(), iTrafficName.Ptr(), size_t(aName.ByteLength())) == 0 &&
                std::memcmp(aKey.Ptr(), iTrafficKey.Ptr(), size_t(aKey.ByteLength())) == 0)
                return 17;
            continue;
        }
        const TServiceRow* row = RowOf(service);
        if (Equals(aName, row->iName) && Equals(aKey, row->iKey)) return service;
    }
    if (Equals(aName, "FUELPRICES") && (Equals(aKey, "FUELPRICES") || Equals(aKey, "FUELPRICESEUROPE"))) return 24;
    for (int32_t service : {26, 32, 33}) {
        const TServiceRow* row = RowOf(service);
        if (Equals(aName, row->iName) && Equals(aKey, row->iKey)) return service;
    }
    return 0;
}

int32_t CServiceDiscovery::PushCodeToService(int32_t aCode) {
    switch (aCode) {
    case 10: return 17;
    case 30: return 13;
    case 40: return 20;
    case 50: return 21;
    default: return 0;
    }
}

int32_t CServiceDiscovery::ServiceToPushCode(int32_t aService) {
    switch (aService) {
    case 17: return 10;
    case 13: return 30;
    case 20: return 40;
    case 21: return 50;
    default: return -1;
    }
}
