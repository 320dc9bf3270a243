#include "services/tagged/MessageParser.h"

#include "services/common/OnlineCodes.h"
#include "services/request/Request.h"
#include "services/request/RequestHandler.h"
#include "services/xmsg/XMsgReply.h"

int32_t CMessageParser::StatusOfReply(int32_t aReplyStatus) {
    return aReplyStatus == 600 ? int32_t(ERequestServerError) : CHttpRequestHandler::MapReplyStatus(aReplyStatus);
}

Tptr CMessageParser::ComposeBody(CRequest& /*aRequest*/, int32_t& aStatus) {
    aStatus = ERequestRunning;
    return Tptr(iBody, iBodyLength);
}

CObjectContainer* CRawMessageParser::Parse(const uint8_t*& aData, int32_t& aLength, int32_t& aStatus,
                                           TRequestError& /*aError*/, int32_t& aDetail) {
    aStatus = ERequestRunning;
    aDetail = 0;
    CXMsgReply* reply = nullptr;
    if (aLength > 0) {
        reply = new CXMsgReply();
        TXMsgArgument text;
        if (!reply || text.SetString(aData, aLength) != KErrNone || reply->AddArgumentCopy(text) != KErrNone) {
            delete reply;
            reply = nullptr;
            aStatus = ERequestClientError;
            aDetail = KDetailNoBuffer;
        }
    }
    aData += aLength > 0 ? aLength : 0;
    aLength = 0;
    return reply;
}

CObjectContainer* CXMsgMessageParser::Parse(const uint8_t*& aData, int32_t& aLength, int32_t& aStatus,
                                            TRequestError& aError, int32_t& aDetail) {
    aDetail = 0;
    CXMsgReply* reply = new CXMsgReply();
    if (!reply) {
        aStatus = ERequestClientError;
        aDetail = KDetailNoBuffer;
        return nullptr;
    }
    if (reply->ParseBuffer(aData, aLength) != KErrNone) {
        aStatus = ERequestServerError;
        return reply;
    }
    aStatus = StatusOfReply(reply->GetStatus());
    const int32_t count = reply->GetArgumentCount();
    bool texts = aStatus != ERequestRunning && (count == 1 || count == 2);
    for (int32_t i = 0; texts && i < count; ++i) texts = reply->GetArgument(i)->GetType() == TXMsgArgument::EString;
    if (texts) {
        CopyTrimmed(reply->GetArgument(0)->String(), aError.iPrimary);
        if (count == 2) CopyTrimmed(reply->GetArgument(1)->String(), aError.iSecondary);
    }
    aData += aLength;
    aLength = 0;
    return reply;
}

CObjectContainer* COstragMessageParser::Parse(const uint8_t*& aData, int32_t& aLength, int32_t& aStatus,
                                              TRequestError& /*aError*/, int32_t& aDetail) {
    delete iKept;
    iKept = nullptr;
    iNext = 0;
    aDetail = 0;
    if (aLength <= 0) {
        aStatus = ERequestServerError;
        aDetail = KDetailEmptyReply;
        return nullptr;
    }
    iKept = new COstragMsg();
    const uint8_t* end = iKept ? iKept->Decode(aData, aLength, true) : nullptr;
    COstragMsg* first = nullptr;
    if (end && iKept->Type() == COstragArg::EList && iKept->Count() > 0) {
        first = new COstragMsg();
        if (first && !first->CopyFrom(iKept->ItemAt(0))) {
            delete first;
            first = nullptr;
        }
        iNext = 1;
    } else if (end && iKept->Type() == COstragArg::ETable) {
        first = new COstragMsg();
        if (first && !first->CopyFrom(iKept)) {
            delete first;
            first = nullptr;
        }
        iNext = -1;
    }
    if (!first) {
        delete iKept;
        iKept = nullptr;
        aStatus = ERequestServerError;
        aDetail = KDetailBadTagged;
        return nullptr;
    }
    aStatus = ERequestRunning;
    aLength -= int32_t(end - aData);
    aData = end;
    return first;
}

COstragMsg* COstragMessageParser::NextMessage() {
    if (!iKept || iNext < 0 || iNext >= iKept->Count()) {
        delete iKept;
        iKept = nullptr;
        return nullptr;
    }
    COstragMsg* next = new COstragMsg();
    if (next && !next->CopyFrom(iKept->ItemAt(iNext))) {
        delete next;
        next = nullptr;
    }
    ++iNext;
    return next;
}

Tptr COstragMessageParser::ComposeBody(CRequest& aRequest, int32_t& aStatus) {
    aStatus = ERequestRunning;
    iBody[0] = 0;
    iBodyLength = 1;
    const COstragArg* envelope = aRequest.OutgoingEnvelope();
    if (envelope) {
        int32_t room = KBodySize - 1;
        iBodyLength = 1 + envelope->EncodeInPlace(iBody + 1, room);
    }
    return Tptr(iBody, iBodyLength);
}

CRawMessageParser& RawMessageParser() {
    static CRawMessageParser parser;
    return parser;
}

CXMsgMessageParser& XMsgMessageParser() {
    static CXMsgMessageParser parser;
    return parser;
}

COstragMessageParser& OstragMessageParser() {
    static COstragMessageParser parser;
    return parser;
}

CMessageParser* GetMessageParser(const CRequest& aRequest) {
    switch (aRequest.iRequestType) {
    case 1: case 4: return &RawMessageParser();
    case 2: case 3: return &XMsgMessageParser();
    case 5: return &OstragMessageParser();
    default: return nullptr;
    }
}
