#include "phone/bluetooth/ScriptedDiscovery.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "foundation/active/Active.h"
#include "platform/FileSystem.h"

namespace bluetooth_interface {

namespace {

constexpr int32_t KMajorPhone = 2;
constexpr int32_t KMajorAudio = 4;
constexpr int32_t KMaxWaitMs = 600000;

bool IsSpace(char aChar) { return aChar == ' ' || aChar == '\t'; }

// The next word of a line; aCursor moves past it.
std::string Word(const char*& aCursor) {
    while (IsSpace(*aCursor)) ++aCursor;
    const char* start = aCursor;
    while (*aCursor && !IsSpace(*aCursor)) ++aCursor;
    return std::string(start, size_t(aCursor - start));
}

std::string Rest(const char* aCursor) {
    while (IsSpace(*aCursor)) ++aCursor;
    std::string rest(aCursor);
    while (!rest.empty() && (IsSpace(rest.back()) || rest.back() == '\r')) rest.pop_back();
    return rest;
}

// A number in decimal or with "0x" in hex; false for anything else.
bool Number(const std::string& aWord, int64_t aMin, int64_t aMax, int32_t& aOut) {
    if (aWord.empty() || aWord.size() > 12) return false;
    char* end = nullptr;
    const long long value = std::strtoll(aWord.c_str(), &end, 0);
    if (!end || *end || value < aMin || value > aMax) return false;
    aOut = int32_t(value);
    return true;
}

bool IsAddress(const std::string& aWord) {
    if (aWord.empty() || aWord.size() >= sizeof(TPhoneDiscoveryRec::iAddress)) return false;
    for (char c : aWord) {
        if (c != ':' && !std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

template <size_t N> void CopyCut(char (&aTo)[N], const std::string& aFrom) {
    const size_t n = aFrom.size() < N - 1 ? aFrom.size() : N - 1;
    std::memcpy(aTo, aFrom.data(), n);
    aTo[n] = 0;
}

} // namespace

int32_t MajorDeviceClass(int32_t aDeviceClass) { return (aDeviceClass >> 8) & 0x1F; }

bool SearchListsDevice(const IDeviceDiscovery& aSearch, int32_t aDeviceClass) {
    if (aSearch.PhoneSearch()) return MajorDeviceClass(aDeviceClass) == KMajorPhone;
    if (aSearch.HeadsetSearch()) return MajorDeviceClass(aDeviceClass) == KMajorAudio;
    return true;
}

CScriptedDeviceDiscovery* CScriptedDeviceDiscovery::New(const char* aPath) {
    const int64_t size = platform::FileSizeAt(aPath);
    if (size < 0 || size > KMaxScriptBytes) return nullptr;
    std::string text(size_t(size), '\0');
    if (size > 0 && platform::ReadFileBytes(aPath, text.data(), int32_t(size)) != int32_t(size)) return nullptr;
    return NewFromText(text.data(), int32_t(text.size()));
}

CScriptedDeviceDiscovery* CScriptedDeviceDiscovery::NewFromText(const char* aText, int32_t aLength) {
    auto* discovery = new CScriptedDeviceDiscovery;
    if (discovery && aText && aLength > 0) discovery->Read(aText, aLength);
    return discovery;
}

CScriptedDeviceDiscovery::~CScriptedDeviceDiscovery() = default;

void CScriptedDeviceDiscovery::Read(const char* aText, int32_t aLength) {
    int32_t start = 0;
    while (start < aLength) {
        int32_t end = start;
        while (end < aLength && aText[end] != '\n') ++end;
        // A line with a NUL in it is not a line of the script.
        std::string line(aText + start, size_t(end - start));
        if (line.find('\0') != std::string::npos) ++iRefusedLines;
        else ReadLine(line.c_str());
        start = end + 1;
    }
}

CScriptedDeviceDiscovery::TScriptDevice* CScriptedDeviceDiscovery::DeviceOf(const char* aAddress) {
    for (TScriptDevice& device : iDevices) {
        if (::strcasecmp(device.iRecord.iAddress, aAddress) == 0) return &device;
    }
    return nullptr;
}

void CScriptedDeviceDiscovery::ReadLine(const char* aLine) {
    const char* cursor = aLine;
    const std::string keyword = Word(cursor);
    if (keyword.empty() || keyword[0] == '#') return;
    int32_t number = 0;
    if (keyword == "device") {
        const std::string address = Word(cursor);
        const std::string deviceClass = Word(cursor);
        if (!IsAddress(address) || !Number(deviceClass, 0, 0xFFFFFF, number) || DeviceOf(address.c_str()) ||
            int32_t(iDevices.size()) >= KMaxDevices) {
            ++iRefusedLines;
            return;
        }
        TScriptDevice device;
        std::memset(&device.iRecord, 0, sizeof(device.iRecord));
        CopyCut(device.iRecord.iAddress, address);
        CopyCut(device.iRecord.iName, Rest(cursor));
        device.iRecord.iClass = number;
        device.iPin[0] = 0;
        device.iHasPin = false;
        device.iServiceFails = false;
        iDevices.push_back(device);
    } else if (keyword == "service") {
        const std::string address = Word(cursor);
        const std::string serviceClass = Word(cursor);
        const std::string channel = Word(cursor);
        TScriptDevice* device = IsAddress(address) ? DeviceOf(address.c_str()) : nullptr;
        int32_t channelNumber = 0;
        if (!device || !Number(serviceClass, 0, 0xFFFF, number) || !Number(channel, -1, 255, channelNumber) ||
            int32_t(device->iServices.size()) >= KMaxServices) {
            ++iRefusedLines;
            return;
        }
        TPhoneProfileInfo profile;
        profile.Reset();
        std::string name = Rest(cursor);
        if (name.empty()) name = ServiceClassName(number);
        CopyCut(profile.iName, name);
        profile.iServiceClass = number;
        profile.iChannel = channelNumber;
        device->iServices.push_back(profile);
    } else if (keyword == "pin") {
        const std::string address = Word(cursor);
        const std::string pin = Word(cursor);
        TScriptDevice* device = IsAddress(address) ? DeviceOf(address.c_str()) : nullptr;
        if (!device || pin.empty() || pin.size() >= sizeof(device->iPin)) {
            ++iRefusedLines;
            return;
        }
        CopyCut(device->iPin, pin);
        device->iHasPin = true;
    } else if (keyword == "searchtime" || keyword == "servicetime") {
        if (!Number(Word(cursor), 0, KMaxWaitMs, number)) {
            ++iRefusedLines;
            return;
        }
        (keyword == "searchtime" ? iSearchMs : iServiceMs) = number;
    } else if (keyword == "fail") {
        const std::string what = Word(cursor);
        if (what == "search") {
            iSearchFails = true;
            return;
        }
        const std::string address = Word(cursor);
        TScriptDevice* device = what == "service" && IsAddress(address) ? DeviceOf(address.c_str()) : nullptr;
        if (!device) {
            ++iRefusedLines;
            return;
        }
        device->iServiceFails = true;
    } else {
        ++iRefusedLines;
    }
}

bool CScriptedDeviceDiscovery::IsSearched(const TPhoneDiscoveryRec& aRecord) const {
    return SearchListsDevice(*this, aRecord.iClass);
}

int32_t CScriptedDeviceDiscovery::StartSearch() {
    iSearching = true;
    iRevealed = 0;
    iSearchStart = TickCountMs();
    if (!iResults) CreateResultList();
    IncrementCounter();
    return 0;
}

int32_t CScriptedDeviceDiscovery::PollSearch(int32_t) {
    if (!iSearching) return 0;
    if (iSearchFails) {
        iSearching = false;
        return -1;
    }
    // One more device per poll, as a radio finds them one by one.
    while (iRevealed < int32_t(iDevices.size())) {
        const TPhoneDiscoveryRec& record = iDevices[size_t(iRevealed++)].iRecord;
        if (IsSearched(record) && !HasResult(record.iAddress)) {
            (void)AppendResult(record);
            break;
        }
    }
    if (iRevealed < int32_t(iDevices.size())) return 1;
    if (TickCountMs() - iSearchStart < iSearchMs) return 1;
    iSearching = false;
    return 0;
}

void CScriptedDeviceDiscovery::StopSearch() { iSearching = false; }

int32_t CScriptedDeviceDiscovery::StartServiceSearch(const TPhoneDiscoveryRec& aTarget, IDeviceInfo* aInfo) {
    iServiceTarget = -1;
    iServiceInfo = nullptr;
    for (size_t i = 0; i < iDevices.size(); ++i) {
        if (::strcasecmp(iDevices[i].iRecord.iAddress, aTarget.iAddress) == 0) iServiceTarget = int32_t(i);
    }
    if (iServiceTarget < 0 || !aInfo) return -1;
    iServiceInfo = aInfo;
    iServiceStart = TickCountMs();
    return 0;
}

int32_t CScriptedDeviceDiscovery::PollServiceSearch(int32_t) {
    if (iServiceTarget < 0 || !iServiceInfo) return -1;
    if (TickCountMs() - iServiceStart < iServiceMs) return 1;
    const TScriptDevice& device = iDevices[size_t(iServiceTarget)];
    IDeviceInfo& info = *iServiceInfo;
    iServiceTarget = -1;
    iServiceInfo = nullptr;
    // A device that wants a PIN pairs only with that PIN.
    if (device.iServiceFails || (device.iHasPin && std::strcmp(device.iPin, iPin) != 0)) return -1;
    info.Clear();
    info.DiscoveryRecord() = device.iRecord;
    std::memcpy(info.Pin(), iPin, std::strlen(iPin) + 1);
    for (const TPhoneProfileInfo& profile : device.iServices) info.AddProfile(profile);
    return 0;
}

void CScriptedDeviceDiscovery::CancelServiceSearch() {
    iServiceTarget = -1;
    iServiceInfo = nullptr;
}

} // namespace bluetooth_interface
