// What the system keeps about one Bluetooth device: the record a device
// search found, the services the device offers, its PIN, the dial-up
// settings used to open a data connection through it, its maker and model
// and three per-device options; with the versioned serial form in which the
// settings save it. Texts are NUL-terminated 8-bit strings in fixed arrays.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/containers/Array.h"

class CSerialStream;
class Tdes;

namespace bluetooth_interface {

// Service classes the stack asks for by number.
constexpr int32_t KServiceSerialPort = 0x1101;
constexpr int32_t KServiceDialUpNetworking = 0x1103;
constexpr int32_t KServiceIrmcSync = 0x1104;
constexpr int32_t KServiceHandsFreeGateway = 0x111F;

// The dial-up and access-point settings of a data connection through a phone.
struct TDUNSettings {
    int32_t iValid;
    int32_t iProviderFlag1;
    int32_t iProviderFlag2;
    char iApn[128];
    char iDns1[128];
    char iDns2[128];
    char iIpAddress[64];
    char iExtraAddress[64];
    char iServerName[64];
    char iUserName[64];
    char iPassword[64];
    char iInitString[128];
    char iDialString[128];
    char iLoginScript[512];
    char iCategory[64];
    char iProviderName[64];
    char iCountry[64];

    TDUNSettings() { Clear(); }
    TDUNSettings(const TDUNSettings& aOther) { *this = aOther; }
    void Clear();
    TDUNSettings& operator=(const TDUNSettings& aOther);
    void Serialize(CSerialStream& aStream, int32_t aVersion);
};

// One device found by a device search (132 bytes in the raw serial form).
struct TPhoneDiscoveryRec {
    char iName[64];
    char iAddress[64];  // the key of a device, compared without regard to case
    int32_t iClass;
};
static_assert(sizeof(TPhoneDiscoveryRec) == 132, "the raw serial form is 132 bytes");

// One service of a device (140 bytes in the raw serial form).
struct TPhoneProfileInfo {
    char iName[64];
    char iDescription[64];
    int32_t iServiceClass;  // -1 for none or removed
    int32_t iChannel;       // -1 when absent
    int32_t iExtraValue;    // carried and stored only
    void Reset();           // both texts empty, the three numbers -1
};
static_assert(sizeof(TPhoneProfileInfo) == 140, "the raw serial form is 140 bytes");

// A phone's maker and model, two NUL-terminated texts.
struct TPhoneMakerModel {
    char iMaker[64];
    char iModel[64];
};

class IDeviceInfo {
public:
    virtual ~IDeviceInfo() = default;
    virtual int32_t IsValid() const = 0;
    virtual const char* Name() const = 0;
    virtual TPhoneDiscoveryRec& DiscoveryRecord() = 0;
    virtual int32_t ProfileCount() const = 0;
    virtual TPhoneProfileInfo& Profile(int32_t aIndex) = 0;
    virtual void AddProfile(const TPhoneProfileInfo& aProfile) = 0;
    virtual void Clear() = 0;
    virtual int32_t FindProfile(int32_t aServiceClass, int32_t aChannel) const = 0;
    virtual int32_t HasProfile(int32_t aServiceClass) const = 0;
    virtual void ForgetProfile(int32_t aServiceClass) = 0;
    virtual char* Pin() = 0;
    virtual TDUNSettings& DunSettings() = 0;
    virtual int32_t PhoneOption1() const = 0;
    virtual int32_t PhoneOption2() const = 0;
    virtual void SetPhoneOption1(const int32_t* aValue) = 0;
    virtual void SetPhoneOption2(const int32_t* aValue) = 0;
    virtual TPhoneMakerModel& MakerModel() = 0;
    virtual void Serialize(CSerialStream& aStream, int32_t aVersion) = 0;
    virtual char* Alias() = 0;
    virtual int32_t AppendAddressAsName(Tdes& aText) const = 0;
    virtual int32_t PhoneOption3() const = 0;
    virtual void SetPhoneOption3(int32_t aValue) = 0;
    virtual int32_t IsFromOldVersion() const = 0;
    virtual void SetTag(int32_t aTag) = 0;
    virtual int32_t Tag() const = 0;
};

class CDeviceInfo : public CBase, public IDeviceInfo {
public:
    static constexpr int32_t KMaxStoredServices = 18;
    static constexpr int32_t KProfileGranularity = 8;

    CDeviceInfo();
    ~CDeviceInfo() override;

    int32_t IsValid() const override { return 1; }
    const char* Name() const override { return iDevice.iName; }
    TPhoneDiscoveryRec& DiscoveryRecord() override { return iDevice; }
    const TPhoneDiscoveryRec& DiscoveryRecord() const { return iDevice; }
    int32_t ProfileCount() const override { return iProfiles.Count(); }
    TPhoneProfileInfo& Profile(int32_t aIndex) override { return iProfiles[aIndex]; }
    const TPhoneProfileInfo& Profile(int32_t aIndex) const { return iProfiles[aIndex]; }
    void AddProfile(const TPhoneProfileInfo& aProfile) override;
    void Clear() override;
    int32_t FindProfile(int32_t aServiceClass, int32_t aChannel) const override;
    int32_t HasProfile(int32_t aServiceClass) const override { return FindProfile(aServiceClass, -1) >= 0 ? 1 : 0; }
    void ForgetProfile(int32_t aServiceClass) override;
    char* Pin() override { return iPin; }
    TDUNSettings& DunSettings() override { return iDunSettings; }
    int32_t PhoneOption1() const override { return Effective(iPhoneOption1); }
    int32_t PhoneOption2() const override { return Effective(iPhoneOption2); }
    void SetPhoneOption1(const int32_t* aValue) override;
    void SetPhoneOption2(const int32_t* aValue) override;
    TPhoneMakerModel& MakerModel() override { return iMakerModel; }
    void Serialize(CSerialStream& aStream, int32_t aVersion) override;
    char* Alias() override { return iAlias; }
    int32_t AppendAddressAsName(Tdes& aText) const override;
    int32_t PhoneOption3() const override { return iPhoneOption3; }
    void SetPhoneOption3(int32_t aValue) override { iPhoneOption3 = aValue; }
    int32_t IsFromOldVersion() const override { return iFromOldVersion; }
    void SetTag(int32_t aTag) override { iTag = aTag; }
    int32_t Tag() const override { return iTag; }

    void Assign(const CDeviceInfo& aSource);
    // The address, the key of the record (empty for a record of no device).
    const char* Address() const { return iDevice.iAddress; }
    int32_t HasAddress() const { return iDevice.iAddress[0] ? 1 : 0; }

    TPhoneDiscoveryRec iDevice;
    CArrayFix<TPhoneProfileInfo> iProfiles{KProfileGranularity};
    char iAlias[64];
    char iPin[32];
    TDUNSettings iDunSettings;
    int32_t iFromOldVersion = 0;
    TPhoneMakerModel iMakerModel;  // iMaker, iModel
    int32_t iPhoneOption1 = 0;
    int32_t iPhoneOption2 = 0;
    int32_t iPhoneOption3 = 0;
    int32_t iTag = -1;

private:
    int32_t Effective(int32_t aStored) const;
};

// The device layer's answers the records depend on.
int32_t UnitHasHandsFreeAudio();
int32_t UnitHasBluetoothOrGprs();

// Texts of the serial form: the length (0 to aMax, the stream's ranged
// integer), then the bytes without terminator; reading terminates them.
void SerializeText(CSerialStream& aStream, char* aText, int32_t aMax);

} // namespace bluetooth_interface
