// COSALActiveViewer (gadget 124), the wait dialog: a busy question that
// stays while an active object works and closes by itself when the object
// is idle; Select cancels the object (the dialog closes on the next frame);
// without an object it closes after 45 s. Back does not close it. Screens
// open it with a TParamsOSALActiveViewer, and the traffic screens derive
// their waiting screen from it.
#pragma once
#include <cstdint>

#include "ui/generic/QueryDialog.h"

class COSALActive;

class TParamsOSALActiveViewer : public TParamsQueryGadget {
public:
    using TRecordBase = TParamsQueryGadget;
    COSALActive* iActive = nullptr;  // watched, not owned; null none
    int32_t iOptionWords[2] = {};
    int32_t iValue = 0;
    int32_t iRequestKind = 0;
};

class COSALActiveViewer : public CGenericQueryGadget {
public:
    static constexpr int32_t KGadgetNumber = 124;
    static constexpr int32_t KTimeOutMs = 45000;

    explicit COSALActiveViewer(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsOSALActiveViewer); }
    void Update() override;
    int32_t HandleCommand(int32_t aCode) override;

    TParamsOSALActiveViewer* Record() const { return iRecord; }
    int64_t StartTime() const { return iStartTime; }

private:
    TParamsOSALActiveViewer* iRecord = nullptr;  // the opener's
};
