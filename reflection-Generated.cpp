// Written out from the method table; see Generated.h. Do not edit.
#include "reflection/interfaces/Generated.h"

namespace reflection {

TValue ToValue(const TRouteOption& aRecord) {
    return TValue::Record({
        IntValue(aRecord.iOption),
        IntValue(aRecord.iValue),
    });
}

void FromValue(const TValue& aValue, TRouteOption& aRecord, CDecodeStore& aStore) {
    if (aValue.iItems.size() != 2) return;
    aRecord.iOption = IntOf<uint16_t>(aValue.iItems[0]);
    aRecord.iValue = IntOf<uint32_t>(aValue.iItems[1]);
    (void)aStore;
}

TValue ToValue(const TRouteSummary& aRecord) {
    return TValue::Record({
        IntValue(aRecord.iLength),
        IntValue(aRecord.iTime),
        IntValue(aRecord.iSecondTime),
        IntValue(aRecord.iAllFlags),
        IntValue(aRecord.iFirstFlags),
        IntValue(aRecord.iLastFlags),
        ListValue(aRecord.iViaFlags, [&](const uint32_t& aItem1) { return IntValue(aItem1); }),
        ListValue(aRecord.iOptions, [&](const TRouteOption& aItem1) { return ToValue(aItem1); }),
    });
}

void FromValue(const TValue& aValue, TRouteSummary& aRecord, CDecodeStore& aStore) {
    if (aValue.iItems.size() != 8) return;
    aRecord.iLength = IntOf<uint32_t>(aValue.iItems[0]);
    aRecord.iTime = IntOf<uint32_t>(aValue.iItems[1]);
    aRecord.iSecondTime = IntOf<uint32_t>(aValue.iItems[2]);
    aRecord.iAllFlags = IntOf<uint32_t>(aValue.iItems[3]);
    aRecord.iFirstFlags = IntOf<uint32_t>(aValue.iItems[4]);
    aRecord.iLastFlags = IntOf<uint32_t>(aValue.iItems[5]);
    aRecord.iViaFlags = ListOf<uint32_t>(aValue.iItems[6], aStore, [&](const TValue& aValue1, uint32_t& aOut1) { aOut1 = IntOf<uint32_t>(aValue1); });
    aRecord.iOptions = ListOf<TRouteOption>(aValue.iItems[7], aStore, [&](const TValue& aValue1, TRouteOption& aOut1) { FromValue(aValue1, aOut1, aStore); });
    (void)aStore;
}

TValue ToValue(const TRouteExtra& aRecord) {
    return TValue::Record({
        IntValue(aRecord.iField1),
        IntValue(aRecord.iField2),
        IntValue(aRecord.iField3),
        IntValue(aRecord.iField4),
    });
}

void FromValue(const TValue& aValue, TRouteExtra& aRecord, CDecodeStore& aStore) {
    if (aValue.iItems.size() != 4) return;
    aRecord.iField1 = IntOf<uint16_t>(aValue.iItems[0]);
    aRecord.iField2 = IntOf<uint32_t>(aValue.iItems[1]);
    aRecord.iField3 = IntOf<uint32_t>(aValue.iItems[2]);
    aRecord.iField4 = IntOf<uint32_t>(aValue.iItems[3]);
    (void)aStore;
}

TValue ToValue(const TRouteLocations& aRecord) {
    return TValue::Record({
        IntValue(aRecord.iDeparture),
        IntValue(aRecord.iDestination),
        ListValue(aRecord.iVia, [&](const uint32_t& aItem1) { return IntValue(aItem1); }),
    });
}

void FromValue(const TValue& aValue, TRouteLocations& aRecord, CDecodeStore& aStore) {
    if (aValue.iItems.size() != 3) return;
    aRecord.iDeparture = IntOf<uint32_t>(aValue.iItems[0]);
    aRecord.iDestination = IntOf<uint32_t>(aValue.iItems[1]);
    aRecord.iVia = ListOf<uint32_t>(aValue.iItems[2], aStore, [&](const TValue& aValue1, uint32_t& aOut1) { aOut1 = IntOf<uint32_t>(aValue1); });
    (void)aStore;
}

TValue ToValue(const TRouteItem& aRecord) {
    return [&]() -> TValue {
        switch (uint8_t(aRecord.iKind)) {
        case 1: return TValue::Variant(1, {IntValue(aRecord.iValue1), IntValue(aRecord.iValue2), TextValue(aRecord.iText1), TextValue(aRecord.iText2), IntValue(aRecord.iValue3)});
        case 2: return TValue::Variant(2, {IntValue(aRecord.iValue1), TextValue(aRecord.iText1)});
        default: return TValue::Variant(uint8_t(aRecord.iKind), {});
        }
    }();
}

void FromValue(const TValue& aValue, TRouteItem& aRecord, CDecodeStore& aStore) {
    aRecord.iKind = int32_t(aValue.iInt);
    switch (uint8_t(aRecord.iKind)) {
    case 1:
        aRecord.iValue1 = IntOf<uint32_t>(aValue.iItems[0]);
        aRecord.iValue2 = IntOf<uint32_t>(aValue.iItems[1]);
        aRecord.iText1 = TextOf(aValue.iItems[2]);
        aRecord.iText2 = TextOf(aValue.iItems[3]);
        aRecord.iValue3 = IntOf<uint32_t>(aValue.iItems[4]);
        break;
    case 2:
        aRecord.iValue1 = IntOf<uint32_t>(aValue.iItems[0]);
        aRecord.iText1 = TextOf(aValue.iItems[1]);
        break;
    default: break;
    }
    (void)aStore;
}

TValue ToValue(const TManoeuvreStep& aRecord) {
    return TValue::Record({
        IntValue(aRecord.iFirst),
        IntValue(aRecord.iSecond),
    });
}

void FromValue(const TValue& aValue, TManoeuvreStep& aRecord, CDecodeStore& aStore) {
    if (aValue.iItems.size() != 2) return;
    aRecord.iFirst = IntOf<uint8_t>(aValue.iItems[0]);
    aRecord.iSecond = IntOf<uint8_t>(aValue.iItems[1]);
    (void)aStore;
}

TValue ToValue(const TRouteInstruction& aRecord) {
    return TValue::Record({
        IntValue(aRecord.iDistance),
        IntValue(aRecord.iTime),
        IntValue(aRecord.iRightHand),
        ListValue(aRecord.iManoeuvre, [&](const TManoeuvreStep& aItem1) { return ToValue(aItem1); }),
        TextValue(aRecord.iRoadNumber),
        TextValue(aRecord.iRoadDescription),
        TextValue(aRecord.iSignpost),
    });
}

void FromValue(const TValue& aValue, TRouteInstruction& aRecord, CDecodeStore& aStore) {
    if (aValue.iItems.size() != 7) return;
    aRecord.iDistance = IntOf<uint32_t>(aValue.iItems[0]);
    aRecord.iTime = IntOf<uint32_t>(aValue.iItems[1]);
    aRecord.iRightHand = IntOf<uint8_t>(aValue.iItems[2]);
    aRecord.iManoeuvre = ListOf<TManoeuvreStep>(aValue.iItems[3], aStore, [&](const TValue& aValue1, TManoeuvreStep& aOut1) { FromValue(aValue1, aOut1, aStore); });
    aRecord.iRoadNumber = TextOf(aValue.iItems[4]);
    aRecord.iRoadDescription = TextOf(aValue.iItems[5]);
    aRecord.iSignpost = TextOf(aValue.iItems[6]);
    (void)aStore;
}

TValue ToValue(const TWgs84Position& aRecord) {
    return TValue::Record({
        IntValue(aRecord.iLatitude),
        IntValue(aRecord.iLongitude),
    });
}

void FromValue(const TValue& aValue, TWgs84Position& aRecord, CDecodeStore& aStore) {
    if (aValue.iItems.size() != 2) return;
    aRecord.iLatitude = IntOf<int32_t>(aValue.iItems[0]);
    aRecord.iLongitude = IntOf<int32_t>(aValue.iItems[1]);
    (void)aStore;
}

TValue ToValue(const TLocationAddress& aRecord) {
    return TValue::Record({
        TextValue(aRecord.iCountry),
        TextValue(aRecord.iCity),
        TextValue(aRecord.iThird),
        TextValue(aRecord.iStreet),
        [&]() -> TValue {
        switch (uint8_t(aRecord.iKind)) {
        case 1: return TValue::Variant(1, {TextValue(aRecord.iDetail)});
        case 2: return TValue::Variant(2, {TextValue(aRecord.iDetail)});
        default: return TValue::Variant(uint8_t(aRecord.iKind), {});
        }
    }(),
    });
}

void FromValue(const TValue& aValue, TLocationAddress& aRecord, CDecodeStore& aStore) {
    if (aValue.iItems.size() != 5) return;
    aRecord.iCountry = TextOf(aValue.iItems[0]);
    aRecord.iCity = TextOf(aValue.iItems[1]);
    aRecord.iThird = TextOf(aValue.iItems[2]);
    aRecord.iStreet = TextOf(aValue.iItems[3]);
    aRecord.iKind = int32_t(aValue.iItems[4].iInt);
    switch (uint8_t(aRecord.iKind)) {
    case 1:
        aRecord.iDetail = TextOf(aValue.iItems[4].iItems[0]);
        break;
    case 2:
        aRecord.iDetail = TextOf(aValue.iItems[4].iItems[0]);
        break;
    default: break;
    }
    (void)aStore;
}

TValue ToValue(const TLocationValue& aRecord) {
    return TValue::Record({
        IntValue(aRecord.iLocation),
        IntValue(aRecord.iValue),
    });
}

void FromValue(const TValue& aValue, TLocationValue& aRecord, CDecodeStore& aStore) {
    if (aValue.iItems.size() != 2) return;
    aRecord.iLocation = IntOf<uint32_t>(aValue.iItems[0]);
    aRecord.iValue = IntOf<uint16_t>(aValue.iItems[1]);
    (void)aStore;
}

TValue ToValue(const TSearchArea& aRecord) {
    return TValue::Record({
        IntValue(aRecord.iRange),
        [&]() -> TValue {
        switch (uint8_t(aRecord.iCentre)) {
        case 1: return TValue::Variant(1, {IntValue(aRecord.iLocation)});
        default: return TValue::Variant(uint8_t(aRecord.iCentre), {});
        }
    }(),
    });
}

void FromValue(const TValue& aValue, TSearchArea& aRecord, CDecodeStore& aStore) {
    if (aValue.iItems.size() != 2) return;
    aRecord.iRange = IntOf<uint32_t>(aValue.iItems[0]);
    aRecord.iCentre = int32_t(aValue.iItems[1].iInt);
    switch (uint8_t(aRecord.iCentre)) {
    case 1:
        aRecord.iLocation = IntOf<uint32_t>(aValue.iItems[1].iItems[0]);
        break;
    default: break;
    }
    (void)aStore;
}

TValue ToValue(const TLocationDetails& aRecord) {
    return TValue::Record({
        OptionalValue(aRecord.iNumber, [&](const uint32_t& aItem1) { return IntValue(aItem1); }),
        TextValue(aRecord.iName),
        TextValue(aRecord.iSecondLine),
    });
}

void FromValue(const TValue& aValue, TLocationDetails& aRecord, CDecodeStore& aStore) {
    if (aValue.iItems.size() != 3) return;
    aRecord.iNumber = OptionalOf<uint32_t>(aValue.iItems[0], aStore, [&](const TValue& aValue1, uint32_t& aOut1) { aOut1 = IntOf<uint32_t>(aValue1); });
    aRecord.iName = TextOf(aValue.iItems[1]);
    aRecord.iSecondLine = TextOf(aValue.iItems[2]);
    (void)aStore;
}

TValue ToValue(const TSettingsValue& aRecord) {
    return [&]() -> TValue {
        switch (uint8_t(aRecord.iType)) {
        case 1: return TValue::Variant(1, {IntValue(aRecord.iValue)});
        case 2: return TValue::Variant(2, {IntValue(aRecord.iValue)});
        case 3: return TValue::Variant(3, {ShortTextValue(aRecord.iText)});
        default: return TValue::Variant(uint8_t(aRecord.iType), {});
        }
    }();
}

void FromValue(const TValue& aValue, TSettingsValue& aRecord, CDecodeStore& aStore) {
    aRecord.iType = int32_t(aValue.iInt);
    switch (uint8_t(aRecord.iType)) {
    case 1:
        aRecord.iValue = IntOf<int32_t>(aValue.iItems[0]);
        break;
    case 2:
        aRecord.iValue = IntOf<int32_t>(aValue.iItems[0]);
        break;
    case 3:
        ShortTextOf(aValue.iItems[0], aRecord.iText);
        break;
    default: break;
    }
    (void)aStore;
}

TValue ToValue(const TSettingValue& aRecord) {
    return [&]() -> TValue {
        switch (uint8_t(aRecord.iType)) {
        case 1: return TValue::Variant(1, {IntValue(aRecord.iValue)});
        case 2: return TValue::Variant(2, {IntValue(aRecord.iValue)});
        case 3: return TValue::Variant(3, {TextValue(aRecord.iText)});
        default: return TValue::Variant(uint8_t(aRecord.iType), {});
        }
    }();
}

void FromValue(const TValue& aValue, TSettingValue& aRecord, CDecodeStore& aStore) {
    aRecord.iType = int32_t(aValue.iInt);
    switch (uint8_t(aRecord.iType)) {
    case 1:
        aRecord.iValue = IntOf<int32_t>(aValue.iItems[0]);
        break;
    case 2:
        aRecord.iValue = IntOf<int32_t>(aValue.iItems[0]);
        break;
    case 3:
        aRecord.iText = TextOf(aValue.iItems[0]);
        break;
    default: break;
    }
    (void)aStore;
}

TValue ToValue(const TAttribute& aRecord) {
    return TValue::Record({
        TextValue(aRecord.iName),
        TextValue(aRecord.iValue),
    });
}

void FromValue(const TValue& aValue, TAttribute& aRecord, CDecodeStore& aStore) {
    if (aValue.iItems.size() != 2) return;
    aRecord.iName = TextOf(aValue.iItems[0]);
    aRecord.iValue = TextOf(aValue.iItems[1]);
    (void)aStore;
}

TValue ToValue(const THidUsage& aRecord) {
    return TValue::Record({
        IntValue(aRecord.iUsage),
        [&]() -> TValue {
        switch (uint8_t(aRecord.iKind)) {
        case 0: return TValue::Variant(0, {IntValue(aRecord.iValue1)});
        case 1: return TValue::Variant(1, {IntValue(aRecord.iValue1)});
        case 2: return TValue::Variant(2, {IntValue(aRecord.iValue1), IntValue(aRecord.iValue2), IntValue(aRecord.iValue3)});
        default: return TValue::Variant(uint8_t(aRecord.iKind), {});
        }
    }(),
    });
}

void FromValue(const TValue& aValue, THidUsage& aRecord, CDecodeStore& aStore) {
    if (aValue.iItems.size() != 2) return;
    aRecord.iUsage = IntOf<uint8_t>(aValue.iItems[0]);
    aRecord.iKind = int32_t(aValue.iItems[1].iInt);
    switch (uint8_t(aRecord.iKind)) {
    case 0:
        aRecord.iValue1 = IntOf<uint16_t>(aValue.iItems[1].iItems[0]);
        break;
    case 1:
        aRecord.iValue1 = IntOf<uint16_t>(aValue.iItems[1].iItems[0]);
        break;
    case 2:
        aRecord.iValue1 = IntOf<uint16_t>(aValue.iItems[1].iItems[0]);
        aRecord.iValue2 = IntOf<uint16_t>(aValue.iItems[1].iItems[1]);
        aRecord.iValue3 = IntOf<uint16_t>(aValue.iItems[1].iItems[2]);
        break;
    default: break;
    }
    (void)aStore;
}

TValue ToValue(const THidDevice& aRecord) {
    return TValue::Record({
        IntValue(aRecord.iDevice),
        OptionalText(aRecord.iName),
        ListValue(aRecord.iUsages, [&](const THidUsage& aItem1) { return ToValue(aItem1); }),
    });
}

void FromValue(const TValue& aValue, THidDevice& aRecord, CDecodeStore& aStore) {
    if (aValue.iItems.size() != 3) return;
    aRecord.iDevice = IntOf<uint8_t>(aValue.iItems[0]);
    aRecord.iName = OptionalTextOf(aValue.iItems[1]);
    aRecord.iUsages = ListOf<THidUsage>(aValue.iItems[2], aStore, [&](const TValue& aValue1, THidUsage& aOut1) { FromValue(aValue1, aOut1, aStore); });
    (void)aStore;
}

TValue ToValue(const THidReport& aRecord) {
    return TValue::Record({
        IntValue(aRecord.iDevice),
        IntValue(aRecord.iReport),
        [&]() -> TValue {
        switch (uint8_t(aRecord.iKind)) {
        case 0: return TValue::Variant(0, {ListValue(aRecord.iKeys, [&](const uint16_t& aItem1) { return IntValue(aItem1); }), IntValue(aRecord.iModifiers)});
        case 1: return TValue::Variant(1, {IntValue(aRecord.iButtons), IntValue(aRecord.iByte2), IntValue(aRecord.iByte3), IntValue(aRecord.iDx), IntValue(aRecord.iDy)});
        case 2: return TValue::Variant(2, {IntValue(aRecord.iState), IntValue(aRecord.iX), IntValue(aRecord.iY)});
        default: return TValue::Variant(uint8_t(aRecord.iKind), {});
        }
    }(),
    });
}

void FromValue(const TValue& aValue, THidReport& aRecord, CDecodeStore& aStore) {
    if (aValue.iItems.size() != 3) return;
    aRecord.iDevice = IntOf<uint8_t>(aValue.iItems[0]);
    aRecord.iReport = IntOf<uint8_t>(aValue.iItems[1]);
    aRecord.iKind = int32_t(aValue.iItems[2].iInt);
    switch (uint8_t(aRecord.iKind)) {
    case 0:
        aRecord.iKeys = ListOf<uint16_t>(aValue.iItems[2].iItems[0], aStore, [&](const TValue& aValue1, uint16_t& aOut1) { aOut1 = IntOf<uint16_t>(aValue1); });
        aRecord.iModifiers = IntOf<uint8_t>(aValue.iItems[2].iItems[1]);
        break;
    case 1:
        aRecord.iButtons = IntOf<uint8_t>(aValue.iItems[2].iItems[0]);
        aRecord.iByte2 = IntOf<uint8_t>(aValue.iItems[2].iItems[1]);
        aRecord.iByte3 = IntOf<uint8_t>(aValue.iItems[2].iItems[2]);
        aRecord.iDx = IntOf<int8_t>(aValue.iItems[2].iItems[3]);
        aRecord.iDy = IntOf<int8_t>(aValue.iItems[2].iItems[4]);
        break;
    case 2:
        aRecord.iState = IntOf<uint8_t>(aValue.iItems[2].iItems[0]);
        aRecord.iX = IntOf<uint16_t>(aValue.iItems[2].iItems[1]);
        aRecord.iY = IntOf<uint16_t>(aValue.iItems[2].iItems[2]);
        break;
    default: break;
    }
    (void)aStore;
}

TValue ToValue(const TSensorEntry& aRecord) {
    return TValue::Record({
        IntValue(aRecord.iSensor),
        IntValue(aRecord.iValue1),
        IntValue(aRecord.iValue2),
        IntValue(aRecord.iFlags),
    });
}

void FromValue(const TValue& aValue, TSensorEntry& aRecord, CDecodeStore& aStore) {
    if (aValue.iItems.size() != 4) return;
    aRecord.iSensor = IntOf<uint16_t>(aValue.iItems[0]);
    aRecord.iValue1 = IntOf<uint16_t>(aValue.iItems[1]);
    aRecord.iValue2 = IntOf<uint16_t>(aValue.iItems[2]);
    aRecord.iFlags = IntOf<uint8_t>(aValue.iItems[3]);
    (void)aStore;
}

TValue ToValue(const TSensorSample& aRecord) {
    return TValue::Record({
        IntValue(aRecord.iTime),
        ListValue(aRecord.iValues, [&](const int16_t& aItem1) { return IntValue(aItem1); }),
    });
}

void FromValue(const TValue& aValue, TSensorSample& aRecord, CDecodeStore& aStore) {
    if (aValue.iItems.size() != 2) return;
    aRecord.iTime = IntOf<uint64_t>(aValue.iItems[0]);
    aRecord.iValues = ListOf<int16_t>(aValue.iItems[1], aStore, [&](const TValue& aValue1, int16_t& aOut1) { aOut1 = IntOf<int16_t>(aValue1); });
    (void)aStore;
}

TValue ToValue(const TFocusValue& aRecord) {
    return [&]() -> TValue {
        switch (uint8_t(aRecord.iType)) {
        case 1: return TValue::Variant(1, {IntValue(aRecord.iValue)});
        case 2: return TValue::Variant(2, {IntValue(aRecord.iValue)});
        case 3: return TValue::Variant(3, {IntValue(aRecord.iValue)});
        case 4: return TValue::Variant(4, {IntValue(aRecord.iValue)});
        case 5: return TValue::Variant(5, {IntValue(aRecord.iValue)});
        case 6: return TValue::Variant(6, {IntValue(aRecord.iValue)});
        case 7: return TValue::Variant(7, {IntValue(aRecord.iValue)});
        case 8: return TValue::Variant(8, {TextValue(aRecord.iText)});
        default: return TValue::Variant(uint8_t(aRecord.iType), {});
        }
    }();
}

void FromValue(const TValue& aValue, TFocusValue& aRecord, CDecodeStore& aStore) {
    aRecord.iType = int32_t(aValue.iInt);
    switch (uint8_t(aRecord.iType)) {
    case 1:
        aRecord.iValue = IntOf<int32_t>(aValue.iItems[0]);
        break;
    case 2:
        aRecord.iValue = IntOf<int32_t>(aValue.iItems[0]);
        break;
    case 3:
        aRecord.iValue = IntOf<int32_t>(aValue.iItems[0]);
        break;
    case 4:
        aRecord.iValue = IntOf<int32_t>(aValue.iItems[0]);
        break;
    case 5:
        aRecord.iValue = IntOf<int32_t>(aValue.iItems[0]);
        break;
    case 6:
        aRecord.iValue = IntOf<int32_t>(aValue.iItems[0]);
        break;
    case 7:
        aRecord.iValue = IntOf<int32_t>(aValue.iItems[0]);
        break;
    case 8:
        aRecord.iText = TextOf(aValue.iItems[0]);
        break;
    default: break;
    }
    (void)aStore;
}

namespace generated {

int32_t CiPositioningSensorFemaleProxy::RegisterPeer(IPositioningSensorMale* aPeer) {
    StorePeer(aPeer);
    return 0;
}

int32_t CiPositioningSensorFemaleProxy::UnregisterPeer(IPositioningSensorMale*) {
    ForgetPeer();
    return 0;
}

int32_t CiPositioningSensorFemaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return static_cast<IPositioningSensorMale*>(aLocal)->RegisterPeer(this);
}

int32_t CiPositioningSensorFemaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return static_cast<IPositioningSensorMale*>(aLocal)->UnregisterPeer(this);
}

