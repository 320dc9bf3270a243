#include "phone/book/PhoneBookDownloadManager.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <strings.h>

#include "foundation/active/Errors.h"
#include "foundation/files/DebugSettings.h"
#include "foundation/text/Tdes.h"
#include "platform/FileSystem.h"
#include "platform/Obex.h"

namespace bluetooth_interface {

namespace {

std::string& FolderOverride() {
    static std::string folder;
    return folder;
}

// A property line's name (before ';' or ':'), its parameters and its value.
struct TProperty {
    std::string iName, iParameters, iValue;
};

bool SplitProperty(const std::string& aLine, TProperty& aOut) {
    const size_t colon = aLine.find(':');
    if (colon == std::string::npos) return false;
    const std::string head = aLine.substr(0, colon);
    const size_t semicolon = head.find(';');
    aOut.iName = head.substr(0, semicolon);
    // A group prefix ("item1.TEL") is not part of the name.
    const size_t dot = aOut.iName.rfind('.');
    if (dot != std::string::npos) aOut.iName = aOut.iName.substr(dot + 1);
    for (char& c : aOut.iName) c = char(std::toupper(static_cast<unsigned char>(c)));
    aOut.iParameters = semicolon == std::string::npos ? "" : head.substr(semicolon + 1);
    for (char& c : aOut.iParameters) c = char(std::toupper(static_cast<unsigned char>(c)));
    aOut.iValue = aLine.substr(colon + 1);
    return true;
}

// Escaped characters of a value ("\," "\;" "\n") as they stand.
std::string Unescape(const std::string& aValue) {
    std::string out;
    for (size_t i = 0; i < aValue.size(); ++i) {
        if (aValue[i] == '\\' && i + 1 < aValue.size()) {
            ++i;
            out += aValue[i] == 'n' || aValue[i] == 'N' ? ' ' : aValue[i];
        } else {
            out += aValue[i];
        }
    }
    return out;
}

std::string TypeOf(const std::string& aParameters) {
    if (aParameters.find("CELL") != std::string::npos) return "CELL";
    if (aParameters.find("HOME") != std::string::npos) return "HOME";
    if (aParameters.find("WORK") != std::string::npos) return "WORK";
    return "DEFAULT";
}

// The structured name "Family;Given;..." as "Given Family".
std::string NameOfStructured(const std::string& aValue) {
    std::vector<std::string> parts;
    std::string part;
    for (size_t i = 0; i <= aValue.size(); ++i) {
        if (i == aValue.size() || (aValue[i] == ';' && (i == 0 || aValue[i - 1] != '\\'))) {
            parts.push_back(Unescape(part));
            part.clear();
        } else {
            part += aValue[i];
        }
    }
    std::string name = parts.size() > 1 ? parts[1] : "";
    if (!parts.empty() && !parts[0].empty()) name += (name.empty() ? "" : " ") + parts[0];
    return name;
}

// The services the import takes: the synchronisation service's code, IrMC
// synchronisation and phone-book access.
constexpr int32_t KServiceSync = 2;
constexpr int32_t KServiceIrmc = 0x1104;
constexpr int32_t KServicePhoneBookAccess = 0x112E;

std::string& ObexBusOverride() {
    static std::string bus;
    return bus;
}
bool& ObexBusOverridden() {
    static bool overridden = false;
    return overridden;
}

// The vCards of one file into aOut; false (aOut unchanged) when the file
// cannot be read or is larger than a phone book can be.
bool ReadVCardFile(const char* aPath, std::vector<TImportedEntry>& aOut) {
    const int64_t size = platform::FileSizeAt(aPath);
    if (size < 0 || size > CPhoneBookDownloadManager::KMaxFileBytes) return false;
    std::vector<char> text(static_cast<size_t>(size) + 1);
    const int32_t read = platform::ReadFileBytes(aPath, text.data(), int32_t(text.size()));
    if (read < 0 || int64_t(read) != size) return false;
    (void)ReadVCards(text.data(), read, aOut);
    return true;
}

// The phone book a phone hands over: through the system's object-exchange
// service when it is on the bus, else the vCards of the folder (each
// "*.vcf" file, in name order). What was read is kept only when the whole
// of it could be read.
class CImportData : public MPhoneBookData {
public:
    ~CImportData() override {
        DropDownload();
        delete iObex;
    }

