// Written out from the method table (reflection/interfaces/MethodTable.cpp) by
// tests/reflection/InterfaceGenerator.cpp; test ReflectionGenerated checks that
// it still matches the table, and NAV_ACCEPT_GOLDEN=1 rewrites it. Do not edit.
//
// For every interface: the records of its arguments, the two interface
// classes I<Name>Female and I<Name>Male (each method's first argument is
// the calling object of the other side, then the arguments in wire order;
// 0 accepted, anything else a failure that stays local), and the proxies
// generated::Ci<Name>FemaleProxy and Ci<Name>MaleProxy that stand for a
// remote end. A text is NUL-terminated and never absent; an optional value
// is a pointer, null when absent; a list is a count and a pointer; a
// received text, list or record lives only until the method returns.
#pragma once
#include <cstdint>

#include "reflection/interfaces/Proxy.h"

namespace reflection {

struct TRouteOption {
    uint16_t iOption = 0;
    uint32_t iValue = 0;
};
TValue ToValue(const TRouteOption& aRecord);
void FromValue(const TValue& aValue, TRouteOption& aRecord, CDecodeStore& aStore);

struct TRouteSummary {
    uint32_t iLength = 0;
    uint32_t iTime = 0;
    uint32_t iSecondTime = 0;
    uint32_t iAllFlags = 0;
    uint32_t iFirstFlags = 0;
    uint32_t iLastFlags = 0;
    TList<uint32_t> iViaFlags = {};
    TList<TRouteOption> iOptions = {};
};
TValue ToValue(const TRouteSummary& aRecord);
void FromValue(const TValue& aValue, TRouteSummary& aRecord, CDecodeStore& aStore);

struct TRouteExtra {
    uint16_t iField1 = 0;
    uint32_t iField2 = 0;
    uint32_t iField3 = 0;
    uint32_t iField4 = 0;
};
TValue ToValue(const TRouteExtra& aRecord);
void FromValue(const TValue& aValue, TRouteExtra& aRecord, CDecodeStore& aStore);

struct TRouteLocations {
    uint32_t iDeparture = 0;
    uint32_t iDestination = 0;
    TList<uint32_t> iVia = {};
};
TValue ToValue(const TRouteLocations& aRecord);
void FromValue(const TValue& aValue, TRouteLocations& aRecord, CDecodeStore& aStore);

struct TRouteItem {
    int32_t iKind = 0;
    uint32_t iValue1 = 0;
    uint32_t iValue2 = 0;
    const char* iText1 = nullptr;
    const char* iText2 = nullptr;
    uint32_t iValue3 = 0;
};
TValue ToValue(const TRouteItem& aRecord);
void FromValue(const TValue& aValue, TRouteItem& aRecord, CDecodeStore& aStore);

struct TManoeuvreStep {
    uint8_t iFirst = 0;
    uint8_t iSecond = 0;
};
TValue ToValue(const TManoeuvreStep& aRecord);
void FromValue(const TValue& aValue, TManoeuvreStep& aRecord, CDecodeStore& aStore);

struct TRouteInstruction {
    uint32_t iDistance = 0;
    uint32_t iTime = 0;
    uint8_t iRightHand = 0;
    TList<TManoeuvreStep> iManoeuvre = {};
    const char* iRoadNumber = nullptr;
    const char* iRoadDescription = nullptr;
    const char* iSignpost = nullptr;
};
TValue ToValue(const TRouteInstruction& aRecord);
void FromValue(const TValue& aValue, TRouteInstruction& aRecord, CDecodeStore& aStore);

struct TWgs84Position {
    int32_t iLatitude = 0;
    int32_t iLongitude = 0;
};
TValue ToValue(const TWgs84Position& aRecord);
void FromValue(const TValue& aValue, TWgs84Position& aRecord, CDecodeStore& aStore);

struct TLocationAddress {
    const char* iCountry = nullptr;
    const char* iCity = nullptr;
    const char* iThird = nullptr;
    const char* iStreet = nullptr;
    int32_t iKind = 0;
    const char* iDetail = nullptr;
};
TValue ToValue(const TLocationAddress& aRecord);
void FromValue(const TValue& aValue, TLocationAddress& aRecord, CDecodeStore& aStore);

struct TLocationValue {
    uint32_t iLocation = 0;
    uint16_t iValue = 0;
};
TValue ToValue(const TLocationValue& aRecord);
void FromValue(const TValue& aValue, TLocationValue& aRecord, CDecodeStore& aStore);

struct TSearchArea {
    uint32_t iRange = 0;
    int32_t iCentre = 0;
    uint32_t iLocation = 0;
};
TValue ToValue(const TSearchArea& aRecord);
void FromValue(const TValue& aValue, TSearchArea& aRecord, CDecodeStore& aStore);

struct TLocationDetails {
    const uint32_t* iNumber = nullptr;
    const char* iName = nullptr;
    const char* iSecondLine = nullptr;
};
TValue ToValue(const TLocationDetails& aRecord);
void FromValue(const TValue& aValue, TLocationDetails& aRecord, CDecodeStore& aStore);

struct TSettingsValue {
    int32_t iType = 0;
    int32_t iValue = 0;
    uint8_t iText[256] = {};  // the length byte, then the bytes
};
TValue ToValue(const TSettingsValue& aRecord);
void FromValue(const TValue& aValue, TSettingsValue& aRecord, CDecodeStore& aStore);

struct TSettingValue {
    int32_t iType = 0;
    int32_t iValue = 0;
    const char* iText = nullptr;
};
TValue ToValue(const TSettingValue& aRecord);
void FromValue(const TValue& aValue, TSettingValue& aRecord, CDecodeStore& aStore);

struct TAttribute {
    const char* iName = nullptr;
    const char* iValue = nullptr;
};
TValue ToValue(const TAttribute& aRecord);
void FromValue(const TValue& aValue, TAttribute& aRecord, CDecodeStore& aStore);

struct THidUsage {
    uint8_t iUsage = 0;
    int32_t iKind = 0;
    uint16_t iValue1 = 0;
    uint16_t iValue2 = 0;
    uint16_t iValue3 = 0;
};
TValue ToValue(const THidUsage& aRecord);
void FromValue(const TValue& aValue, THidUsage& aRecord, CDecodeStore& aStore);

struct THidDevice {
    uint8_t iDevice = 0;
    const char* iName = nullptr;
    TList<THidUsage> iUsages = {};
};
TValue ToValue(const THidDevice& aRecord);
void FromValue(const TValue& aValue, THidDevice& aRecord, CDecodeStore& aStore);

struct THidReport {
    uint8_t iDevice = 0;
    uint8_t iReport = 0;
    int32_t iKind = 0;
    TList<uint16_t> iKeys = {};
    uint8_t iModifiers = 0;
    uint8_t iButtons = 0;
    uint8_t iByte2 = 0;
    uint8_t iByte3 = 0;
    int8_t iDx = 0;
    int8_t iDy = 0;
    uint8_t iState = 0;
    uint16_t iX = 0;
    uint16_t iY = 0;
};
TValue ToValue(const THidReport& aRecord);
void FromValue(const TValue& aValue, THidReport& aRecord, CDecodeStore& aStore);

struct TSensorEntry {
    uint16_t iSensor = 0;
    uint16_t iValue1 = 0;
    uint16_t iValue2 = 0;
    uint8_t iFlags = 0;
};
TValue ToValue(const TSensorEntry& aRecord);
void FromValue(const TValue& aValue, TSensorEntry& aRecord, CDecodeStore& aStore);

struct TSensorSample {
    uint64_t iTime = 0;
    TList<int16_t> iValues = {};
};
TValue ToValue(const TSensorSample& aRecord);
void FromValue(const TValue& aValue, TSensorSample& aRecord, CDecodeStore& aStore);

struct TFocusValue {
    int32_t iType = 0;
    int32_t iValue = 0;
    const char* iText = nullptr;
};
TValue ToValue(const TFocusValue& aRecord);
void FromValue(const TValue& aValue, TFocusValue& aRecord, CDecodeStore& aStore);

class IPositioningSensorFemale;
class IPositioningSensorMale;
class ISettingsFemale;
class ISettingsMale;
class IAuthenticationFemale;
class IAuthenticationMale;
class IFeatureFemale;
class IFeatureMale;
class ICallControlFemale;
class ICallControlMale;
class IFocusFemale;
class IFocusMale;
class ILocationFemale;
class ILocationMale;
class ILocationCategoryFemale;
class ILocationCategoryMale;
class ILocationStorageFemale;
class ILocationStorageMale;
class IRouteFemale;
class IRouteMale;
class IRouteInstructionFemale;
class IRouteInstructionMale;
class IHidReportFemale;
class IHidReportMale;
class IRouteConstructorFemale;
class IRouteConstructorMale;
class ISettingFemale;
class ISettingMale;

class IPositioningSensorFemale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 34;
    static constexpr int32_t KRole = EFemale;