int32_t CiPositioningSensorFemaleProxy::SetSensorEnabled(IPositioningSensorMale* aCaller, uint16_t aArgument1, bool aArgument2) {
    (void)aCaller;
    return SendNumber(1, {IntValue(aArgument1), IntValue(aArgument2)});
}

int32_t CiPositioningSensorFemaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aStore;
    IPositioningSensorMale* peer = static_cast<IPositioningSensorMale*>(PeerSide());
    switch (aMethod.iNumber) {
    case 2: {
        TList<TSensorEntry> argument1;
        argument1 = ListOf<TSensorEntry>(aArguments[0], aStore, [&](const TValue& aValue1, TSensorEntry& aOut1) { FromValue(aValue1, aOut1, aStore); });
        return peer->SensorList(this, argument1);
    }
    case 3: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        const TSensorSample* argument2 = RecordOf<TSensorSample>(aArguments[1], aStore);
        return peer->SensorData(this, argument1, argument2);
    }
    default: return KReflectionNotSent;
    }
}

int32_t CiPositioningSensorMaleProxy::RegisterPeer(IPositioningSensorFemale* aPeer) {
    if (StorePeer(aPeer)) aPeer->RegisterPeer(this);
    return 0;
}

int32_t CiPositioningSensorMaleProxy::UnregisterPeer(IPositioningSensorFemale*) {
    IPositioningSensorFemale* peer = static_cast<IPositioningSensorFemale*>(PeerSide());
    if (!peer) return 0;
    peer->UnregisterPeer(this);
    ForgetPeer();
    return 0;
}

int32_t CiPositioningSensorMaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return RegisterPeer(static_cast<IPositioningSensorFemale*>(aLocal));
}

int32_t CiPositioningSensorMaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return UnregisterPeer(static_cast<IPositioningSensorFemale*>(aLocal));
}

int32_t CiPositioningSensorMaleProxy::SensorList(IPositioningSensorFemale* aCaller, TList<TSensorEntry> aArgument1) {
    (void)aCaller;
    return SendNumber(2, {ListValue(aArgument1, [&](const TSensorEntry& aItem1) { return ToValue(aItem1); })});
}

int32_t CiPositioningSensorMaleProxy::SensorData(IPositioningSensorFemale* aCaller, uint16_t aArgument1, const TSensorSample* aArgument2) {
    if (!aArgument2) return KReflectionCoding;
    (void)aCaller;
    return SendNumber(3, {IntValue(aArgument1), ToValue(*aArgument2)});
}

