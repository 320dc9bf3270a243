// The online services' requests and request handlers as the server request
// task runs them: a request of the request core seen through MServerRequest,
// and a handler of its reply kind, registered with the environment's online
// services, seen through MServerRequestHandler. The task flows install the
// factory that makes them (AddTaskScreenClasses).
#pragma once
#include <cstdint>

#include "tasks/ServerRequest.h"

class CHttpRequestHandler;
class CRequest;

// A request of the request core (not owned).
class TOnlineRequest : public MServerRequest {
public:
    explicit TOnlineRequest(CRequest& aRequest) : iRequest(aRequest) {}
    int32_t ReplyKind() const override;
    void SetReplyKind(int32_t aKind) override;
    // The task's mode 2 asks for failures to be shown: the request core's
    // display kind 1 (its kind 2 keeps every failure silent).
    void SetErrorMode(int32_t aMode) override;
    // The request core keeps no result of a run in the request itself.
    void ClearResult() override {}
    CRequest& Request() { return iRequest; }

private:
    CRequest& iRequest;
};

// Makes the request core's handler of a reply kind (1 to 4, and 5 for a
// back-end request, run by the environment's back end); null for another
// kind.
MServerRequestHandler* NewOnlineRequestHandler(int32_t aReplyKind);
