// The numbers of the online layer under their names: the readers' and
// writers' failures, the HTTP transfer's results (its state word) and the
// request handlers' outcomes (status and detail).
#pragma once
#include <cstdint>

#include "foundation/active/Errors.h"

// ---- readers and writers
constexpr int32_t KErrMalformed = KErrArgument;  // a message or argument that does not read
constexpr int32_t KErrNoWireText = KErrBadInput;  // an argument with nothing to copy
constexpr int32_t KErrArgumentsFull = -9;         // 32 arguments already held

// ---- the HTTP transfer's state word
constexpr int32_t KTransferRunning = 1;
constexpr int32_t KTransferDone = 32;
constexpr int32_t KTransferNoSession = -1;       // no platform session
constexpr int32_t KTransferNoHost = -2;          // no connection to the host
constexpr int32_t KTransferHttpStatus = -6;      // another HTTP status, or no progress for the time-out
constexpr int32_t KTransferBroken = -7;          // the exchange broke off (a cut or refused reply)
constexpr int32_t KTransferNoBuffer = -8;        // no reply buffer, or the reply could not be expanded
constexpr int32_t KTransferCancelled = -9;
constexpr int32_t KTransferAlreadyRunning = -10;
constexpr int32_t KTransferStreamRefused = -14;
constexpr int32_t KTransferHttp401 = -15;
constexpr int32_t KTransferHttp402 = -16;
constexpr int32_t KTransferHttp403 = -17;
constexpr int32_t KTransferHttp500 = -18;
constexpr int32_t KTransferInterface = -19;      // the HTTP library itself failed
constexpr int32_t KTransferNotStarted = -20;

// ---- request handler statuses
enum TRequestStatus : int32_t {
    ERequestRunning = 1,      // also: succeeded
    ERequestCancelled = 2,
    ERequestTransferFailed = 3,
    ERequestSessionExpired = 4,
    ERequestNotAuthorised = 5,
    ERequestForbidden = 6,
    ERequestExpired = 7,
    ERequestNoTransfer = 8,
    ERequestServerFailure = 9,
    ERequestServerError = 10,
    ERequestClientError = 11,
    ERequestConnectionFailed = 12,
    ERequestConflict = 13,
    ERequestLockedOut = 14,
    ERequestNotAvailable = 16,
    ERequestTrafficFailed = 17,
};

// ---- details
constexpr int32_t KDetailResolveFailed = 2;       // with status 16
constexpr int32_t KDetailAlreadyRunning = 7;
constexpr int32_t KDetailLinkFailed = 8;          // with status 12
constexpr int32_t KDetailNoHost = 9;              // with status 12
constexpr int32_t KDetailNoBuffer = 10;
constexpr int32_t KDetailStreamRefused = 11;
constexpr int32_t KDetailNoRequest = 13;
constexpr int32_t KDetailNotStarted = 16;
constexpr int32_t KDetailEmptyReply = 17;
constexpr int32_t KDetailRefused = 19;            // the verifier refused the reply
constexpr int32_t KDetailMalformed = 23;
constexpr int32_t KDetailBadTagged = 24;
constexpr int32_t KDetailReplyStatus = 27;        // another reply status
