// Binary tagged messages come from the back-end servers. The input is
// decoded with and without a key byte; a value that decodes is encoded
// again and must decode to the same bytes; the reply parser hands out a
// list's items one by one.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "services/request/RequestHandler.h"
#include "services/tagged/MessageParser.h"
#include "services/tagged/OstragArg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    if (aSize > (1u << 20)) return 0;
    for (bool withoutKey : {true, false}) {
        COstragMsg value;
        const uint8_t* end = value.Decode(aData, int32_t(aSize), withoutKey);
        if (!end) {
            if (value.Type() != COstragArg::ENull) std::abort();
            continue;
        }
        if (end <= aData || end > aData + aSize) std::abort();
        TByteBuffer encoded;
        if (!value.Encode(encoded, !withoutKey)) continue;  // out of memory only
        COstragMsg again;
        if (!again.Decode(encoded.Data(), encoded.Length(), withoutKey)) std::abort();
        TByteBuffer twice;
        if (!again.Encode(twice, !withoutKey)) continue;
        if (twice.Length() != encoded.Length() || std::memcmp(twice.Data(), encoded.Data(), size_t(twice.Length())))
            std::abort();
        COstragMsg copy;
        copy.CopyFrom(&value);
        copy.FindByKey(1);
        copy.ItemAt(0);
    }
    const uint8_t* data = aData;
    int32_t length = int32_t(aSize);
    int32_t status = 0, detail = 0;
    TRequestError error;
    delete OstragMessageParser().Parse(data, length, status, error, detail);
    for (int32_t i = 0; i < 4096; ++i) {
        COstragMsg* next = OstragMessageParser().NextMessage();
        if (!next) break;
        delete next;
    }
    return 0;
}
