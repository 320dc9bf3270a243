#include "services/xmsg/XMsgReply.h"

#include <cstring>
#include <new>

#include "services/common/OnlineCodes.h"
#include "services/xmsg/DecimalField.h"
#include "services/xmsg/Huffman.h"

namespace {

constexpr int32_t KLengthWidth = 8;
constexpr int32_t KStatusWidth = 4;
constexpr int32_t KCountWidth = 4;
constexpr int32_t KTrailerWidth = 12;
constexpr int32_t KTextWidth = 6;

int32_t ReadField(MSource& aSource, int32_t aWidth, int32_t& aValue) {
    uint8_t field[KTrailerWidth];
    return ReadExactly(aSource, field, aWidth) && ReadDecimalField(field, aWidth, aValue);
}

TXMsgArgument* NewArgument() { return new (std::nothrow) TXMsgArgument(); }

// A copy made by writing the argument and reading it back.
int32_t CopyInto(TXMsgArgument** aSlots, int32_t& aCount, int32_t aMax, const TXMsgArgument& aArgument) {
    if (aCount >= aMax) return KErrArgumentsFull;
    TXMsgArgument* copy = NewArgument();
    if (!copy) return KErrNoMemory;
    const int32_t rc = copy->CopyFrom(aArgument);
    if (rc != KErrNone) {
        delete copy;
        return rc;
    }
    aSlots[aCount++] = copy;
    return KErrNone;
}

// The arguments' wire forms appended to aOut: 0 or the first error.
int32_t WriteArguments(TXMsgArgument* const* aSlots, int32_t aCount, TByteBuffer& aOut) {
    for (int32_t i = 0; i < aCount; ++i) {
        const int32_t rc = aSlots[i]->Serialize(aOut);
        if (rc < 0) return rc;
    }
    return KErrNone;
}

} // namespace

// ---- the reply --------------------------------------------------------------------

CXMsgReply::~CXMsgReply() { Clear(); }

void CXMsgReply::Clear() {
    for (int32_t i = 0; i < KMaxArguments; ++i) {
        delete iArguments[i];
        iArguments[i] = nullptr;
    }
    iCount = iStatus = iCoded = 0;
    iTrailer[0] = iTrailer[1] = iTrailer[2] = 0;
}

TXMsgArgument* CXMsgReply::GetArgument(int32_t aPosition) const {
    return aPosition >= 0 && aPosition < iCount ? iArguments[aPosition] : nullptr;
}

int32_t CXMsgReply::AddArgumentCopy(const TXMsgArgument& aArgument) {
    return CopyInto(iArguments, iCount, KMaxArguments, aArgument);
}

int32_t CXMsgReply::ParsePlain(MSource& aSource) {
    int32_t length = 0, status = 0, count = 0;
    if (!ReadField(aSource, KLengthWidth, length) || length < 8) return KErrMalformed;
    if (!ReadField(aSource, KStatusWidth, status)) return KErrMalformed;
    iStatus = status;
    // More than 32 arguments cannot be held: such a message is refused whole.
    if (!ReadField(aSource, KCountWidth, count) || count < 0 || count > KMaxArguments) return KErrMalformed;
    for (int32_t i = 0; i < count; ++i) {
        TXMsgArgument* argument = NewArgument();
        if (!argument) return KErrNoMemory;
        const int32_t rc = argument->Parse(aSource);
        if (rc < 0) {
            delete argument;
            return rc;
        }
        iArguments[iCount++] = argument;
    }
    return KErrNone;
}

int32_t CXMsgReply::Parse(MSource& aSource) {
    Clear();
    uint8_t marker = 0;
    if (!ReadExactly(aSource, &marker, 1)) return KErrMalformed;
    bool trailer = false;
    int32_t rc;
    if (marker == 'A' || marker == 'B') {
        trailer = marker == 'B';
        aSource.Mark();
        CHuffmanDecompressor plain(aSource);
        rc = ParsePlain(plain);
        // The trailer follows the coder's whole ending: a decoder that stops
        // at its own look-ahead would read it one byte early when the last
        // code is 12 bits long and ends on a byte boundary.
        if (rc == KErrNone && trailer && !plain.SkipEnding()) rc = KErrMalformed;
        iCoded = 1;
    } else {
        trailer = marker == 'C';
        if (!trailer) aSource.Reset();
        rc = ParsePlain(aSource);
    }
    if (rc != KErrNone || !trailer) return rc;
    for (int32_t i = 0; i < 3; ++i) {
        if (!ReadField(aSource, KTrailerWidth, iTrailer[i])) return KErrMalformed;
    }
    return KErrNone;
}

