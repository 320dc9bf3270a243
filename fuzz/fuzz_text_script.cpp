// The text-script reader: a script's bytes run statement by statement on a
// bare environment (no screens, no map) for a bounded number of steps, with
// the defines, the report and the files it names in the scratch folder.
// An input with an odd first byte is spliced into a script that uses every
// statement and directive, at the place its second byte names.
// fuzz-runs: 4000
#include <cstdint>
#include <string>

#include "app/GameEnvironment.h"
#include "app/HostPaths.h"
#include "fuzz/FuzzFiles.h"
#include "platform/Clock.h"
#include "platform/WallClock.h"
#include "sdk/testscripts/TestScriptEngine.h"
#include "sdk/testscripts/TextTestScript.h"

namespace {

const char KBase[] =
    "; every statement\r\n:top\r\nFLUSHON\r\n#define X abc 5\r\n#define N 7\r\nAPPEND X def\r\nADD N 3\r\n"
    "#ifdef X\r\n#ifndef Y\r\nLOG $X\r\n#endif\r\n#endif\r\n#ifequal N 10\r\nLOG ten\r\n#endif\r\n"
    "#ifcontains X bc\r\n#iflarger N 2\r\n#ifsmaller N 20\r\n#ifnempty X\r\n#ifgadget CMovingMapGadget\r\n"
    "#endif\r\n#endif\r\n#endif\r\n#endif\r\n#endif\r\n#ifstate none\r\n#endif\r\n#ifexists sub.script\r\n"
    "START sub.script\r\n#endif\r\nKEYDOWN,13\r\nKEYPRESS a\r\nINPUT xyz\r\nENTER\r\nESCAPE\r\nMENU\r\n"
    "MOUSEEVENT,0,160,120\r\nMOUSEEVENT,2,160,120\r\nU1\r\nKEYDOWN,20\r\nU0\r\nWAIT 0.1\r\nPAUSE 1\r\n"
    "TIME T1\r\nTIMESTAMP T2\r\nTIMESINCE T1\r\nREADFILE input.txt\r\nREAD R\r\nSDK \"GetSdkVersionInfo|\" V\r\n"
    "SHOW picture F1 0.5\r\nPRINT caption\r\nNOSHOW\r\nDUMP shot\r\nBITMAPCHECK ref\r\nFLUSHTEXT\r\n"
    "FLUSHTRAFFIC\r\nFLUSHDUMPON\r\nFRAMERATE\r\nMAPRENDERRATE\r\nXSTATS\r\nNORMAL\r\nTIPSOFF\r\nTIPSON\r\n"
    "VARIABLES\r\nTRACESTOP\r\nTRACESTART\r\nHOME\r\nLUA x.lua\r\nSHEX x\r\nJUMP end\r\nLOG skipped\r\n"
    ":end\r\nCLEAR\r\nGRACEFUL 1\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    // The script's clock (its times, waits and step timing) is a virtual one
    // that goes on from input to input as the environment does and moves
    // only by the steps: on the wall clock each run would meet its waits at
    // other steps. The date it starts from is a fixed one (the dates a
    // script prints were texts of another length on other days). Both are
    // set before the environment so that it knows no others.
    static platform::TVirtualClock clock;
    platform::SetClock(&clock);
    static platform::TFixedWallClock date(1798761600);  // 1 January 2027
    platform::SetWallClock(&date);
    static CGameEnvironment* environment = [] {
        SetBasePath(Tptr((fuzz::ScratchFolder() + "/").c_str()));
        const std::string sub = "LOG in the sub-script\r\nEND\r\n";
        fuzz::WriteFile(fuzz::ScratchPath("sub.script"), reinterpret_cast<const uint8_t*>(sub.data()), sub.size());
        const std::string input = "line one\r\nline two\r\n";
        fuzz::WriteFile(fuzz::ScratchPath("input.txt"), reinterpret_cast<const uint8_t*>(input.data()), input.size());
        return new CGameEnvironment;
    }();
    if (aSize > (1 << 16)) return 0;
    fuzz::MakeFolderFresh(fuzz::ScratchFolder());  // the files the script names
    std::string text(reinterpret_cast<const char*>(aData), aSize);
    if (aSize >= 2 && (aData[0] & 1)) {
        std::string base = KBase;
        const size_t at = size_t(aData[1]) * base.size() / 256;
        base.insert(at, text.substr(2));
        text = base;
    }
    CTestScriptEngine engine(*environment);
    engine.OpenReport();
    engine.InitDefines();
    auto* script = new CTextTestScript(engine);
    script->SetText(text);
    script->Start();
    for (int32_t step = 0; step < 400; ++step) {
        clock.Advance(50);
        CTestScript::CTestScriptResult& result = script->Step();
        if (result.iCode == CTestScript::EFinished || result.iCode == CTestScript::EEndRun) break;
        if (result.iCode == CTestScript::ECall || result.iCode == CTestScript::EReplace) {
            // A sub-script is not run here; it goes to the pool.
            CTestScript* next = result.iNext;
            engine.ReleaseScript(next);
            break;
        }
    }
    script->Stop();
    delete script;
    while (environment->KeyQueue().Pop() != 0) {
    }
    return 0;
}
