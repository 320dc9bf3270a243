// CTestScript: one script of a test run, stepped once per frame by the
// engine (CTestScriptEngine). Each step answers a result: go on next frame,
// finished, end the whole run, call another script as a sub-script (and
// come back), or hand over to another script.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"

class CTestScriptEngine;

class CTestScript : public CBase {
public:
    enum : int32_t {
        EContinue = 1,  // step this script again on the next frame
        EFinished = 2,  // this script is done
        EEndRun = 3,    // end the whole run at once
        ECall = 4,      // run iNext as a sub-script, then come back
        EReplace = 5,   // iNext takes this script's place under the same parent
    };
    class CTestScriptResult : public CBase {
    public:
        int32_t iCode = EContinue;
        CTestScript* iNext = nullptr;
    };

    explicit CTestScript(CTestScriptEngine& aEngine) : iEngine(aEngine) {}

    virtual int32_t TypeTag() const = 0;
    ~CTestScript() override = default;
    virtual void Reset() {}
    virtual int32_t Start() { return 1; }  // non-zero: started
    virtual void Stop() {}
    virtual CTestScriptResult& Step() = 0;
    virtual int32_t UsesScaledCoordinates() { return 1; }

    CTestScript* Parent() const { return iParent; }
    void SetParent(CTestScript* aParent) { iParent = aParent; }

protected:
    CTestScriptResult& Result(int32_t aCode, CTestScript* aNext = nullptr) {
        iResult.iCode = aCode;
        iResult.iNext = aNext;
        return iResult;
    }

    CTestScriptEngine& iEngine;
    CTestScriptResult iResult;
    CTestScript* iParent = nullptr;
};