int32_t CXMsgReply::ParseBuffer(const uint8_t* aBytes, int32_t aLength) {
    CBufSource source(aBytes, aLength);
    return Parse(source);
}

int32_t CXMsgReply::Write(TByteBuffer& aOut) const {
    int32_t arguments = 0;
    for (int32_t i = 0; i < iCount; ++i) arguments += iArguments[i]->Length();
    uint8_t status[KStatusWidth];
    if (!WriteDecimalField(status, iStatus, KStatusWidth)) return KErrMalformed;
    TByteBuffer plain;
    if (!plain.Reserve(16 + arguments)) return KErrNoMemory;
    AppendDecimalField(plain, 8 + int64_t(arguments), KLengthWidth);
    plain.Append(status, KStatusWidth);
    AppendDecimalField(plain, iCount, KCountWidth);
    int32_t rc = WriteArguments(iArguments, iCount, plain);
    if (rc != KErrNone) return rc;
    const bool trailer = iTrailer[0] || iTrailer[1] || iTrailer[2];
    const int32_t start = aOut.Length();
    if (iCoded) {
        if (!aOut.AppendByte(trailer ? 'B' : 'A') || !HuffmanEncode(plain.Data(), plain.Length(), aOut)) {
            aOut.Truncate(start);
            return KErrNoMemory;
        }
    } else if ((trailer && !aOut.AppendByte('C')) || !aOut.Append(plain.Data(), plain.Length())) {
        aOut.Truncate(start);
        return KErrNoMemory;
    }
    for (int32_t i = 0; trailer && i < 3; ++i) {
        if (AppendDecimalField(aOut, iTrailer[i], KTrailerWidth) != 1) {
            aOut.Truncate(start);
            return KErrNoMemory;
        }
    }
    return aOut.Length() - start;
}

// ---- the request form --------------------------------------------------------------

void TXMsgRequestMessage::Clear() {
    for (TByteBuffer& text : iTexts) text.Clear();
    for (int32_t i = 0; i < KMaxArguments; ++i) {
        delete iArguments[i];
        iArguments[i] = nullptr;
    }
    iCount = 0;
}

int32_t TXMsgRequestMessage::SetText(int32_t aIndex, const void* aBytes, int32_t aLength) {
    if (aIndex < 1 || aIndex > 5 || aLength < 0 || aLength > TXMsgArgument::KMaxString) return KErrMalformed;
    TByteBuffer text;
    if (!text.Append(aBytes, aLength)) return KErrNoMemory;
    iTexts[aIndex - 1] = static_cast<TByteBuffer&&>(text);
    return KErrNone;
}

int32_t TXMsgRequestMessage::SetText(int32_t aIndex, const char* aText) {
    return SetText(aIndex, aText, aText ? int32_t(std::strlen(aText)) : 0);
}

int32_t TXMsgRequestMessage::AddArgumentCopy(const TXMsgArgument& aArgument) {
    return CopyInto(iArguments, iCount, KMaxArguments, aArgument);
}

int32_t TXMsgRequestMessage::Write(TByteBuffer& aOut) const {
    static constexpr char KKindLetters[] = "LOGS";
    if (iKind < 1 || iKind > 4) return KErrMalformed;
    int64_t length = 43;
    for (const TByteBuffer& text : iTexts) length += text.Length();
    for (int32_t i = 0; i < iCount; ++i) length += iArguments[i]->Length();
    TByteBuffer plain;
    if (!plain.Reserve(int32_t(length))) return KErrNoMemory;
    AppendDecimalField(plain, length - 8, KLengthWidth);
    for (int32_t i = 0; i < 5; ++i) {
        if (i == 3) plain.AppendByte(uint8_t(KKindLetters[iKind - 1]));
        AppendDecimalField(plain, iTexts[i].Length(), KTextWidth);
        plain.Append(iTexts[i].Data(), iTexts[i].Length());
    }
    AppendDecimalField(plain, iCount, KCountWidth);
    const int32_t rc = WriteArguments(iArguments, iCount, plain);
    if (rc != KErrNone) return rc;
    const int32_t start = aOut.Length();
    const bool ok = iCoded ? aOut.AppendByte('A') && HuffmanEncode(plain.Data(), plain.Length(), aOut) &&
                                 aOut.AppendByte('1')
                           : aOut.Append(plain.Data(), plain.Length());
    if (!ok) {
        aOut.Truncate(start);
        return KErrNoMemory;
    }
    return aOut.Length() - start;
}