int32_t CiPositioningSensorMaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aStore;
    IPositioningSensorFemale* peer = static_cast<IPositioningSensorFemale*>(PeerSide());
    switch (aMethod.iNumber) {
    case 1: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        bool argument2;
        argument2 = IntOf<bool>(aArguments[1]);
        return peer->SetSensorEnabled(this, argument1, argument2);
    }
    default: return KReflectionNotSent;
    }
}

int32_t CiSettingsFemaleProxy::RegisterPeer(ISettingsMale* aPeer) {
    StorePeer(aPeer);
    return 0;
}

int32_t CiSettingsFemaleProxy::UnregisterPeer(ISettingsMale*) {
    ForgetPeer();
    return 0;
}

int32_t CiSettingsFemaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return static_cast<ISettingsMale*>(aLocal)->RegisterPeer(this);
}

int32_t CiSettingsFemaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return static_cast<ISettingsMale*>(aLocal)->UnregisterPeer(this);
}

int32_t CiSettingsFemaleProxy::SetSetting(ISettingsMale* aCaller, uint8_t aArgument1, uint32_t aArgument2, const TSettingsValue* aArgument3) {
    if (!aArgument3) return KReflectionCoding;
    (void)aCaller;
    return SendNumber(5, {IntValue(aArgument1), IntValue(aArgument2), ToValue(*aArgument3)});
}

int32_t CiSettingsFemaleProxy::GetSetting(ISettingsMale* aCaller, uint8_t aArgument1, uint32_t aArgument2) {
    (void)aCaller;
    return SendNumber(6, {IntValue(aArgument1), IntValue(aArgument2)});
}

int32_t CiSettingsFemaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aStore;
    ISettingsMale* peer = static_cast<ISettingsMale*>(PeerSide());
    switch (aMethod.iNumber) {
    case 7: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        uint32_t argument2;
        argument2 = IntOf<uint32_t>(aArguments[1]);
        const TSettingsValue* argument3 = RecordOf<TSettingsValue>(aArguments[2], aStore);
        return peer->SettingValue(this, argument1, argument2, argument3);
    }
    case 4: {
        return peer->SettingsChanged(this);
    }
    default: return KReflectionNotSent;
    }
}

int32_t CiSettingsMaleProxy::RegisterPeer(ISettingsFemale* aPeer) {
    if (StorePeer(aPeer)) aPeer->RegisterPeer(this);
    return 0;
}

int32_t CiSettingsMaleProxy::UnregisterPeer(ISettingsFemale*) {
    ISettingsFemale* peer = static_cast<ISettingsFemale*>(PeerSide());
    if (!peer) return 0;
    peer->UnregisterPeer(this);
    ForgetPeer();
    return 0;
}

int32_t CiSettingsMaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return RegisterPeer(static_cast<ISettingsFemale*>(aLocal));
}

int32_t CiSettingsMaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return UnregisterPeer(static_cast<ISettingsFemale*>(aLocal));
}

int32_t CiSettingsMaleProxy::SettingValue(ISettingsFemale* aCaller, uint8_t aArgument1, uint32_t aArgument2, const TSettingsValue* aArgument3) {
    if (!aArgument3) return KReflectionCoding;
    (void)aCaller;
    return SendNumber(7, {IntValue(aArgument1), IntValue(aArgument2), ToValue(*aArgument3)});
}

int32_t CiSettingsMaleProxy::SettingsChanged(ISettingsFemale* aCaller) {
    (void)aCaller;
    return SendNumber(4, {});
}

int32_t CiSettingsMaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aStore;
    ISettingsFemale* peer = static_cast<ISettingsFemale*>(PeerSide());
    switch (aMethod.iNumber) {
    case 5: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        uint32_t argument2;
        argument2 = IntOf<uint32_t>(aArguments[1]);
        const TSettingsValue* argument3 = RecordOf<TSettingsValue>(aArguments[2], aStore);
        return peer->SetSetting(this, argument1, argument2, argument3);
    }
    case 6: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        uint32_t argument2;
        argument2 = IntOf<uint32_t>(aArguments[1]);
        return peer->GetSetting(this, argument1, argument2);
    }
    default: return KReflectionNotSent;
    }
}

int32_t CiAuthenticationFemaleProxy::RegisterPeer(IAuthenticationMale* aPeer) {
    StorePeer(aPeer);
    return 0;
}

int32_t CiAuthenticationFemaleProxy::UnregisterPeer(IAuthenticationMale*) {
    ForgetPeer();
    return 0;
}

int32_t CiAuthenticationFemaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return static_cast<IAuthenticationMale*>(aLocal)->RegisterPeer(this);
}

int32_t CiAuthenticationFemaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return static_cast<IAuthenticationMale*>(aLocal)->UnregisterPeer(this);
}

int32_t CiAuthenticationFemaleProxy::RequestAuthentication(IAuthenticationMale* aCaller, TList<TAttribute> aArgument1) {
    (void)aCaller;
    return SendNumber(1, {ListValue(aArgument1, [&](const TAttribute& aItem1) { return ToValue(aItem1); })});
}

int32_t CiAuthenticationFemaleProxy::Response(IAuthenticationMale* aCaller, const uint8_t* aArgument1, const uint8_t* aArgument2) {
    (void)aCaller;
    return SendNumber(3, {BytesValue(aArgument1, 8), BytesValue(aArgument2, 10)});
}

int32_t CiAuthenticationFemaleProxy::Abort(IAuthenticationMale* aCaller, uint8_t aArgument1) {
    (void)aCaller;
    return SendNumber(5, {IntValue(aArgument1)});
}

int32_t CiAuthenticationFemaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aStore;
    IAuthenticationMale* peer = static_cast<IAuthenticationMale*>(PeerSide());
    switch (aMethod.iNumber) {
    case 2: {
        TList<TAttribute> argument1;
        argument1 = ListOf<TAttribute>(aArguments[0], aStore, [&](const TValue& aValue1, TAttribute& aOut1) { FromValue(aValue1, aOut1, aStore); });
        const uint8_t* argument2;
        argument2 = BytesOf(aArguments[1]);
        return peer->Challenge(this, argument1, argument2);
    }
    case 4: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        return peer->AuthenticationResult(this, argument1);
    }
    default: return KReflectionNotSent;
    }
}

int32_t CiAuthenticationMaleProxy::RegisterPeer(IAuthenticationFemale* aPeer) {
    if (StorePeer(aPeer)) aPeer->RegisterPeer(this);
    return 0;
}

int32_t CiAuthenticationMaleProxy::UnregisterPeer(IAuthenticationFemale*) {
    IAuthenticationFemale* peer = static_cast<IAuthenticationFemale*>(PeerSide());
    if (!peer) return 0;
    peer->UnregisterPeer(this);
    ForgetPeer();
    return 0;
}

int32_t CiAuthenticationMaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return RegisterPeer(static_cast<IAuthenticationFemale*>(aLocal));
}

int32_t CiAuthenticationMaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return UnregisterPeer(static_cast<IAuthenticationFemale*>(aLocal));
}

int32_t CiAuthenticationMaleProxy::Challenge(IAuthenticationFemale* aCaller, TList<TAttribute> aArgument1, const uint8_t* aArgument2) {
    (void)aCaller;
    return SendNumber(2, {ListValue(aArgument1, [&](const TAttribute& aItem1) { return ToValue(aItem1); }), BytesValue(aArgument2, 8)});
}

int32_t CiAuthenticationMaleProxy::AuthenticationResult(IAuthenticationFemale* aCaller, uint8_t aArgument1) {
    (void)aCaller;
    return SendNumber(4, {IntValue(aArgument1)});
}

int32_t CiAuthenticationMaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aStore;
    IAuthenticationFemale* peer = static_cast<IAuthenticationFemale*>(PeerSide());
    switch (aMethod.iNumber) {
    case 1: {
        TList<TAttribute> argument1;
        argument1 = ListOf<TAttribute>(aArguments[0], aStore, [&](const TValue& aValue1, TAttribute& aOut1) { FromValue(aValue1, aOut1, aStore); });
        return peer->RequestAuthentication(this, argument1);
    }
    case 3: {
        const uint8_t* argument1;
        argument1 = BytesOf(aArguments[0]);
        const uint8_t* argument2;
        argument2 = BytesOf(aArguments[1]);
        return peer->Response(this, argument1, argument2);
    }
    case 5: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        return peer->Abort(this, argument1);
    }
    default: return KReflectionNotSent;
    }
}

int32_t CiFeatureFemaleProxy::RegisterPeer(IFeatureMale* aPeer) {
    StorePeer(aPeer);
    return 0;
}

int32_t CiFeatureFemaleProxy::UnregisterPeer(IFeatureMale*) {
    ForgetPeer();
    return 0;
}

int32_t CiFeatureFemaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return static_cast<IFeatureMale*>(aLocal)->RegisterPeer(this);
}

int32_t CiFeatureFemaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return static_cast<IFeatureMale*>(aLocal)->UnregisterPeer(this);
}

int32_t CiFeatureFemaleProxy::SetFeatureState(IFeatureMale* aCaller, uint32_t aArgument1, uint8_t aArgument2) {
    (void)aCaller;
    return SendNumber(1, {IntValue(aArgument1), IntValue(aArgument2)});
}

int32_t CiFeatureFemaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aStore;
    IFeatureMale* peer = static_cast<IFeatureMale*>(PeerSide());
    switch (aMethod.iNumber) {
    case 0: {
        uint32_t argument1;
        argument1 = IntOf<uint32_t>(aArguments[0]);
        uint8_t argument2;
        argument2 = IntOf<uint8_t>(aArguments[1]);
        return peer->FeatureState(this, argument1, argument2);
    }
    default: return KReflectionNotSent;
    }
}

int32_t CiFeatureMaleProxy::RegisterPeer(IFeatureFemale* aPeer) {
    if (StorePeer(aPeer)) aPeer->RegisterPeer(this);
    return 0;
}

int32_t CiFeatureMaleProxy::UnregisterPeer(IFeatureFemale*) {
    IFeatureFemale* peer = static_cast<IFeatureFemale*>(PeerSide());
    if (!peer) return 0;
    peer->UnregisterPeer(this);
    ForgetPeer();
    return 0;
}

int32_t CiFeatureMaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return RegisterPeer(static_cast<IFeatureFemale*>(aLocal));
}

int32_t CiFeatureMaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return UnregisterPeer(static_cast<IFeatureFemale*>(aLocal));
}

int32_t CiFeatureMaleProxy::FeatureState(IFeatureFemale* aCaller, uint32_t aArgument1, uint8_t aArgument2) {
    (void)aCaller;
    return SendNumber(0, {IntValue(aArgument1), IntValue(aArgument2)});
}

int32_t CiFeatureMaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aStore;
    IFeatureFemale* peer = static_cast<IFeatureFemale*>(PeerSide());
    switch (aMethod.iNumber) {
    case 1: {
        uint32_t argument1;
        argument1 = IntOf<uint32_t>(aArguments[0]);
        uint8_t argument2;
        argument2 = IntOf<uint8_t>(aArguments[1]);
        return peer->SetFeatureState(this, argument1, argument2);
    }
    default: return KReflectionNotSent;
    }
}

int32_t CiCallControlFemaleProxy::RegisterPeer(ICallControlMale* aPeer) {
    StorePeer(aPeer);
    return 0;
}

int32_t CiCallControlFemaleProxy::UnregisterPeer(ICallControlMale*) {
    ForgetPeer();
    return 0;
}

int32_t CiCallControlFemaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return static_cast<ICallControlMale*>(aLocal)->RegisterPeer(this);
}

int32_t CiCallControlFemaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return static_cast<ICallControlMale*>(aLocal)->UnregisterPeer(this);
}

int32_t CiCallControlFemaleProxy::Call(ICallControlMale* aCaller, uint8_t aArgument1, const char* aArgument2) {
    (void)aCaller;
    return SendNumber(0, {IntValue(aArgument1), TextValue(aArgument2)});
}

int32_t CiCallControlFemaleProxy::Accept(ICallControlMale* aCaller, uint8_t aArgument1) {
    (void)aCaller;
    return SendNumber(1, {IntValue(aArgument1)});
}

int32_t CiCallControlFemaleProxy::Hangup(ICallControlMale* aCaller, uint8_t aArgument1, uint8_t aArgument2) {
    (void)aCaller;
    return SendNumber(2, {IntValue(aArgument1), IntValue(aArgument2)});
}

int32_t CiCallControlFemaleProxy::Release(ICallControlMale* aCaller, uint8_t aArgument1) {
    (void)aCaller;
    return SendNumber(3, {IntValue(aArgument1)});
}

int32_t CiCallControlFemaleProxy::Hold(ICallControlMale* aCaller, uint8_t aArgument1) {
    (void)aCaller;
    return SendNumber(4, {IntValue(aArgument1)});
}

int32_t CiCallControlFemaleProxy::SendTones(ICallControlMale* aCaller, uint8_t aArgument1, TList<uint8_t> aArgument2) {
    (void)aCaller;
    return SendNumber(5, {IntValue(aArgument1), ListValue(aArgument2, [&](const uint8_t& aItem1) { return IntValue(aItem1); })});
}

