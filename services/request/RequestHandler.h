// The request handlers: each runs one online request at a time from start
// to end on the scheduler. It waits for the prerequisites, borrows an HTTP
// transfer, waits until the data link is usable, starts the transfer and
// polls it every 250 ms, turns the reply into a reply object, lets the
// request's verifier check it, and leaves the outcome for its owner: idle
// with status 1 and a reply to take, or idle with a failure status and a
// detail number. A failure also fills the error record, tells the request's
// error handler, is shown to the user or not by the request's
// error-display kind, and appends an entry to the error report file.
//
//   type 1  CHttpRequestHandler             the body wrapped as one text argument
//   type 2  CHttpRequestXMsgReplyHandler    an XMsg reply
//   type 3  CXMsgRequestHandler             an XMsg reply; 407 renews the session
//   type 4  CXMsgRequestHttpReplyHandler    the body wrapped (or streamed)
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"
#include "foundation/text/Tdes.h"
#include "services/common/OnlineCodes.h"
#include "services/transfer/AsyncHttpRequest.h"

class CAsyncHttpRequest;
class CRequest;
class CXMsgReply;
class MServicesHost;

// The handler's error record: a message string number (-1 none) and two texts.
struct TRequestError {
    int32_t iStringNumber = -1;
    Tbuf<256> iPrimary;
    Tbuf<256> iSecondary;
    void Clear() {
        iStringNumber = -1;
        iPrimary.SetLength(0);
        iSecondary.SetLength(0);
    }
};

class CRequestHandler : public COSALActive {
public:
    static constexpr int32_t KPollMs = 250;
    // A session renewal (reply status 407) is tried this often per request
    // sent by the owner; a server that answers 407 every time then fails
    // the request instead of renewing for ever.
    static constexpr int32_t KMaxRenewals = 2;

    ~CRequestHandler() override;
    Tptr Name() const override { return Tptr("CRequestHandler"); }
    void DoCancel() override;

    // Once after creation: keeps the owner and joins its scheduler.
    void Register(MServicesHost& aOwner);
    // The prerequisites release a queued handler: 1 started, 0 failed.
    using COSALActive::Resume;
    int32_t Resume(CRequest& aRequest, bool aReset);
    // Stops a running exchange (status 2) or drops an untaken reply.
    void Reset();
    // Before the owner deletes the handler.
    void Close();
    virtual void Finish(int32_t aStatus, int32_t aDetail, bool aQuiet);
    void WriteErrorReport(bool aShown);

    // ---- the outcome
    bool IsIdle() const { return !IsActive(); }
    int32_t Status() const { return iStatus; }
    int32_t Detail() const { return iDetail; }
    const TRequestError& Error() const { return iError; }
    CXMsgReply* Reply() const { return iReply; }
    CXMsgReply* TakeReply();  // the owner's to delete
    bool IsWaitingForPrerequisites() const { return iWaitingForPrerequisites != 0; }
    // The request of the exchange under way (none once it ended).
    CRequest* Request() const { return iRequest; }
    // The prerequisites pass on the error texts of their own failed step.
    void SetErrorTexts(const TRequestError& aError) { iError = aError; }
    int32_t iErrorScreenMarker = 0;  // 1: the texts wait in the error screen, then 2

protected:
    CRequestHandler() = default;
    virtual void WriteResponseToReport(TByteBuffer& aOut) = 0;
    virtual void CancelTransfer() = 0;
    virtual void Release() = 0;
    virtual int32_t StartTransfer(CRequest& aRequest) = 0;
    virtual void OnError(int32_t aStatus, int32_t aDetail) = 0;
    void DropExchange();

    MServicesHost* iOwner = nullptr;
    CRequest* iRequest = nullptr;
    TRequestError iError;
    int32_t iCancelling = 0;
    int32_t iFinishing = 0;
    int32_t iWaitingForPrerequisites = 0;
    int32_t iServiceNumber = 0;
    CXMsgReply* iReply = nullptr;
    int32_t iStatus = ERequestRunning;
    int32_t iDetail = 0;
};

class CHttpRequestHandler : public CRequestHandler, public MAsyncHttpRequestStream {
public:
    CHttpRequestHandler() = default;
    ~CHttpRequestHandler() override;

    // 1 sent or queued, 0 refused or failed at once.
    int32_t SendRequest(CRequest& aRequest);
    void RunL() override;

    // MAsyncHttpRequestStream: passed on to the request's stream.
    bool Write(const uint8_t* aBytes, int32_t aLength) override;
    int32_t ExtraBufferSize() override;

    // The (status, detail) of a transfer's result, and the handler status
    // of an XMsg reply status.
    static void MapTransferResult(int32_t aResult, int32_t aService, int32_t& aStatus, int32_t& aDetail);
    static int32_t MapReplyStatus(int32_t aReplyStatus);

protected:
    void WriteResponseToReport(TByteBuffer& aOut) override;
    void CancelTransfer() override;
    void Release() override;
    int32_t StartTransfer(CRequest& aRequest) override;
    void OnError(int32_t aStatus, int32_t aDetail) override;
    virtual void AttachRequest(CRequest& aRequest) { iAttachedRequest = &aRequest; }
    virtual CXMsgReply* CreateReply(const uint8_t* aBytes, int32_t aLength);
    virtual void OnReply(CXMsgReply& aReply);
    virtual void Resend();
    CXMsgReply* ParseXMsgReply(const uint8_t* aBytes, int32_t aLength);
    // The body as a reply of status 0 with one string argument.
    CXMsgReply* WrapBody(const uint8_t* aBytes, int32_t aLength);

    int32_t iRenewals = 0;
    int32_t iResending = 0;

private:
    void BeginTransfer();
    void ReplyStep(const uint8_t* aBytes, int32_t aLength);
    void ReturnTransfer();

    CAsyncHttpRequest* iTransfer = nullptr;  // lent by the pool
    CRequest* iAttachedRequest = nullptr;
    int32_t iWaitingForLink = 0;
};

class CHttpRequestXMsgReplyHandler : public CHttpRequestHandler {
protected:
    CXMsgReply* CreateReply(const uint8_t* aBytes, int32_t aLength) override {
        return ParseXMsgReply(aBytes, aLength);
    }
};

class CXMsgRequestHandler : public CHttpRequestHandler {
protected:
    CXMsgReply* CreateReply(const uint8_t* aBytes, int32_t aLength) override;
    virtual CXMsgReply* MakeReply(const uint8_t* aBytes, int32_t aLength) { return ParseXMsgReply(aBytes, aLength); }
};

class CXMsgRequestHttpReplyHandler : public CXMsgRequestHandler {
protected:
    CXMsgReply* MakeReply(const uint8_t* aBytes, int32_t aLength) override { return WrapBody(aBytes, aLength); }
};

// aText without leading and trailing blanks and tabs, into aOut (an error
// text a failure reply gave).
void CopyTrimmed(const Tptr& aText, Tdes& aOut);

// The report's time stamp: "%04d-%02d-%02dT%02d:%02d:%02dZ" of the UTC
// clock, " (unreliable)" behind it unless the quality is 5 or 6; the epoch
// for quality 2.
class TDateTime;
void FormatReportTimestamp(const TDateTime& aTime, int32_t aQuality, char* aOut, int32_t aSize);

// A handler of the request type (1 to 4); none for another type or when
// memory ran out. Back-end requests (type 5) have their own handler.
CHttpRequestHandler* CreateRequestHandler(int32_t aType);
