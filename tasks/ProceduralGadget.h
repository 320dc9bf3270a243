// CProceduralGadget: the base of every task flow, a screen that is never
// seen. A task is opened by number like any screen, draws nothing and takes
// no input of its own; it opens one screen after another, each with a step
// code of its own as the result code, reads what the screen left in the
// record it was given when it closes, and decides what comes next, until it
// closes itself and the gadget stack hands control back to its opener.
//
// Opening and closing are synchronous: the child's Start runs inside the
// task's OpenGadget call and the task's ChildResult inside the child's
// Close, so a task may run its whole flow, and close, before its opener's
// OpenGadget returns. A task object is made once and kept for the whole
// run; each Start begins a run from the member values the last run left,
// which the flow sets before it reads them.
//
// A task class writes Start (calling BeginRun first), Step and ChildResult.
// Close ends a run once: a second Close in the same run, or a Close while
// the task is not the current screen, does nothing.
#pragma once
#include <cstdint>

#include "ui/framework/Gadget.h"

class CProceduralGadget : public CAnyGadget {
public:
    explicit CProceduralGadget(CGameEnvironment* aEnvironment);

    // ---- a screen that draws nothing and handles no input
    void PostDraw() override {}
    void Prepare() override {}
    void Layout() override {}
    void Update() override {}
    void Draw() override {}
    int32_t HandleCommand(int32_t) override { return 0; }  // Back as well
    int32_t HandleKey(int32_t) override { return 0; }
    void ReservedHook(int32_t) override {}
    void Close() override;

    // The one operation a task adds: performs the step of a code.
    virtual void Step(int32_t aCode) = 0;

    // Whether a run is going on (between Start and Close).
    int32_t IsRunning() const { return iRunning; }
    // How many runs have ended since the task was made.
    int32_t RunsEnded() const { return iRunsEnded; }

protected:
    // Starts a run: the opener's record is kept (null for tasks that take
    // none).
    void BeginRun(void* aParameters);
    void* Parameters() const { return iParameters; }
    // Opens a step's screen with the step code as result code. A screen the
    // factory cannot make (or a full stack) leaves the task current without
    // a child, which shows nothing: the step then ends as though the screen
    // had closed at once, without an answer, and the flow goes on from the
    // task's ChildResult. 1 when the screen opened.
    int32_t OpenStep(int32_t aGadget, TGadgetRecord aRecord, int32_t aCode);

private:
    void* iParameters = nullptr;
    int32_t iRunning = 0;
    int32_t iRunsEnded = 0;
    int32_t iRefusalDepth = 0;
};
