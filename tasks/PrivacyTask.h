// CTask_PrivacyMenus (gadget 324): the privacy statement of the connected
// services, shown as pages of the HTML browser (gadget 178). It records the
// driver's answer in the settings and switches the services' data on or off
// to match: while the services are not allowed the offline camera data is
// kept aside under "privacy_offline.cam", the service files and trip logs
// are deleted and "disallowtrip.dat" holds "1"; allowing them brings the
// camera data back and writes "allowtrip.dat". The statement comes back when
// the language or the program version changed since the last answer, and
// (with connected services on) after the minutes of "PrivacyExpiry.dat"
// (a year when the file is missing). On a map of China the services go off
// without a question.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/time/DateTime.h"
#include "screens/html/HtmlBrowserRecord.h"
#include "tasks/ProceduralGadget.h"

// A page of the statement: what it shows and its answers, and the HTML
// browser's record that shows it. The browser tells three closings apart:
// its first button (or the Back key: no answer), its back button (the first
// answer) and its cancel button (the second answer); "more information" is
// a link at the end of the page, handed back as the browser's returned link.
struct TPrivacyPage {
    static constexpr const char* KMoreInfoLink = "privacy-more-information";
    std::string iPage;              // the page's HTML
    int32_t iTitle = -1;            // title text, -1 none
    int32_t iButtons[3] = {-1, -1, -1};  // first answer, second answer, more information (-1 none)
    int32_t iStatus = -1;           // status text above the page, -1 none
    int32_t iLayout = 0;            // 0 question, 1 second-thought question, 2 one button
    int32_t iAnswer = 0;            // 1 first answer, 2 more information, 3 second answer
    TParamsHtmlBrowserGadget iRecord;
    std::string iRecordText;  // the page as the browser shows it, with its more-information link
    std::string iStatusText;
};

class CTask_PrivacyMenus : public CProceduralGadget {
public:
    static constexpr int32_t KGadgetNumber = 324;
    static constexpr int32_t KGadgetHtmlBrowser = TParamsHtmlBrowserGadget::KGadgetNumber;
    static constexpr int32_t KOpenerResult = -916273;
    enum : int32_t { KStepFirstTime = 1, KStepEnabled = 2, KStepDisabled = 3, KStepSecondThought = 4, KStepMoreInfo = 5 };
    enum : int32_t { EAnswerFirst = 1, EAnswerMoreInfo = 2, EAnswerSecond = 3 };
    // Settings words.
    enum : int32_t {
        KWordAllowed = 41917, KWordAnsweredLanguage = 41918, KWordVersionText = 41919, KDateAnswered = 41930,
        KDateShown = 41938, KWordParkedA = 38935, KWordParkedB = 41946, KWordLanguage = 2
    };
    enum : int32_t { KFileExpiry = 129, KFileOfflineCams = 25, KFilePrivacyCams = 130, KFileAllowTrip = 63 };
    static constexpr int32_t KDefaultExpiryMinutes = 525600;
    static constexpr int32_t KUnreadableExpiryMinutes = 5;

    explicit CTask_PrivacyMenus(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    void Step(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;

    // Switches the services' data to match word 41917 (mode 0: first takes
    // the word from the presence of "allowtrip.dat"; mode 3 or a changed
    // switch also moves the parked connection value and saves at once).
    void ApplyPrivacy(int32_t aMode);
    // The environment's call after start-up: stores the answer when only
    // that is due, otherwise opens the task over the current screen.
    void Callback();

    // The minutes of "PrivacyExpiry.dat": 525600 when missing, 5 when it
    // holds no number.
    static int32_t ExpiryMinutes();
    static void ProgramVersion(std::string& aOut);  // "9.510.1234792"
    // Whether the device has connected services (features 229 or 11).
    int32_t ServiceFlag() const;
    int32_t ShowAgain() const { return iShowAgain; }
    int32_t AnswerOnly() const { return iAnswerOnly; }
    const TPrivacyPage& Page() const { return iPage; }
    // The page of a step as text lines (the question last), for the page
    // builder and for tests.
    void PageLines(int32_t aStep, std::vector<std::string>& aLines, int32_t& aStatus) const;

protected:
    virtual TCalDateTime Now() const { return TCalDateTime(ESetNowLocal); }
    // Whether a map is open whose centre lies in China.
    virtual int32_t IsChinaMapOpen() const;

private:
    void StoreAnswer();
    void SetAllowed(int32_t aAllowed);
    void BuildPage(int32_t aStep);
    int32_t PageAnswer() const;  // the answer the browser's record holds
    void SaveNow();
    int32_t ThemeRgb(int32_t aNumber) const;

    int32_t iShowAgain = 0;
    int32_t iAnswerOnly = 0;
    int32_t iReturnStep = KStepFirstTime;
    TPrivacyPage iPage;
};