    ~IPositioningSensorFemale() override = default;
    virtual int32_t RegisterPeer(IPositioningSensorMale* aPeer) = 0;
    virtual int32_t UnregisterPeer(IPositioningSensorMale* aPeer) = 0;
    // 1: u16 bool
    virtual int32_t SetSensorEnabled(IPositioningSensorMale* aCaller, uint16_t, bool) = 0;
};

class IPositioningSensorMale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 34;
    static constexpr int32_t KRole = EMale;

    ~IPositioningSensorMale() override = default;
    virtual int32_t RegisterPeer(IPositioningSensorFemale* aPeer) = 0;
    virtual int32_t UnregisterPeer(IPositioningSensorFemale* aPeer) = 0;
    // 2: [{u16 u16 u16 u8}]
    virtual int32_t SensorList(IPositioningSensorFemale* aCaller, TList<TSensorEntry>) = 0;
    // 3: u16 {u64 [i16]}
    virtual int32_t SensorData(IPositioningSensorFemale* aCaller, uint16_t, const TSensorSample*) = 0;
};

class ISettingsFemale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 40;
    static constexpr int32_t KRole = EFemale;

    ~ISettingsFemale() override = default;
    virtual int32_t RegisterPeer(ISettingsMale* aPeer) = 0;
    virtual int32_t UnregisterPeer(ISettingsMale* aPeer) = 0;
    // 5: u8 u32 <1: bool | 2: i32 | 3: stext>
    virtual int32_t SetSetting(ISettingsMale* aCaller, uint8_t, uint32_t, const TSettingsValue*) = 0;
    // 6: u8 u32
    virtual int32_t GetSetting(ISettingsMale* aCaller, uint8_t, uint32_t) = 0;
};

class ISettingsMale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 40;
    static constexpr int32_t KRole = EMale;

    ~ISettingsMale() override = default;
    virtual int32_t RegisterPeer(ISettingsFemale* aPeer) = 0;
    virtual int32_t UnregisterPeer(ISettingsFemale* aPeer) = 0;
    // 7: u8 u32 <1: bool | 2: i32 | 3: stext>
    virtual int32_t SettingValue(ISettingsFemale* aCaller, uint8_t, uint32_t, const TSettingsValue*) = 0;
    // 4
    virtual int32_t SettingsChanged(ISettingsFemale* aCaller) = 0;
};

class IAuthenticationFemale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 67;
    static constexpr int32_t KRole = EFemale;

    ~IAuthenticationFemale() override = default;
    virtual int32_t RegisterPeer(IAuthenticationMale* aPeer) = 0;
    virtual int32_t UnregisterPeer(IAuthenticationMale* aPeer) = 0;
    // 1: [{text text}]
    virtual int32_t RequestAuthentication(IAuthenticationMale* aCaller, TList<TAttribute>) = 0;
    // 3: b8 b10
    virtual int32_t Response(IAuthenticationMale* aCaller, const uint8_t*, const uint8_t*) = 0;
    // 5: u8
    virtual int32_t Abort(IAuthenticationMale* aCaller, uint8_t) = 0;
};

class IAuthenticationMale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 67;
    static constexpr int32_t KRole = EMale;

    ~IAuthenticationMale() override = default;
    virtual int32_t RegisterPeer(IAuthenticationFemale* aPeer) = 0;
    virtual int32_t UnregisterPeer(IAuthenticationFemale* aPeer) = 0;
    // 2: [{text text}] b8
    virtual int32_t Challenge(IAuthenticationFemale* aCaller, TList<TAttribute>, const uint8_t*) = 0;
    // 4: u8
    virtual int32_t AuthenticationResult(IAuthenticationFemale* aCaller, uint8_t) = 0;
};

class IFeatureFemale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 68;
    static constexpr int32_t KRole = EFemale;

    ~IFeatureFemale() override = default;
    virtual int32_t RegisterPeer(IFeatureMale* aPeer) = 0;
    virtual int32_t UnregisterPeer(IFeatureMale* aPeer) = 0;
    // 1: u32 u8
    virtual int32_t SetFeatureState(IFeatureMale* aCaller, uint32_t, uint8_t) = 0;
};

class IFeatureMale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 68;
    static constexpr int32_t KRole = EMale;

    ~IFeatureMale() override = default;
    virtual int32_t RegisterPeer(IFeatureFemale* aPeer) = 0;
    virtual int32_t UnregisterPeer(IFeatureFemale* aPeer) = 0;
    // 0: u32 u8
    virtual int32_t FeatureState(IFeatureFemale* aCaller, uint32_t, uint8_t) = 0;
};

class ICallControlFemale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 69;
    static constexpr int32_t KRole = EFemale;

    ~ICallControlFemale() override = default;
    virtual int32_t RegisterPeer(ICallControlMale* aPeer) = 0;
    virtual int32_t UnregisterPeer(ICallControlMale* aPeer) = 0;
    // 0: u8 text
    virtual int32_t Call(ICallControlMale* aCaller, uint8_t, const char*) = 0;
    // 1: u8
    virtual int32_t Accept(ICallControlMale* aCaller, uint8_t) = 0;
    // 2: u8 u8
    virtual int32_t Hangup(ICallControlMale* aCaller, uint8_t, uint8_t) = 0;
    // 3: u8
    virtual int32_t Release(ICallControlMale* aCaller, uint8_t) = 0;
    // 4: u8
    virtual int32_t Hold(ICallControlMale* aCaller, uint8_t) = 0;
    // 5: u8 [u8]
    virtual int32_t SendTones(ICallControlMale* aCaller, uint8_t, TList<uint8_t>) = 0;
};

