// CTask_DisplayErrors (gadget 325): the message for an online-service error
// code, in one of three layouts: customer care (codes 10 and 107), try
// again (148, 1001, 1008, 1502) and questions and answers (any other, with
// the error's own text when it has one), each with the error code on a
// line of its own. Opened with an error record it shows that one error (or
// only flashes its text); opened without one it is the test of the
// messages: every entry of "testerrormessages.dat" in the user folder, one
// line each ("1001", "55,120": code and optional text id), is shown in turn.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tasks/ProceduralGadget.h"
#include "ui/generic/QueryDialog.h"

struct TServiceError {
    int32_t iCode = 0;
    int32_t iText = -1;       // text id, -1 none
    int32_t iFlashOnly = 0;   // only the text, as a flash message
};

class CTask_DisplayErrors : public CProceduralGadget {
public:
    static constexpr int32_t KGadgetNumber = 325;
    enum : int32_t { KStepFlash = 1, KStepRecord = 2, KStepTest = 3 };
    enum ELayout : int32_t { ECustomerCare, ETryAgain, EQuestions };

    explicit CTask_DisplayErrors(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TServiceError); }
    void Step(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;

    static ELayout LayoutOf(int32_t aCode);
    // The entries of the test file's text: pieces of at most 19 characters
    // of each line, a code and an optional text id, both 16-bit.
    static void ParseTestEntries(const char* aText, int32_t aLength, std::vector<TServiceError>& aOut);

    const TParamsQueryGadget& Query() const { return iQuery; }
    const std::string& Message() const { return iMessage; }
    ELayout ShownLayout() const { return iLayout; }
    int32_t Pending() const { return int32_t(iTests.size()); }

private:
    void Ask(const TServiceError& aError, int32_t aCode);
    void ReadTestFile();

    TServiceError* iRecord = nullptr;
    int32_t iTest = 0;
    std::vector<TServiceError> iTests;
    TParamsQueryGadget iQuery;
    std::string iMessage;
    std::string iCaption;
    ELayout iLayout = EQuestions;
};
