// XMsg messages come from the online services' servers. The input is a
// reply: read, every argument's accessors and the table walk exercised;
// a message that reads is written again and must read back the same. The
// run-length and Huffman decoders also take the input as it is.
#include <cstdint>
#include <cstdlib>

#include "services/common/OnlineCodes.h"
#include "services/xmsg/Huffman.h"
#include "services/xmsg/RunLength.h"
#include "services/xmsg/XMsgReply.h"

namespace {

void Touch(TXMsgArgument& aArgument) {
    aArgument.GetBool();
    aArgument.GetInt();
    int32_t x = 0, y = 0;
    aArgument.GetLocation(x, y);
    Tbuf<64> text;
    aArgument.GetString(text);
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column) aArgument.GetTableCell(text, row, column);
    aArgument.BeginRows();
    for (int32_t rows = 0; rows < 64 && aArgument.NextRow(text); ++rows)
        for (int32_t cells = 0; cells < 64 && aArgument.NextCell(text); ++cells) {
        }
    if (aArgument.Length() < 0) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    if (aSize > (1u << 20)) return 0;
    CXMsgReply reply;
    const int32_t parsed = reply.ParseBuffer(aData, int32_t(aSize));
    if (parsed != KErrNone && parsed != KErrMalformed && parsed != KErrNoMemory) std::abort();
    if (reply.GetArgumentCount() < 0 || reply.GetArgumentCount() > CXMsgReply::KMaxArguments) std::abort();
    for (int32_t i = 0; i < reply.GetArgumentCount(); ++i) Touch(*reply.GetArgument(i));
    if (parsed == KErrNone) {
        TByteBuffer written;
        if (reply.Write(written) <= 0) {
            // Only a status too wide for its columns cannot be written again.
            if (reply.GetStatus() >= -999 && reply.GetStatus() <= 9999) std::abort();
        } else {
            CXMsgReply again;
            if (again.ParseBuffer(written.Data(), written.Length()) != KErrNone) std::abort();
            if (again.GetStatus() != reply.GetStatus() || again.GetArgumentCount() != reply.GetArgumentCount()) std::abort();
        }
    }
    uint8_t out[512];
    CBufSource rleSource(aData, int32_t(aSize));
    CRLEDecompressor rle(rleSource);
    for (int32_t rounds = 0; rounds < 4096 && rle.Read(out, int32_t(sizeof out)) > 0; ++rounds) {
    }
    CBufSource huffmanSource(aData, int32_t(aSize));
    CHuffmanDecompressor huffman(huffmanSource);
    for (int32_t rounds = 0; rounds < 4096 && huffman.Read(out, int32_t(sizeof out)) > 0; ++rounds) {
    }
    return 0;
}
