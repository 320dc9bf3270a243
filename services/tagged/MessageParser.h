// The reply parsers: each turns a reply body into the reply object of its
// request's reply kind (1 and 4 raw text, 2 and 3 an XMsg reply, 5 a binary
// tagged message), with a handler status and detail. The tagged parser
// also composes a back-end request's body: a flag byte, then the envelope.
// One shared instance of each, with a body buffer of 16,384 bytes: one body
// is composed or parsed at a time, on the scheduler's thread.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "services/common/ObjectContainer.h"
#include "services/tagged/OstragArg.h"

class CRequest;
struct TRequestError;

class CMessageParser {
public:
    static constexpr int32_t KBodySize = 16384;

    virtual ~CMessageParser() = default;
    // The reply object (the caller's to delete), or none; aStatus as the
    // request handlers count it, aDetail 0 unless stated. aData and aLength
    // come back past what was consumed.
    virtual CObjectContainer* Parse(const uint8_t*& aData, int32_t& aLength, int32_t& aStatus, TRequestError& aError,
                                    int32_t& aDetail) = 0;
    // The body to send: the buffer view unchanged for raw and XMsg requests.
    virtual Tptr ComposeBody(CRequest& aRequest, int32_t& aStatus);
    // The XMsg reply statuses as the parsers count them (600 is not success
    // here, unlike the request handlers' own mapping).
    static int32_t StatusOfReply(int32_t aReplyStatus);

protected:
    uint8_t iBody[KBodySize] = {};
    int32_t iBodyLength = 0;
};

class CRawMessageParser : public CMessageParser {
public:
    CObjectContainer* Parse(const uint8_t*& aData, int32_t& aLength, int32_t& aStatus, TRequestError& aError,
                            int32_t& aDetail) override;
};

class CXMsgMessageParser : public CMessageParser {
public:
    CObjectContainer* Parse(const uint8_t*& aData, int32_t& aLength, int32_t& aStatus, TRequestError& aError,
                            int32_t& aDetail) override;
};

class COstragMessageParser : public CMessageParser {
public:
    ~COstragMessageParser() override { delete iKept; }
    // A list's item 0, or a table whole, as a copy.
    CObjectContainer* Parse(const uint8_t*& aData, int32_t& aLength, int32_t& aStatus, TRequestError& aError,
                            int32_t& aDetail) override;
    Tptr ComposeBody(CRequest& aRequest, int32_t& aStatus) override;
    // After a list: a copy of the next item at each call; past the last
    // (and after a table) the kept message goes and the result is none.
    COstragMsg* NextMessage();

private:
    COstragMsg* iKept = nullptr;
    int32_t iNext = 0;
};

// The parser of the request's reply kind, or none for another kind.
CMessageParser* GetMessageParser(const CRequest& aRequest);
CRawMessageParser& RawMessageParser();
CXMsgMessageParser& XMsgMessageParser();
COstragMessageParser& OstragMessageParser();