int32_t CiCallControlFemaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aStore;
    ICallControlMale* peer = static_cast<ICallControlMale*>(PeerSide());
    switch (aMethod.iNumber) {
    case 0: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        const char* argument2;
        argument2 = TextOf(aArguments[1]);
        return peer->Call(this, argument1, argument2);
    }
    case 1: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        return peer->Accept(this, argument1);
    }
    case 2: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        uint8_t argument2;
        argument2 = IntOf<uint8_t>(aArguments[1]);
        return peer->Hangup(this, argument1, argument2);
    }
    case 3: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        return peer->Release(this, argument1);
    }
    case 4: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        return peer->Hold(this, argument1);
    }
    case 5: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        TList<uint8_t> argument2;
        argument2 = ListOf<uint8_t>(aArguments[1], aStore, [&](const TValue& aValue1, uint8_t& aOut1) { aOut1 = IntOf<uint8_t>(aValue1); });
        return peer->SendTones(this, argument1, argument2);
    }
    default: return KReflectionNotSent;
    }
}

int32_t CiCallControlMaleProxy::RegisterPeer(ICallControlFemale* aPeer) {
    if (StorePeer(aPeer)) aPeer->RegisterPeer(this);
    return 0;
}

int32_t CiCallControlMaleProxy::UnregisterPeer(ICallControlFemale*) {
    ICallControlFemale* peer = static_cast<ICallControlFemale*>(PeerSide());
    if (!peer) return 0;
    peer->UnregisterPeer(this);
    ForgetPeer();
    return 0;
}

int32_t CiCallControlMaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return RegisterPeer(static_cast<ICallControlFemale*>(aLocal));
}

int32_t CiCallControlMaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return UnregisterPeer(static_cast<ICallControlFemale*>(aLocal));
}

int32_t CiCallControlMaleProxy::Call(ICallControlFemale* aCaller, uint8_t aArgument1, const char* aArgument2) {
    (void)aCaller;
    return SendNumber(0, {IntValue(aArgument1), TextValue(aArgument2)});
}

int32_t CiCallControlMaleProxy::Accept(ICallControlFemale* aCaller, uint8_t aArgument1) {
    (void)aCaller;
    return SendNumber(1, {IntValue(aArgument1)});
}

int32_t CiCallControlMaleProxy::Hangup(ICallControlFemale* aCaller, uint8_t aArgument1, uint8_t aArgument2) {
    (void)aCaller;
    return SendNumber(2, {IntValue(aArgument1), IntValue(aArgument2)});
}

int32_t CiCallControlMaleProxy::Release(ICallControlFemale* aCaller, uint8_t aArgument1) {
    (void)aCaller;
    return SendNumber(3, {IntValue(aArgument1)});
}

int32_t CiCallControlMaleProxy::Hold(ICallControlFemale* aCaller, uint8_t aArgument1) {
    (void)aCaller;
    return SendNumber(4, {IntValue(aArgument1)});
}

int32_t CiCallControlMaleProxy::SendTones(ICallControlFemale* aCaller, uint8_t aArgument1, TList<uint8_t> aArgument2) {
    (void)aCaller;
    return SendNumber(5, {IntValue(aArgument1), ListValue(aArgument2, [&](const uint8_t& aItem1) { return IntValue(aItem1); })});
}

int32_t CiCallControlMaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aStore;
    ICallControlFemale* peer = static_cast<ICallControlFemale*>(PeerSide());
    switch (aMethod.iNumber) {
    case 0: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        const char* argument2;
        argument2 = TextOf(aArguments[1]);
        return peer->Call(this, argument1, argument2);
    }
    case 1: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        return peer->Accept(this, argument1);
    }
    case 2: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        uint8_t argument2;
        argument2 = IntOf<uint8_t>(aArguments[1]);
        return peer->Hangup(this, argument1, argument2);
    }
    case 3: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        return peer->Release(this, argument1);
    }
    case 4: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        return peer->Hold(this, argument1);
    }
    case 5: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        TList<uint8_t> argument2;
        argument2 = ListOf<uint8_t>(aArguments[1], aStore, [&](const TValue& aValue1, uint8_t& aOut1) { aOut1 = IntOf<uint8_t>(aValue1); });
        return peer->SendTones(this, argument1, argument2);
    }
    default: return KReflectionNotSent;
    }
}

int32_t CiFocusFemaleProxy::RegisterPeer(IFocusMale* aPeer) {
    StorePeer(aPeer);
    return 0;
}

int32_t CiFocusFemaleProxy::UnregisterPeer(IFocusMale*) {
    ForgetPeer();
    return 0;
}

int32_t CiFocusFemaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return static_cast<IFocusMale*>(aLocal)->RegisterPeer(this);
}

int32_t CiFocusFemaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return static_cast<IFocusMale*>(aLocal)->UnregisterPeer(this);
}

int32_t CiFocusFemaleProxy::RegisterClient(IFocusMale* aCaller, uint8_t aArgument1) {
    (void)aCaller;
    return SendNumber(1, {IntValue(aArgument1)});
}

int32_t CiFocusFemaleProxy::SetPriority(IFocusMale* aCaller, uint8_t aArgument1) {
    (void)aCaller;
    return SendNumber(5, {IntValue(aArgument1)});
}

int32_t CiFocusFemaleProxy::SelectTemplate(IFocusMale* aCaller, uint8_t aArgument1, uint16_t aArgument2) {
    (void)aCaller;
    return SendNumber(11, {IntValue(aArgument1), IntValue(aArgument2)});
}

int32_t CiFocusFemaleProxy::SetProperty(IFocusMale* aCaller, uint8_t aArgument1, uint8_t aArgument2, uint8_t aArgument3, const TFocusValue* aArgument4) {
    if (!aArgument4) return KReflectionCoding;
    (void)aCaller;
    return SendNumber(13, {IntValue(aArgument1), IntValue(aArgument2), IntValue(aArgument3), ToValue(*aArgument4)});
}

int32_t CiFocusFemaleProxy::SetIndexedProperty(IFocusMale* aCaller, uint8_t aArgument1, uint8_t aArgument2, uint8_t aArgument3, uint8_t aArgument4, const TFocusValue* aArgument5) {
    if (!aArgument5) return KReflectionCoding;
    (void)aCaller;
    return SendNumber(14, {IntValue(aArgument1), IntValue(aArgument2), IntValue(aArgument3), IntValue(aArgument4), ToValue(*aArgument5)});
}

int32_t CiFocusFemaleProxy::RemoveAllItems(IFocusMale* aCaller, uint8_t aArgument1, uint8_t aArgument2) {
    (void)aCaller;
    return SendNumber(18, {IntValue(aArgument1), IntValue(aArgument2)});
}

int32_t CiFocusFemaleProxy::RemoveItem(IFocusMale* aCaller, uint8_t aArgument1, uint8_t aArgument2, uint8_t aArgument3) {
    (void)aCaller;
    return SendNumber(19, {IntValue(aArgument1), IntValue(aArgument2), IntValue(aArgument3)});
}

int32_t CiFocusFemaleProxy::Commit(IFocusMale* aCaller, uint8_t aArgument1) {
    (void)aCaller;
    return SendNumber(17, {IntValue(aArgument1)});
}

int32_t CiFocusFemaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aStore;
    IFocusMale* peer = static_cast<IFocusMale*>(PeerSide());
    switch (aMethod.iNumber) {
    case 127: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        int8_t argument2;
        argument2 = IntOf<int8_t>(aArguments[1]);
        return peer->Reply(this, argument1, argument2);
    }
    case 7: {
        return peer->BackgroundMode(this);
    }
    case 8: {
        return peer->FullMode(this);
    }
    case 12: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        uint16_t argument2;
        argument2 = IntOf<uint16_t>(aArguments[1]);
        return peer->Template(this, argument1, argument2);
    }
    case 15: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        uint8_t argument2;
        argument2 = IntOf<uint8_t>(aArguments[1]);
        uint8_t argument3;
        argument3 = IntOf<uint8_t>(aArguments[2]);
        const TFocusValue* argument4 = RecordOf<TFocusValue>(aArguments[3], aStore);
        return peer->RaiseEvent(this, argument1, argument2, argument3, argument4);
    }
    case 16: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        uint8_t argument2;
        argument2 = IntOf<uint8_t>(aArguments[1]);
        uint8_t argument3;
        argument3 = IntOf<uint8_t>(aArguments[2]);
        uint8_t argument4;
        argument4 = IntOf<uint8_t>(aArguments[3]);
        const TFocusValue* argument5 = RecordOf<TFocusValue>(aArguments[4], aStore);
        return peer->RaiseIndexedEvent(this, argument1, argument2, argument3, argument4, argument5);
    }
    default: return KReflectionNotSent;
    }
}

int32_t CiFocusMaleProxy::RegisterPeer(IFocusFemale* aPeer) {
    if (StorePeer(aPeer)) aPeer->RegisterPeer(this);
    return 0;
}

int32_t CiFocusMaleProxy::UnregisterPeer(IFocusFemale*) {
    IFocusFemale* peer = static_cast<IFocusFemale*>(PeerSide());
    if (!peer) return 0;
    peer->UnregisterPeer(this);
    ForgetPeer();
    return 0;
}

int32_t CiFocusMaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return RegisterPeer(static_cast<IFocusFemale*>(aLocal));
}

int32_t CiFocusMaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return UnregisterPeer(static_cast<IFocusFemale*>(aLocal));
}

int32_t CiFocusMaleProxy::Reply(IFocusFemale* aCaller, uint16_t aArgument1, int8_t aArgument2) {
    (void)aCaller;
    return SendNumber(127, {IntValue(aArgument1), IntValue(aArgument2)});
}

int32_t CiFocusMaleProxy::BackgroundMode(IFocusFemale* aCaller) {
    (void)aCaller;
    return SendNumber(7, {});
}

int32_t CiFocusMaleProxy::FullMode(IFocusFemale* aCaller) {
    (void)aCaller;
    return SendNumber(8, {});
}

int32_t CiFocusMaleProxy::Template(IFocusFemale* aCaller, uint8_t aArgument1, uint16_t aArgument2) {
    (void)aCaller;
    return SendNumber(12, {IntValue(aArgument1), IntValue(aArgument2)});
}

int32_t CiFocusMaleProxy::RaiseEvent(IFocusFemale* aCaller, uint8_t aArgument1, uint8_t aArgument2, uint8_t aArgument3, const TFocusValue* aArgument4) {
    if (!aArgument4) return KReflectionCoding;
    (void)aCaller;
    return SendNumber(15, {IntValue(aArgument1), IntValue(aArgument2), IntValue(aArgument3), ToValue(*aArgument4)});
}

int32_t CiFocusMaleProxy::RaiseIndexedEvent(IFocusFemale* aCaller, uint8_t aArgument1, uint8_t aArgument2, uint8_t aArgument3, uint8_t aArgument4, const TFocusValue* aArgument5) {
    if (!aArgument5) return KReflectionCoding;
    (void)aCaller;
    return SendNumber(16, {IntValue(aArgument1), IntValue(aArgument2), IntValue(aArgument3), IntValue(aArgument4), ToValue(*aArgument5)});
}

int32_t CiFocusMaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aStore;
    IFocusFemale* peer = static_cast<IFocusFemale*>(PeerSide());
    switch (aMethod.iNumber) {
    case 1: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        return peer->RegisterClient(this, argument1);
    }
    case 5: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        return peer->SetPriority(this, argument1);
    }
    case 11: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        uint16_t argument2;
        argument2 = IntOf<uint16_t>(aArguments[1]);
        return peer->SelectTemplate(this, argument1, argument2);
    }
    case 13: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        uint8_t argument2;
        argument2 = IntOf<uint8_t>(aArguments[1]);
        uint8_t argument3;
        argument3 = IntOf<uint8_t>(aArguments[2]);
        const TFocusValue* argument4 = RecordOf<TFocusValue>(aArguments[3], aStore);
        return peer->SetProperty(this, argument1, argument2, argument3, argument4);
    }
    case 14: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        uint8_t argument2;
        argument2 = IntOf<uint8_t>(aArguments[1]);
        uint8_t argument3;
        argument3 = IntOf<uint8_t>(aArguments[2]);
        uint8_t argument4;
        argument4 = IntOf<uint8_t>(aArguments[3]);
        const TFocusValue* argument5 = RecordOf<TFocusValue>(aArguments[4], aStore);
        return peer->SetIndexedProperty(this, argument1, argument2, argument3, argument4, argument5);
    }
    case 18: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        uint8_t argument2;
        argument2 = IntOf<uint8_t>(aArguments[1]);
        return peer->RemoveAllItems(this, argument1, argument2);
    }
    case 19: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        uint8_t argument2;
        argument2 = IntOf<uint8_t>(aArguments[1]);
        uint8_t argument3;
        argument3 = IntOf<uint8_t>(aArguments[2]);
        return peer->RemoveItem(this, argument1, argument2, argument3);
    }
    case 17: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        return peer->Commit(this, argument1);
    }
    default: return KReflectionNotSent;
    }
}

