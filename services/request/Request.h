// One online request: the service by its directory number, the request
// type (which picks the handler class, the query form and the reply form),
// the data connection to use, the two-letter service code and the command
// code, up to 32 typed arguments, an optional body, and the owner's three
// callbacks (verifier, stream, error handler).
//
//   type 1  named substitution   the raw body wrapped as one text argument
//   type 2  named substitution   an XMsg reply
//   type 3  signed service query an XMsg reply (status 407 renews the session)
//   type 4  signed service query the raw body (streamed into the request's stream)
//   type 5  back-end request     a binary tagged message
//
// Argument letters: B boolean ("1"/"0"), I integer, S text (URL-encoded,
// named), T a comma-separated list, L an area "%dx%dx%dx%d" or a point "%dx%d".
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"
#include "services/common/ByteBuffer.h"
#include "services/common/RequestStream.h"

class COstragArg;
class CDataConnection;
class CPXRuzevuManager;
class CRequestHandler;
class CXMsgReply;
class MAsyncRequest;
class MServicesHost;
struct TRequestError;

// Accepts or refuses a reply before the owner sees it.
class MReplyFormatVerifier {
public:
    virtual ~MReplyFormatVerifier() = default;
    virtual bool Verify(CXMsgReply& aReply) = 0;
};


// Told of every failure after the handler's error record is filled.
class MRequestErrorHandler {
public:
    virtual ~MRequestErrorHandler() = default;
    virtual void OnRequestError(int32_t aStatus, const TRequestError& aError) = 0;
};

// What receives a download: its content kind is classified from the
// request's service, service code and command code.
class CDownloadTarget : public CBase, public MRequestStream {
public:
    void ClassifyContent(int32_t aService, const Tdes& aServiceCode, const Tdes& aCommandCode);
    int32_t ContentKind() const { return iContentKind; }

private:
    int32_t iContentKind = 0;
};

class CRequest : public CBase {
public:
    static constexpr int32_t KMaxArguments = 32;
    static constexpr int32_t KQuerySize = 4096;

    enum TRequestType : int32_t {
        ETypeRawReply = 1, ETypeXMsgReply = 2, ETypeServiceQuery = 3, ETypeServiceDownload = 4, ETypeBackEnd = 5
    };
    enum TUrlKind : int32_t { EUrlUnknown = 0, EUrlPlain = 1, EUrlHttp = 2, EUrlSecureScript = 3 };

    // A comma-separated list of at most 1,024 characters.
    class CStringList {
    public:
        static constexpr int32_t KMaxLength = 1024;
        // 0, or -4 (the list unchanged) when it would exceed 1,024 characters.
        int32_t Append(const char* aText);
        int32_t AppendArea(const TRect& aArea);
        const char* Text() const { return iText; }
    private:
        char iText[KMaxLength + 1] = {};
        int32_t iLength = 0;
    };

    CRequest() = default;
    ~CRequest() override;

    virtual bool IsTrafficRequest() const { return iServiceNumber == 17; }
    virtual int32_t GetServiceId() const { return iServiceNumber; }
    virtual void ClearArguments();
    // The query as the transfer asks for it (path, "?" and the query).
    virtual bool ComposeQuery(CPXRuzevuManager& aIdentity);
    // Host, port and path from the directory, the query composed, the
    // transfer set up. False (with the diagnostic text as query when the
    // address cannot be split) otherwise.
    virtual bool Resolve(MAsyncRequest& aTransfer, MRequestStream* aStreamInterface,
                         CPXRuzevuManager& aIdentity);
    // The binary tagged envelope a back-end request sends; none here.
    virtual const COstragArg* OutgoingEnvelope() const { return nullptr; }

    // ---- arguments (each appends its letter; refused beyond 32)
    void AddBooleanArgument(bool aFlag);
    void AddIntegerArgument(int32_t aValue);
    // 1, or 0 when the encoding cannot be had (the letter stays, the value empty).
    int32_t AddStringArgument(const char* aName, const Tdes& aText);
    int32_t AddTextArgument(const Tdes& aText) { return AddStringArgument("p", aText); }
    int32_t AddTextArgument(const char* aText) { return AddTextArgument(Tptr(aText ? aText : "")); }
    void AddTextListArgument(const CStringList& aList);
    void AddAreaArgument(const TRect& aArea);
    void AddPointArgument(int32_t aX, int32_t aY);
    int32_t ArgumentCount() const { return iLetterCount; }
    const char* TypeLetters() const { return iLetters; }
    Tptr ArgumentValue(int32_t aIndex) const;
    Tptr ArgumentName(int32_t aIndex) const;

