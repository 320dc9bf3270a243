// The RDS-TMC source: its provider (CTrafficProviderRDS), which turns the
// tuner's traffic messages into event batches for the incident store, and
// the incident text generators: the plain one of the online sources
// (CGPRSTIGenerator), the one of the sources with PXLR references, which
// names the roads at the ends of the location (CPXLRTIGenerator), and the
// RDS-TMC one, which writes the description from the TMC event phrases
// with their quantities in the user's units (CRDSTMCTIGenerator).
#pragma once
#include <cstdint>
#include <string>

#include "traffic/receiver/RdsTmcTuner.h"
#include "traffic/sources/TrafficSource.h"
#include "traffic/store/TrafficCallbacks.h"

class CTrafficEvent;

// Fills an event from a record of a traffic message.
void EventFromRecord(const TRdsIncidentRecord& aRecord, CTrafficEvent& aOut);

class CTrafficProviderRDS : public CTrafficProvider, public CPXMPMessageListener {
public:
    CTrafficProviderRDS(MTrafficEnvironment& aEnvironment, ITrafficManagerCallback& aCallback,
                        CTrafficInformationManager& aStore, IRDSTMCTuner& aTuner);
    ~CTrafficProviderRDS() override;
    Tptr Name() const override { return Tptr("CTrafficProviderRDS"); }
    void RunL() override;
    void CancelDetails() override {}
    void Cancel() override {}
    void Refresh() override { iLastUpdate = 0; }
    void Stop() override {}
    int32_t UpdateArea(int32_t, int32_t, int32_t) override { return 0; }
    void RequestDetails(uint32_t aIncidentId) override;
    int32_t Status() override;
    void OnUpdateProcessed() override;
    int32_t IsSearching() override;
    void Start() override {}
    // ---- CPXMPMessageListener
    void OnMessage(const CPXMPMessage& aMessage) override;

private:
    IRDSTMCTuner& iTuner;
};

class CGPRSTIGenerator : public ITrafficIncidentGenerator {
public:
    explicit CGPRSTIGenerator(MTrafficEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}
    void GenerateText(CTrafficIncident& aIncident, const TTrafficIncidentDetails& aDetails) override;

protected:
    // The names of the roads at the first and at the last node.
    void PlaceNames(const CTrafficIncident& aIncident, TTrafficIncidentDetails& aDetails);
    MTrafficEnvironment& iEnvironment;
};

class CPXLRTIGenerator : public CGPRSTIGenerator {
public:
    using CGPRSTIGenerator::CGPRSTIGenerator;
    void GenerateText(CTrafficIncident& aIncident, const TTrafficIncidentDetails& aDetails) override;
};

class CRDSTMCTIGenerator : public CGPRSTIGenerator {
public:
    using CGPRSTIGenerator::CGPRSTIGenerator;
    void GenerateText(CTrafficIncident& aIncident, const TTrafficIncidentDetails& aDetails) override;
    // The quantity of an entry as text (types 0 to 12; else empty).
    std::string QuantityText(int32_t aType, int32_t aValue, int32_t aExponent);
    // A phrase with its quantity bracket filled (or removed for types above 12).
    std::string SubstituteQuantity(const std::string& aPhrase, int32_t aType, int32_t aValue, int32_t aExponent);
};
