// CPelmarFileLayer: the message channel of files in the exchange folder
// ("SDKFileCalls" below the data folder). A message is the file
// "<sender>.<receiver>.<process>.<sequence>.message" holding the record text
// and one NUL byte; its marker "<...>.finished" (holding "finish\n" and a
// NUL) is written after the message is complete, and a reader looks only at
// markers. A reply keeps the request's process and sequence numbers with
// sender and receiver swapped.
//
// Outside input is bounded here: the wait for a marker ends after
// KReceiveTries steps of 100 ms (the request is then empty), a request file
// larger than KMaxRequestBytes is not read (empty as well), and names that
// could leave the folder are refused when the layer is made.
#pragma once
#include <cstdint>

#include "sdk/commands/CsvArguments.h"
#include "sdk/commands/SdkInterfaces.h"

class Tdes;

class CPelmarFileLayer : public MPelmarCommunicationLayerInterface {
public:
    static constexpr const char* KServerName = "PelmarNavigationServer";
    static constexpr int32_t KNameBytes = 256;
    static constexpr int32_t KReceiveTries = 10;
    static constexpr int32_t KReceiveStepMs = 100;
    static constexpr int32_t KMaxRequestBytes = 64 * 1024;

    // The ticket: the sequence number of one request.
    class CSession : public MPelmarSession {
    public:
        explicit CSession(uint32_t aSequence) : iSequence(aSequence) {}
        uint32_t iSequence;
    };

    // A layer for messages from aOwnName to aPeerName; a process number of
    // -1 means this process. Null when a name is empty, too long, or holds
    // ".", "/" or "\".
    static CPelmarFileLayer* New(const char* aOwnName, const char* aPeerName, int64_t aProcess);
    ~CPelmarFileLayer() override = default;

    void Clear() override;
    void BeginReply(MPelmarSession* aTicket) override;
    void AppendField(const char* aText) override { iArguments.AppendField(aText); }
    MPelmarSession* Send() override;
    bool IsFinished(MPelmarSession* aTicket) override;
    void Receive(MPelmarSession* aTicket) override;

    // The exchange folder: the data folder's "SDKFileCalls\".
    static void Folder(Tdes& aOut);
    // A name a message file may carry as sender or receiver.
    static bool IsValidName(const char* aName);
    // The path of the message (aMarker 0) or marker (1) from aFrom to aTo.
    void MessagePath(Tdes& aOut, const char* aFrom, const char* aTo, uint32_t aSequence, int32_t aMarker) const;

    // What became of the reply of the request being answered (Send after
    // BeginReply): none sent yet, written whole, or lost.
    enum TReplyState { ENoReply, EReplyWritten, EReplyLost };
    TReplyState ReplyState() const { return iReplyState; }

    const char* OwnName() const { return iOwnName; }
    const char* PeerName() const { return iPeerName; }
    uint32_t Process() const { return iProcess; }
    uint32_t Sequence() const { return iSequence; }
    CCsvArguments& Arguments() { return iArguments; }

private:
    CPelmarFileLayer(const char* aOwnName, const char* aPeerName, uint32_t aProcess);
    // The message under the next sequence number and then its marker;
    // false when either could not be written.
    bool WriteMessage();

    CCsvArguments iArguments;
    char iOwnName[KNameBytes] = {};
    char iPeerName[KNameBytes] = {};
    uint32_t iProcess;
    uint32_t iSequence = 0;
    int32_t iReplying = 0;
    TReplyState iReplyState = ENoReply;
};