int32_t CiLocationFemaleProxy::RegisterPeer(ILocationMale* aPeer) {
    StorePeer(aPeer);
    return 0;
}

int32_t CiLocationFemaleProxy::UnregisterPeer(ILocationMale*) {
    ForgetPeer();
    return 0;
}

int32_t CiLocationFemaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return static_cast<ILocationMale*>(aLocal)->RegisterPeer(this);
}

int32_t CiLocationFemaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return static_cast<ILocationMale*>(aLocal)->UnregisterPeer(this);
}

int32_t CiLocationFemaleProxy::QueryCurrentLocation(ILocationMale* aCaller, uint16_t aArgument1) {
    (void)aCaller;
    return SendNumber(1, {IntValue(aArgument1)});
}

int32_t CiLocationFemaleProxy::QueryPosition(ILocationMale* aCaller, uint16_t aArgument1, const TWgs84Position* aArgument2, uint32_t aArgument3, uint8_t aArgument4) {
    if (!aArgument2) return KReflectionCoding;
    (void)aCaller;
    return SendNumber(2, {IntValue(aArgument1), ToValue(*aArgument2), IntValue(aArgument3), IntValue(aArgument4)});
}

int32_t CiLocationFemaleProxy::QueryAddress(ILocationMale* aCaller, uint16_t aArgument1, uint8_t aArgument2, const TLocationAddress* aArgument3, uint32_t aArgument4, uint8_t aArgument5) {
    if (!aArgument3) return KReflectionCoding;
    (void)aCaller;
    return SendNumber(3, {IntValue(aArgument1), IntValue(aArgument2), ToValue(*aArgument3), IntValue(aArgument4), IntValue(aArgument5)});
}

int32_t CiLocationFemaleProxy::ReleaseLocations(ILocationMale* aCaller, TList<uint32_t> aArgument1) {
    (void)aCaller;
    return SendNumber(5, {ListValue(aArgument1, [&](const uint32_t& aItem1) { return IntValue(aItem1); })});
}

int32_t CiLocationFemaleProxy::CopyLocation(ILocationMale* aCaller, uint16_t aArgument1, uint32_t aArgument2) {
    (void)aCaller;
    return SendNumber(7, {IntValue(aArgument1), IntValue(aArgument2)});
}

int32_t CiLocationFemaleProxy::GetAddress(ILocationMale* aCaller, uint32_t aArgument1) {
    (void)aCaller;
    return SendNumber(9, {IntValue(aArgument1)});
}

int32_t CiLocationFemaleProxy::GetPosition(ILocationMale* aCaller, uint32_t aArgument1, uint8_t aArgument2) {
    (void)aCaller;
    return SendNumber(10, {IntValue(aArgument1), IntValue(aArgument2)});
}

int32_t CiLocationFemaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aStore;
    ILocationMale* peer = static_cast<ILocationMale*>(PeerSide());
    switch (aMethod.iNumber) {
    case 4: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        TList<TLocationValue> argument2;
        argument2 = ListOf<TLocationValue>(aArguments[1], aStore, [&](const TValue& aValue1, TLocationValue& aOut1) { FromValue(aValue1, aOut1, aStore); });
        return peer->Locations(this, argument1, argument2);
    }
    case 8: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        const uint32_t* argument2;
        argument2 = OptionalOf<uint32_t>(aArguments[1], aStore, [&](const TValue& aValue1, uint32_t& aOut1) { aOut1 = IntOf<uint32_t>(aValue1); });
        return peer->LocationCopied(this, argument1, argument2);
    }
    case 11: {
        uint32_t argument1;
        argument1 = IntOf<uint32_t>(aArguments[0]);
        const TLocationAddress* argument2;
        argument2 = OptionalOf<TLocationAddress>(aArguments[1], aStore, [&](const TValue& aValue1, TLocationAddress& aOut1) { FromValue(aValue1, aOut1, aStore); });
        return peer->Address(this, argument1, argument2);
    }
    case 12: {
        uint32_t argument1;
        argument1 = IntOf<uint32_t>(aArguments[0]);
        uint8_t argument2;
        argument2 = IntOf<uint8_t>(aArguments[1]);
        const TWgs84Position* argument3;
        argument3 = OptionalOf<TWgs84Position>(aArguments[2], aStore, [&](const TValue& aValue1, TWgs84Position& aOut1) { FromValue(aValue1, aOut1, aStore); });
        return peer->Position(this, argument1, argument2, argument3);
    }
    default: return KReflectionNotSent;
    }
}

int32_t CiLocationMaleProxy::RegisterPeer(ILocationFemale* aPeer) {
    if (StorePeer(aPeer)) aPeer->RegisterPeer(this);
    return 0;
}

int32_t CiLocationMaleProxy::UnregisterPeer(ILocationFemale*) {
    ILocationFemale* peer = static_cast<ILocationFemale*>(PeerSide());
    if (!peer) return 0;
    peer->UnregisterPeer(this);
    ForgetPeer();
    return 0;
}

int32_t CiLocationMaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return RegisterPeer(static_cast<ILocationFemale*>(aLocal));
}

int32_t CiLocationMaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return UnregisterPeer(static_cast<ILocationFemale*>(aLocal));
}

int32_t CiLocationMaleProxy::Locations(ILocationFemale* aCaller, uint16_t aArgument1, TList<TLocationValue> aArgument2) {
    (void)aCaller;
    return SendNumber(4, {IntValue(aArgument1), ListValue(aArgument2, [&](const TLocationValue& aItem1) { return ToValue(aItem1); })});
}

int32_t CiLocationMaleProxy::LocationCopied(ILocationFemale* aCaller, uint16_t aArgument1, const uint32_t* aArgument2) {
    (void)aCaller;
    return SendNumber(8, {IntValue(aArgument1), OptionalValue(aArgument2, [&](const uint32_t& aItem1) { return IntValue(aItem1); })});
}

int32_t CiLocationMaleProxy::Address(ILocationFemale* aCaller, uint32_t aArgument1, const TLocationAddress* aArgument2) {
    (void)aCaller;
    return SendNumber(11, {IntValue(aArgument1), OptionalValue(aArgument2, [&](const TLocationAddress& aItem1) { return ToValue(aItem1); })});
}

int32_t CiLocationMaleProxy::Position(ILocationFemale* aCaller, uint32_t aArgument1, uint8_t aArgument2, const TWgs84Position* aArgument3) {
    (void)aCaller;
    return SendNumber(12, {IntValue(aArgument1), IntValue(aArgument2), OptionalValue(aArgument3, [&](const TWgs84Position& aItem1) { return ToValue(aItem1); })});
}

int32_t CiLocationMaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aStore;
    ILocationFemale* peer = static_cast<ILocationFemale*>(PeerSide());
    switch (aMethod.iNumber) {
    case 1: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        return peer->QueryCurrentLocation(this, argument1);
    }
    case 2: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        const TWgs84Position* argument2 = RecordOf<TWgs84Position>(aArguments[1], aStore);
        uint32_t argument3;
        argument3 = IntOf<uint32_t>(aArguments[2]);
        uint8_t argument4;
        argument4 = IntOf<uint8_t>(aArguments[3]);
        return peer->QueryPosition(this, argument1, argument2, argument3, argument4);
    }
    case 3: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        uint8_t argument2;
        argument2 = IntOf<uint8_t>(aArguments[1]);
        const TLocationAddress* argument3 = RecordOf<TLocationAddress>(aArguments[2], aStore);
        uint32_t argument4;
        argument4 = IntOf<uint32_t>(aArguments[3]);
        uint8_t argument5;
        argument5 = IntOf<uint8_t>(aArguments[4]);
        return peer->QueryAddress(this, argument1, argument2, argument3, argument4, argument5);
    }
    case 5: {
        TList<uint32_t> argument1;
        argument1 = ListOf<uint32_t>(aArguments[0], aStore, [&](const TValue& aValue1, uint32_t& aOut1) { aOut1 = IntOf<uint32_t>(aValue1); });
        return peer->ReleaseLocations(this, argument1);
    }
    case 7: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        uint32_t argument2;
        argument2 = IntOf<uint32_t>(aArguments[1]);
        return peer->CopyLocation(this, argument1, argument2);
    }
    case 9: {
        uint32_t argument1;
        argument1 = IntOf<uint32_t>(aArguments[0]);
        return peer->GetAddress(this, argument1);
    }
    case 10: {
        uint32_t argument1;
        argument1 = IntOf<uint32_t>(aArguments[0]);
        uint8_t argument2;
        argument2 = IntOf<uint8_t>(aArguments[1]);
        return peer->GetPosition(this, argument1, argument2);
    }
    default: return KReflectionNotSent;
    }
}

int32_t CiLocationCategoryFemaleProxy::RegisterPeer(ILocationCategoryMale* aPeer) {
    StorePeer(aPeer);
    return 0;
}

int32_t CiLocationCategoryFemaleProxy::UnregisterPeer(ILocationCategoryMale*) {
    ForgetPeer();
    return 0;
}

int32_t CiLocationCategoryFemaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return static_cast<ILocationCategoryMale*>(aLocal)->RegisterPeer(this);
}

int32_t CiLocationCategoryFemaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return static_cast<ILocationCategoryMale*>(aLocal)->UnregisterPeer(this);
}

int32_t CiLocationCategoryFemaleProxy::GetCategoryId(ILocationCategoryMale* aCaller, uint16_t aArgument1, const char* aArgument2) {
    (void)aCaller;
    return SendNumber(1, {IntValue(aArgument1), TextValue(aArgument2)});
}

int32_t CiLocationCategoryFemaleProxy::DeleteCategory(ILocationCategoryMale* aCaller, uint16_t aArgument1, uint32_t aArgument2) {
    (void)aCaller;
    return SendNumber(2, {IntValue(aArgument1), IntValue(aArgument2)});
}

int32_t CiLocationCategoryFemaleProxy::GetCategoryName(ILocationCategoryMale* aCaller, uint32_t aArgument1) {
    (void)aCaller;
    return SendNumber(5, {IntValue(aArgument1)});
}

int32_t CiLocationCategoryFemaleProxy::FindCategories(ILocationCategoryMale* aCaller, uint16_t aArgument1, const char* aArgument2, uint32_t aArgument3, uint8_t aArgument4) {
    (void)aCaller;
    return SendNumber(7, {IntValue(aArgument1), TextValue(aArgument2), IntValue(aArgument3), IntValue(aArgument4)});
}

int32_t CiLocationCategoryFemaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aStore;
    ILocationCategoryMale* peer = static_cast<ILocationCategoryMale*>(PeerSide());
    switch (aMethod.iNumber) {
    case 3: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        TList<uint32_t> argument2;
        argument2 = ListOf<uint32_t>(aArguments[1], aStore, [&](const TValue& aValue1, uint32_t& aOut1) { aOut1 = IntOf<uint32_t>(aValue1); });
        return peer->CategoryId(this, argument1, argument2);
    }
    case 4: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        TList<uint32_t> argument2;
        argument2 = ListOf<uint32_t>(aArguments[1], aStore, [&](const TValue& aValue1, uint32_t& aOut1) { aOut1 = IntOf<uint32_t>(aValue1); });
        return peer->CategoryDeleted(this, argument1, argument2);
    }
    case 6: {
        uint32_t argument1;
        argument1 = IntOf<uint32_t>(aArguments[0]);
        const char* argument2;
        argument2 = TextOf(aArguments[1]);
        return peer->CategoryName(this, argument1, argument2);
    }
    case 8: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        TList<uint32_t> argument2;
        argument2 = ListOf<uint32_t>(aArguments[1], aStore, [&](const TValue& aValue1, uint32_t& aOut1) { aOut1 = IntOf<uint32_t>(aValue1); });
        return peer->Categories(this, argument1, argument2);
    }
    default: return KReflectionNotSent;
    }
}

int32_t CiLocationCategoryMaleProxy::RegisterPeer(ILocationCategoryFemale* aPeer) {
    if (StorePeer(aPeer)) aPeer->RegisterPeer(this);
    return 0;
}

int32_t CiLocationCategoryMaleProxy::UnregisterPeer(ILocationCategoryFemale*) {
    ILocationCategoryFemale* peer = static_cast<ILocationCategoryFemale*>(PeerSide());
    if (!peer) return 0;
    peer->UnregisterPeer(this);
    ForgetPeer();
    return 0;
}

int32_t CiLocationCategoryMaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return RegisterPeer(static_cast<ILocationCategoryFemale*>(aLocal));
}

int32_t CiLocationCategoryMaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return UnregisterPeer(static_cast<ILocationCategoryFemale*>(aLocal));
}

int32_t CiLocationCategoryMaleProxy::CategoryId(ILocationCategoryFemale* aCaller, uint16_t aArgument1, TList<uint32_t> aArgument2) {
    (void)aCaller;
    return SendNumber(3, {IntValue(aArgument1), ListValue(aArgument2, [&](const uint32_t& aItem1) { return IntValue(aItem1); })});
}