    int32_t StartImport(const char* aAddress, int32_t, int32_t aService, int32_t) override {
        if (aService != KServiceSync && aService != KServiceIrmc && aService != KServicePhoneBookAccess)
            return KErrArgument;
        Stop();
        iEntries.clear();
        if (ConnectObex() && aAddress && aAddress[0]) {
            char path[512];
            if (platform::CreateUniqueTempFile(path, sizeof(path)) < 0) return KErrNotFound;
            // The service creates the file it writes itself.
            (void)platform::DeleteFileAt(path);
            iDownload = path;
            const auto profile = aService == KServiceIrmc ? platform::CObexClient::KSynchronisation
                                                          : platform::CObexClient::KPhoneBookAccess;
            if (iObex->StartPull(aAddress, profile, path) != 0) {
                DropDownload();
                return KErrNotFound;
            }
            iState = KBusy;
            return KErrNone;
        }
        return ReadFolder();
    }

    int32_t State() override {
        if (iState != KBusy || !iObex) return iState;
        iObex->Pump();
        const int32_t result = iObex->Result();
        if (result == platform::CObexClient::KRunning) return iState;
        iState = KFailed;
        if (result == platform::CObexClient::KDone) {
            std::vector<TImportedEntry> read;
            if (ReadVCardFile(iDownload.c_str(), read)) {
                Keep(read);
                iState = KDone;
            }
        }
        DropDownload();
        return iState;
    }

    void Stop() override {
        if (iState == KBusy && iObex) iObex->Cancel();
        DropDownload();
        iState = KIdle;
    }

    const std::vector<TImportedEntry>& Entries() const override { return iEntries; }

private:
    bool ConnectObex() {
        if (iObex && iObex->iPrivate) return true;
        std::string bus = ObexBusOverride();
        if (!ObexBusOverridden()) {
            Tbuf<512> configured;
            if (CDebugSettings::GetString("Bluetooth", "ObexBusAddress", configured)) bus = configured.PtrZ();
        }
        if (bus == "none") return false;
        iObex = platform::CObexClient::Connect(bus.c_str());
        return iObex != nullptr;
    }

    void DropDownload() {
        if (!iDownload.empty()) (void)platform::DeleteFileAt(iDownload.c_str());
        iDownload.clear();
    }

    void Keep(std::vector<TImportedEntry>& aRead) {
        if (int32_t(aRead.size()) > CPhoneBookDownloadManager::KMaxEntries)
            aRead.resize(size_t(CPhoneBookDownloadManager::KMaxEntries));
        iEntries.swap(aRead);
    }

    int32_t ReadFolder() {
        std::string folder = FolderOverride();
        if (folder.empty()) {
            Tbuf<512> configured;
            if (CDebugSettings::GetString("Bluetooth", "PhoneBookFolder", configured)) folder = configured.PtrZ();
        }
        if (folder.empty()) return KErrNotFound;
        platform::TFolderListing* listing = platform::OpenFolderListing(folder.c_str());
        if (!listing) return KErrNotFound;
        std::vector<std::string> names;
        char name[512];
        bool isFolder = false;
        while (platform::NextFolderEntry(listing, name, sizeof(name), &isFolder)) {
            const size_t length = std::strlen(name);
            if (!isFolder && length > 4 && strcasecmp(name + length - 4, ".vcf") == 0) names.emplace_back(name);
        }
        platform::CloseFolderListing(listing);
        std::sort(names.begin(), names.end());
        std::vector<TImportedEntry> read;
        iState = KDone;
        for (const std::string& file : names) {
            if (!ReadVCardFile((folder + "/" + file).c_str(), read)) {
                // A file that cannot be read whole fails the import: a
                // phone book cut short is not the phone's.
                iState = KFailed;
                return KErrNone;
            }
            if (int32_t(read.size()) >= CPhoneBookDownloadManager::KMaxEntries) break;
        }
        Keep(read);
        return KErrNone;
    }

