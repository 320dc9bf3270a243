// CMicroBrowserSDKController: the local runner of external-interface
// commands, for the service scripts' SDK screen and the test scripts' SDK
// statement. It parses one command line ("Name|argument|...|") into a
// record of its own and runs it through a dispatcher of its own; the reply
// comes back as the result code and the reply's data fields, each followed
// by "|" (the code itself not among them).
#pragma once
#include <cstdint>
#include <string>

#include "foundation/active/Base.h"
#include "sdk/commands/CsvArguments.h"
#include "sdk/commands/SdkInterfaces.h"
#include "sdk/commands/SdkRequestHandler.h"

class CGameEnvironment;

class CMicroBrowserLocalLayer : public MPelmarCommunicationLayerInterface {
public:
    CMicroBrowserLocalLayer();
    void Clear() override;
    void BeginReply(MPelmarSession*) override;
    // The first field of a reply is its result code; the others are kept.
    void AppendField(const char* aText) override;
    MPelmarSession* Send() override { return nullptr; }
    bool IsFinished(MPelmarSession*) override { return true; }
    void Receive(MPelmarSession*) override {}

    // Makes aLine the request to handle.
    void SetRequest(const char* aLine);
    const std::string& Reply() const { return iReply; }
    int32_t Result() const { return iResult; }

private:
    CCsvArguments iArguments;
    std::string iReply;
    int32_t iExpectResult = 0;
    int32_t iResult = 0;
};

class CMicroBrowserSDKController : public CBase {
public:
    explicit CMicroBrowserSDKController(CGameEnvironment* aEnvironment) : iDispatcher(aEnvironment) {}
    // Runs a command line: the result code; aReply the reply's data fields
    // (valid until the next run).
    int32_t Run(const char* aLine, const char*& aReply);
    // The same with the status in the low byte (0 done) and the reply copied.
    int32_t RunCommand(const char* aLine, std::string& aReply);
    CSDKRequestHandler& Dispatcher() { return iDispatcher; }

private:
    class TTicket : public MPelmarSession {};
    CSDKRequestHandler iDispatcher;
    CMicroBrowserLocalLayer iLayer;
    TTicket iTicket;
};

// The environment's runner: made with the environment (through the factory
// the library installs), deleted with it.
CMicroBrowserSDKController* NewMicroBrowserController(CGameEnvironment& aEnvironment);
