// The interfaces of the external command interface, through which other
// applications command the navigator: the argument record of one message,
// the ticket that ties a reply to its request, one message channel (files in
// the exchange folder, or the host's in-process commands) and the command
// handler that answers a request through the channel it came by. Every
// channel and every handler of the program uses these one declarations.
//
// A record is a run of fields, each ended by "|", field 0 the command name
// (in a reply: the result code, foundation/active/Errors.h KSdk...).
#pragma once
#include <cstdint>

// The argument record of one message.
class MArguments {
public:
    virtual ~MArguments() = default;
    virtual void Clear() = 0;
    // Appends the text and one separator: the record's length before the
    // new separator.
    virtual int32_t AppendField(const char* aText) = 0;
    // The record text; writable (a reader may fill it and then Parse).
    virtual char* Text() = 0;
    virtual void Parse() = 0;
    virtual int32_t FieldCount() = 0;
    virtual const char* Field(int32_t aIndex) = 0;  // null outside the fields
    // Clears the record and makes room for a text of aBytes: 1, or 0 when
    // memory runs out.
    virtual int32_t Reserve(int32_t aBytes) = 0;
};

// Ties a reply to its request (a file channel keeps the request's sequence
// number in it).
class MPelmarSession {
public:
    virtual ~MPelmarSession() = default;
};

// One message channel. It owns its record, deleted with the channel.
class MPelmarCommunicationLayerInterface {
public:
    virtual ~MPelmarCommunicationLayerInterface() = default;
    virtual void Clear() = 0;                              // starts a new outgoing request
    virtual void BeginReply(MPelmarSession* aTicket) = 0;  // starts the reply to a request
    virtual void AppendField(const char* aText) = 0;
    // Sends the record: a ticket for a request (the caller owns it), null
    // for a reply and on failure.
    virtual MPelmarSession* Send() = 0;
    virtual void Flush() {}
    virtual bool IsFinished(MPelmarSession* aTicket) = 0;  // the peer's answer is complete
    // Reads the peer's message of the ticket into the record and deletes
    // the ticket; without a ticket the record is only cleared.
    virtual void Receive(MPelmarSession* aTicket) = 0;

    MArguments& Record() { return *iRecord; }

protected:
    explicit MPelmarCommunicationLayerInterface(MArguments* aRecord) : iRecord(aRecord) {}
    MArguments* iRecord;  // owned by the implementation
};

// Answers one request: reads it from the channel's record and replies
// through BeginReply, AppendField and Send of the same channel.
class MCommandHandlerInterface {
public:
    virtual int32_t HandleCommand(MPelmarCommunicationLayerInterface& aChannel, MPelmarSession* aTicket) = 0;
    virtual ~MCommandHandlerInterface() = default;
};