class ICallControlMale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 69;
    static constexpr int32_t KRole = EMale;

    ~ICallControlMale() override = default;
    virtual int32_t RegisterPeer(ICallControlFemale* aPeer) = 0;
    virtual int32_t UnregisterPeer(ICallControlFemale* aPeer) = 0;
    // 0: u8 text
    virtual int32_t Call(ICallControlFemale* aCaller, uint8_t, const char*) = 0;
    // 1: u8
    virtual int32_t Accept(ICallControlFemale* aCaller, uint8_t) = 0;
    // 2: u8 u8
    virtual int32_t Hangup(ICallControlFemale* aCaller, uint8_t, uint8_t) = 0;
    // 3: u8
    virtual int32_t Release(ICallControlFemale* aCaller, uint8_t) = 0;
    // 4: u8
    virtual int32_t Hold(ICallControlFemale* aCaller, uint8_t) = 0;
    // 5: u8 [u8]
    virtual int32_t SendTones(ICallControlFemale* aCaller, uint8_t, TList<uint8_t>) = 0;
};

class IFocusFemale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 70;
    static constexpr int32_t KRole = EFemale;

    ~IFocusFemale() override = default;
    virtual int32_t RegisterPeer(IFocusMale* aPeer) = 0;
    virtual int32_t UnregisterPeer(IFocusMale* aPeer) = 0;
    // 1: u8
    virtual int32_t RegisterClient(IFocusMale* aCaller, uint8_t) = 0;
    // 5: u8
    virtual int32_t SetPriority(IFocusMale* aCaller, uint8_t) = 0;
    // 11: u8 u16
    virtual int32_t SelectTemplate(IFocusMale* aCaller, uint8_t, uint16_t) = 0;
    // 13: u8 u8 u8 <1: bool | 2: i8 | 3: u8 | 4: i16 | 5: u16 | 6: i32 | 7: u32 | 8: text>
    virtual int32_t SetProperty(IFocusMale* aCaller, uint8_t, uint8_t, uint8_t, const TFocusValue*) = 0;
    // 14: u8 u8 u8 u8 <1: bool | 2: i8 | 3: u8 | 4: i16 | 5: u16 | 6: i32 | 7: u32 | 8: text>
    virtual int32_t SetIndexedProperty(IFocusMale* aCaller, uint8_t, uint8_t, uint8_t, uint8_t, const TFocusValue*) = 0;
    // 18: u8 u8
    virtual int32_t RemoveAllItems(IFocusMale* aCaller, uint8_t, uint8_t) = 0;
    // 19: u8 u8 u8
    virtual int32_t RemoveItem(IFocusMale* aCaller, uint8_t, uint8_t, uint8_t) = 0;
    // 17: u8
    virtual int32_t Commit(IFocusMale* aCaller, uint8_t) = 0;
};

class IFocusMale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 70;
    static constexpr int32_t KRole = EMale;

    ~IFocusMale() override = default;
    virtual int32_t RegisterPeer(IFocusFemale* aPeer) = 0;
    virtual int32_t UnregisterPeer(IFocusFemale* aPeer) = 0;
    // 127: u16 i8
    virtual int32_t Reply(IFocusFemale* aCaller, uint16_t, int8_t) = 0;
    // 7
    virtual int32_t BackgroundMode(IFocusFemale* aCaller) = 0;
    // 8
    virtual int32_t FullMode(IFocusFemale* aCaller) = 0;
    // 12: u8 u16
    virtual int32_t Template(IFocusFemale* aCaller, uint8_t, uint16_t) = 0;
    // 15: u8 u8 u8 <1: bool | 2: i8 | 3: u8 | 4: i16 | 5: u16 | 6: i32 | 7: u32 | 8: text>
    virtual int32_t RaiseEvent(IFocusFemale* aCaller, uint8_t, uint8_t, uint8_t, const TFocusValue*) = 0;
    // 16: u8 u8 u8 u8 <1: bool | 2: i8 | 3: u8 | 4: i16 | 5: u16 | 6: i32 | 7: u32 | 8: text>
    virtual int32_t RaiseIndexedEvent(IFocusFemale* aCaller, uint8_t, uint8_t, uint8_t, uint8_t, const TFocusValue*) = 0;
};

class ILocationFemale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 71;
    static constexpr int32_t KRole = EFemale;

    ~ILocationFemale() override = default;
    virtual int32_t RegisterPeer(ILocationMale* aPeer) = 0;
    virtual int32_t UnregisterPeer(ILocationMale* aPeer) = 0;
    // 1: u16
    virtual int32_t QueryCurrentLocation(ILocationMale* aCaller, uint16_t) = 0;
    // 2: u16 {i32 i32} u32 u8
    virtual int32_t QueryPosition(ILocationMale* aCaller, uint16_t, const TWgs84Position*, uint32_t, uint8_t) = 0;
    // 3: u16 u8 {text text text text <1: text | 2: text>} u32 u8
    virtual int32_t QueryAddress(ILocationMale* aCaller, uint16_t, uint8_t, const TLocationAddress*, uint32_t, uint8_t) = 0;
    // 5: [u32]
    virtual int32_t ReleaseLocations(ILocationMale* aCaller, TList<uint32_t>) = 0;
    // 7: u16 u32
    virtual int32_t CopyLocation(ILocationMale* aCaller, uint16_t, uint32_t) = 0;
    // 9: u32
    virtual int32_t GetAddress(ILocationMale* aCaller, uint32_t) = 0;
    // 10: u32 u8
    virtual int32_t GetPosition(ILocationMale* aCaller, uint32_t, uint8_t) = 0;
};

class ILocationMale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 71;
    static constexpr int32_t KRole = EMale;

    ~ILocationMale() override = default;
    virtual int32_t RegisterPeer(ILocationFemale* aPeer) = 0;
    virtual int32_t UnregisterPeer(ILocationFemale* aPeer) = 0;
    // 4: u16 [{u32 u16}]
    virtual int32_t Locations(ILocationFemale* aCaller, uint16_t, TList<TLocationValue>) = 0;
    // 8: u16 ?u32
    virtual int32_t LocationCopied(ILocationFemale* aCaller, uint16_t, const uint32_t*) = 0;
    // 11: u32 ?{text text text text <1: text | 2: text>}
    virtual int32_t Address(ILocationFemale* aCaller, uint32_t, const TLocationAddress*) = 0;
    // 12: u32 u8 ?{i32 i32}
    virtual int32_t Position(ILocationFemale* aCaller, uint32_t, uint8_t, const TWgs84Position*) = 0;
};

class ILocationCategoryFemale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 72;
    static constexpr int32_t KRole = EFemale;

    ~ILocationCategoryFemale() override = default;
    virtual int32_t RegisterPeer(ILocationCategoryMale* aPeer) = 0;
    virtual int32_t UnregisterPeer(ILocationCategoryMale* aPeer) = 0;
    // 1: u16 text
    virtual int32_t GetCategoryId(ILocationCategoryMale* aCaller, uint16_t, const char*) = 0;
    // 2: u16 u32
    virtual int32_t DeleteCategory(ILocationCategoryMale* aCaller, uint16_t, uint32_t) = 0;
    // 5: u32
    virtual int32_t GetCategoryName(ILocationCategoryMale* aCaller, uint32_t) = 0;
    // 7: u16 text u32 u8
    virtual int32_t FindCategories(ILocationCategoryMale* aCaller, uint16_t, const char*, uint32_t, uint8_t) = 0;
};