    platform::CObexClient* iObex = nullptr;
    std::string iDownload;  // the file the service writes
    std::vector<TImportedEntry> iEntries;
    int32_t iState = KIdle;
};

} // namespace

int32_t ReadVCards(const char* aText, int32_t aLength, std::vector<TImportedEntry>& aOut) {
    // Unfolded lines: a line that starts with a blank or a tab continues
    // the one before.
    std::vector<std::string> lines;
    std::string current;
    for (int32_t i = 0; i < aLength;) {
        int32_t end = i;
        while (end < aLength && aText[end] != '\n' && aText[end] != '\r') ++end;
        std::string line(aText + i, size_t(end - i));
        if (end < aLength && aText[end] == '\r' && end + 1 < aLength && aText[end + 1] == '\n') ++end;
        i = end + 1;
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            current += line.substr(1);
            continue;
        }
        if (!current.empty()) lines.push_back(current);
        current = line;
    }
    if (!current.empty()) lines.push_back(current);

    int32_t count = 0;
    bool inCard = false;
    std::string formatted, structured;
    std::vector<std::pair<std::string, std::string>> numbers;
    for (const std::string& line : lines) {
        TProperty property;
        if (!SplitProperty(line, property)) continue;
        std::string value = property.iValue;
        for (char& c : value) {
            if (static_cast<unsigned char>(c) < 32) c = ' ';
        }
        if (property.iName == "BEGIN" && strcasecmp(value.c_str(), "VCARD") == 0) {
            inCard = true;
            formatted.clear();
            structured.clear();
            numbers.clear();
        } else if (!inCard) {
            continue;
        } else if (property.iName == "FN") {
            formatted = Unescape(value);
        } else if (property.iName == "N") {
            structured = NameOfStructured(value);
        } else if (property.iName == "TEL") {
            if (!value.empty() && numbers.size() < 32) numbers.emplace_back(value, TypeOf(property.iParameters));
        } else if (property.iName == "END" && strcasecmp(value.c_str(), "VCARD") == 0) {
            inCard = false;
            const std::string name = formatted.empty() ? structured : formatted;
            for (const auto& [number, type] : numbers) {
                aOut.push_back({name, number, type});
                ++count;
            }
        }
    }
    return count;
}

void CPhoneBookDownloadManager::SetFolder(const char* aFolder) { FolderOverride() = aFolder ? aFolder : ""; }

void CPhoneBookDownloadManager::SetObexBus(const char* aAddress) {
    ObexBusOverridden() = aAddress != nullptr;
    ObexBusOverride() = aAddress ? aAddress : "";
}

CPhoneBookDownloadManager::~CPhoneBookDownloadManager() {
    Close();
    delete iData;
}

int32_t CPhoneBookDownloadManager::Open(int32_t) {
    if (iData) return KErrNone;
    CImportData* data = new (std::nothrow) CImportData;
    if (!data) return KErrNoMemory;
    iData = data;
    return KErrNone;
}

int32_t CPhoneBookDownloadManager::StartImport(const char* aAddress, int32_t aChannel, int32_t aService,
                                               int32_t aOption) {
    if (!iData) return KErrNotReady;
    const int32_t result = iData->StartImport(aAddress, aChannel, aService, aOption);
    iBusy = result == KErrNone ? 1 : 0;
    return result;
}

int32_t CPhoneBookDownloadManager::Poll() {
    if (!iData) return MPhoneBookData::KIdle;
    const int32_t state = iData->State();
    iBusy = state == MPhoneBookData::KBusy ? 1 : 0;
    return state;
}

void CPhoneBookDownloadManager::Close() {
    if (iBusy && iData) iData->Stop();
    iBusy = 0;
}

const std::vector<TImportedEntry>& CPhoneBookDownloadManager::Entries() const {
    static const std::vector<TImportedEntry> none;
    return iData ? iData->Entries() : none;
}

} // namespace bluetooth_interface
