// Two small dialogs of traffic on the generic query screen, which draws
// them; each only decides when it closes.
//
// CTrafficActiveViewer (gadget 232) waits while the traffic provider
// receives an update: it closes as soon as no update is in progress, and
// the select key cancels the provider's pending work first.
//
// CTrafficDeviceQueryGadget (gadget 246) is a notice about the traffic
// receiver or an external GPRS modem that closes by itself when the device
// situation changes: with a modem registered (for more than 12 seconds)
// when the screen opened, once no external modem is in use any more; else
// once a receiver or an external modem is marked attached, at once, or,
// when the opener asked to wait for the connection (the block's first data
// word), once the connection status is anything but 0.
#pragma once
#include <cstdint>

#include "ui/generic/WaitDialog.h"
#include "ui/generic/QueryDialog.h"

class CHardwareMonitor;

class CTrafficActiveViewer : public COSALActiveViewer {
public:
    static constexpr int32_t KGadgetNumber = 232;

    explicit CTrafficActiveViewer(CGameEnvironment* aEnvironment);
    static CGadget* New(CGameEnvironment& aEnvironment) { return new CTrafficActiveViewer(&aEnvironment); }

    void Update() override;
    int32_t HandleCommand(int32_t aCode) override;
};

class CTrafficDeviceQueryGadget : public CGenericQueryGadget {
public:
    static constexpr int32_t KGadgetNumber = 246;

    explicit CTrafficDeviceQueryGadget(CGameEnvironment* aEnvironment);
    static CGadget* New(CGameEnvironment& aEnvironment) { return new CTrafficDeviceQueryGadget(&aEnvironment); }

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsQueryGadget); }
    void Update() override;

    int32_t ModemRegistered() const { return iModemRegistered; }
    // The closing rules, applied after each update: 1 when the screen closes.
    int32_t ShouldClose();

protected:
    // The connection status evaluator's state (3: a modem registered for
    // more than 12 seconds; 0: no connection yet); -1 without one.
    virtual int32_t ConnectionStatus();

private:
    CHardwareMonitor* Monitor() const;
    // An external GPRS modem connection in use (its open count above 0),
    // null when none is.
    int32_t ExternalModemInUse(int32_t* aLinkState) const;
    int32_t AnyMarkedAttached() const;

    TParamsQueryGadget* iBlock = nullptr;
    int32_t iModemRegistered = 0;
};