class ILocationCategoryMale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 72;
    static constexpr int32_t KRole = EMale;

    ~ILocationCategoryMale() override = default;
    virtual int32_t RegisterPeer(ILocationCategoryFemale* aPeer) = 0;
    virtual int32_t UnregisterPeer(ILocationCategoryFemale* aPeer) = 0;
    // 3: u16 [u32]
    virtual int32_t CategoryId(ILocationCategoryFemale* aCaller, uint16_t, TList<uint32_t>) = 0;
    // 4: u16 [u32]
    virtual int32_t CategoryDeleted(ILocationCategoryFemale* aCaller, uint16_t, TList<uint32_t>) = 0;
    // 6: u32 text
    virtual int32_t CategoryName(ILocationCategoryFemale* aCaller, uint32_t, const char*) = 0;
    // 8: u16 [u32]
    virtual int32_t Categories(ILocationCategoryFemale* aCaller, uint16_t, TList<uint32_t>) = 0;
};

class ILocationStorageFemale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 73;
    static constexpr int32_t KRole = EFemale;

    ~ILocationStorageFemale() override = default;
    virtual int32_t RegisterPeer(ILocationStorageMale* aPeer) = 0;
    virtual int32_t UnregisterPeer(ILocationStorageMale* aPeer) = 0;
    // 1: u16 u8 ?u32 text ?{u32 <1: u32>} u32 u8
    virtual int32_t QueryLocations(ILocationStorageMale* aCaller, uint16_t, uint8_t, const uint32_t*, const char*, const TSearchArea*, uint32_t, uint8_t) = 0;
    // 3: u32
    virtual int32_t GetLocationDetails(ILocationStorageMale* aCaller, uint32_t) = 0;
    // 4: u32
    virtual int32_t GetLocationDescription(ILocationStorageMale* aCaller, uint32_t) = 0;
    // 7: u16 u32 u8 {?u32 text text}
    virtual int32_t StoreLocation(ILocationStorageMale* aCaller, uint16_t, uint32_t, uint8_t, const TLocationDetails*) = 0;
    // 8: [u32]
    virtual int32_t DeleteLocations(ILocationStorageMale* aCaller, TList<uint32_t>) = 0;
    // 9: [u32]
    virtual int32_t ReleaseLocations(ILocationStorageMale* aCaller, TList<uint32_t>) = 0;
};

class ILocationStorageMale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 73;
    static constexpr int32_t KRole = EMale;

    ~ILocationStorageMale() override = default;
    virtual int32_t RegisterPeer(ILocationStorageFemale* aPeer) = 0;
    virtual int32_t UnregisterPeer(ILocationStorageFemale* aPeer) = 0;
    // 2: u16 [u32]
    virtual int32_t Locations(ILocationStorageFemale* aCaller, uint16_t, TList<uint32_t>) = 0;
    // 5: u32 ?{?u32 text text}
    virtual int32_t LocationDetails(ILocationStorageFemale* aCaller, uint32_t, const TLocationDetails*) = 0;
    // 6: u32 ltext
    virtual int32_t LocationDescription(ILocationStorageFemale* aCaller, uint32_t, const char*) = 0;
};

class IRouteFemale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 74;
    static constexpr int32_t KRole = EFemale;

    ~IRouteFemale() override = default;
    virtual int32_t RegisterPeer(IRouteMale* aPeer) = 0;
    virtual int32_t UnregisterPeer(IRouteMale* aPeer) = 0;
    // 10: u16 u16
    virtual int32_t SelectRoute(IRouteMale* aCaller, uint16_t, uint16_t) = 0;
    // 11: u16 u16 u8
    virtual int32_t GetRouteInfo(IRouteMale* aCaller, uint16_t, uint16_t, uint8_t) = 0;
    // 2: u16 u16 u32 u8
    virtual int32_t GetRouteItems(IRouteMale* aCaller, uint16_t, uint16_t, uint32_t, uint8_t) = 0;
    // 9: u16 u16 u32
    virtual int32_t QueryRouteValue(IRouteMale* aCaller, uint16_t, uint16_t, uint32_t) = 0;
    // 8: [u32]
    virtual int32_t ReleaseLocations(IRouteMale* aCaller, TList<uint32_t>) = 0;
    // 6: u16 u16 u32
    virtual int32_t QueryRouteValuePair(IRouteMale* aCaller, uint16_t, uint16_t, uint32_t) = 0;
};

class IRouteMale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 74;
    static constexpr int32_t KRole = EMale;

    ~IRouteMale() override = default;
    virtual int32_t RegisterPeer(IRouteFemale* aPeer) = 0;
    virtual int32_t UnregisterPeer(IRouteFemale* aPeer) = 0;
    // 1: u16 ?u16
    virtual int32_t ActiveRoute(IRouteFemale* aCaller, uint16_t, const uint16_t*) = 0;
    // 12: u16 ?{u32 u32 u32 u32 u32 u32 [u32] [{u16 u32}]} ?{u16 u32 u32 u32} ?{u32 u32 [u32]}
    virtual int32_t RouteInfo(IRouteFemale* aCaller, uint16_t, const TRouteSummary*, const TRouteExtra*, const TRouteLocations*) = 0;
    // 4: u16 u32 u32 bool
    virtual int32_t RouteProgress(IRouteFemale* aCaller, uint16_t, uint32_t, uint32_t, bool) = 0;
    // 3: u16 [<1: u32 u32 text text u32 | 2: u32 text>]
    virtual int32_t RouteItems(IRouteFemale* aCaller, uint16_t, TList<TRouteItem>) = 0;
    // 5: u16 ?u32
    virtual int32_t RouteValue(IRouteFemale* aCaller, uint16_t, const uint32_t*) = 0;
    // 7: u16 ?u32 ?u32
    virtual int32_t RouteValuePair(IRouteFemale* aCaller, uint16_t, const uint32_t*, const uint32_t*) = 0;
};

class IRouteInstructionFemale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 75;
    static constexpr int32_t KRole = EFemale;

    ~IRouteInstructionFemale() override = default;
    virtual int32_t RegisterPeer(IRouteInstructionMale* aPeer) = 0;
    virtual int32_t UnregisterPeer(IRouteInstructionMale* aPeer) = 0;
    // 1: u16 u16 u32 u8
    virtual int32_t GetInstructions(IRouteInstructionMale* aCaller, uint16_t, uint16_t, uint32_t, uint8_t) = 0;
};

class IRouteInstructionMale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 75;
    static constexpr int32_t KRole = EMale;

    ~IRouteInstructionMale() override = default;
    virtual int32_t RegisterPeer(IRouteInstructionFemale* aPeer) = 0;
    virtual int32_t UnregisterPeer(IRouteInstructionFemale* aPeer) = 0;
    // 2: u16 [{u32 u32 u8 [{u8 u8}] text text text}]
    virtual int32_t Instructions(IRouteInstructionFemale* aCaller, uint16_t, TList<TRouteInstruction>) = 0;
};

