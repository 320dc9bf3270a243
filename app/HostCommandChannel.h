// The channel through which a text command from the host reaches the
// external-command handler and its answer goes back. The bridge queues one
// command (QueueCommand); the next frame delivers it (DeliverPending): the
// text is parsed into the channel's argument list, the handler runs it and
// may build an answer through the channel, and the reply object receives
// the argument list's text.
#pragma once
#include <cstdint>

// The argument list of one message: fields in a record text.
class MArguments {
public:
    virtual ~MArguments() = default;
    virtual void Clear() = 0;
    virtual int32_t AppendField(const char* aField) = 0;
    virtual char* Text() = 0;  // the record text; writable
    virtual int32_t Parse() = 0;
    virtual int32_t FieldCount() = 0;
    virtual const char* Field(int32_t aIndex) = 0;  // null outside the fields
    virtual int32_t Reserve(int32_t aBytes) = 0;    // 1 when room for aBytes
};

// What the host hands with a command: told of the answer (or of "Busy").
class MHostCommandReply {
public:
    virtual ~MHostCommandReply() = default;
    virtual void OnReply(const char* aText, const char* aStatus, int32_t aValue) = 0;
};

class MPelmarCommunicationLayerInterface {
public:
    virtual ~MPelmarCommunicationLayerInterface() = default;
    virtual void StartMessage() = 0;
    virtual void StartReply(void* aMessage) = 0;
    virtual void AppendField(const char* aField) = 0;
    virtual int32_t Send() = 0;
    virtual void SendReply() = 0;
    virtual int32_t IsFinished(void* aMessage) = 0;
    virtual void AwaitReply(void* aMessage) = 0;

    MArguments* Arguments() { return iArguments; }

protected:
    MArguments* iArguments = nullptr;
};

// The external-command handler: reads the fields and runs the command.
class MCommandHandlerInterface {
public:
    virtual ~MCommandHandlerInterface() = default;
    virtual void HandleCommand(MPelmarCommunicationLayerInterface& aChannel, int32_t aTicket) = 0;
};

class CPelmarInternalLayer : public MPelmarCommunicationLayerInterface {
public:
    static constexpr int32_t KPendingSize = 512;
    static constexpr int32_t KMaxFields = 124;

    // Makes the argument list (at most aMaxFields fields); installed by the
    // external-command interface. Until one is installed, commands are
    // answered without being handled.
    using TArgumentsFactory = MArguments* (*)(int32_t aMaxFields);
    static void SetArgumentsFactory(TArgumentsFactory aFactory);

    // The one channel of the process.
    static CPelmarInternalLayer& Instance();

    CPelmarInternalLayer() = default;
    ~CPelmarInternalLayer() override;

    void StartMessage() override;
    void StartReply(void* aMessage) override;
    void AppendField(const char* aField) override;
    int32_t Send() override { return 1; }
    void SendReply() override;
    int32_t IsFinished(void*) override { return 1; }
    void AwaitReply(void*) override {}

    bool HasPendingCommand() const { return iPending[0] != 0; }
    // Stores at most 511 bytes of the command with its reply object and
    // value: 1. While a command is pending the new one is dropped and its
    // reply object is told (null, "Busy", 0) at once: 0.
    int32_t QueueCommand(const char* aText, MHostCommandReply* aReply, int32_t aValue);
    void DeliverPending(MCommandHandlerInterface& aHandler);

private:
    MArguments* EnsureArguments();

    char iPending[KPendingSize] = {};
    MHostCommandReply* iReply = nullptr;  // borrowed
    int32_t iReplyValue = 0;
};
