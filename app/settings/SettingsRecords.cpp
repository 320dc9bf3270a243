#include "app/settings/SettingsRecords.h"

#include <algorithm>
#include <iterator>

#include "foundation/stream/SerialStream.h"

void TLocationList::Reset() {
    iCount = 0;
    for (auto& item : iItems) item.Reset();
}

void TLocationList::ForgetChecks() {
    for (auto& item : iItems) item.iOnMap = 0;
}

void TBluetoothDevice::Reset() {
    iName.SetLength(0);
    iAddress.SetLength(0);
    iClass = 0;
    iExtra = 0;
}

void TBluetoothDevice::Serialize(CSerialStream& aStream, int32_t /*aBlockNumber*/) {
    aStream.Des(iName);
    aStream.Des(iAddress);
    aStream.Int(iClass);
}

void TPairedPhones::Reset() {
    iCount = 0;
    for (auto& a : iAddress) a.SetLength(0);
}

void TPairedPhones::Serialize(CSerialStream& aStream, int32_t aBlockNumber, TBluetoothDevice& aPhone) {
    aPhone.Serialize(aStream, aBlockNumber);
    aStream.IntInRange(iCount, 0, KMax);
    for (int32_t i = 0; i < iCount && !aStream.Error(); ++i) aStream.Des(iAddress[i]);
}

void TServicesRecords::Reset() {
    iServiceDirectory.SetLength(0);
    iIdentity.SetLength(0);
    iSecondText.SetLength(0);
    std::fill(std::begin(iServiceStates), std::end(iServiceStates), 0);
    std::fill(std::begin(iOnline), std::end(iOnline), 0);
    std::fill(std::begin(iConnection), std::end(iConnection), 0);
    std::fill(std::begin(iCountry), std::end(iCountry), 0);
    ResetServicesRecord();
    iHistoryCount = 0;
    for (auto& h : iHistory) h.SetLength(0);
    iDirectoryDropped = 0;
}

void TServicesRecords::ResetServicesRecord() { std::fill(std::begin(iServices), std::end(iServices), 0); }

void TServicesRecords::SerializeStates(CSerialStream& aStream, int32_t /*aBlockNumber*/) {
    int32_t count = KStates;
    aStream.IntInRange(count, 0, KStates);
    for (int32_t i = 0; i < count && !aStream.Error(); ++i) aStream.Int(iServiceStates[i]);
}

void TServicesRecords::SerializeOnline(CSerialStream& aStream) {
    for (auto& v : iOnline) aStream.Int(v);
}

// The older layout lacks the last two values.
void TServicesRecords::SerializeConnection(CSerialStream& aStream, int32_t aOlderLayout) {
    const int32_t n = aOlderLayout ? 2 : 4;
    for (int32_t i = 0; i < n; ++i) aStream.Int(iConnection[i]);
}

// Variant 2 is the live record; variants 0 and 1 are older layouts read into
// a scratch record that is dropped.
void TServicesRecords::SerializeServices(CSerialStream& aStream, int32_t aVariant) {
    if (aVariant == 2) {
        for (auto& v : iServices) aStream.Int(v);
        return;
    }
    int32_t scratch[6] = {};
    const int32_t n = aVariant == 0 ? 4 : 5;
    for (int32_t i = 0; i < n; ++i) aStream.Int(scratch[i]);
}

void TServicesRecords::AdoptIdentity(const Tdes& aIdentity) {
    iIdentity.Copy(aIdentity);
    iSecondText.SetLength(0);
    // log-on advance for service 2, the other services invalidated
    for (int32_t i = 0; i < KStates; ++i) iServiceStates[i] = i == 2 ? iServiceStates[i] + 1 : 0;
}

void TPeerRecords::SerializeMarks(CSerialStream& aStream) {
    aStream.IntInRange(iMarkCount, 0, KMarks);
    for (int32_t i = 0; i < iMarkCount && !aStream.Error(); ++i) aStream.Int(iMarks[i]);
}
