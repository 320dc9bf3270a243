// What the system's object-exchange service says on the bus to a phone-book
// pull, as the client reads it: messages in the bus's wire form one after
// the other (the answers to the session, select and pull calls, errors, and
// the transfer's property changes). The pull ends done, failed or still
// running; never anything else.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/Obex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    if (aSize > (1u << 20)) return 0;
    std::unique_ptr<platform::CObexClient> client(platform::CObexClient::NewUnconnected());
    if (!client) return 0;
    (void)client->ReadServiceMessages(aData, int32_t(aSize));
    const int32_t result = client->Result();
    if (result != platform::CObexClient::KRunning && result != platform::CObexClient::KDone &&
        result != platform::CObexClient::KFailed)
        std::abort();
    if (client->Transferred() < 0) std::abort();
    client->Cancel();
    return 0;
}
