// Three small screens without settings of their own:
//
// COffGadget (gadget 9), the first screen of every run: the environment
// makes it the root at the end of start-up, and its layout runs the
// start-up sequence: the automatic test script "master.script" (started at
// once when "autostart.txt" lies beside it, else after a question), the
// start-up wizard while the device is not set up, then the driving view as
// the root with a welcome message and the start-up action the user chose.
//
// COSALActiveViewer (gadget 124), the wait dialog, which other screens
// open and derive from too, lies with the generic screens
// (ui/generic/WaitDialog.h).
//
// CRuzevuErrorGadget (gadget 125), the service error box: the message and
// detail a connected service returned (given to it, or else the failure the
// online services last reported), with one Continue button; shown as an
// overlay by the request handler or opened normally.
#pragma once
#include <cstdint>

#include "ui/framework/TitledGadget.h"
#include "ui/generic/QueryDialog.h"
#include "ui/generic/WaitDialog.h"

class COSALActive;
class MTestScriptEngine;

// ---- the test script the start screen runs ---------------------------------------------------------------

// Makes a test-script engine on a script file (the test-automation
// subsystem installs it); null when it cannot.
using TTestScriptFactory = MTestScriptEngine* (*)(CGameEnvironment& aEnvironment, const Tdes& aPath);
void SetTestScriptFactory(TTestScriptFactory aFactory);
// Stops a running engine, then starts one on the file: 0; -1 when the file
// does not exist; KErrNotSupported when no engine can be made for it.
int32_t StartTestScript(CGameEnvironment& aEnvironment, const Tdes& aPath);

// ---- the start screen (gadget 9) ---------------------------------------------------------------------------

class COffGadget : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = 9;
    static constexpr int32_t KScriptQuestionCode = 2736838;
    static constexpr int32_t KWizardCode = 2736826;
    static constexpr int32_t KWizardGadget = 134;
    static constexpr int32_t KFileMasterScript = 43;
    static constexpr int32_t KFileAutostart = 44;

    explicit COffGadget(CGameEnvironment* aEnvironment);

    void Start(void*) override { Prepare(); }
    void Prepare() override { Layout(); }
    void Layout() override;
    void Draw() override;
    void ChildResult(int32_t aCode) override;
    void DescribeForScript(CInfoForScript& aWriter) override { CTitledGadget::DescribeForScript(aWriter); }

    int32_t IsFirstTime() const { return iFirstTime; }
    // Whether the sequence has handed over to the driving view.
    int32_t StartScreensShown() const { return iHandedOver; }
    TParamsQueryGadget& Question() { return iQuestion; }
    // The palette colour the screen is filled with.
    static int32_t FillColour();

private:
    void RunSequence();
    void HandOver();
    void StartMasterScript();

    int32_t iFirstTime = 1;
    int32_t iHandedOver = 0;
    int32_t iRunning = 0;  // the sequence is running: a nested layout does not start it again
    TParamsQueryGadget iQuestion;
};

// ---- the service error box (gadget 125) ---------------------------------------------------------------------

class CRuzevuErrorGadget : public CGenericQueryGadget {
public:
    static constexpr int32_t KGadgetNumber = 125;
    static constexpr int32_t KOverlayBit = 16;
    static constexpr int32_t KTextServices = 2142;  // StrPelmarRUZEVU: the title when the service gives none

    explicit CRuzevuErrorGadget(CGameEnvironment* aEnvironment);
    ~CRuzevuErrorGadget() override;

    // Takes the two heap texts (made with SysAlloc; either may be null).
    void SetError(int32_t aTitleText, char* aMessage, char* aDetail);
    // As SetError with copies of the texts.
    void SetErrorTexts(int32_t aTitleText, const char* aMessage, const char* aDetail);

    void Start(void* aParameters) override;
    void Prepare() override;
    void Close() override;

    int32_t IsOverlay() const { return iOverlay; }
    const char* Message() const { return iMessage; }
    const char* Detail() const { return iDetail; }

private:
    void FreeTexts();

    TParamsQueryGadget iOwnParams;
    char* iMessage = nullptr;  // owned
    char* iDetail = nullptr;   // owned
    int32_t iOverlay = 0;
};
