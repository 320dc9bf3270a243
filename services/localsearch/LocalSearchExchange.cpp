/*
 * Posts one encoded search call over HTTP and decodes the tagged value that comes back. Run builds
 * the argument table and envelope, encodes them into a byte buffer, gathers the body in TCollect
 * and decodes it only after a completed transfer with status 200. Each failing return leaves
 * aReply empty.
 */
#include "services/localsearch/LocalSearchExchange.h"

#include <string>

#include "platform/Http.h"
#include "services/common/ByteBuffer.h"

namespace localsearch {

namespace {

struct TCollect : platform::IHttpReceiver {
    bool OnBody(const uint8_t* aBytes, int32_t aLength) override {
        // The sum is taken in 64 bits so that it cannot wrap. With 262,000 bytes held, a chunk of
        // 200 is refused, as 262,200 exceeds 262,144.
        if (int64_t(iBytes.size()) + aLength > CLocalSearchExchange::KMaxReplyBytes) return false;
        iBytes.append(reinterpret_cast<const char*>(aBytes), size_t(aLength));
        return true;
    }
    std::string iBytes;
};

}  // namespace

CLocalSearchExchange::CLocalSearchExchange(const Tdes& aAddress, const Tdes& aIdentity) {
    iAddress.Copy(aAddress);
    iIdentity.Copy(aIdentity);
}

int32_t CLocalSearchExchange::Run(const TServiceCall& aCall, COstragArg& aReply, int32_t aIdleLimitMs) {
    aReply.Clear();
    if (iAddress.Length() == 0) return EStatusNoAddress;
    COstragArg arguments, envelope;
    if (!BuildArguments(aCall, arguments) ||
        !BuildEnvelope(KCommandSearch, iIdentity, KRequestKind, &arguments, envelope))
        return EStatusFailed;
    TByteBuffer body;
    const uint8_t zero = 0;
    if (!body.Append(&zero, 1) || !envelope.Encode(body, false)) return EStatusFailed;
    // Counts calls that got as far as an encoded body: one without an address is left out, one
    // whose session fails to open is counted.
    ++iRequests;
    platform::CHttpSession session;
    if (!session.Open()) return EStatusFailed;
    platform::THttpRequest request;
    Tbuf<512> url(iAddress);
    request.iUrl = url.PtrZ();
    request.iPost = true;
    // The request gets a bare pointer, so body must stay alive and unchanged until Perform
    // returns.
    request.iBody = body.Data();
    request.iBodyLength = body.Length();
    request.iIdleLimitMs = aIdleLimitMs;
    request.iMaxBodyBytes = KMaxReplyBytes;
    TCollect collect;
    int32_t status = 0;
    if (session.Perform(request, collect, status) != platform::EHttpCompleted) return EStatusFailed;
    if (status != 200) return EStatusHttpError;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(collect.iBytes.data());
    const int32_t length = int32_t(collect.iBytes.size());
    const uint8_t* end = aReply.DecodeValue(data, length);
    // The value must end exactly at the last byte; left-over bytes make the reply bad just as a
    // failed decode does.
    if (!end || end != data + length) {
        aReply.Clear();
        return EStatusBadReply;
    }
    return EStatusDone;
}

}  // namespace localsearch
