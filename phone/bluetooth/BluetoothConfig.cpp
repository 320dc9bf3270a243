#include "phone/bluetooth/BluetoothConfig.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/files/DebugSettings.h"
#include "foundation/text/Tdes.h"

namespace bluetooth_interface {

namespace {

struct TOverride {
    bool iSet = false;
    std::string iValue;
};

TOverride& ControlOverride() {
    static TOverride value;
    return value;
}
TOverride& BusOverride() {
    static TOverride value;
    return value;
}
TOverride& DataOverride() {
    static TOverride value;
    return value;
}

struct TLinkOverride {
    std::string iKey;
    std::string iEndpoint;
};

std::vector<TLinkOverride>& LinkOverrides() {
    static std::vector<TLinkOverride> links;
    return links;
}

const char* Copy(const std::string& aValue, char* aOut, int32_t aSize) {
    if (aSize <= 0) return aOut;
    std::snprintf(aOut, size_t(aSize), "%s", aValue.c_str());
    return aOut;
}

const char* Lookup(const TOverride& aOverride, const char* aSection, const char* aKey, char* aOut, int32_t aSize) {
    if (aOverride.iSet) return Copy(aOverride.iValue, aOut, aSize);
    Tbuf<512> value;
    if (aSize > 0) aOut[0] = 0;
    if (CDebugSettings::GetString(aSection, aKey, value)) value.CopyToBuffer(aOut, aSize);
    return aOut;
}

void Set(TOverride& aOverride, const char* aValue) {
    aOverride.iSet = aValue != nullptr;
    aOverride.iValue = aValue ? aValue : "";
}

} // namespace

const char* ConfiguredControlProgram(char* aOut, int32_t aSize) {
    return Lookup(ControlOverride(), "Bluetooth", "ControlProgram", aOut, aSize);
}
void SetConfiguredControlProgram(const char* aPath) { Set(ControlOverride(), aPath); }

const char* ConfiguredBusAddress(char* aOut, int32_t aSize) {
    return Lookup(BusOverride(), "Bluetooth", "BusAddress", aOut, aSize);
}
void SetConfiguredBusAddress(const char* aAddress) { Set(BusOverride(), aAddress); }

const char* ConfiguredDataProgram(char* aOut, int32_t aSize) {
    return Lookup(DataOverride(), "Bluetooth", "DataProgram", aOut, aSize);
}
void SetConfiguredDataProgram(const char* aPath) { Set(DataOverride(), aPath); }

void LinkKeyName(const char* aAddress, int32_t aChannel, char* aOut, int32_t aSize) {
    std::string key;
    for (const char* p = aAddress ? aAddress : ""; *p; ++p) {
        if (*p != ':') key += char(std::toupper(static_cast<unsigned char>(*p)));
    }
    key += aChannel < 0 ? "_any" : "_" + std::to_string(aChannel);
    Copy(key, aOut, aSize);
}

const char* ConfiguredLinkEndpoint(const char* aAddress, int32_t aChannel, char* aOut, int32_t aSize) {
    if (aSize > 0) aOut[0] = 0;
    char exact[64], any[64];
    LinkKeyName(aAddress, aChannel, exact, sizeof(exact));
    LinkKeyName(aAddress, -1, any, sizeof(any));
    for (const char* key : {exact, any}) {
        for (const TLinkOverride& link : LinkOverrides()) {
            if (link.iKey == key) return Copy(link.iEndpoint, aOut, aSize);
        }
    }
    Tbuf<512> value;
    for (const char* key : {exact, any}) {
        if (CDebugSettings::GetString("BluetoothLinks", key, value)) {
            value.CopyToBuffer(aOut, aSize);
            return aOut;
        }
    }
    return aOut;
}

void SetConfiguredLinkEndpoint(const char* aAddress, int32_t aChannel, const char* aEndpoint) {
    char key[64];
    LinkKeyName(aAddress, aChannel, key, sizeof(key));
    auto& links = LinkOverrides();
    for (auto it = links.begin(); it != links.end(); ++it) {
        if (it->iKey == key) {
            links.erase(it);
            break;
        }
    }
    if (aEndpoint) links.push_back({key, aEndpoint});
}

void ClearConfiguredLinks() { LinkOverrides().clear(); }

} // namespace bluetooth_interface
