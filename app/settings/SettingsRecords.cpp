#include "app/settings/SettingsRecords.h"

#include <algorithm>
#include <iterator>

#include "foundation/stream/SerialStream.h"
#include "services/directory/ServiceDiscovery.h"

void TServicesRecords::SerializeDirectory(CSerialStream& aStream) {
    if (!aStream.IsWriting()) {
        int32_t length = 0;
        aStream.Int(length);
        if (aStream.Error()) return;
        if (length < 0 || length > aStream.BytesLeft()) {
            aStream.SetError(CSerialStream::KErrOverrun);
            return;
        }
        iServiceDirectory.assign(size_t(length), '\0');
        if (length > 0) aStream.Bytes(iServiceDirectory.data(), length);
        if (aStream.Error()) {
            iServiceDirectory.clear();
            return;
        }
        if (iDirectory && !iDirectory->HasText() && length > 0)
            iDirectory->SetText(reinterpret_cast<const uint8_t*>(iServiceDirectory.data()), length);
        return;
    }
    if (iDirectory && iDirectory->HasText()) iServiceDirectory = iDirectory->Text();
    int32_t length = int32_t(iServiceDirectory.size());
    aStream.Int(length);
    if (length > 0) aStream.Bytes(iServiceDirectory.data(), length);
}

void TServicesRecords::SerializeClientParameters(CSerialStream& aStream, int32_t aMarker) {
    if (aStream.IsWriting() && iClientParameters) iClientParameters->GetFlags(iParameterFlags);
    CClientParameterManager::SerializeFlags(aStream, aMarker, iParameterFlags);
    if (!aStream.IsWriting() && !aStream.Error() && iClientParameters) iClientParameters->SetFlags(iParameterFlags);
}

void TServicesRecords::DropDirectory() {
    iServiceDirectory.clear();
    iDirectoryDropped = 1;
    if (iDirectory) iDirectory->Clear();
}

void TServicesRecords::Reset() {
    iServiceDirectory.clear();
    for (auto& flags : iParameterFlags) flags = TClientParameterFlags{};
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
