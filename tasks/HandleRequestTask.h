// CTask_HandleRequest (gadget 136): runs one online request while a wait
// screen is shown, and shows the online services' error screen when the
// request fails in a way that is to be shown. The opener fills a
// TParamsTaskHandleRequest with the request, opens the task, and reads the
// status, the detail code and the reply from the record when it closes.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "screens/preferences/StartScreen.h"
#include "tasks/ProceduralGadget.h"
#include "tasks/ServerRequest.h"

class TParamsTaskHandleRequest {
public:
    static constexpr int32_t KTextBusyConnecting = 1201;  // StrBusyConnecting

    TParamsTaskHandleRequest() = default;
    TParamsTaskHandleRequest(const TParamsTaskHandleRequest&) = delete;
    TParamsTaskHandleRequest& operator=(const TParamsTaskHandleRequest&) = delete;
    virtual ~TParamsTaskHandleRequest();
    // Ready for a run: the request's reply kind 0 (the opener sets it
    // afterwards), its result emptied, status 1, the message (-1 gives
    // StrBusyConnecting), extra text, kind and value, the option words 0,
    // and the reply of a previous run deleted.
    virtual void Set(int32_t aKind, const char* aExtraText, int32_t aMessageText, int32_t aValue);
    virtual MServerRequest* Request() { return iRequest; }

    MServerRequest* iRequest = nullptr;  // not owned
    int32_t iStatus = KRequestStatusRunning;
    int32_t iDetail = 0;
    int32_t iMessageText = KTextBusyConnecting;
    Tbuf<256> iExtraText;
    int32_t iValue = 0;
    int32_t iShowErrors = 0;
    int32_t iOptionWords[2] = {};
    int32_t iKind = 0;
    // A download shows how far it is: the wait dialog's bar follows the
    // value (0 to 100, not owned) while the flag is set.
    int32_t iShowProgress = 0;
    int32_t* iProgress = nullptr;
    CBase* iReply = nullptr;  // owned
};

// The record of a request to the online services' back end: a result word
// and a result text of its own, cleared by Set.
class TParamsTaskHandleAmbroskRequest : public TParamsTaskHandleRequest {
public:
    using TRecordBase = TParamsTaskHandleRequest;
    void Set(int32_t aKind, const char* aExtraText, int32_t aMessageText, int32_t aValue) override;
    int32_t iResultWord = 0;
    Tbuf<256> iResultText;
};

class CTask_HandleRequest : public CProceduralGadget {
public:
    static constexpr int32_t KGadgetNumber = 136;
    enum : int32_t { KStepRequest = 12060100, KStepError = 12060101 };
    static constexpr int32_t KWaitGadget = 124;
    static constexpr int32_t KErrorGadget = 125;

    explicit CTask_HandleRequest(CGameEnvironment* aEnvironment);
    ~CTask_HandleRequest() override;

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsTaskHandleRequest); }
    void Step(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;
    // Hands status, detail and reply to the record and ends the handler.
    void Close() override;

    TParamsOSALActiveViewer& WaitRecord() { return iWait; }
    MServerRequestHandler* Handler() const { return iHandler; }

private:
    void ReleaseHandler();

    TParamsTaskHandleRequest* iRecord = nullptr;  // the opener's
    MServerRequestHandler* iHandler = nullptr;    // owned for the run
    TParamsOSALActiveViewer iWait;
    Tbuf<256> iWaitText;
};
