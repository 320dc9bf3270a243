// XMsg messages: the reply form every online reply is read into, and the
// request form the device writes (the stored safety-camera reports use it).
//
// Reply form: an optional marker ('A' Huffman-coded, 'B' coded with a
// trailer, 'C' plain with a trailer, none plain), then the plain part:
// length (8 columns: the plain length minus 8), status (4), argument count
// (4), the arguments; after 'B' and 'C' the trailer of three 12-column
// numbers follows, never coded.
#pragma once
#include <cstdint>

#include "services/common/ObjectContainer.h"
#include "services/xmsg/XMsgArgument.h"

class CXMsgReply : public CObjectContainer {
public:
    static constexpr int32_t KMaxArguments = 32;

    CXMsgReply() = default;
    ~CXMsgReply() override;

    void Clear();
    // Reads one message: 0, -6 malformed, -4 out of memory. The arguments
    // read before a fault are kept.
    int32_t Parse(MSource& aSource);
    int32_t ParseBuffer(const uint8_t* aBytes, int32_t aLength);
    // Appends the message: its length, -4, or an argument's error (-6 for a
    // status that does not fit its 4 columns).
    int32_t Write(TByteBuffer& aOut) const;

    int32_t GetStatus() const { return iStatus; }
    void SetStatus(int32_t aStatus) { iStatus = aStatus; }
    int32_t GetArgumentCount() const { return iCount; }
    TXMsgArgument* GetArgument(int32_t aPosition) const;
    // Appends a normalised copy: 0, -9 when 32 are held, -4, -2 for an
    // argument without data, or the copy's parse error.
    int32_t AddArgumentCopy(const TXMsgArgument& aArgument);
    int32_t Trailer(int32_t aIndex) const { return iTrailer[aIndex]; }
    void SetTrailer(int32_t aIndex, int32_t aValue) { iTrailer[aIndex] = aValue; }
    int32_t IsCoded() const { return iCoded; }
    void SetCoded(int32_t aCoded) { iCoded = aCoded; }

private:
    int32_t ParsePlain(MSource& aSource);

    int32_t iStatus = 0;
    int32_t iCount = 0;
    int32_t iTrailer[3] = {};
    int32_t iCoded = 0;
    TXMsgArgument* iArguments[KMaxArguments] = {};
};

class TXMsgRequestMessage {
public:
    static constexpr int32_t KMaxArguments = 32;

    TXMsgRequestMessage() = default;
    ~TXMsgRequestMessage() { Clear(); }
    TXMsgRequestMessage(const TXMsgRequestMessage&) = delete;
    TXMsgRequestMessage& operator=(const TXMsgRequestMessage&) = delete;

    void Clear();
    // Texts 1 to 5 (copies): 0, -4, or -6 for a text too long for its field.
    int32_t SetText(int32_t aIndex, const void* aBytes, int32_t aLength);
    int32_t SetText(int32_t aIndex, const char* aText);
    void SetKind(int32_t aKind) { iKind = aKind; }  // 1 'L', 2 'O', 3 'G', 4 'S'
    void SetCoded(int32_t aCoded) { iCoded = aCoded; }
    int32_t AddArgumentCopy(const TXMsgArgument& aArgument);
    int32_t ArgumentCount() const { return iCount; }
    // Appends the message: its length, -6 for a kind outside 1 to 4 (nothing
    // written), -4, or an argument's error. Coded: 'A', the coded plain
    // message and '1'.
    int32_t Write(TByteBuffer& aOut) const;

private:
    TByteBuffer iTexts[5];
    int32_t iKind = 0;
    int32_t iCount = 0;
    int32_t iCoded = 0;
    TXMsgArgument* iArguments[KMaxArguments] = {};
};