int32_t CiLocationCategoryMaleProxy::CategoryDeleted(ILocationCategoryFemale* aCaller, uint16_t aArgument1, TList<uint32_t> aArgument2) {
    (void)aCaller;
    return SendNumber(4, {IntValue(aArgument1), ListValue(aArgument2, [&](const uint32_t& aItem1) { return IntValue(aItem1); })});
}

int32_t CiLocationCategoryMaleProxy::CategoryName(ILocationCategoryFemale* aCaller, uint32_t aArgument1, const char* aArgument2) {
    (void)aCaller;
    return SendNumber(6, {IntValue(aArgument1), TextValue(aArgument2)});
}

int32_t CiLocationCategoryMaleProxy::Categories(ILocationCategoryFemale* aCaller, uint16_t aArgument1, TList<uint32_t> aArgument2) {
    (void)aCaller;
    return SendNumber(8, {IntValue(aArgument1), ListValue(aArgument2, [&](const uint32_t& aItem1) { return IntValue(aItem1); })});
}

int32_t CiLocationCategoryMaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aStore;
    ILocationCategoryFemale* peer = static_cast<ILocationCategoryFemale*>(PeerSide());
    switch (aMethod.iNumber) {
    case 1: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        const char* argument2;
        argument2 = TextOf(aArguments[1]);
        return peer->GetCategoryId(this, argument1, argument2);
    }
    case 2: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        uint32_t argument2;
        argument2 = IntOf<uint32_t>(aArguments[1]);
        return peer->DeleteCategory(this, argument1, argument2);
    }
    case 5: {
        uint32_t argument1;
        argument1 = IntOf<uint32_t>(aArguments[0]);
        return peer->GetCategoryName(this, argument1);
    }
    case 7: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        const char* argument2;
        argument2 = TextOf(aArguments[1]);
        uint32_t argument3;
        argument3 = IntOf<uint32_t>(aArguments[2]);
        uint8_t argument4;
        argument4 = IntOf<uint8_t>(aArguments[3]);
        return peer->FindCategories(this, argument1, argument2, argument3, argument4);
    }
    default: return KReflectionNotSent;
    }
}

int32_t CiLocationStorageFemaleProxy::RegisterPeer(ILocationStorageMale* aPeer) {
    StorePeer(aPeer);
    return 0;
}

int32_t CiLocationStorageFemaleProxy::UnregisterPeer(ILocationStorageMale*) {
    ForgetPeer();
    return 0;
}

int32_t CiLocationStorageFemaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return static_cast<ILocationStorageMale*>(aLocal)->RegisterPeer(this);
}

int32_t CiLocationStorageFemaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return static_cast<ILocationStorageMale*>(aLocal)->UnregisterPeer(this);
}

int32_t CiLocationStorageFemaleProxy::QueryLocations(ILocationStorageMale* aCaller, uint16_t aArgument1, uint8_t aArgument2, const uint32_t* aArgument3, const char* aArgument4, const TSearchArea* aArgument5, uint32_t aArgument6, uint8_t aArgument7) {
    (void)aCaller;
    return SendNumber(1, {IntValue(aArgument1), IntValue(aArgument2), OptionalValue(aArgument3, [&](const uint32_t& aItem1) { return IntValue(aItem1); }), TextValue(aArgument4), OptionalValue(aArgument5, [&](const TSearchArea& aItem1) { return ToValue(aItem1); }), IntValue(aArgument6), IntValue(aArgument7)});
}

int32_t CiLocationStorageFemaleProxy::GetLocationDetails(ILocationStorageMale* aCaller, uint32_t aArgument1) {
    (void)aCaller;
    return SendNumber(3, {IntValue(aArgument1)});
}

int32_t CiLocationStorageFemaleProxy::GetLocationDescription(ILocationStorageMale* aCaller, uint32_t aArgument1) {
    (void)aCaller;
    return SendNumber(4, {IntValue(aArgument1)});
}

int32_t CiLocationStorageFemaleProxy::StoreLocation(ILocationStorageMale* aCaller, uint16_t aArgument1, uint32_t aArgument2, uint8_t aArgument3, const TLocationDetails* aArgument4) {
    if (!aArgument4) return KReflectionCoding;
    (void)aCaller;
    return SendNumber(7, {IntValue(aArgument1), IntValue(aArgument2), IntValue(aArgument3), ToValue(*aArgument4)});
}

int32_t CiLocationStorageFemaleProxy::DeleteLocations(ILocationStorageMale* aCaller, TList<uint32_t> aArgument1) {
    (void)aCaller;
    return SendNumber(8, {ListValue(aArgument1, [&](const uint32_t& aItem1) { return IntValue(aItem1); })});
}

int32_t CiLocationStorageFemaleProxy::ReleaseLocations(ILocationStorageMale* aCaller, TList<uint32_t> aArgument1) {
    (void)aCaller;
    return SendNumber(9, {ListValue(aArgument1, [&](const uint32_t& aItem1) { return IntValue(aItem1); })});
}

int32_t CiLocationStorageFemaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aStore;
    ILocationStorageMale* peer = static_cast<ILocationStorageMale*>(PeerSide());
    switch (aMethod.iNumber) {
    case 2: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        TList<uint32_t> argument2;
        argument2 = ListOf<uint32_t>(aArguments[1], aStore, [&](const TValue& aValue1, uint32_t& aOut1) { aOut1 = IntOf<uint32_t>(aValue1); });
        return peer->Locations(this, argument1, argument2);
    }
    case 5: {
        uint32_t argument1;
        argument1 = IntOf<uint32_t>(aArguments[0]);
        const TLocationDetails* argument2;
        argument2 = OptionalOf<TLocationDetails>(aArguments[1], aStore, [&](const TValue& aValue1, TLocationDetails& aOut1) { FromValue(aValue1, aOut1, aStore); });
        return peer->LocationDetails(this, argument1, argument2);
    }
    case 6: {
        uint32_t argument1;
        argument1 = IntOf<uint32_t>(aArguments[0]);
        const char* argument2;
        argument2 = TextOf(aArguments[1]);
        return peer->LocationDescription(this, argument1, argument2);
    }
    default: return KReflectionNotSent;
    }
}

int32_t CiLocationStorageMaleProxy::RegisterPeer(ILocationStorageFemale* aPeer) {
    if (StorePeer(aPeer)) aPeer->RegisterPeer(this);
    return 0;
}

int32_t CiLocationStorageMaleProxy::UnregisterPeer(ILocationStorageFemale*) {
    ILocationStorageFemale* peer = static_cast<ILocationStorageFemale*>(PeerSide());
    if (!peer) return 0;
    peer->UnregisterPeer(this);
    ForgetPeer();
    return 0;
}

int32_t CiLocationStorageMaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return RegisterPeer(static_cast<ILocationStorageFemale*>(aLocal));
}

int32_t CiLocationStorageMaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return UnregisterPeer(static_cast<ILocationStorageFemale*>(aLocal));
}

int32_t CiLocationStorageMaleProxy::Locations(ILocationStorageFemale* aCaller, uint16_t aArgument1, TList<uint32_t> aArgument2) {
    (void)aCaller;
    return SendNumber(2, {IntValue(aArgument1), ListValue(aArgument2, [&](const uint32_t& aItem1) { return IntValue(aItem1); })});
}

int32_t CiLocationStorageMaleProxy::LocationDetails(ILocationStorageFemale* aCaller, uint32_t aArgument1, const TLocationDetails* aArgument2) {
    (void)aCaller;
    return SendNumber(5, {IntValue(aArgument1), OptionalValue(aArgument2, [&](const TLocationDetails& aItem1) { return ToValue(aItem1); })});
}

int32_t CiLocationStorageMaleProxy::LocationDescription(ILocationStorageFemale* aCaller, uint32_t aArgument1, const char* aArgument2) {
    (void)aCaller;
    return SendNumber(6, {IntValue(aArgument1), TextValue(aArgument2)});
}

int32_t CiLocationStorageMaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aStore;
    ILocationStorageFemale* peer = static_cast<ILocationStorageFemale*>(PeerSide());
    switch (aMethod.iNumber) {
    case 1: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        uint8_t argument2;
        argument2 = IntOf<uint8_t>(aArguments[1]);
        const uint32_t* argument3;
        argument3 = OptionalOf<uint32_t>(aArguments[2], aStore, [&](const TValue& aValue1, uint32_t& aOut1) { aOut1 = IntOf<uint32_t>(aValue1); });
        const char* argument4;
        argument4 = TextOf(aArguments[3]);
        const TSearchArea* argument5;
        argument5 = OptionalOf<TSearchArea>(aArguments[4], aStore, [&](const TValue& aValue1, TSearchArea& aOut1) { FromValue(aValue1, aOut1, aStore); });
        uint32_t argument6;
        argument6 = IntOf<uint32_t>(aArguments[5]);
        uint8_t argument7;
        argument7 = IntOf<uint8_t>(aArguments[6]);
        return peer->QueryLocations(this, argument1, argument2, argument3, argument4, argument5, argument6, argument7);
    }
    case 3: {
        uint32_t argument1;
        argument1 = IntOf<uint32_t>(aArguments[0]);
        return peer->GetLocationDetails(this, argument1);
    }
    case 4: {
        uint32_t argument1;
        argument1 = IntOf<uint32_t>(aArguments[0]);
        return peer->GetLocationDescription(this, argument1);
    }
    case 7: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        uint32_t argument2;
        argument2 = IntOf<uint32_t>(aArguments[1]);
        uint8_t argument3;
        argument3 = IntOf<uint8_t>(aArguments[2]);
        const TLocationDetails* argument4 = RecordOf<TLocationDetails>(aArguments[3], aStore);
        return peer->StoreLocation(this, argument1, argument2, argument3, argument4);
    }
    case 8: {
        TList<uint32_t> argument1;
        argument1 = ListOf<uint32_t>(aArguments[0], aStore, [&](const TValue& aValue1, uint32_t& aOut1) { aOut1 = IntOf<uint32_t>(aValue1); });
        return peer->DeleteLocations(this, argument1);
    }
    case 9: {
        TList<uint32_t> argument1;
        argument1 = ListOf<uint32_t>(aArguments[0], aStore, [&](const TValue& aValue1, uint32_t& aOut1) { aOut1 = IntOf<uint32_t>(aValue1); });
        return peer->ReleaseLocations(this, argument1);
    }
    default: return KReflectionNotSent;
    }
}

int32_t CiRouteFemaleProxy::RegisterPeer(IRouteMale* aPeer) {
    StorePeer(aPeer);
    return 0;
}

int32_t CiRouteFemaleProxy::UnregisterPeer(IRouteMale*) {
    ForgetPeer();
    return 0;
}

int32_t CiRouteFemaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return static_cast<IRouteMale*>(aLocal)->RegisterPeer(this);
}

int32_t CiRouteFemaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return static_cast<IRouteMale*>(aLocal)->UnregisterPeer(this);
}

int32_t CiRouteFemaleProxy::SelectRoute(IRouteMale* aCaller, uint16_t aArgument1, uint16_t aArgument2) {
    (void)aCaller;
    return SendNumber(10, {IntValue(aArgument1), IntValue(aArgument2)});
}

int32_t CiRouteFemaleProxy::GetRouteInfo(IRouteMale* aCaller, uint16_t aArgument1, uint16_t aArgument2, uint8_t aArgument3) {
    (void)aCaller;
    return SendNumber(11, {IntValue(aArgument1), IntValue(aArgument2), IntValue(aArgument3)});
}

int32_t CiRouteFemaleProxy::GetRouteItems(IRouteMale* aCaller, uint16_t aArgument1, uint16_t aArgument2, uint32_t aArgument3, uint8_t aArgument4) {
    (void)aCaller;
    return SendNumber(2, {IntValue(aArgument1), IntValue(aArgument2), IntValue(aArgument3), IntValue(aArgument4)});
}

int32_t CiRouteFemaleProxy::QueryRouteValue(IRouteMale* aCaller, uint16_t aArgument1, uint16_t aArgument2, uint32_t aArgument3) {
    (void)aCaller;
    return SendNumber(9, {IntValue(aArgument1), IntValue(aArgument2), IntValue(aArgument3)});
}

int32_t CiRouteFemaleProxy::ReleaseLocations(IRouteMale* aCaller, TList<uint32_t> aArgument1) {
    (void)aCaller;
    return SendNumber(8, {ListValue(aArgument1, [&](const uint32_t& aItem1) { return IntValue(aItem1); })});
}

int32_t CiRouteFemaleProxy::QueryRouteValuePair(IRouteMale* aCaller, uint16_t aArgument1, uint16_t aArgument2, uint32_t aArgument3) {
    (void)aCaller;
    return SendNumber(6, {IntValue(aArgument1), IntValue(aArgument2), IntValue(aArgument3)});
}