    // ---- body, address and codes
    int32_t SetBody(const void* aBytes, int32_t aLength);  // 1, or 0 out of memory (no body then)
    int32_t SetBodyText(const char* aText);
    const TByteBuffer& Body() const { return iBody; }
    // No body: the request goes as a GET.
    void ClearBody() {
        iBody.Clear();
        iHasBody = 0;
    }
    bool HasBody() const { return iHasBody != 0; }
    void SetUrlKind(int32_t aKind);
    void SetHostFromUrl(const Tdes& aAddress);
    static int32_t ClassifyUrl(const Tdes& aAddress);
    // The URL kind; while unknown, host and port are first taken from the
    // directory's address of the service.
    int32_t GetUrlKind(CPXRuzevuManager& aIdentity);
    // Splits "scheme://host[:port]/path": 1, or 0 when it cannot be split.
    static int32_t SplitUrl(const Tdes& aAddress, Tdes& aHost, int32_t& aPort, Tdes& aPath);

    // ---- the builders
    void Setup(CDataConnection* aConnection, int32_t aService, int32_t aType, const char* aServiceCode,
               const char* aCommandCode);
    // Weather at a point (service 18, "w2" "gwl").
    void SetupWeather(CDataConnection* aConnection, const TPoint& aPosition);
    // Fuel prices in an area (service 24, "fp" "gfld", or "gfl2" without
    // the detailed form), with the caller's two numbers and display kind.
    void SetupFuelPrices(CDataConnection* aConnection, const TRect& aArea, int32_t aFirst, int32_t aSecond,
                         bool aDetailed, int32_t aErrorDisplayKind);
    // The download services' commands (services 7 to 11): the row is found
    // by service and command code; the texts the row takes come from the
    // caller, the rest from the environment. A download row's stream is the
    // target, which is classified. False for a pair no row names.
    bool SetupDownload(MServicesHost& aHost, CDataConnection* aConnection, int32_t aService, const char* aCommandCode,
                       const Tdes& aText1, const Tdes& aText2, bool aFlag, CDownloadTarget* aTarget);
    // A dynamic download: the first "&"-separated token of aItem is the
    // command, every further one a text argument.
    void SetupDynamicDownload(MServicesHost& aHost, CDataConnection* aConnection, const Tdes& aItem);

    // ---- fields
    int32_t iServiceNumber = 0;
    uint8_t iSecure = 0;
    int32_t iUrlKind = EUrlUnknown;
    int32_t iRequestType = 0;
    CDataConnection* iConnection = nullptr;  // not owned
    MReplyFormatVerifier* iVerifier = nullptr;
    MRequestStream* iStream = nullptr;
    int32_t iErrorDisplayKind = 1;
    Tbuf<65> iUserAgent;
    Tbuf<65> iHost;
    Tbuf<9> iServiceCode;
    Tbuf<33> iCommandCode;  // a dynamic download's is its item's first token: script names reach 17 characters
    TByteBuffer iQuery;  // at most 4,096 bytes
    TByteBuffer iPath;
    uint16_t iPort = 0;
    MRequestErrorHandler* iErrorHandler = nullptr;

    // The query as a text view.
    Tptr Query() const { return Tptr(iQuery.Data(), iQuery.Length()); }
    void SetQuery(const char* aText);

private:
    int32_t NextSlot(char aLetter);
    void SetValue(int32_t aSlot, const void* aBytes, int32_t aLength);

    TByteBuffer iValues[KMaxArguments];
    TByteBuffer iNames[KMaxArguments];
    char iLetters[KMaxArguments + 1] = {};
    int32_t iLetterCount = 0;
    TByteBuffer iBody;
    int32_t iHasBody = 0;
};