class IHidReportFemale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 77;
    static constexpr int32_t KRole = EFemale;

    ~IHidReportFemale() override = default;
    virtual int32_t RegisterPeer(IHidReportMale* aPeer) = 0;
    virtual int32_t UnregisterPeer(IHidReportMale* aPeer) = 0;
    // 1: {u8 ?text [{u8 <0: u16 | 1: u16 | 2: u16 u16 u16>}]}
    virtual int32_t RegisterDevice(IHidReportMale* aCaller, const THidDevice*) = 0;
    // 2: u8
    virtual int32_t UnregisterDevice(IHidReportMale* aCaller, uint8_t) = 0;
    // 3: {u8 u8 <0: [u16]6 u8 | 1: u8 u8 u8 i8 i8 | 2: u8 u16 u16>}
    virtual int32_t Report(IHidReportMale* aCaller, const THidReport*) = 0;
};

class IHidReportMale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 77;
    static constexpr int32_t KRole = EMale;

    ~IHidReportMale() override = default;
    virtual int32_t RegisterPeer(IHidReportFemale* aPeer) = 0;
    virtual int32_t UnregisterPeer(IHidReportFemale* aPeer) = 0;
};

class IRouteConstructorFemale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 78;
    static constexpr int32_t KRole = EFemale;

    ~IRouteConstructorFemale() override = default;
    virtual int32_t RegisterPeer(IRouteConstructorMale* aPeer) = 0;
    virtual int32_t UnregisterPeer(IRouteConstructorMale* aPeer) = 0;
    // 1: u16 ?u32 [u32] u32 [{u16 u32}]
    virtual int32_t ConstructRoute(IRouteConstructorMale* aCaller, uint16_t, const uint32_t*, TList<uint32_t>, uint32_t, TList<TRouteOption>) = 0;
    // 2: u16
    virtual int32_t ClearRoute(IRouteConstructorMale* aCaller, uint16_t) = 0;
};

class IRouteConstructorMale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 78;
    static constexpr int32_t KRole = EMale;

    ~IRouteConstructorMale() override = default;
    virtual int32_t RegisterPeer(IRouteConstructorFemale* aPeer) = 0;
    virtual int32_t UnregisterPeer(IRouteConstructorFemale* aPeer) = 0;
    // 3: u16 u16
    virtual int32_t RouteConstructed(IRouteConstructorFemale* aCaller, uint16_t, uint16_t) = 0;
    // 4: u16 u8 u32
    virtual int32_t RouteStatus(IRouteConstructorFemale* aCaller, uint16_t, uint8_t, uint32_t) = 0;
    // 5: u16 ?u16 u8
    virtual int32_t RouteBuilt(IRouteConstructorFemale* aCaller, uint16_t, const uint16_t*, uint8_t) = 0;
    // 6: u16
    virtual int32_t RouteCleared(IRouteConstructorFemale* aCaller, uint16_t) = 0;
};

class ISettingFemale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 80;
    static constexpr int32_t KRole = EFemale;

    ~ISettingFemale() override = default;
    virtual int32_t RegisterPeer(ISettingMale* aPeer) = 0;
    virtual int32_t UnregisterPeer(ISettingMale* aPeer) = 0;
    // 5: u8 u32 <1: bool | 2: i32 | 3: stext>
    virtual int32_t SetSetting(ISettingMale* aCaller, uint8_t, uint32_t, const TSettingValue*) = 0;
    // 6: u8 u32
    virtual int32_t GetSetting(ISettingMale* aCaller, uint8_t, uint32_t) = 0;
};

class ISettingMale : public IInterfaceSide {
public:
    static constexpr uint16_t KInterface = 80;
    static constexpr int32_t KRole = EMale;

    ~ISettingMale() override = default;
    virtual int32_t RegisterPeer(ISettingFemale* aPeer) = 0;
    virtual int32_t UnregisterPeer(ISettingFemale* aPeer) = 0;
    // 7: u8 u32 <1: bool | 2: i32 | 3: stext>
    virtual int32_t SettingValue(ISettingFemale* aCaller, uint8_t, uint32_t, const TSettingValue*) = 0;
    // 4
    virtual int32_t SettingsChanged(ISettingFemale* aCaller) = 0;
};

namespace generated {

class CiPositioningSensorFemaleProxy : public CInterfaceProxy, public IPositioningSensorFemale {
public:
    CiPositioningSensorFemaleProxy() : CInterfaceProxy(34, EFemale) {}

    int32_t RegisterPeer(IPositioningSensorMale* aPeer) override;
    int32_t UnregisterPeer(IPositioningSensorMale* aPeer) override;
    int32_t SetSensorEnabled(IPositioningSensorMale* aCaller, uint16_t aArgument1, bool aArgument2) override;