int32_t CiRouteFemaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aStore;
    IRouteMale* peer = static_cast<IRouteMale*>(PeerSide());
    switch (aMethod.iNumber) {
    case 1: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        const uint16_t* argument2;
        argument2 = OptionalOf<uint16_t>(aArguments[1], aStore, [&](const TValue& aValue1, uint16_t& aOut1) { aOut1 = IntOf<uint16_t>(aValue1); });
        return peer->ActiveRoute(this, argument1, argument2);
    }
    case 12: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        const TRouteSummary* argument2;
        argument2 = OptionalOf<TRouteSummary>(aArguments[1], aStore, [&](const TValue& aValue1, TRouteSummary& aOut1) { FromValue(aValue1, aOut1, aStore); });
        const TRouteExtra* argument3;
        argument3 = OptionalOf<TRouteExtra>(aArguments[2], aStore, [&](const TValue& aValue1, TRouteExtra& aOut1) { FromValue(aValue1, aOut1, aStore); });
        const TRouteLocations* argument4;
        argument4 = OptionalOf<TRouteLocations>(aArguments[3], aStore, [&](const TValue& aValue1, TRouteLocations& aOut1) { FromValue(aValue1, aOut1, aStore); });
        return peer->RouteInfo(this, argument1, argument2, argument3, argument4);
    }
    case 4: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        uint32_t argument2;
        argument2 = IntOf<uint32_t>(aArguments[1]);
        uint32_t argument3;
        argument3 = IntOf<uint32_t>(aArguments[2]);
        bool argument4;
        argument4 = IntOf<bool>(aArguments[3]);
        return peer->RouteProgress(this, argument1, argument2, argument3, argument4);
    }
    case 3: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        TList<TRouteItem> argument2;
        argument2 = ListOf<TRouteItem>(aArguments[1], aStore, [&](const TValue& aValue1, TRouteItem& aOut1) { FromValue(aValue1, aOut1, aStore); });
        return peer->RouteItems(this, argument1, argument2);
    }
    case 5: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        const uint32_t* argument2;
        argument2 = OptionalOf<uint32_t>(aArguments[1], aStore, [&](const TValue& aValue1, uint32_t& aOut1) { aOut1 = IntOf<uint32_t>(aValue1); });
        return peer->RouteValue(this, argument1, argument2);
    }
    case 7: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        const uint32_t* argument2;
        argument2 = OptionalOf<uint32_t>(aArguments[1], aStore, [&](const TValue& aValue1, uint32_t& aOut1) { aOut1 = IntOf<uint32_t>(aValue1); });
        const uint32_t* argument3;
        argument3 = OptionalOf<uint32_t>(aArguments[2], aStore, [&](const TValue& aValue1, uint32_t& aOut1) { aOut1 = IntOf<uint32_t>(aValue1); });
        return peer->RouteValuePair(this, argument1, argument2, argument3);
    }
    default: return KReflectionNotSent;
    }
}

int32_t CiRouteMaleProxy::RegisterPeer(IRouteFemale* aPeer) {
    if (StorePeer(aPeer)) aPeer->RegisterPeer(this);
    return 0;
}

int32_t CiRouteMaleProxy::UnregisterPeer(IRouteFemale*) {
    IRouteFemale* peer = static_cast<IRouteFemale*>(PeerSide());
    if (!peer) return 0;
    peer->UnregisterPeer(this);
    ForgetPeer();
    return 0;
}

int32_t CiRouteMaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return RegisterPeer(static_cast<IRouteFemale*>(aLocal));
}

int32_t CiRouteMaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return UnregisterPeer(static_cast<IRouteFemale*>(aLocal));
}

int32_t CiRouteMaleProxy::ActiveRoute(IRouteFemale* aCaller, uint16_t aArgument1, const uint16_t* aArgument2) {
    (void)aCaller;
    return SendNumber(1, {IntValue(aArgument1), OptionalValue(aArgument2, [&](const uint16_t& aItem1) { return IntValue(aItem1); })});
}

int32_t CiRouteMaleProxy::RouteInfo(IRouteFemale* aCaller, uint16_t aArgument1, const TRouteSummary* aArgument2, const TRouteExtra* aArgument3, const TRouteLocations* aArgument4) {
    (void)aCaller;
    return SendNumber(12, {IntValue(aArgument1), OptionalValue(aArgument2, [&](const TRouteSummary& aItem1) { return ToValue(aItem1); }), OptionalValue(aArgument3, [&](const TRouteExtra& aItem1) { return ToValue(aItem1); }), OptionalValue(aArgument4, [&](const TRouteLocations& aItem1) { return ToValue(aItem1); })});
}

int32_t CiRouteMaleProxy::RouteProgress(IRouteFemale* aCaller, uint16_t aArgument1, uint32_t aArgument2, uint32_t aArgument3, bool aArgument4) {
    (void)aCaller;
    return SendNumber(4, {IntValue(aArgument1), IntValue(aArgument2), IntValue(aArgument3), IntValue(aArgument4)});
}

int32_t CiRouteMaleProxy::RouteItems(IRouteFemale* aCaller, uint16_t aArgument1, TList<TRouteItem> aArgument2) {
    (void)aCaller;
    return SendNumber(3, {IntValue(aArgument1), ListValue(aArgument2, [&](const TRouteItem& aItem1) { return ToValue(aItem1); })});
}

int32_t CiRouteMaleProxy::RouteValue(IRouteFemale* aCaller, uint16_t aArgument1, const uint32_t* aArgument2) {
    (void)aCaller;
    return SendNumber(5, {IntValue(aArgument1), OptionalValue(aArgument2, [&](const uint32_t& aItem1) { return IntValue(aItem1); })});
}

int32_t CiRouteMaleProxy::RouteValuePair(IRouteFemale* aCaller, uint16_t aArgument1, const uint32_t* aArgument2, const uint32_t* aArgument3) {
    (void)aCaller;
    return SendNumber(7, {IntValue(aArgument1), OptionalValue(aArgument2, [&](const uint32_t& aItem1) { return IntValue(aItem1); }), OptionalValue(aArgument3, [&](const uint32_t& aItem1) { return IntValue(aItem1); })});
}

int32_t CiRouteMaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aStore;
    IRouteFemale* peer = static_cast<IRouteFemale*>(PeerSide());
    switch (aMethod.iNumber) {
    case 10: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        uint16_t argument2;
        argument2 = IntOf<uint16_t>(aArguments[1]);
        return peer->SelectRoute(this, argument1, argument2);
    }
    case 11: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        uint16_t argument2;
        argument2 = IntOf<uint16_t>(aArguments[1]);
        uint8_t argument3;
        argument3 = IntOf<uint8_t>(aArguments[2]);
        return peer->GetRouteInfo(this, argument1, argument2, argument3);
    }
    case 2: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        uint16_t argument2;
        argument2 = IntOf<uint16_t>(aArguments[1]);
        uint32_t argument3;
        argument3 = IntOf<uint32_t>(aArguments[2]);
        uint8_t argument4;
        argument4 = IntOf<uint8_t>(aArguments[3]);
        return peer->GetRouteItems(this, argument1, argument2, argument3, argument4);
    }
    case 9: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        uint16_t argument2;
        argument2 = IntOf<uint16_t>(aArguments[1]);
        uint32_t argument3;
        argument3 = IntOf<uint32_t>(aArguments[2]);
        return peer->QueryRouteValue(this, argument1, argument2, argument3);
    }
    case 8: {
        TList<uint32_t> argument1;
        argument1 = ListOf<uint32_t>(aArguments[0], aStore, [&](const TValue& aValue1, uint32_t& aOut1) { aOut1 = IntOf<uint32_t>(aValue1); });
        return peer->ReleaseLocations(this, argument1);
    }
    case 6: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        uint16_t argument2;
        argument2 = IntOf<uint16_t>(aArguments[1]);
        uint32_t argument3;
        argument3 = IntOf<uint32_t>(aArguments[2]);
        return peer->QueryRouteValuePair(this, argument1, argument2, argument3);
    }
    default: return KReflectionNotSent;
    }
}

int32_t CiRouteInstructionFemaleProxy::RegisterPeer(IRouteInstructionMale* aPeer) {
    StorePeer(aPeer);
    return 0;
}

int32_t CiRouteInstructionFemaleProxy::UnregisterPeer(IRouteInstructionMale*) {
    ForgetPeer();
    return 0;
}

int32_t CiRouteInstructionFemaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return static_cast<IRouteInstructionMale*>(aLocal)->RegisterPeer(this);
}

int32_t CiRouteInstructionFemaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return static_cast<IRouteInstructionMale*>(aLocal)->UnregisterPeer(this);
}

int32_t CiRouteInstructionFemaleProxy::GetInstructions(IRouteInstructionMale* aCaller, uint16_t aArgument1, uint16_t aArgument2, uint32_t aArgument3, uint8_t aArgument4) {
    (void)aCaller;
    return SendNumber(1, {IntValue(aArgument1), IntValue(aArgument2), IntValue(aArgument3), IntValue(aArgument4)});
}

int32_t CiRouteInstructionFemaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aStore;
    IRouteInstructionMale* peer = static_cast<IRouteInstructionMale*>(PeerSide());
    switch (aMethod.iNumber) {
    case 2: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        TList<TRouteInstruction> argument2;
        argument2 = ListOf<TRouteInstruction>(aArguments[1], aStore, [&](const TValue& aValue1, TRouteInstruction& aOut1) { FromValue(aValue1, aOut1, aStore); });
        return peer->Instructions(this, argument1, argument2);
    }
    default: return KReflectionNotSent;
    }
}

int32_t CiRouteInstructionMaleProxy::RegisterPeer(IRouteInstructionFemale* aPeer) {
    if (StorePeer(aPeer)) aPeer->RegisterPeer(this);
    return 0;
}

int32_t CiRouteInstructionMaleProxy::UnregisterPeer(IRouteInstructionFemale*) {
    IRouteInstructionFemale* peer = static_cast<IRouteInstructionFemale*>(PeerSide());
    if (!peer) return 0;
    peer->UnregisterPeer(this);
    ForgetPeer();
    return 0;
}

int32_t CiRouteInstructionMaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return RegisterPeer(static_cast<IRouteInstructionFemale*>(aLocal));
}

int32_t CiRouteInstructionMaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return UnregisterPeer(static_cast<IRouteInstructionFemale*>(aLocal));
}

int32_t CiRouteInstructionMaleProxy::Instructions(IRouteInstructionFemale* aCaller, uint16_t aArgument1, TList<TRouteInstruction> aArgument2) {
    (void)aCaller;
    return SendNumber(2, {IntValue(aArgument1), ListValue(aArgument2, [&](const TRouteInstruction& aItem1) { return ToValue(aItem1); })});
}

int32_t CiRouteInstructionMaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aStore;
    IRouteInstructionFemale* peer = static_cast<IRouteInstructionFemale*>(PeerSide());
    switch (aMethod.iNumber) {
    case 1: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        uint16_t argument2;
        argument2 = IntOf<uint16_t>(aArguments[1]);
        uint32_t argument3;
        argument3 = IntOf<uint32_t>(aArguments[2]);
        uint8_t argument4;
        argument4 = IntOf<uint8_t>(aArguments[3]);
        return peer->GetInstructions(this, argument1, argument2, argument3, argument4);
    }
    default: return KReflectionNotSent;
    }
}

int32_t CiHidReportFemaleProxy::RegisterPeer(IHidReportMale* aPeer) {
    StorePeer(aPeer);
    return 0;
}

int32_t CiHidReportFemaleProxy::UnregisterPeer(IHidReportMale*) {
    ForgetPeer();
    return 0;
}

int32_t CiHidReportFemaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return static_cast<IHidReportMale*>(aLocal)->RegisterPeer(this);
}

int32_t CiHidReportFemaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return static_cast<IHidReportMale*>(aLocal)->UnregisterPeer(this);
}

int32_t CiHidReportFemaleProxy::RegisterDevice(IHidReportMale* aCaller, const THidDevice* aArgument1) {
    if (!aArgument1) return KReflectionCoding;
    (void)aCaller;
    return SendNumber(1, {ToValue(*aArgument1)});
}

int32_t CiHidReportFemaleProxy::UnregisterDevice(IHidReportMale* aCaller, uint8_t aArgument1) {
    (void)aCaller;
    return SendNumber(2, {IntValue(aArgument1)});
}

int32_t CiHidReportFemaleProxy::Report(IHidReportMale* aCaller, const THidReport* aArgument1) {
    if (!aArgument1) return KReflectionCoding;
    (void)aCaller;
    return SendNumber(3, {ToValue(*aArgument1)});
}

int32_t CiHidReportFemaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aMethod;
    (void)aArguments;
    (void)aStore;
    return KReflectionNotSent;
}

int32_t CiHidReportMaleProxy::RegisterPeer(IHidReportFemale* aPeer) {
    if (StorePeer(aPeer)) aPeer->RegisterPeer(this);
    return 0;
}

