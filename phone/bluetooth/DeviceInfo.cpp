/*
 * Holds the record of one Bluetooth device, copies it, answers which of its services the unit can
 * use, and reads or writes it in several stream versions. One Serialize method serves both
 * directions, so the order of its calls is the stored format. The version decides which fields are
 * present and whether devices and services are stored as raw structures or field by field. Text
 * copies are cut and terminated to fit their fixed arrays. Some answers also depend on the device
 * layer, so they can differ from the stored values.
 */
#include "phone/bluetooth/DeviceInfo.h"

#include <cstring>

#include "device/PDDevice.h"
#include "foundation/stream/SerialStream.h"
#include "foundation/text/Tdes.h"

namespace bluetooth_interface {

namespace {

// Both arrays must have the same size, which the template enforces. The source need not be
// terminated: 64 filled characters give 63 and a terminator. Bytes of the target after the
// terminator keep their old values.
template <size_t N> void CopyText(char (&aTo)[N], const char (&aFrom)[N]) {
    const size_t length = ::strnlen(aFrom, N - 1);
    std::memcpy(aTo, aFrom, length);
    aTo[length] = 0;
}

template <size_t N> void Terminate(char (&aText)[N]) { aText[N - 1] = 0; }

} // namespace

int32_t UnitHasHandsFreeAudio() { return CPDDevice::Instance().AudioMgr().SupportsHandsfree() ? 1 : 0; }

int32_t UnitHasBluetoothOrGprs() {
    CPDDevice& device = CPDDevice::Instance();
    return device.BluetoothMgr().IsAvailable() || device.GprsMgr().IsAvailable() ? 1 : 0;
}

// aText needs room for aMax + 1 bytes, as reading may put the terminator at index aMax; a 64-byte
// array therefore passes 63. Writing cuts a longer text to aMax.
void SerializeText(CSerialStream& aStream, char* aText, int32_t aMax) {
    int32_t length = aStream.IsWriting() ? int32_t(::strnlen(aText, size_t(aMax))) : 0;
    aStream.IntInRange(length, 0, aMax);
    // After a failure the length is not to be relied on; a text being read keeps its old content.
    if (aStream.Error()) return;
    aStream.Bytes(aText, length);
    // If the bytes could not be read, the text becomes empty rather than partly filled.
    if (!aStream.IsWriting()) aText[aStream.Error() ? 0 : length] = 0;
}

// ---- dial-up settings

void TDUNSettings::Clear() { std::memset(this, 0, sizeof(*this)); }

// The copy constructor calls this on memory that has not been cleared, so each member must be set
// here; a new field has to be added too.
TDUNSettings& TDUNSettings::operator=(const TDUNSettings& aOther) {
    if (this == &aOther) return *this;
    iValid = aOther.iValid;
    iProviderFlag1 = aOther.iProviderFlag1;
    iProviderFlag2 = aOther.iProviderFlag2;
    CopyText(iApn, aOther.iApn);
    CopyText(iDns1, aOther.iDns1);
    CopyText(iDns2, aOther.iDns2);
    CopyText(iIpAddress, aOther.iIpAddress);
    CopyText(iExtraAddress, aOther.iExtraAddress);
    CopyText(iServerName, aOther.iServerName);
    CopyText(iUserName, aOther.iUserName);
    CopyText(iPassword, aOther.iPassword);
    CopyText(iInitString, aOther.iInitString);
    CopyText(iDialString, aOther.iDialString);
    CopyText(iLoginScript, aOther.iLoginScript);
    CopyText(iCategory, aOther.iCategory);
    CopyText(iProviderName, aOther.iProviderName);
    CopyText(iCountry, aOther.iCountry);
    return *this;
}

// Versions below 4600 store nothing, 4600 stores the first group and 4601 adds the second. Fields
// that a version lacks keep their values on reading, so the caller clears the settings beforehand
// if it needs them empty.
void TDUNSettings::Serialize(CSerialStream& aStream, int32_t aVersion) {
    if (aVersion < 4600) return;
    aStream.Int(iValid);
    SerializeText(aStream, iProviderName, 63);
    SerializeText(aStream, iApn, 127);
    SerializeText(aStream, iDns1, 127);
    SerializeText(aStream, iDns2, 127);
    SerializeText(aStream, iIpAddress, 63);
    SerializeText(aStream, iServerName, 63);
    SerializeText(aStream, iUserName, 63);
    SerializeText(aStream, iPassword, 63);
    SerializeText(aStream, iInitString, 127);
    SerializeText(aStream, iDialString, 127);
    SerializeText(aStream, iLoginScript, 511);
    if (aVersion < 4601) return;
    SerializeText(aStream, iExtraAddress, 63);
    SerializeText(aStream, iCategory, 63);
    aStream.Int(iProviderFlag1);
    aStream.Int(iProviderFlag2);
    SerializeText(aStream, iCountry, 63);
    // Two integers hold their places in the format: zeros are written, and whatever is read is
    // dropped.
    int32_t reserved = 0;
    aStream.Int(reserved);
    reserved = 0;
    aStream.Int(reserved);
}

// ---- services

void TPhoneProfileInfo::Reset() {
    std::memset(iName, 0, sizeof(iName));
    std::memset(iDescription, 0, sizeof(iDescription));
    iServiceClass = iChannel = iExtraValue = -1;
}

// ---- the device record

CDeviceInfo::CDeviceInfo() { Clear(); }

CDeviceInfo::~CDeviceInfo() = default;

// The constructor relies on this to fill the text arrays, which have no initialisers. The empty
// address it leaves marks a record of no device.
void CDeviceInfo::Clear() {
    std::memset(&iDevice, 0, sizeof(iDevice));
    std::memset(iAlias, 0, sizeof(iAlias));
    std::memset(iPin, 0, sizeof(iPin));
    iProfiles.Reset();
    iDunSettings.Clear();
    iFromOldVersion = 0;
    std::memset(&iMakerModel, 0, sizeof(iMakerModel));
    iPhoneOption1 = iPhoneOption2 = iPhoneOption3 = 0;
    iTag = -1;
}

void CDeviceInfo::AddProfile(const TPhoneProfileInfo& aProfile) {
    TPhoneProfileInfo entry;
    // Zeroing the entry first leaves no stray bytes behind the copied texts, which matters because
    // versions 4600 and 4601 write the whole structure.
    entry.Reset();
    CopyText(entry.iName, aProfile.iName);
    CopyText(entry.iDescription, aProfile.iDescription);
    entry.iServiceClass = aProfile.iServiceClass;
    entry.iChannel = aProfile.iChannel;
    entry.iExtraValue = aProfile.iExtraValue;
    (void)iProfiles.Append(entry);
}

int32_t CDeviceInfo::FindProfile(int32_t aServiceClass, int32_t aChannel) const {
    // A service the unit cannot use is as good as absent.
    if (aServiceClass == KServiceHandsFreeGateway && !UnitHasHandsFreeAudio()) return -1;
    if (aServiceClass == KServiceDialUpNetworking && !UnitHasBluetoothOrGprs()) return -1;
    for (int32_t i = 0; i < iProfiles.Count(); ++i) {
        const TPhoneProfileInfo& profile = iProfiles[i];
        // A channel of -1 accepts any channel, and the first match in list order wins.
        if (profile.iServiceClass == aServiceClass && (aChannel == -1 || profile.iChannel == aChannel)) return i;
    }
    return -1;
}

void CDeviceInfo::ForgetProfile(int32_t aServiceClass) {
    const int32_t index = FindProfile(aServiceClass, -1);
    // The entry stays in the list with its class removed, so the count and the other indexes do
    // not change. Only the first match is marked, and a service that FindProfile hides on this
    // unit is left alone.
    if (index >= 0) iProfiles[index].iServiceClass = -1;
}

void CDeviceInfo::SetPhoneOption1(const int32_t* aValue) {
    if (aValue) iPhoneOption1 = *aValue;
}

void CDeviceInfo::SetPhoneOption2(const int32_t* aValue) {
    if (aValue) iPhoneOption2 = *aValue;
}

// An option that is set reads as 0 on a unit with Bluetooth or GPRS but no hands-free audio. Only
// the answer changes: a stored 1 is still copied and saved as 1.
int32_t CDeviceInfo::Effective(int32_t aStored) const {
    if (aStored != 0 && UnitHasBluetoothOrGprs() && !UnitHasHandsFreeAudio()) return 0;
    return aStored;
}

// Appends to what aText already holds, leaving out the colons: 00:11:22:AA:BB:CC adds
// 001122AABBCC. The case of the digits is kept.
int32_t CDeviceInfo::AppendAddressAsName(Tdes& aText) const {
    for (const char* p = iDevice.iAddress; *p && p < iDevice.iAddress + sizeof(iDevice.iAddress); ++p) {
        if (*p != ':') aText.AppendChar(uint8_t(*p));
    }
    return 0;
}

void CDeviceInfo::Assign(const CDeviceInfo& aSource) {
    // Without this test, resetting iProfiles below would empty the source as well.
    if (this == &aSource) return;
    CopyText(iAlias, aSource.iAlias);
    CopyText(iPin, aSource.iPin);
    iDevice = aSource.iDevice;
    iProfiles.Reset();
    for (int32_t i = 0; i < aSource.iProfiles.Count(); ++i) AddProfile(aSource.iProfiles[i]);
    iFromOldVersion = aSource.iFromOldVersion;
    iDunSettings = aSource.iDunSettings;
    CopyText(iMakerModel.iMaker, aSource.iMakerModel.iMaker);
    CopyText(iMakerModel.iModel, aSource.iMakerModel.iModel);
    iPhoneOption1 = aSource.iPhoneOption1;
    iPhoneOption2 = aSource.iPhoneOption2;
    iPhoneOption3 = aSource.iPhoneOption3;
    iTag = aSource.iTag;
}

void CDeviceInfo::Serialize(CSerialStream& aStream, int32_t aVersion) {
    const bool reading = !aStream.IsWriting();
    // These two versions store the device and its services as memory images, whose sizes the
    // static assertions fix. The others leave out the device's iClass and the services' texts, so
    // services read from them have empty texts.
    const bool rawRecords = aVersion == 4600 || aVersion == 4601;
    iFromOldVersion = 0;
    if (rawRecords) {
        aStream.Bytes(&iDevice, int32_t(sizeof(iDevice)));
        if (reading) {
            Terminate(iDevice.iName);
            Terminate(iDevice.iAddress);
        }
    } else {
        SerializeText(aStream, iDevice.iName, 63);
        SerializeText(aStream, iDevice.iAddress, 63);
    }
    if (aStream.Error()) return;
    // From 4603 on, a record without an address ends here. Reader and writer make the same test at
    // the same point, which keeps the stream in step; on reading, the remaining fields keep what
    // they held.
    if (aVersion >= 4603 && !iDevice.iAddress[0]) return;
    iFromOldVersion = aVersion <= 4603 ? 1 : 0;
    SerializeText(aStream, iAlias, 63);
    SerializeText(aStream, iPin, 31);
    // Writing stores the first 18 services at most, so a list of 20 loses its last two. On
    // reading, the stream's own count replaces this value.
    int32_t count = iProfiles.Count() < KMaxStoredServices ? iProfiles.Count() : KMaxStoredServices;
    aStream.Int(count);
    if (reading) iProfiles.Reset();
    for (int32_t i = 0; i < count && !aStream.Error(); ++i) {
        TPhoneProfileInfo profile;
        if (reading) profile.Reset();
        else profile = iProfiles[i];
        if (rawRecords) {
            aStream.Bytes(&profile, int32_t(sizeof(profile)));
            Terminate(profile.iName);
            Terminate(profile.iDescription);
        } else {
            aStream.Int(profile.iServiceClass);
            aStream.Int(profile.iChannel);
            aStream.Int(profile.iExtraValue);
        }
        // Services beyond the limit are still read, to reach the data that follows them, but are
        // not added.
        if (reading && !aStream.Error() && i < KMaxStoredServices) AddProfile(profile);
    }
    iDunSettings.Serialize(aStream, aVersion);
    if (aVersion >= 4605) {
        SerializeText(aStream, iMakerModel.iMaker, 63);
        SerializeText(aStream, iMakerModel.iModel, 63);
        aStream.Int(iPhoneOption1);
        // The second option is stored from 5410 on. Versions 4605 to 5409 have one option, which
        // on reading sets both.
        if (aVersion >= 5410) aStream.Int(iPhoneOption2);
        else if (reading) iPhoneOption2 = iPhoneOption1;
    } else if (reading) {
        std::memset(&iMakerModel, 0, sizeof(iMakerModel));
        iPhoneOption1 = iPhoneOption2 = 0;
    }
    if (aVersion >= 4606) aStream.Int(iPhoneOption3);
    else if (reading) iPhoneOption3 = 0;
}

} // namespace bluetooth_interface