    IInterfaceSide* AsSide() override { return static_cast<IPositioningSensorFemale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

class CiPositioningSensorMaleProxy : public CInterfaceProxy, public IPositioningSensorMale {
public:
    CiPositioningSensorMaleProxy() : CInterfaceProxy(34, EMale) {}

    int32_t RegisterPeer(IPositioningSensorFemale* aPeer) override;
    int32_t UnregisterPeer(IPositioningSensorFemale* aPeer) override;
    int32_t SensorList(IPositioningSensorFemale* aCaller, TList<TSensorEntry> aArgument1) override;
    int32_t SensorData(IPositioningSensorFemale* aCaller, uint16_t aArgument1, const TSensorSample* aArgument2) override;

    IInterfaceSide* AsSide() override { return static_cast<IPositioningSensorMale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

class CiSettingsFemaleProxy : public CInterfaceProxy, public ISettingsFemale {
public:
    CiSettingsFemaleProxy() : CInterfaceProxy(40, EFemale) {}

    int32_t RegisterPeer(ISettingsMale* aPeer) override;
    int32_t UnregisterPeer(ISettingsMale* aPeer) override;
    int32_t SetSetting(ISettingsMale* aCaller, uint8_t aArgument1, uint32_t aArgument2, const TSettingsValue* aArgument3) override;
    int32_t GetSetting(ISettingsMale* aCaller, uint8_t aArgument1, uint32_t aArgument2) override;

    IInterfaceSide* AsSide() override { return static_cast<ISettingsFemale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

class CiSettingsMaleProxy : public CInterfaceProxy, public ISettingsMale {
public:
    CiSettingsMaleProxy() : CInterfaceProxy(40, EMale) {}

    int32_t RegisterPeer(ISettingsFemale* aPeer) override;
    int32_t UnregisterPeer(ISettingsFemale* aPeer) override;
    int32_t SettingValue(ISettingsFemale* aCaller, uint8_t aArgument1, uint32_t aArgument2, const TSettingsValue* aArgument3) override;
    int32_t SettingsChanged(ISettingsFemale* aCaller) override;

    IInterfaceSide* AsSide() override { return static_cast<ISettingsMale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

class CiAuthenticationFemaleProxy : public CInterfaceProxy, public IAuthenticationFemale {
public:
    CiAuthenticationFemaleProxy() : CInterfaceProxy(67, EFemale) {}

    int32_t RegisterPeer(IAuthenticationMale* aPeer) override;
    int32_t UnregisterPeer(IAuthenticationMale* aPeer) override;
    int32_t RequestAuthentication(IAuthenticationMale* aCaller, TList<TAttribute> aArgument1) override;
    int32_t Response(IAuthenticationMale* aCaller, const uint8_t* aArgument1, const uint8_t* aArgument2) override;
    int32_t Abort(IAuthenticationMale* aCaller, uint8_t aArgument1) override;

    IInterfaceSide* AsSide() override { return static_cast<IAuthenticationFemale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

class CiAuthenticationMaleProxy : public CInterfaceProxy, public IAuthenticationMale {
public:
    CiAuthenticationMaleProxy() : CInterfaceProxy(67, EMale) {}

    int32_t RegisterPeer(IAuthenticationFemale* aPeer) override;
    int32_t UnregisterPeer(IAuthenticationFemale* aPeer) override;
    int32_t Challenge(IAuthenticationFemale* aCaller, TList<TAttribute> aArgument1, const uint8_t* aArgument2) override;
    int32_t AuthenticationResult(IAuthenticationFemale* aCaller, uint8_t aArgument1) override;

    IInterfaceSide* AsSide() override { return static_cast<IAuthenticationMale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

class CiFeatureFemaleProxy : public CInterfaceProxy, public IFeatureFemale {
public:
    CiFeatureFemaleProxy() : CInterfaceProxy(68, EFemale) {}

    int32_t RegisterPeer(IFeatureMale* aPeer) override;
    int32_t UnregisterPeer(IFeatureMale* aPeer) override;
    int32_t SetFeatureState(IFeatureMale* aCaller, uint32_t aArgument1, uint8_t aArgument2) override;

    IInterfaceSide* AsSide() override { return static_cast<IFeatureFemale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

class CiFeatureMaleProxy : public CInterfaceProxy, public IFeatureMale {
public:
    CiFeatureMaleProxy() : CInterfaceProxy(68, EMale) {}

    int32_t RegisterPeer(IFeatureFemale* aPeer) override;
    int32_t UnregisterPeer(IFeatureFemale* aPeer) override;
    int32_t FeatureState(IFeatureFemale* aCaller, uint32_t aArgument1, uint8_t aArgument2) override;

    IInterfaceSide* AsSide() override { return static_cast<IFeatureMale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

class CiCallControlFemaleProxy : public CInterfaceProxy, public ICallControlFemale {
public:
    CiCallControlFemaleProxy() : CInterfaceProxy(69, EFemale) {}

    int32_t RegisterPeer(ICallControlMale* aPeer) override;
    int32_t UnregisterPeer(ICallControlMale* aPeer) override;
    int32_t Call(ICallControlMale* aCaller, uint8_t aArgument1, const char* aArgument2) override;
    int32_t Accept(ICallControlMale* aCaller, uint8_t aArgument1) override;
    int32_t Hangup(ICallControlMale* aCaller, uint8_t aArgument1, uint8_t aArgument2) override;
    int32_t Release(ICallControlMale* aCaller, uint8_t aArgument1) override;
    int32_t Hold(ICallControlMale* aCaller, uint8_t aArgument1) override;
    int32_t SendTones(ICallControlMale* aCaller, uint8_t aArgument1, TList<uint8_t> aArgument2) override;

    IInterfaceSide* AsSide() override { return static_cast<ICallControlFemale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

class CiCallControlMaleProxy : public CInterfaceProxy, public ICallControlMale {
public:
    CiCallControlMaleProxy() : CInterfaceProxy(69, EMale) {}

    int32_t RegisterPeer(ICallControlFemale* aPeer) override;
    int32_t UnregisterPeer(ICallControlFemale* aPeer) override;
    int32_t Call(ICallControlFemale* aCaller, uint8_t aArgument1, const char* aArgument2) override;
    int32_t Accept(ICallControlFemale* aCaller, uint8_t aArgument1) override;
    int32_t Hangup(ICallControlFemale* aCaller, uint8_t aArgument1, uint8_t aArgument2) override;
    int32_t Release(ICallControlFemale* aCaller, uint8_t aArgument1) override;
    int32_t Hold(ICallControlFemale* aCaller, uint8_t aArgument1) override;
    int32_t SendTones(ICallControlFemale* aCaller, uint8_t aArgument1, TList<uint8_t> aArgument2) override;

    IInterfaceSide* AsSide() override { return static_cast<ICallControlMale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

class CiFocusFemaleProxy : public CInterfaceProxy, public IFocusFemale {
public:
    CiFocusFemaleProxy() : CInterfaceProxy(70, EFemale) {}

    int32_t RegisterPeer(IFocusMale* aPeer) override;
    int32_t UnregisterPeer(IFocusMale* aPeer) override;
    int32_t RegisterClient(IFocusMale* aCaller, uint8_t aArgument1) override;
    int32_t SetPriority(IFocusMale* aCaller, uint8_t aArgument1) override;
    int32_t SelectTemplate(IFocusMale* aCaller, uint8_t aArgument1, uint16_t aArgument2) override;
    int32_t SetProperty(IFocusMale* aCaller, uint8_t aArgument1, uint8_t aArgument2, uint8_t aArgument3, const TFocusValue* aArgument4) override;
    int32_t SetIndexedProperty(IFocusMale* aCaller, uint8_t aArgument1, uint8_t aArgument2, uint8_t aArgument3, uint8_t aArgument4, const TFocusValue* aArgument5) override;
    int32_t RemoveAllItems(IFocusMale* aCaller, uint8_t aArgument1, uint8_t aArgument2) override;
    int32_t RemoveItem(IFocusMale* aCaller, uint8_t aArgument1, uint8_t aArgument2, uint8_t aArgument3) override;
    int32_t Commit(IFocusMale* aCaller, uint8_t aArgument1) override;

    IInterfaceSide* AsSide() override { return static_cast<IFocusFemale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

class CiFocusMaleProxy : public CInterfaceProxy, public IFocusMale {
public:
    CiFocusMaleProxy() : CInterfaceProxy(70, EMale) {}

    int32_t RegisterPeer(IFocusFemale* aPeer) override;
    int32_t UnregisterPeer(IFocusFemale* aPeer) override;
    int32_t Reply(IFocusFemale* aCaller, uint16_t aArgument1, int8_t aArgument2) override;
    int32_t BackgroundMode(IFocusFemale* aCaller) override;
    int32_t FullMode(IFocusFemale* aCaller) override;
    int32_t Template(IFocusFemale* aCaller, uint8_t aArgument1, uint16_t aArgument2) override;
    int32_t RaiseEvent(IFocusFemale* aCaller, uint8_t aArgument1, uint8_t aArgument2, uint8_t aArgument3, const TFocusValue* aArgument4) override;
    int32_t RaiseIndexedEvent(IFocusFemale* aCaller, uint8_t aArgument1, uint8_t aArgument2, uint8_t aArgument3, uint8_t aArgument4, const TFocusValue* aArgument5) override;

    IInterfaceSide* AsSide() override { return static_cast<IFocusMale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

class CiLocationFemaleProxy : public CInterfaceProxy, public ILocationFemale {
public:
    CiLocationFemaleProxy() : CInterfaceProxy(71, EFemale) {}

    int32_t RegisterPeer(ILocationMale* aPeer) override;
    int32_t UnregisterPeer(ILocationMale* aPeer) override;
    int32_t QueryCurrentLocation(ILocationMale* aCaller, uint16_t aArgument1) override;
    int32_t QueryPosition(ILocationMale* aCaller, uint16_t aArgument1, const TWgs84Position* aArgument2, uint32_t aArgument3, uint8_t aArgument4) override;
    int32_t QueryAddress(ILocationMale* aCaller, uint16_t aArgument1, uint8_t aArgument2, const TLocationAddress* aArgument3, uint32_t aArgument4, uint8_t aArgument5) override;
    int32_t ReleaseLocations(ILocationMale* aCaller, TList<uint32_t> aArgument1) override;
    int32_t CopyLocation(ILocationMale* aCaller, uint16_t aArgument1, uint32_t aArgument2) override;
    int32_t GetAddress(ILocationMale* aCaller, uint32_t aArgument1) override;
    int32_t GetPosition(ILocationMale* aCaller, uint32_t aArgument1, uint8_t aArgument2) override;

    IInterfaceSide* AsSide() override { return static_cast<ILocationFemale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

class CiLocationMaleProxy : public CInterfaceProxy, public ILocationMale {
public:
    CiLocationMaleProxy() : CInterfaceProxy(71, EMale) {}

    int32_t RegisterPeer(ILocationFemale* aPeer) override;
    int32_t UnregisterPeer(ILocationFemale* aPeer) override;
    int32_t Locations(ILocationFemale* aCaller, uint16_t aArgument1, TList<TLocationValue> aArgument2) override;
    int32_t LocationCopied(ILocationFemale* aCaller, uint16_t aArgument1, const uint32_t* aArgument2) override;
    int32_t Address(ILocationFemale* aCaller, uint32_t aArgument1, const TLocationAddress* aArgument2) override;
    int32_t Position(ILocationFemale* aCaller, uint32_t aArgument1, uint8_t aArgument2, const TWgs84Position* aArgument3) override;

    IInterfaceSide* AsSide() override { return static_cast<ILocationMale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

class CiLocationCategoryFemaleProxy : public CInterfaceProxy, public ILocationCategoryFemale {
public:
    CiLocationCategoryFemaleProxy() : CInterfaceProxy(72, EFemale) {}

    int32_t RegisterPeer(ILocationCategoryMale* aPeer) override;
    int32_t UnregisterPeer(ILocationCategoryMale* aPeer) override;
    int32_t GetCategoryId(ILocationCategoryMale* aCaller, uint16_t aArgument1, const char* aArgument2) override;
    int32_t DeleteCategory(ILocationCategoryMale* aCaller, uint16_t aArgument1, uint32_t aArgument2) override;
    int32_t GetCategoryName(ILocationCategoryMale* aCaller, uint32_t aArgument1) override;
    int32_t FindCategories(ILocationCategoryMale* aCaller, uint16_t aArgument1, const char* aArgument2, uint32_t aArgument3, uint8_t aArgument4) override;

    IInterfaceSide* AsSide() override { return static_cast<ILocationCategoryFemale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

class CiLocationCategoryMaleProxy : public CInterfaceProxy, public ILocationCategoryMale {
public:
    CiLocationCategoryMaleProxy() : CInterfaceProxy(72, EMale) {}

    int32_t RegisterPeer(ILocationCategoryFemale* aPeer) override;
    int32_t UnregisterPeer(ILocationCategoryFemale* aPeer) override;
    int32_t CategoryId(ILocationCategoryFemale* aCaller, uint16_t aArgument1, TList<uint32_t> aArgument2) override;
    int32_t CategoryDeleted(ILocationCategoryFemale* aCaller, uint16_t aArgument1, TList<uint32_t> aArgument2) override;
    int32_t CategoryName(ILocationCategoryFemale* aCaller, uint32_t aArgument1, const char* aArgument2) override;
    int32_t Categories(ILocationCategoryFemale* aCaller, uint16_t aArgument1, TList<uint32_t> aArgument2) override;

    IInterfaceSide* AsSide() override { return static_cast<ILocationCategoryMale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

class CiLocationStorageFemaleProxy : public CInterfaceProxy, public ILocationStorageFemale {
public:
    CiLocationStorageFemaleProxy() : CInterfaceProxy(73, EFemale) {}

    int32_t RegisterPeer(ILocationStorageMale* aPeer) override;
    int32_t UnregisterPeer(ILocationStorageMale* aPeer) override;
    int32_t QueryLocations(ILocationStorageMale* aCaller, uint16_t aArgument1, uint8_t aArgument2, const uint32_t* aArgument3, const char* aArgument4, const TSearchArea* aArgument5, uint32_t aArgument6, uint8_t aArgument7) override;
    int32_t GetLocationDetails(ILocationStorageMale* aCaller, uint32_t aArgument1) override;
    int32_t GetLocationDescription(ILocationStorageMale* aCaller, uint32_t aArgument1) override;
    int32_t StoreLocation(ILocationStorageMale* aCaller, uint16_t aArgument1, uint32_t aArgument2, uint8_t aArgument3, const TLocationDetails* aArgument4) override;
    int32_t DeleteLocations(ILocationStorageMale* aCaller, TList<uint32_t> aArgument1) override;
    int32_t ReleaseLocations(ILocationStorageMale* aCaller, TList<uint32_t> aArgument1) override;

    IInterfaceSide* AsSide() override { return static_cast<ILocationStorageFemale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

class CiLocationStorageMaleProxy : public CInterfaceProxy, public ILocationStorageMale {
public:
    CiLocationStorageMaleProxy() : CInterfaceProxy(73, EMale) {}

    int32_t RegisterPeer(ILocationStorageFemale* aPeer) override;
    int32_t UnregisterPeer(ILocationStorageFemale* aPeer) override;
    int32_t Locations(ILocationStorageFemale* aCaller, uint16_t aArgument1, TList<uint32_t> aArgument2) override;
    int32_t LocationDetails(ILocationStorageFemale* aCaller, uint32_t aArgument1, const TLocationDetails* aArgument2) override;
    int32_t LocationDescription(ILocationStorageFemale* aCaller, uint32_t aArgument1, const char* aArgument2) override;

    IInterfaceSide* AsSide() override { return static_cast<ILocationStorageMale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

class CiRouteFemaleProxy : public CInterfaceProxy, public IRouteFemale {
public:
    CiRouteFemaleProxy() : CInterfaceProxy(74, EFemale) {}

    int32_t RegisterPeer(IRouteMale* aPeer) override;
    int32_t UnregisterPeer(IRouteMale* aPeer) override;
    int32_t SelectRoute(IRouteMale* aCaller, uint16_t aArgument1, uint16_t aArgument2) override;
    int32_t GetRouteInfo(IRouteMale* aCaller, uint16_t aArgument1, uint16_t aArgument2, uint8_t aArgument3) override;
    int32_t GetRouteItems(IRouteMale* aCaller, uint16_t aArgument1, uint16_t aArgument2, uint32_t aArgument3, uint8_t aArgument4) override;
    int32_t QueryRouteValue(IRouteMale* aCaller, uint16_t aArgument1, uint16_t aArgument2, uint32_t aArgument3) override;
    int32_t ReleaseLocations(IRouteMale* aCaller, TList<uint32_t> aArgument1) override;
    int32_t QueryRouteValuePair(IRouteMale* aCaller, uint16_t aArgument1, uint16_t aArgument2, uint32_t aArgument3) override;

    IInterfaceSide* AsSide() override { return static_cast<IRouteFemale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

class CiRouteMaleProxy : public CInterfaceProxy, public IRouteMale {
public:
    CiRouteMaleProxy() : CInterfaceProxy(74, EMale) {}

    int32_t RegisterPeer(IRouteFemale* aPeer) override;
    int32_t UnregisterPeer(IRouteFemale* aPeer) override;
    int32_t ActiveRoute(IRouteFemale* aCaller, uint16_t aArgument1, const uint16_t* aArgument2) override;
    int32_t RouteInfo(IRouteFemale* aCaller, uint16_t aArgument1, const TRouteSummary* aArgument2, const TRouteExtra* aArgument3, const TRouteLocations* aArgument4) override;
    int32_t RouteProgress(IRouteFemale* aCaller, uint16_t aArgument1, uint32_t aArgument2, uint32_t aArgument3, bool aArgument4) override;
    int32_t RouteItems(IRouteFemale* aCaller, uint16_t aArgument1, TList<TRouteItem> aArgument2) override;
    int32_t RouteValue(IRouteFemale* aCaller, uint16_t aArgument1, const uint32_t* aArgument2) override;
    int32_t RouteValuePair(IRouteFemale* aCaller, uint16_t aArgument1, const uint32_t* aArgument2, const uint32_t* aArgument3) override;

    IInterfaceSide* AsSide() override { return static_cast<IRouteMale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

class CiRouteInstructionFemaleProxy : public CInterfaceProxy, public IRouteInstructionFemale {
public:
    CiRouteInstructionFemaleProxy() : CInterfaceProxy(75, EFemale) {}

    int32_t RegisterPeer(IRouteInstructionMale* aPeer) override;
    int32_t UnregisterPeer(IRouteInstructionMale* aPeer) override;
    int32_t GetInstructions(IRouteInstructionMale* aCaller, uint16_t aArgument1, uint16_t aArgument2, uint32_t aArgument3, uint8_t aArgument4) override;

    IInterfaceSide* AsSide() override { return static_cast<IRouteInstructionFemale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

class CiRouteInstructionMaleProxy : public CInterfaceProxy, public IRouteInstructionMale {
public:
    CiRouteInstructionMaleProxy() : CInterfaceProxy(75, EMale) {}

    int32_t RegisterPeer(IRouteInstructionFemale* aPeer) override;
    int32_t UnregisterPeer(IRouteInstructionFemale* aPeer) override;
    int32_t Instructions(IRouteInstructionFemale* aCaller, uint16_t aArgument1, TList<TRouteInstruction> aArgument2) override;

    IInterfaceSide* AsSide() override { return static_cast<IRouteInstructionMale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

class CiHidReportFemaleProxy : public CInterfaceProxy, public IHidReportFemale {
public:
    CiHidReportFemaleProxy() : CInterfaceProxy(77, EFemale) {}

    int32_t RegisterPeer(IHidReportMale* aPeer) override;
    int32_t UnregisterPeer(IHidReportMale* aPeer) override;
    int32_t RegisterDevice(IHidReportMale* aCaller, const THidDevice* aArgument1) override;
    int32_t UnregisterDevice(IHidReportMale* aCaller, uint8_t aArgument1) override;
    int32_t Report(IHidReportMale* aCaller, const THidReport* aArgument1) override;

    IInterfaceSide* AsSide() override { return static_cast<IHidReportFemale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

class CiHidReportMaleProxy : public CInterfaceProxy, public IHidReportMale {
public:
    CiHidReportMaleProxy() : CInterfaceProxy(77, EMale) {}

    int32_t RegisterPeer(IHidReportFemale* aPeer) override;
    int32_t UnregisterPeer(IHidReportFemale* aPeer) override;

    IInterfaceSide* AsSide() override { return static_cast<IHidReportMale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

class CiRouteConstructorFemaleProxy : public CInterfaceProxy, public IRouteConstructorFemale {
public:
    CiRouteConstructorFemaleProxy() : CInterfaceProxy(78, EFemale) {}

    int32_t RegisterPeer(IRouteConstructorMale* aPeer) override;
    int32_t UnregisterPeer(IRouteConstructorMale* aPeer) override;
    int32_t ConstructRoute(IRouteConstructorMale* aCaller, uint16_t aArgument1, const uint32_t* aArgument2, TList<uint32_t> aArgument3, uint32_t aArgument4, TList<TRouteOption> aArgument5) override;
    int32_t ClearRoute(IRouteConstructorMale* aCaller, uint16_t aArgument1) override;

    IInterfaceSide* AsSide() override { return static_cast<IRouteConstructorFemale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

class CiRouteConstructorMaleProxy : public CInterfaceProxy, public IRouteConstructorMale {
public:
    CiRouteConstructorMaleProxy() : CInterfaceProxy(78, EMale) {}

    int32_t RegisterPeer(IRouteConstructorFemale* aPeer) override;
    int32_t UnregisterPeer(IRouteConstructorFemale* aPeer) override;
    int32_t RouteConstructed(IRouteConstructorFemale* aCaller, uint16_t aArgument1, uint16_t aArgument2) override;
    int32_t RouteStatus(IRouteConstructorFemale* aCaller, uint16_t aArgument1, uint8_t aArgument2, uint32_t aArgument3) override;
    int32_t RouteBuilt(IRouteConstructorFemale* aCaller, uint16_t aArgument1, const uint16_t* aArgument2, uint8_t aArgument3) override;
    int32_t RouteCleared(IRouteConstructorFemale* aCaller, uint16_t aArgument1) override;

    IInterfaceSide* AsSide() override { return static_cast<IRouteConstructorMale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

class CiSettingFemaleProxy : public CInterfaceProxy, public ISettingFemale {
public:
    CiSettingFemaleProxy() : CInterfaceProxy(80, EFemale) {}

    int32_t RegisterPeer(ISettingMale* aPeer) override;
    int32_t UnregisterPeer(ISettingMale* aPeer) override;
    int32_t SetSetting(ISettingMale* aCaller, uint8_t aArgument1, uint32_t aArgument2, const TSettingValue* aArgument3) override;
    int32_t GetSetting(ISettingMale* aCaller, uint8_t aArgument1, uint32_t aArgument2) override;

    IInterfaceSide* AsSide() override { return static_cast<ISettingFemale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

class CiSettingMaleProxy : public CInterfaceProxy, public ISettingMale {
public:
    CiSettingMaleProxy() : CInterfaceProxy(80, EMale) {}

    int32_t RegisterPeer(ISettingFemale* aPeer) override;
    int32_t UnregisterPeer(ISettingFemale* aPeer) override;
    int32_t SettingValue(ISettingFemale* aCaller, uint8_t aArgument1, uint32_t aArgument2, const TSettingValue* aArgument3) override;
    int32_t SettingsChanged(ISettingFemale* aCaller) override;

    IInterfaceSide* AsSide() override { return static_cast<ISettingMale*>(this); }
    int32_t PairWithLocal(IInterfaceSide* aLocal) override;
    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;

protected:
    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;
};

} // namespace generated

// The proxy of the catalogue's interface in that role, or null for an
// interface outside it.
CInterfaceProxy* NewProxy(uint16_t aInterface, int32_t aRole);

} // namespace reflection