int32_t CiHidReportMaleProxy::UnregisterPeer(IHidReportFemale*) {
    IHidReportFemale* peer = static_cast<IHidReportFemale*>(PeerSide());
    if (!peer) return 0;
    peer->UnregisterPeer(this);
    ForgetPeer();
    return 0;
}

int32_t CiHidReportMaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return RegisterPeer(static_cast<IHidReportFemale*>(aLocal));
}

int32_t CiHidReportMaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return UnregisterPeer(static_cast<IHidReportFemale*>(aLocal));
}

int32_t CiHidReportMaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aStore;
    IHidReportFemale* peer = static_cast<IHidReportFemale*>(PeerSide());
    switch (aMethod.iNumber) {
    case 1: {
        const THidDevice* argument1 = RecordOf<THidDevice>(aArguments[0], aStore);
        return peer->RegisterDevice(this, argument1);
    }
    case 2: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        return peer->UnregisterDevice(this, argument1);
    }
    case 3: {
        const THidReport* argument1 = RecordOf<THidReport>(aArguments[0], aStore);
        return peer->Report(this, argument1);
    }
    default: return KReflectionNotSent;
    }
}

int32_t CiRouteConstructorFemaleProxy::RegisterPeer(IRouteConstructorMale* aPeer) {
    StorePeer(aPeer);
    return 0;
}

int32_t CiRouteConstructorFemaleProxy::UnregisterPeer(IRouteConstructorMale*) {
    ForgetPeer();
    return 0;
}

int32_t CiRouteConstructorFemaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return static_cast<IRouteConstructorMale*>(aLocal)->RegisterPeer(this);
}

int32_t CiRouteConstructorFemaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return static_cast<IRouteConstructorMale*>(aLocal)->UnregisterPeer(this);
}

int32_t CiRouteConstructorFemaleProxy::ConstructRoute(IRouteConstructorMale* aCaller, uint16_t aArgument1, const uint32_t* aArgument2, TList<uint32_t> aArgument3, uint32_t aArgument4, TList<TRouteOption> aArgument5) {
    (void)aCaller;
    return SendNumber(1, {IntValue(aArgument1), OptionalValue(aArgument2, [&](const uint32_t& aItem1) { return IntValue(aItem1); }), ListValue(aArgument3, [&](const uint32_t& aItem1) { return IntValue(aItem1); }), IntValue(aArgument4), ListValue(aArgument5, [&](const TRouteOption& aItem1) { return ToValue(aItem1); })});
}

int32_t CiRouteConstructorFemaleProxy::ClearRoute(IRouteConstructorMale* aCaller, uint16_t aArgument1) {
    (void)aCaller;
    return SendNumber(2, {IntValue(aArgument1)});
}

int32_t CiRouteConstructorFemaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aStore;
    IRouteConstructorMale* peer = static_cast<IRouteConstructorMale*>(PeerSide());
    switch (aMethod.iNumber) {
    case 3: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        uint16_t argument2;
        argument2 = IntOf<uint16_t>(aArguments[1]);
        return peer->RouteConstructed(this, argument1, argument2);
    }
    case 4: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        uint8_t argument2;
        argument2 = IntOf<uint8_t>(aArguments[1]);
        uint32_t argument3;
        argument3 = IntOf<uint32_t>(aArguments[2]);
        return peer->RouteStatus(this, argument1, argument2, argument3);
    }
    case 5: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        const uint16_t* argument2;
        argument2 = OptionalOf<uint16_t>(aArguments[1], aStore, [&](const TValue& aValue1, uint16_t& aOut1) { aOut1 = IntOf<uint16_t>(aValue1); });
        uint8_t argument3;
        argument3 = IntOf<uint8_t>(aArguments[2]);
        return peer->RouteBuilt(this, argument1, argument2, argument3);
    }
    case 6: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        return peer->RouteCleared(this, argument1);
    }
    default: return KReflectionNotSent;
    }
}

int32_t CiRouteConstructorMaleProxy::RegisterPeer(IRouteConstructorFemale* aPeer) {
    if (StorePeer(aPeer)) aPeer->RegisterPeer(this);
    return 0;
}

int32_t CiRouteConstructorMaleProxy::UnregisterPeer(IRouteConstructorFemale*) {
    IRouteConstructorFemale* peer = static_cast<IRouteConstructorFemale*>(PeerSide());
    if (!peer) return 0;
    peer->UnregisterPeer(this);
    ForgetPeer();
    return 0;
}

int32_t CiRouteConstructorMaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return RegisterPeer(static_cast<IRouteConstructorFemale*>(aLocal));
}

int32_t CiRouteConstructorMaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return UnregisterPeer(static_cast<IRouteConstructorFemale*>(aLocal));
}

int32_t CiRouteConstructorMaleProxy::RouteConstructed(IRouteConstructorFemale* aCaller, uint16_t aArgument1, uint16_t aArgument2) {
    (void)aCaller;
    return SendNumber(3, {IntValue(aArgument1), IntValue(aArgument2)});
}

int32_t CiRouteConstructorMaleProxy::RouteStatus(IRouteConstructorFemale* aCaller, uint16_t aArgument1, uint8_t aArgument2, uint32_t aArgument3) {
    (void)aCaller;
    return SendNumber(4, {IntValue(aArgument1), IntValue(aArgument2), IntValue(aArgument3)});
}

int32_t CiRouteConstructorMaleProxy::RouteBuilt(IRouteConstructorFemale* aCaller, uint16_t aArgument1, const uint16_t* aArgument2, uint8_t aArgument3) {
    (void)aCaller;
    return SendNumber(5, {IntValue(aArgument1), OptionalValue(aArgument2, [&](const uint16_t& aItem1) { return IntValue(aItem1); }), IntValue(aArgument3)});
}

int32_t CiRouteConstructorMaleProxy::RouteCleared(IRouteConstructorFemale* aCaller, uint16_t aArgument1) {
    (void)aCaller;
    return SendNumber(6, {IntValue(aArgument1)});
}

int32_t CiRouteConstructorMaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aStore;
    IRouteConstructorFemale* peer = static_cast<IRouteConstructorFemale*>(PeerSide());
    switch (aMethod.iNumber) {
    case 1: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        const uint32_t* argument2;
        argument2 = OptionalOf<uint32_t>(aArguments[1], aStore, [&](const TValue& aValue1, uint32_t& aOut1) { aOut1 = IntOf<uint32_t>(aValue1); });
        TList<uint32_t> argument3;
        argument3 = ListOf<uint32_t>(aArguments[2], aStore, [&](const TValue& aValue1, uint32_t& aOut1) { aOut1 = IntOf<uint32_t>(aValue1); });
        uint32_t argument4;
        argument4 = IntOf<uint32_t>(aArguments[3]);
        TList<TRouteOption> argument5;
        argument5 = ListOf<TRouteOption>(aArguments[4], aStore, [&](const TValue& aValue1, TRouteOption& aOut1) { FromValue(aValue1, aOut1, aStore); });
        return peer->ConstructRoute(this, argument1, argument2, argument3, argument4, argument5);
    }
    case 2: {
        uint16_t argument1;
        argument1 = IntOf<uint16_t>(aArguments[0]);
        return peer->ClearRoute(this, argument1);
    }
    default: return KReflectionNotSent;
    }
}

int32_t CiSettingFemaleProxy::RegisterPeer(ISettingMale* aPeer) {
    StorePeer(aPeer);
    return 0;
}

int32_t CiSettingFemaleProxy::UnregisterPeer(ISettingMale*) {
    ForgetPeer();
    return 0;
}

int32_t CiSettingFemaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return static_cast<ISettingMale*>(aLocal)->RegisterPeer(this);
}

int32_t CiSettingFemaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return static_cast<ISettingMale*>(aLocal)->UnregisterPeer(this);
}

int32_t CiSettingFemaleProxy::SetSetting(ISettingMale* aCaller, uint8_t aArgument1, uint32_t aArgument2, const TSettingValue* aArgument3) {
    if (!aArgument3) return KReflectionCoding;
    (void)aCaller;
    return SendNumber(5, {IntValue(aArgument1), IntValue(aArgument2), ToValue(*aArgument3)});
}

int32_t CiSettingFemaleProxy::GetSetting(ISettingMale* aCaller, uint8_t aArgument1, uint32_t aArgument2) {
    (void)aCaller;
    return SendNumber(6, {IntValue(aArgument1), IntValue(aArgument2)});
}

int32_t CiSettingFemaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aStore;
    ISettingMale* peer = static_cast<ISettingMale*>(PeerSide());
    switch (aMethod.iNumber) {
    case 7: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        uint32_t argument2;
        argument2 = IntOf<uint32_t>(aArguments[1]);
        const TSettingValue* argument3 = RecordOf<TSettingValue>(aArguments[2], aStore);
        return peer->SettingValue(this, argument1, argument2, argument3);
    }
    case 4: {
        return peer->SettingsChanged(this);
    }
    default: return KReflectionNotSent;
    }
}

int32_t CiSettingMaleProxy::RegisterPeer(ISettingFemale* aPeer) {
    if (StorePeer(aPeer)) aPeer->RegisterPeer(this);
    return 0;
}

int32_t CiSettingMaleProxy::UnregisterPeer(ISettingFemale*) {
    ISettingFemale* peer = static_cast<ISettingFemale*>(PeerSide());
    if (!peer) return 0;
    peer->UnregisterPeer(this);
    ForgetPeer();
    return 0;
}

int32_t CiSettingMaleProxy::PairWithLocal(IInterfaceSide* aLocal) {
    return RegisterPeer(static_cast<ISettingFemale*>(aLocal));
}

int32_t CiSettingMaleProxy::UnpairFromLocal(IInterfaceSide* aLocal) {
    return UnregisterPeer(static_cast<ISettingFemale*>(aLocal));
}

int32_t CiSettingMaleProxy::SettingValue(ISettingFemale* aCaller, uint8_t aArgument1, uint32_t aArgument2, const TSettingValue* aArgument3) {
    if (!aArgument3) return KReflectionCoding;
    (void)aCaller;
    return SendNumber(7, {IntValue(aArgument1), IntValue(aArgument2), ToValue(*aArgument3)});
}

int32_t CiSettingMaleProxy::SettingsChanged(ISettingFemale* aCaller) {
    (void)aCaller;
    return SendNumber(4, {});
}

int32_t CiSettingMaleProxy::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {
    (void)aStore;
    ISettingFemale* peer = static_cast<ISettingFemale*>(PeerSide());
    switch (aMethod.iNumber) {
    case 5: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        uint32_t argument2;
        argument2 = IntOf<uint32_t>(aArguments[1]);
        const TSettingValue* argument3 = RecordOf<TSettingValue>(aArguments[2], aStore);
        return peer->SetSetting(this, argument1, argument2, argument3);
    }
    case 6: {
        uint8_t argument1;
        argument1 = IntOf<uint8_t>(aArguments[0]);
        uint32_t argument2;
        argument2 = IntOf<uint32_t>(aArguments[1]);
        return peer->GetSetting(this, argument1, argument2);
    }
    default: return KReflectionNotSent;
    }
}

} // namespace generated

CInterfaceProxy* NewProxy(uint16_t aInterface, int32_t aRole) {
    const bool female = aRole == EFemale;
    switch (aInterface) {
    case 34:
        if (female) return new generated::CiPositioningSensorFemaleProxy();
        return new generated::CiPositioningSensorMaleProxy();
    case 40:
        if (female) return new generated::CiSettingsFemaleProxy();
        return new generated::CiSettingsMaleProxy();
    case 67:
        if (female) return new generated::CiAuthenticationFemaleProxy();
        return new generated::CiAuthenticationMaleProxy();
    case 68:
        if (female) return new generated::CiFeatureFemaleProxy();
        return new generated::CiFeatureMaleProxy();
    case 69:
        if (female) return new generated::CiCallControlFemaleProxy();
        return new generated::CiCallControlMaleProxy();
    case 70:
        if (female) return new generated::CiFocusFemaleProxy();
        return new generated::CiFocusMaleProxy();
    case 71:
        if (female) return new generated::CiLocationFemaleProxy();
        return new generated::CiLocationMaleProxy();
    case 72:
        if (female) return new generated::CiLocationCategoryFemaleProxy();
        return new generated::CiLocationCategoryMaleProxy();
    case 73:
        if (female) return new generated::CiLocationStorageFemaleProxy();
        return new generated::CiLocationStorageMaleProxy();
    case 74:
        if (female) return new generated::CiRouteFemaleProxy();
        return new generated::CiRouteMaleProxy();
    case 75:
        if (female) return new generated::CiRouteInstructionFemaleProxy();
        return new generated::CiRouteInstructionMaleProxy();
    case 77:
        if (female) return new generated::CiHidReportFemaleProxy();
        return new generated::CiHidReportMaleProxy();
    case 78:
        if (female) return new generated::CiRouteConstructorFemaleProxy();
        return new generated::CiRouteConstructorMaleProxy();
    case 80:
        if (female) return new generated::CiSettingFemaleProxy();
        return new generated::CiSettingMaleProxy();
    default: return nullptr;
    }
}

} // namespace reflection
