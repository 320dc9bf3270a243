// CSdkGadget (gadget 166): the invisible screen through which a service
// script runs one command of the external command interface. It hands the
// command line to its controller, which feeds the interface's dispatcher
// through an in-memory channel instead of a message file and keeps the
// reply. Opened with an empty command it only closes at its first update,
// so that statements without a screen of their own are answered the usual
// way. With the run-after-close flag the command runs only once the screen
// has closed, on a second instance opened with -916274, whose close then
// sends Back to the opener (the micro browser ends).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "tasks/ProceduralGadget.h"
#include "tasks/script/ScriptRecords.h"
#include "tasks/script/SdkCommands.h"

// The fields of a command line: each field ends at a "|"; a last field
// without one does not count.
class CMicroBrowserArguments : public MArguments {
public:
    void Clear() override {
        iCount = 0;
        iLine = nullptr;
        iCopy.clear();
    }
    void AppendField(const char*) override {}
    const char* Text() override { return nullptr; }
    void Parse() override {}
    int32_t FieldCount() override { return iCount; }
    const char* Field(int32_t aIndex) override;
    int32_t Reserve(int32_t) override { return 0; }
    void Set(const char* aLine);

private:
    std::string iCopy;  // the line with every "|" a NUL
    const char* iLine = nullptr;
    int32_t iCount = 0;
};

class CMicroBrowserLocalLayer : public MPelmarCommunicationLayerInterface {
public:
    void ClearArguments() override { iArguments.Clear(); }
    void BeginReply(MPelmarSession*) override {
        iReply.clear();
        iExpectResult = 1;
    }
    // The first field is the result code; the others are kept, each followed by "|".
    void AppendReplyField(const char* aText) override;
    int32_t FinishReply() override { return 0; }
    void ReplyHook() override {}
    int32_t Query() override { return 0; }
    void ResetResult() override { iResult = 0; }
    MArguments& Arguments() override { return iArguments; }

    CMicroBrowserArguments& CommandArguments() { return iArguments; }
    const std::string& Reply() const { return iReply; }
    int32_t Result() const { return iResult; }

private:
    CMicroBrowserArguments iArguments;
    std::string iReply;
    int32_t iExpectResult = 0;
    int32_t iResult = 0;
};

class CMicroBrowserSDKController {
public:
    explicit CMicroBrowserSDKController(CGameEnvironment* aEnvironment) : iDispatcher(aEnvironment) {}
    // Runs a command line: its result code, and the reply text (valid until the next run).
    int32_t Run(const char* aLine, const char*& aReply);
    CSDKRequestHandler& Dispatcher() { return iDispatcher; }

private:
    class MicroBrowserSession : public MPelmarSession {};
    CSDKRequestHandler iDispatcher;
    CMicroBrowserLocalLayer iLayer;
    MicroBrowserSession iSession;
};

class CSdkGadget : public CProceduralGadget {
public:
    static constexpr int32_t KGadgetNumber = 166;
    static constexpr int32_t KStepRun = 0x80200;

    explicit CSdkGadget(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsSdkGadget); }
    void Step(int32_t aCode) override;
    void ChildResult(int32_t) override {}
    void Update() override { Close(); }  // closes at its first update
    void Close() override;

    CMicroBrowserSDKController& Controller() { return iSdk; }

private:
    CMicroBrowserSDKController iSdk;
    TParamsSdkGadget* iRecord = nullptr;
    TParamsSdkGadget iOwn;
    std::string iDeferred;
    int32_t iDeferredFlag = 0;
};
