// What the server request task needs of an online request and of the
// handler that runs it: the online services' request core implements these
// for its requests and request handlers, and installs the factory that
// makes a handler for a request's reply kind.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"

class COSALActive;
class CGameEnvironment;

// Request handler statuses the task reads (the request core's numbering).
constexpr int32_t KRequestStatusRunning = 1;       // also: succeeded
constexpr int32_t KRequestStatusCancelled = 2;
constexpr int32_t KRequestStatusNotAvailable = 16;  // no handler for the request
// The handler's error-display states: 1 nothing to show, 2 the failure is
// to be shown on the error screen.
constexpr int32_t KErrorDisplayNone = 1;
constexpr int32_t KErrorDisplayShow = 2;

class MServerRequest {
public:
    virtual ~MServerRequest() = default;
    // The reply kind, 1 to 5, which chooses the handler type.
    virtual int32_t ReplyKind() const = 0;
    virtual void SetReplyKind(int32_t aKind) = 0;
    // 2: a failure is shown to the user.
    virtual void SetErrorMode(int32_t aMode) = 0;
    // Empties the result text and forgets the reply of a previous run.
    virtual void ClearResult() = 0;
};

class MServerRequestHandler {
public:
    virtual ~MServerRequestHandler() = default;
    // Joins the environment's scheduler and services, once after creation.
    virtual void Register(CGameEnvironment& aEnvironment) = 0;
    // 1 sent or queued; 0 refused at once (busy, no connection).
    virtual int32_t SendRequest(MServerRequest& aRequest) = 0;
    // The object that works while the request runs: idle when it has ended.
    virtual COSALActive* ActiveObject() = 0;
    virtual int32_t Status() const = 0;
    virtual int32_t Detail() const = 0;
    virtual int32_t ErrorDisplayState() const = 0;
    virtual void SetErrorDisplayState(int32_t aState) = 0;
    // The reply, which the caller then owns (null when there is none).
    virtual CBase* TakeReply() = 0;
    // Before the handler is deleted.
    virtual void Close() = 0;
};

// Makes a handler for a reply kind; null for a kind it has none for.
using TServerRequestHandlerFactory = MServerRequestHandler* (*)(int32_t aReplyKind);
void SetServerRequestHandlerFactory(TServerRequestHandlerFactory aFactory);
// Null when no factory is installed or it makes none.
MServerRequestHandler* CreateServerRequestHandler(int32_t aReplyKind);
