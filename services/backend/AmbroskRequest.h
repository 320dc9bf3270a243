// Back-end requests: the exchanges with the back end, which answers binary
// tagged messages over HTTP. A request's body is one flag byte (0x10 the
// rest is zlib-compressed, 0x00 plain) and then a tagged envelope, or a
// list of up to five envelopes when requests travel together:
//
//   envelope  table {1: command (1-byte integer), 2: the user id,
//                    3: the arguments, enciphered, as a byte buffer (or null)}
//   reply     table {1: reply type (1 acknowledgement, 3 login answer, or a
//                    server message's type), 4: error code, 5: error text,
//                    6: the result table}, or a list: item i answers
//                    envelope i, further items are server messages
//
// The arguments are enciphered with Blowfish (zero-padded 8-byte blocks):
// the login's under the service key, every other under the session cipher
// key the login gave (before any login, under the pre-login key).
//
// Commands: 3 login, 6 open a kind's session, 7 close it, 9 a service call,
// 14 a client parameter, 16 a call with a payload. Kinds: 0 client
// parameters, 1 and 4 local search, 2 the session keeper, 5 road
// conditions, 6 track, 7 traffic, 8 safety cameras.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"
#include "services/common/ByteBuffer.h"
#include "services/request/Request.h"
#include "services/tagged/OstragArg.h"

class CAmbroskServicesManager;
class CPXRuzevuManager;
struct TRequestError;

class CAmbroskRequest : public CRequest {
public:
    enum TRole : int32_t { EDirectory = 0, ELogin = 1, EOpenSession = 2, ECloseSession = 3, EOrdinary = 4 };
    enum TCommand : int32_t {
        ECommandLogin = 3, ECommandOpenSession = 6, ECommandCloseSession = 7, ECommandServiceCall = 9,
        ECommandClientParameter = 14, ECommandPayload = 16
    };
    static constexpr int32_t KMaxBundle = 5;
    static constexpr int32_t KWorkSize = 16384;
    static constexpr int32_t KCompressedRoom = 16383;
    static constexpr int32_t KArgumentSize = 4096;
    static constexpr int32_t KCipherSize = 32768;
    static constexpr int32_t KBackEndService = 30;
    static constexpr int32_t KLoginService = 31;
    static constexpr int32_t KSessionParameter = 120;
    static constexpr uint8_t KFlagPlain = 0x00;
    static constexpr uint8_t KFlagZlib = 0x10;

    CAmbroskRequest() = default;
    ~CAmbroskRequest() override = default;

    // ---- CRequest
    bool IsTrafficRequest() const override { return iKind == 7; }
    // The service of the kind: 30 for 0 and 2, 32 for 4, 22 for 5, 33 for 6,
    // 17 for 7, 21 for 8, none for 1 and 3.
    int32_t GetServiceId() const override;
    void ClearArguments() override;
    // Composes the body (flag byte and envelope) and takes the directory
    // address's path as the query: false when compression fails.
    bool ComposeQuery(CPXRuzevuManager& aIdentity) override;
    // The directory request goes to the address it was built with; every
    // other resolves service 30 or 31 through the service directory.
    bool Resolve(MAsyncRequest& aTransfer, MRequestStream* aStreamInterface, CPXRuzevuManager& aIdentity) override;
    const COstragArg* OutgoingEnvelope() const override { return &iOutgoing; }

    // ---- the builders (the caller sets the kind first)
    void SetupLogin(CAmbroskServicesManager& aManager, CDataConnection* aConnection);
    void SetupOpenSession(CAmbroskServicesManager& aManager, CDataConnection* aConnection);
    void SetupCloseSession(CAmbroskServicesManager& aManager, CDataConnection* aConnection);
    void SetupServiceCall(CAmbroskServicesManager& aManager, CDataConnection* aConnection);
    // False (the request untouched) when the value's type does not fit the
    // parameter index: 0 null, 1 byte buffer, 2 table, 3 to 9 text.
    bool SetupClientParameter(CAmbroskServicesManager& aManager, int32_t aIndex, const COstragArg& aValue,
                              CDataConnection* aConnection);
    void SetupPayloadCall(CAmbroskServicesManager& aManager, const COstragArg& aPayload, CDataConnection* aConnection);
    // The back end's directory: a plain GET of the address in
    // "ambroskdiscovery.txt" (or the built-in one). False when the address
    // does not split.
    bool SetupDirectory(CPXRuzevuManager& aIdentity, CDataConnection* aConnection);

    // Joins another request's envelope: false when 5 travel already, or
    // either message is not of the form that joins.
    bool AddToBundle(const CAmbroskRequest& aOther);
    // Back to its own envelope alone (after an exchange, or a cancelled one).
    void Unbundle();

    // ---- the body
    // Flag byte and the encoding (compressed when that is shorter): 1, or 0
    // when it cannot be encoded or compressed.
    static int32_t ComposeBody(const COstragArg& aMessage, TByteBuffer& aOut);
    // The encoding of a reply body after its flag byte (expanded when it is
    // compressed): status 1, or 11 with the error text.
    static int32_t DecodeBody(const uint8_t* aBody, int32_t aLength, TByteBuffer& aOut, TRequestError& aError);
    // Enciphers the arguments (key 3) of an envelope in place: 1, or 0
    // without a key.
    static int32_t EncipherArguments(COstragArg& aEnvelope, const uint8_t* aKey, int32_t aKeyLength);

    int32_t iKind = 0;
    int32_t iRole = EOrdinary;
    bool iAccepted = false;
    bool iDelayed = false;
    COstragMsg iMessage;
    COstragMsg iOutgoing;
    int32_t iBundleCount = 0;
    COstragArg iArguments;
    TByteBuffer iWork;

private:
    void Prepare(CAmbroskServicesManager& aManager, int32_t aCommand, CDataConnection* aConnection);
    void SealEnvelope();
    COstragMsg iOwnEnvelope;
    Tbuf<65> iDirectoryHost;
    uint16_t iDirectoryPort = 0;
    Tbuf<256> iDirectoryPath;
};

// The status of a reply: 1, or 9 with a detail (7,424 no reply; the error
// code + 100, modulo 256, for an error reply, whose text becomes the
// handler's error text; 7,168 for a table without reply type).
int32_t CheckAmbroskReply(const COstragArg* aReply, TRequestError& aError, int32_t& aDetail);
// The payload (key 16) of a reply's result table (key 6), or of the result
// table itself; null when either is missing.
const COstragArg* FindResultPayload(const COstragArg* aReplyOrResult);
// A table {1: x, 2: y} of a point.
void MakePointTable(COstragArg& aTable, const TPoint& aPoint);
