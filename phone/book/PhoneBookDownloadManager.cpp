#include "phone/book/PhoneBookDownloadManager.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <strings.h>

#include "foundation/active/Errors.h"
#include "foundation/files/DebugSettings.h"
#include "foundation/text/Tdes.h"
#include "platform/FileSystem.h"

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

// The vCards of the folder: each "*.vcf" file, in name order.
class CVCardFolderData : public MPhoneBookData {
public:
    int32_t StartImport(const char*, int32_t, int32_t, int32_t) override {
        iEntries.clear();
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
        std::vector<char> text(static_cast<size_t>(CPhoneBookDownloadManager::KMaxFileBytes));
        for (const std::string& file : names) {
            const int32_t read = platform::ReadFileBytes((folder + "/" + file).c_str(), text.data(), int32_t(text.size()));
            if (read > 0) (void)ReadVCards(text.data(), read, iEntries);
            if (int32_t(iEntries.size()) >= CPhoneBookDownloadManager::KMaxEntries) {
                iEntries.resize(size_t(CPhoneBookDownloadManager::KMaxEntries));
                break;
            }
        }
        iState = KDone;
        return KErrNone;
    }
    int32_t State() override { return iState; }
    void Stop() override { iState = KIdle; }
    const std::vector<TImportedEntry>& Entries() const override { return iEntries; }

private:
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

CPhoneBookDownloadManager::~CPhoneBookDownloadManager() {
    Close();
    delete iData;
}

int32_t CPhoneBookDownloadManager::Open(int32_t) {
    if (iData) return KErrNone;
    CVCardFolderData* data = new (std::nothrow) CVCardFolderData;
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
