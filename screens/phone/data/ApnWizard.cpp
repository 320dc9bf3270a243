/*
 * Finds dial-up data settings for the connected phone by trying them on a real data call. Prepare
 * resets the state and asks the first question. From then on ChildResult reacts to each closed
 * question, list or entry, while Update drives LookupTick or ProbeTick on a slow tick. A look-up
 * yields candidate settings; CandidateStep writes each one into the phone's live DunSettings, and
 * ProbeStep dials with it, exchanges test requests online and checks the hands-free link. When
 * automatic candidates fail, the path falls back to maker, country and network lists and then to
 * typed settings. Close ends the run, though with result 0 and iRestore set it first turns into a
 * message.
 */
#include "screens/phone/data/ApnWizard.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentOnline.h"
#include "app/environment/EnvironmentPhone.h"
#include "foundation/active/Active.h"
#include "foundation/active/Errors.h"
#include "phone/at/BTPhoneComms.h"
#include "screens/phone/data/ApnWizardRules.h"
#include "services/request/RequestHandler.h"
#include "services/xmsg/XMsgArgument.h"
#include "services/xmsg/XMsgReply.h"
#include "ui/factory/GadgetFactory.h"

using namespace bluetooth_interface;

namespace {

// Ids of the localised texts that Text resolves. KStrLanguageFirst is a base rather than a single
// text: MatchCountry adds the language settings word to it, so a word of 3 reads text 2044.
enum : int32_t {
    KStrYes = 4, KStrNo = 5, KStrContinue = 6, KStrAbort = 711, KStrPhoneUse = 1465, KStrPhoneDialButton = 1524,
    KStrProfileDiscoveryErr = 1550, KStrPairTitle2 = 1553, KStrApnSetup2 = 1564, KStrSetupLater = 1567,
    KStrSetupAbort = 1568, KStrNoConnection = 1569, KStrSetupAbortAsk = 1570, KStrNoConnectionAsk = 1571,
    KStrCheckConnection = 1572, KStrThanks = 1573, KStrConnectionOkFmt = 1575, KStrApnOther = 1577,
    KStrApnManual = 1581, KStrConnectionErr = 1583, KStrAskOtherModel = 1584, KStrAskOtherModel2 = 1585,
    KStrAskChangeCfg = 1586, KStrApn = 1587, KStrApnUserName = 1589, KStrApnPassword = 1590, KStrAskDHCP = 1591,
    KStrAskDNS = 1592, KStrApnCfgAutomatic = 1593, KStrApnCfgManual = 1594, KStrIPaddressInvalid = 1595,
    KStrIPaddress = 1596, KStrDNS1 = 1597, KStrDNS2 = 1598, KStrLoginScript = 1599, KStrGenericErr = 1613,
    KStrConnUnableToUse = 1630, KStrConnDoesNotAllow = 1631, KStrConnRuzevuServicesBD = 1632,
    KStrConnContactProvider = 1633, KStrPhoneMsgConnecting2 = 1657, KStrPhoneMsgDisconnected = 1660,
    KStrPhoneBusySending = 1683, KStrButtonList = 1685, KStrPhonePasskeyInfo = 1690, KStrPhoneAuthorizeFmt = 1691,
    KStrPelmarRuzevu = 2142, KStrLanguageFirst = 2041, KStrNotAllowed = 1213,
};
constexpr int32_t KFeatureDun = 68;
constexpr int32_t KWordLanguage = 2, KWordConsent = 41917;
constexpr int32_t KQueryGadget = CGenericQueryGadget::KGadgetNumber;
constexpr int32_t KInputGadget = CGenericInputGadget::KNumber;
// Limit for one look-up, counted from StartLookup, and for one stretch of probing, counted from
// iProbeStamp. Probing steps renew that stamp as they get on, so a whole probing run may last much
// longer than 120 s.
constexpr int64_t KStepLimitMs = 120000;
constexpr int32_t KServiceReport = 3, KServiceTestBlock = 4;
constexpr int32_t KReplyRaw = 1, KReplyXMsg = 2;
// Counts sends for one exchange, not for the whole check. OnlineCheck starts again from zero for
// the set-up type, the byte block and the report, so each of them gets up to five sends.
constexpr int32_t KMaxOnlineAttempts = 5;
// Question flags: plain yes/no, yes/no in the first colour set, one button,
// one button in the first colour set.
constexpr int32_t KPlain = 0, KFirstColours = TParamsQueryGadget::KError, KOneButton = TParamsQueryGadget::KSingleContinue,
                  KOneButtonFirst = KFirstColours | KOneButton;

// While this is null, Prepare falls back to CApnTextDatabase::New. Whatever object comes back
// belongs to the wizard, which deletes it in Close or in the destructor.
CAPNWizard::TDatabaseFactory gFactory = nullptr;

// Folds only the letters A to Z, so other bytes must match exactly. The last comparison requires
// both texts to end together: "Orange" equals "ORANGE", but "Orange" and "Orange UK" differ.
// Neither argument may be null.
bool SameTextNoCase(const char* aA, const char* aB) {
    for (; *aA && *aB; ++aA, ++aB) {
        char a = *aA, b = *aB;
        if (a >= 'A' && a <= 'Z') a = char(a + 32);
        if (b >= 'A' && b <= 'Z') b = char(b + 32);
        if (a != b) return false;
    }
    return *aA == *aB;
}

// The array size comes from the template, so the result is cut to N - 1 characters and is
// zero-terminated. A null text becomes an empty one.
template <size_t N> void CopyText(char (&aOut)[N], const char* aText) {
    std::snprintf(aOut, N, "%s", aText ? aText : "");
}

// A context command the wizard itself sends: "at+cgdcont=<n>,"IP","<name>""
// (or "atz+..."), with a name that is safe inside quotes. Anything else is
// refused, so that a stored text never becomes other commands.
bool IsSafeContextCommand(const char* aText) {
    // An empty command is accepted because ProbeStep then sends no context command and goes
    // straight on to dialling.
    if (!aText || !aText[0]) return true;
    const char* p = aText;
    // Compares without regard to case against a word that must be given in lower case, and moves p
    // past it only on a full match. A text that ends early fails at its terminating zero, so
    // nothing is read beyond it.
    auto prefix = [&](const char* aWord) {
        const size_t n = std::strlen(aWord);
        for (size_t i = 0; i < n; ++i) {
            char c = p[i];
            if (c >= 'A' && c <= 'Z') c = char(c + 32);
            if (c != aWord[i]) return false;
        }
        p += n;
        return true;
    };
    // For AT+CGDCONT=1,"IP","web" the first prefix matches, the digit 1 is skipped, the next
    // prefix takes ,"IP"," and the name is web. Before the second spelling is tried, p goes back
    // to the start.
    if (!prefix("at+cgdcont=") && !(p = aText, prefix("atz+cgdcont="))) return false;
    // Exactly one digit is taken. A context number such as 12 fails, since the comma and the
    // quoted IP must follow the first digit directly.
    if (*p < '0' || *p > '9') return false;
    ++p;
    if (!prefix(",\"ip\",\"")) return false;
    // The name ends at the first quote, and that quote must be the last character of the text.
    // Further parameters or a second command after it are therefore refused.
    const char* end = std::strchr(p, '"');
    if (!end || end[1] != 0) return false;
    const std::string name(p, size_t(end - p));
    return IsSafeApnText(name.c_str()) != 0;
}

} // namespace

void CAPNWizard::SetDatabaseFactory(TDatabaseFactory aFactory) { gFactory = aFactory; }

CAPNWizard::CAPNWizard(CGameEnvironment* aEnvironment) : CGenericQueryGadget(aEnvironment) {
    iClassName = "CAPNWizard";
}

// Close releases the same two objects and clears their pointers, so this does nothing after a
// normal end and cleans up when the wizard is destroyed without one.
CAPNWizard::~CAPNWizard() {
    CloseProbeRequest();
    delete iDatabase;
}

CPhoneHandler* CAPNWizard::Phone() const {
    CEnvironmentPhone* phone = iEnvironment ? iEnvironment->Phone() : nullptr;
    return phone ? phone->Phone() : nullptr;
}

// Unlike Phone, this does not check for a missing environment; it relies on Start having stopped
// the wizard in that case. It returns the link's own record, so changes made through it,
// DunSettings included, take effect on the current phone at once.
CDeviceInfo& CAPNWizard::Device() const { return iEnvironment->Phone()->Link().CurrentPhone(); }

void CAPNWizard::RequestSave() {
    if (CEnvironmentPhone* phone = iEnvironment ? iEnvironment->Phone() : nullptr) phone->Link().ScheduleSave(0);
}

// Turns a missing text into an empty one, because callers build std::string objects from the
// result and that is undefined for a null pointer.
const char* CAPNWizard::Text(int32_t aId) const {
    const char* text = GetText(aId);
    return text ? text : "";
}

// Uses the phone's name, or a general text while the device is not valid or has no name. Both tick
// methods call it again each time, so a name that becomes known during the run shows up in the
// heading.
void CAPNWizard::SetHeading() {
    const char* name = Device().Name();
    CopyText(iHeading, Device().IsValid() && name && name[0] ? name : Text(KStrPhoneUse));
    iProgressQuestion.iHeadingLiteral = iHeading;
}

// ---- the screen -----------------------------------------------------------------------------------

void CAPNWizard::Start(void* aParameters) {
    // The base class is closed directly here. CAPNWizard::Close works on state that Prepare has
    // not yet set and would go on to restart the data set-up. Returning also protects the later
    // uses of Device, which need the phone environment.
    if (!IsFeatureEnabled(KFeatureDun) || !iEnvironment || !iEnvironment->Phone() || !Phone()) {
        std::fprintf(stderr, "apn wizard: no dial-up networking on this unit (feature %d, phone %d)\n",
                     int(IsFeatureEnabled(KFeatureDun)), Phone() ? 1 : 0);
        CGadget::Close();
        return;
    }
    // A null parameter means mode 0. Mode 2 skips the opening question in Prepare, and any mode
    // other than 0 skips the authorisation notice in ProbeTick when the link has hands-free audio.
    iStartMode = aParameters ? *static_cast<TStartMode*>(aParameters) : 0;
    iProgress = 0;
    iProgressQuestion.Set(TParamsQueryGadget::KBusy, KStrCheckConnection, -1, nullptr, nullptr);
    iProgressQuestion.iNegativeText = KStrAbort;
    // The question is given the address of the counter, so the look-up and probing code only has
    // to change iProgress to move the bar.
    iProgressQuestion.iProgress = &iProgress;
    SetHeading();
    CGenericQueryGadget::Start(&iProgressQuestion);
    Prepare();
}

void CAPNWizard::Prepare() {
    if (!iDatabase) {
        iDatabase = gFactory ? gFactory() : CApnTextDatabase::New();
        if (!iDatabase) {
            // Without a database the wizard leaves through CloseWithResult with -2 and not through
            // its own Close, because the state that Close depends on is set only further down.
            iEnvironment->Phone()->Link().PairedPhones().Add(Device());
            RequestSave();
            CloseWithResult(-2);
            return;
        }
        // Finish passes -2 on as the result. As that is not 0, Close skips its branch for putting
        // settings back, which would read copies that are taken only later in this method.
        if (iDatabase->Init() != KErrNone) {
            Finish(0, -2);
            return;
        }
    }
    iCredentialsTyped = iRunNow = iResultCode = 0;
    iBrowse = TParamsBrowseAPN();
    iBrowse.iDatabase = iDatabase;
    iBrowse.iLevel = -1;
    iAbortPendingCode = -1;
    iLookupKind = -1;
    iLookupStamp = 0;
    CDeviceInfo& device = Device();
    std::fprintf(stderr, "apn wizard: the phone's settings: access point \"%s\", dial %s, valid %d, options %d %d\n",
                 device.DunSettings().iApn, device.DunSettings().iDialString, int(device.DunSettings().iValid),
                 int(device.PhoneOption1()), int(device.PhoneOption2()));
    // Taken before the first look-up, because both look-up and probing overwrite or clear the
    // phone's settings in place. These copies are the wizard's only record of what the phone held
    // at the start.
    iSavedSettings = device.DunSettings();
    iSavedMakerModel = device.MakerModel();
    iSavedOption1 = device.PhoneOption1();
    iSavedOption2 = device.PhoneOption2();
    // Read again much later: the link is dropped before the phone is examined, and Close prepares
    // a new connection only if there was one to begin with.
    iLinkWasUp = Phone()->IsLinkUp();
    iCandidateState = 0;
    iProbeStep = -1;
    iDataCallOpen = 0;
    iFirstManualEntry = 1;
    iCredentialsMode = -1;
    iIpAutomatic = iDnsAutomatic = 0;
    iDetectedMakerModel = {};
    iReportFailed = 0;
    iMakerStatus = iCountryMatched = iNetworkMatched = 0;
    iLookupSuggestion = 0;
    iProbeRecord.Clear();
    iForceLists = 0;
    iRememberedMaker = iRememberedCountry = iRememberedNetwork = -1;
    iOnlineState = 2;
    CloseProbeRequest();
    iOnlineAttempts = 0;
    iDialAttempt = 0;
    ResetInputs();
    CPhoneHandler* phone = Phone();
    // Takes the phone out of its normal modes for the duration of the run. Close sets active,
    // preferred and link flag 1 back to 1, so a way out that bypasses Close would leave them off.
    phone->SetPhoneModeActive(0);
    phone->SetPhoneModePreferred(0);
    phone->SetLinkFlag1(0);
    phone->SetProfilesSuspended(0);
    // Fakes a yes to the opening question and handles it at once, so this mode runs through the
    // same code as a real answer and starts look-up 4.
    if (iStartMode == 2) {
        iQuestion.iAnswerAffirmative = 1;
        iQuestion.iAnswerCancelled = 0;
        ChildResult(KIntro);
        return;
    }
    Ask(KIntro, KPlain, KStrApnSetup2, KStrPelmarRuzevu);
}

// The state machines advance once per blink change and not once per frame. iRunNow asks for one
// extra tick and is cleared before the tick runs, so that the tick itself can ask for another, as
// FinalStep does.
void CAPNWizard::Update() {
    CGenericQueryGadget::Update();
    const int32_t flipped = iEnvironment && iEnvironment->FlashMessage().iBlinkChanged;
    if (!flipped && !iRunNow) return;
    iRunNow = 0;
    // Phase 4 is a look-up and phase 1 is probing. In phase 0 a child gadget is open and neither
    // machine moves until ChildResult or EntryResult sets a new phase.
    if (iPhase == 4) LookupTick();
    else if (iPhase == 1) ProbeTick();
}

void CAPNWizard::Draw() {
    CGenericQueryGadget::Draw();
    ClearHotspotHighlights();
}

// Moves the bar by aStep once aSeconds have passed. The cap is tested before the step is added, so
// with a cap of 45 and a step of 5 the value goes from 40 to 45 and stays, while 43 would become
// 48.
void CAPNWizard::CreepProgress(int32_t aCap, int32_t aSeconds, int32_t aStep) {
    if (!HasElapsedOrReset(iProgressStamp, int64_t(aSeconds) * 1000)) return;
    if (iProgress < aCap) iProgress += aStep;
    iProgressStamp = TickCountMs();
}

// ---- look-up ------------------------------------------------------------------------------------

void CAPNWizard::StartLookup(int32_t aKind) {
    // Only records what to look up; the first LookupTick starts the database work. Kinds 0, 1 and
    // 2 load makers, countries and networks, kind 3 fetches settings for the chosen maker and
    // network, and kind 4 derives them from the phone itself.
    iPhase = 4;
    iLookupKind = aKind;
    iLookupStamp = iProgressStamp = TickCountMs();
    iTickCount = 0;
    iLookupRetries = 0;
    std::fprintf(stderr, "apn wizard: look-up %d\n", int(aKind));
}

void CAPNWizard::LookupTick() {
    SetHeading();
    const int32_t text = iLookupKind == 4 ? KStrPhonePasskeyInfo : KStrCheckConnection;
    iProgressQuestion.iMessageText = text;
    // The first tick starts the request and returns, and later ticks poll it. Setting iTickCount
    // back to 0 is therefore enough to start the same request again.
    const int32_t first = iTickCount == 0;
    if (first || iLookupKind == 4) Relayout();
    ++iTickCount;
    // The stamp is set by StartLookup alone, so a repeat after a profile error shares the same 120
    // s with the first try.
    if (TickCountMs() - iLookupStamp >= KStepLimitMs) {
        std::fprintf(stderr, "apn wizard: the look-up took more than 120 s\n");
        AskGenericError();
        return;
    }
    IApnData& db = *iDatabase;
    switch (iLookupKind) {
        case 0:
        case 1:
        case 2: {
            if (first) {
                // Networks are loaded for the country record chosen one level earlier, so
                // iRecordId[1] must be filled before look-up 2 starts, either by the list or by
                // MatchCountry.
                const int32_t started = iLookupKind == 0   ? db.LoadMakers()
                                        : iLookupKind == 1 ? db.LoadCountries()
                                                           : db.LoadNetworks(iBrowse.iRecordId[1]);
                if (started != KErrNone) {
                    if (iLookupKind == 2) AskConnectionError();
                    else AskGenericError();
                }
                return;
            }
            // A poll result of 1 means still working and a negative one means failure. Any other
            // value means that the rows are ready to be matched.
            const int32_t poll = db.PollRecords();
            if (poll == 1) {
                CreepProgress(iLookupKind == 0 ? 45 : iLookupKind == 1 ? 50 : 55, 5, 5);
                return;
            }
            if (poll < 0) {
                if (iLookupKind == 2) AskConnectionError();
                else AskGenericError();
                return;
            }
            static constexpr int32_t KCodes[3] = {KMakers, KCountries, KNetworks};
            const int32_t code = KCodes[iLookupKind];
            const int32_t matched = iLookupKind == 0 ? MatchMaker() : iLookupKind == 1 ? MatchCountry() : MatchNetwork();
            // A match has already filled iBrowse just as the list would have. Calling ChildResult
            // directly makes it count as the user's choice, and the next look-up follows without a
            // list being shown.
            if (matched) {
                iPendingCode = code;
                ChildResult(code);
            } else {
                OpenApnList(code);
            }
            return;
        }
        case 3:
        case 4: {
            if (first) {
                int32_t started = KErrNotFound;
                if (iLookupKind == 3) {
                    started = db.StartSemiAutomatic(iBrowse.iRecordId[0], iBrowse.iRecordId[2]);
                } else {
                    CDeviceInfo& device = Device();
                    const int32_t index = device.FindProfile(CBTPhoneComms::KServiceDialUp, -1);
                    // A phone without a dial-up profile gives channel -1, which is handed to the
                    // database along with the discovery record.
                    const int32_t channel = index >= 0 ? device.Profile(index).iChannel : -1;
                    started = db.StartAutomatic(device.DiscoveryRecord(), channel, CBTPhoneComms::KServiceDialUp);
                }
                if (started != KErrNone) AskGenericError();
                return;
            }
            const int32_t poll = db.PollSettings();
            if (poll == 1) {
                if (iLookupKind == 4) CreepProgress(50, 5, 5);
                return;
            }
            if (poll == 0) {
                if (iLookupKind == 4) db.GetDetectedMakerModel(iDetectedMakerModel);
                std::fprintf(stderr, "apn wizard: %d candidate settings\n", int(db.SettingsCount()));
                // Candidates found through the phone are probed in mode 0 and those from the lists
                // in mode 1. The mode later decides what is offered when none of them works.
                if (db.SettingsCount() > 0) StartProbing(iLookupKind == 4 ? 0 : 1);
                else AskGenericError();
                return;
            }
            if (poll == IApnData::KProfileError) {
                // The first profile error repeats the request at the next tick. The second raises
                // the counter to 2 and puts the question to the user, whose yes starts again with
                // a fresh counter.
                if (++iLookupRetries == 1) iTickCount = 0;
                else AskProfileError();
                return;
            }
            if (iLookupKind == 3) {
                AskGenericError();
                return;
            }
            // The phone could not be probed: the user picks maker, country
            // and network instead.
            db.GetDetectedMakerModel(iDetectedMakerModel);
            // Drops partial settings from the phone's record before the lists take over. The maker
            // and model fetched just above stay in iDetectedMakerModel and are written to the
            // phone once a data call is up.
            ClearPhoneDunSettings();
            StartLookup(0);
            return;
        }
        default: return;
    }
}

// Returns 1 when the maker is certain enough to skip the list. On 0 the list opens, with
// iLookupSuggestion as its marked row and -1 for none. MatchCountry and MatchNetwork follow the
// same contract.
int32_t CAPNWizard::MatchMaker() {
    iLookupSuggestion = -1;
    iMakerStatus = 0;
    // A maker the user picked earlier is only suggested. Matching it automatically would skip the
    // list that the user has just gone back to.
    if (iRememberedMaker >= 0) {
        iLookupSuggestion = iRememberedMaker;
        return 0;
    }
    IApnData& db = *iDatabase;
    CDeviceInfo& device = Device();
    const int32_t rows = db.RecordCount();
    if (rows <= 0 || !device.IsValid()) return 0;
    std::vector<std::string> names;
    for (int32_t row = 0; row < rows; ++row) {
        char name[128];
        db.RecordName(row, name, int32_t(sizeof name));
        names.push_back(name);
    }
    const int32_t accepted = apn_rules::MatchMakerRows(names, device.MakerModel(), device.Name(), iLookupSuggestion);
    // With iForceLists set, which happens when the user rejects a failed result, even an accepted
    // match is merely the suggested row, so that another model can be picked.
    if (!accepted || iForceLists) return 0;
    iBrowse.iLevel = 0;
    iBrowse.iSelected[0] = iLookupSuggestion;
    iBrowse.iRecordId[0] = db.RecordId(iLookupSuggestion);
    iMakerStatus = 1;
    return 1;
}

// Works from two sources. A country name in the last probed candidate can select the row outright,
// while the unit's language can only suggest one, since a language does not settle the country.
int32_t CAPNWizard::MatchCountry() {
    iLookupSuggestion = -1;
    if (iRememberedCountry >= 0) {
        iLookupSuggestion = iRememberedCountry;
        return 0;
    }
    IApnData& db = *iDatabase;
    const int32_t rows = db.RecordCount();
    if (rows <= 0) return 0;
    char name[128];
    // iProbeRecord is the wizard's own copy of the last candidate, so it still holds the country
    // after ClearPhoneDunSettings has emptied the phone's record. If that country is not among the
    // rows, the language is not tried either.
    if (iProbeRecord.iCountry[0]) {
        for (int32_t row = 0; row < rows; ++row) {
            db.RecordName(row, name, int32_t(sizeof name));
            if (!SameTextNoCase(name, iProbeRecord.iCountry)) continue;
            iLookupSuggestion = row;
            if (iForceLists) return 0;
            iBrowse.iLevel = 1;
            iBrowse.iSelected[1] = row;
            iBrowse.iRecordId[1] = db.RecordId(row);
            iCountryMatched = 1;
            return 1;
        }
        return 0;
    }
    // Gets the name of the current language and looks for the table entry whose language text is
    // the same. That entry's country name is then searched for among the rows.
    const char* language = Text(KStrLanguageFirst + SettingsWord(KWordLanguage));
    const char* country = nullptr;
    for (int32_t i = 0; i < apn_rules::KLanguageCountryCount && !country; ++i)
        if (SameTextNoCase(language, Text(apn_rules::KLanguageCountries[i].iLanguageText)))
            country = apn_rules::KLanguageCountries[i].iCountry;
    if (!country) return 0;
    for (int32_t row = 0; row < rows; ++row) {
        db.RecordName(row, name, int32_t(sizeof name));
        if (SameTextNoCase(name, country)) {
            iLookupSuggestion = row;
            break;
        }
    }
    return 0;
}

// Matches on the provider name of the last probed candidate. Without such a name there is nothing
// to compare, and the list opens with no row suggested.
int32_t CAPNWizard::MatchNetwork() {
    iLookupSuggestion = -1;
    if (iRememberedNetwork >= 0) {
        iLookupSuggestion = iRememberedNetwork;
        return 0;
    }
    IApnData& db = *iDatabase;
    const int32_t rows = db.RecordCount();
    if (rows <= 0 || !iProbeRecord.iProviderName[0]) return 0;
    char name[128];
    for (int32_t row = 0; row < rows; ++row) {
        db.RecordName(row, name, int32_t(sizeof name));
        if (!SameTextNoCase(name, iProbeRecord.iProviderName)) continue;
        iLookupSuggestion = row;
        if (iForceLists) return 0;
        iBrowse.iLevel = 2;
        iBrowse.iSelected[2] = row;
        iBrowse.iRecordId[2] = db.RecordId(row);
        iNetworkMatched = 1;
        return 1;
    }
    return 0;
}

void CAPNWizard::OpenApnList(int32_t aCode) {
    iPhase = 0;
    iPendingCode = aCode;
    const int32_t level = aCode == KMakers ? 0 : aCode == KCountries ? 1 : 2;
    // Clears the old choice at this level only, so the maker and country chosen earlier stay
    // valid. ChildResult reads -1 as going back and -2 as the entry outside the database rows.
    iBrowse.iSelected[level] = iBrowse.iRecordId[level] = -1;
    iBrowse.iLevel = level;
    iBrowse.iSuggestedRow = iLookupSuggestion;
    // Going back is allowed only to a list that was really shown. If the maker had been matched
    // automatically, going back from the countries would match it again and return to the same
    // list; the same holds for networks after a matched country.
    iBrowse.iBackAllowed = level == 0 ? 0 : level == 1 ? (iMakerStatus != 1 ? 1 : 0) : (iCountryMatched ? 0 : 1);
    std::fprintf(stderr, "apn wizard: list %d of %d rows, row %d suggested\n", int(level),
                 int(iDatabase->RecordCount()), int(iLookupSuggestion));
    OpenGadget(CBrowseAPN::KGadgetNumber, &iBrowse, aCode);
}

// ---- questions and messages ---------------------------------------------------------------------

void CAPNWizard::Ask(int32_t aCode, int32_t aFlags, int32_t aMessage, int32_t aTitle, const char* aLiteral,
                     const char* aArgument) {
    // Stops the ticks while the question is open. The button flags, texts and answer code all pass
    // through here, and the answer comes back to ChildResult under aCode.
    iPhase = 0;
    if (aLiteral) {
        // Callers pass the c_str() of a local string, which is gone once they return. The text is
        // therefore kept in the member buffer for as long as the question is on screen.
        CopyText(iMessageBuffer, aLiteral);
        iQuestion.Set(aFlags, -1, aTitle, iMessageBuffer, nullptr);
    } else {
        iQuestion.Set(aFlags, aMessage, aTitle, aArgument, nullptr);
    }
    // Clears the previous answers, as all questions share iQuestion and an old yes would otherwise
    // be taken for the answer to this one.
    iQuestion.iAnswerAffirmative = iQuestion.iAnswerCancelled = 0;
    std::fprintf(stderr, "apn wizard: question %d: %s\n", int(aCode),
                 aLiteral ? aLiteral : Text(aMessage));
    OpenGadget(KQueryGadget, &iQuestion, aCode);
}

// Here yes means give up. On no, Resume uses the stored code to return to the step that was
// interrupted.
void CAPNWizard::AskAbort(int32_t aResume) {
    iAbortPendingCode = aResume;
    iPendingCode = aResume;
    Ask(KAbort, KFirstColours, KStrNoConnectionAsk, KStrSetupAbortAsk);
}

void CAPNWizard::AskManualSetup() { Ask(KManualQuestion, KPlain, KStrApnManual, -1); }

void CAPNWizard::AskGenericError() {
    // The bar character separates the lines of a message, here the error and the offer of manual
    // setup. Yes leads to ManualEntry; no closes the wizard by way of the no-connection message.
    const std::string text = std::string(Text(KStrGenericErr)) + ".|" + Text(KStrApnManual);
    Ask(KGenericError, KFirstColours, -1, -1, text.c_str());
}

void CAPNWizard::AskConnectionError() {
    const std::string text = std::string(Text(KStrConnectionErr)) + "|" +
                             Text(iMakerStatus == 1 ? KStrAskOtherModel2 : KStrAskOtherModel);
    Ask(KConnectionError, KPlain, -1, -1, text.c_str());
    // Ask fills iQuestion itself, so labels that belong to this question alone are written after
    // it returns. The negative button leads to the lists, hence its wording depends on whether the
    // maker was matched automatically.
    iQuestion.iAffirmativeText = KStrApnCfgManual;
    iQuestion.iNegativeText = iMakerStatus == 1 ? KStrButtonList : KStrApnOther;
}

void CAPNWizard::AskChangeSettings() {
    const std::string text = std::string(Text(KStrConnectionErr)) + "|" + Text(KStrAskChangeCfg);
    Ask(KChangeSettings, KPlain, -1, -1, text.c_str());
}

void CAPNWizard::AskIpMode() {
    // Yes means manual entry and no means automatic, as the two button labels show. The same holds
    // for AskDnsMode, and ChildResult sets the automatic flags accordingly.
    Ask(KIpMode, KPlain, KStrAskDHCP, -1);
    iQuestion.iAffirmativeText = KStrApnCfgManual;
    iQuestion.iNegativeText = KStrApnCfgAutomatic;
}

void CAPNWizard::AskDnsMode() {
    Ask(KDnsMode, KPlain, KStrAskDNS, -1);
    iQuestion.iAffirmativeText = KStrApnCfgManual;
    iQuestion.iNegativeText = KStrApnCfgAutomatic;
}

void CAPNWizard::AskProfileError() { Ask(KProfileError, KFirstColours, KStrProfileDiscoveryErr, KStrPhoneMsgDisconnected); }

void CAPNWizard::ShowNoConnection() {
    ClearPhoneDunSettings();
    Ask(KNoConnection, KOneButtonFirst, KStrNoConnection, KStrSetupAbort);
}

// The code decides how the wizard ends after this message: KSetupLater goes to Close directly, and
// KSetupLaterFinish goes through Finish, which adds the phone to the paired list and requests a
// save first.
void CAPNWizard::ShowSetupLater(int32_t aCode) {
    ClearPhoneDunSettings();
    Ask(aCode, KOneButton, KStrSetupLater, KStrPelmarRuzevu);
}

void CAPNWizard::ShowSuccess() {
    CopyText(iHeading, Device().Name());
    Ask(KSuccess, KOneButton, KStrConnectionOkFmt, KStrThanks, nullptr, iHeading);
}

void CAPNWizard::ShowReportFailure(int32_t aMode) {
    std::string line = Text(KStrConnDoesNotAllow);
    // Puts one text inside another by hand, because the outcome is a part of a longer literal.
    // Only the first %s is replaced, and a translation without one is used unchanged.
    const size_t at = line.find("%s");
    if (at != std::string::npos) line.replace(at, 2, Text(KStrConnRuzevuServicesBD));
    const std::string text = std::string(Text(KStrConnUnableToUse)) + "|" + line + "|" + Text(KStrConnContactProvider);
    // ChildResult reads the mode when this message closes: mode 2 leads to the question about
    // changing the typed settings, the others to the connection error question.
    iProbeMode = aMode;
    Ask(KReportFailure, KOneButtonFirst, -1, -1, text.c_str());
}

// Empties the settings in the phone's record and sets both options to 0. iProbeRecord is left
// alone, so later matching and the first manual entry can still draw on the last candidate.
void CAPNWizard::ClearPhoneDunSettings() {
    CDeviceInfo& device = Device();
    device.DunSettings().Clear();
    const int32_t zero = 0;
    device.SetPhoneOption1(&zero);
    device.SetPhoneOption2(&zero);
}

// ---- the entries --------------------------------------------------------------------------------

namespace {

// Ties a child code to its slot in iInputs, its title and its length limit. The server name has a
// slot in TransferManualSettings but no row in the table, so the user is not asked for it.
struct TEntryRow {
    int32_t iCode, iEntry, iTitle, iMaxLength;
    uint32_t iStyle;
};
constexpr TEntryRow KEntryRows[] = {
    {CAPNWizard::KEnterApn, CAPNWizard::EApn, KStrApn, 127, 0x3100},
    {CAPNWizard::KEnterUser, CAPNWizard::EUser, KStrApnUserName, 63, 0x1100},
    {CAPNWizard::KEnterPassword, CAPNWizard::EPassword, KStrApnPassword, 63, 0x1100},
    {CAPNWizard::KEnterIp, CAPNWizard::EIp, KStrIPaddress, 63, 0x900},
    {CAPNWizard::KEnterDns1, CAPNWizard::EDns1, KStrDNS1, 127, 0x900},
    {CAPNWizard::KEnterDns2, CAPNWizard::EDns2, KStrDNS2, 127, 0x900},
    {CAPNWizard::KEnterDial, CAPNWizard::EDial, KStrPhoneDialButton, 127, 0x20501},
    {CAPNWizard::KEnterLogin, CAPNWizard::ELogin, KStrLoginScript, 401, 0x1100},
};

// Returns null for a code that is not an entry. ChildResult and Resume use this as their test for
// whether a code belongs to the chain of entries.
const TEntryRow* EntryRow(int32_t aCode) {
    for (const TEntryRow& row : KEntryRows)
        if (row.iCode == aCode) return &row;
    return nullptr;
}

void EntryText(const TParamsGenericInputGadget& aInput, char* aOut, int32_t aSize) {
    // Goes through a buffer that can supply a zero-terminated text, then cuts the result to the
    // size of the target field.
    Tbuf<820> text(aInput.iText);
    std::snprintf(aOut, size_t(aSize), "%s", text.PtrZ());
}

} // namespace

void CAPNWizard::ResetInputs() {
    for (TParamsGenericInputGadget& input : iInputs) input.Reset(1);
}

void CAPNWizard::Enter(int32_t aCode) {
    const TEntryRow* row = EntryRow(aCode);
    if (!row) return;
    iPhase = 0;
    TParamsGenericInputGadget& input = iInputs[row->iEntry];
    if (aCode == KEnterLogin) {
        // A stored context command gets the access point just typed in its
        // quoted third parameter.
        char text[820], apn[260];
        EntryText(input, text, int32_t(sizeof text));
        EntryText(iInputs[EApn], apn, int32_t(sizeof apn));
        std::string login = text;
        size_t quotes[4];
        int32_t found = 0;
        for (size_t i = 0; i < login.size() && found < 4; ++i)
            if (login[i] == '"') quotes[found++] = i;
        // Given AT+CGDCONT=1,"IP","old", the quotes are at 13, 16, 18 and 22. Keeping the first 19
        // characters, adding the access point web and going on from 22 gives
        // AT+CGDCONT=1,"IP","web". With fewer than four quotes the text stays as it is.
        if (found == 4) {
            login = login.substr(0, quotes[2] + 1) + apn + login.substr(quotes[3]);
            input.iText.CopyZ(login.c_str());
        }
    }
    input.iTitle.CopyZ(Text(row->iTitle));
    input.iMaxLength = row->iMaxLength;
    // The input gadget is told to accept an empty text, so a rule about content has to be enforced
    // in EntryResult or, as for an empty dial string, in ProbeStep.
    input.iMinLength = 0;
    input.iBrowserFlags = row->iStyle;
    input.iCancelled = 0;
    OpenGadget(KInputGadget, &input, aCode);
}

// Copies between the nine input fields and the phone's record, in the direction given by aToPhone.
// Both arrays follow the order of the entry slots, so a slot that is added or moved has to change
// in both.
void CAPNWizard::TransferManualSettings(int32_t aToPhone) {
    TDUNSettings& s = Device().DunSettings();
    char* const fields[KEntries] = {s.iApn, s.iServerName, s.iUserName, s.iPassword, s.iIpAddress,
                                    s.iDns1, s.iDns2, s.iDialString, s.iLoginScript};
    const size_t sizes[KEntries] = {sizeof s.iApn, sizeof s.iServerName, sizeof s.iUserName,
                                    sizeof s.iPassword, sizeof s.iIpAddress, sizeof s.iDns1,
                                    sizeof s.iDns2, sizeof s.iDialString, sizeof s.iLoginScript};
    if (aToPhone) {
        for (int32_t i = 0; i < KEntries; ++i) EntryText(iInputs[i], fields[i], int32_t(sizes[i]));
        return;
    }
    ResetInputs();
    for (int32_t i = 0; i < KEntries; ++i) iInputs[i].iText.CopyZ(fields[i]);
    // The first time, the last probed candidate is a better start than the phone's record, which
    // has usually been cleared by then. Its command goes into the login field, and *99# stands in
    // for a missing dial string. Later visits begin with what the phone's record holds.
    if (iFirstManualEntry) {
        iFirstManualEntry = 0;
        const TDUNSettings& p = iProbeRecord;
        iInputs[EApn].iText.CopyZ(p.iApn);
        iInputs[EUser].iText.CopyZ(p.iUserName);
        iInputs[EPassword].iText.CopyZ(p.iPassword);
        iInputs[EDns1].iText.CopyZ(p.iDns1);
        iInputs[EDns2].iText.CopyZ(p.iDns2);
        iInputs[EDial].iText.CopyZ(p.iDialString[0] ? p.iDialString : "*99#");
        iInputs[ELogin].iText.CopyZ(p.iInitString);
    }
}

void CAPNWizard::ManualEntry() {
    TransferManualSettings(0);
    // A value of -1 means the full chain from access point to login script. Any other value is a
    // probing mode that waits for just a user name and a password.
    iCredentialsMode = -1;
    Enter(KEnterApn);
}

void CAPNWizard::ReturnToPreviousEntry(int32_t aCode) {
    switch (aCode) {
        case KEnterApn: AskAbort(KEnterApn); return;
        case KEnterUser: Enter(KEnterApn); return;
        case KEnterPassword: Enter(KEnterUser); return;
        case KEnterIp: Enter(KEnterPassword); return;
        // Going back skips what the user left automatic. With automatic addresses, the first DNS
        // entry returns to the password.
        case KEnterDns1: Enter(iIpAutomatic ? KEnterPassword : KEnterIp); return;
        case KEnterDns2: Enter(KEnterDns1); return;
        case KEnterDial:
            // With automatic DNS both DNS entries were skipped, so the dial entry goes back as if
            // it were the first of them: to the password when the address is automatic too,
            // otherwise to the address.
            if (iDnsAutomatic) ReturnToPreviousEntry(KEnterDns1);
            else Enter(KEnterDns2);
            return;
        case KEnterLogin: Enter(KEnterDial); return;
        default: return;
    }
}

void CAPNWizard::EntryResult(int32_t aCode) {
    const TEntryRow* row = EntryRow(aCode);
    if (!row) return;
    TParamsGenericInputGadget& input = iInputs[row->iEntry];
    // Cancelling an entry means one step back in the chain and not an end. Only at the access
    // point does it lead to the question about aborting.
    if (input.iCancelled) {
        ReturnToPreviousEntry(aCode);
        return;
    }
    char text[820];
    EntryText(input, text, int32_t(sizeof text));
    switch (aCode) {
        case KEnterApn:
            if (!IsSafeApnText(text)) {
                // It would end up inside the context command's quotes.
                std::fprintf(stderr, "apn wizard: the access point \"%s\" is refused: a double quote or a "
                                     "control character\n", text);
                FlashTextById(KStrNotAllowed, 1500);
                Enter(KEnterApn);
                return;
            }
            Enter(KEnterUser);
            return;
        case KEnterUser: Enter(KEnterPassword); return;
        case KEnterPassword:
            // A candidate asked for credentials. They go straight into the phone's record, and
            // state 1 makes CandidateStep dial with them; state 0 would fetch the candidate again
            // and overwrite them. The new stamp keeps the typing time out of the 120 s limit.
            if (iCredentialsMode != -1) {
                TDUNSettings& s = Device().DunSettings();
                EntryText(iInputs[EUser], s.iUserName, int32_t(sizeof s.iUserName));
                EntryText(iInputs[EPassword], s.iPassword, int32_t(sizeof s.iPassword));
                iPhase = 1;
                iProbeStamp = TickCountMs();
                iProbeMode = iCredentialsMode;
                iCandidateState = 1;
                return;
            }
            AskIpMode();
            return;
        case KEnterIp:
        case KEnterDns1:
        case KEnterDns2:
            if (!apn_rules::IsValidIpAddress(text)) {
                std::fprintf(stderr, "apn wizard: the address \"%s\" is not valid\n", text);
                FlashTextById(KStrIPaddressInvalid, 1500);
                Enter(aCode);
                return;
            }
            // The address leads to the DNS question, the first DNS server to the second, and the
            // second to the dial string. A refused address opens the same entry again and does not
            // go on.
            if (aCode == KEnterIp) AskDnsMode();
            else Enter(aCode == KEnterDns1 ? KEnterDns2 : KEnterDial);
            return;
        case KEnterDial:
            // The text is later placed directly after ATD on the phone's command channel, so
            // anything beyond dialling characters is turned down while the user can still correct
            // it.
            if (!IsSafeDialString(text)) {
                std::fprintf(stderr, "apn wizard: the dial string \"%s\" is refused: digits, *, # and + only\n",
                             text);
                FlashTextById(KStrNotAllowed, 1500);
                Enter(KEnterDial);
                return;
            }
            Enter(KEnterLogin);
            return;
        case KEnterLogin: StartProbing(2); return;
        default: return;
    }
}

void CAPNWizard::Resume() {
    // Runs when the user decides not to abort. The opening question is not asked again: its place
    // is taken by what a yes would have done. Lists reopen on the rows still loaded, and entries
    // reopen with their text.
    switch (iAbortPendingCode) {
        case KIntro:
            if (iLinkWasUp) Phone()->Disconnect();
            StartLookup(4);
            return;
        case KMakers:
        case KCountries:
        case KNetworks: OpenApnList(iAbortPendingCode); return;
        default:
            if (EntryRow(iAbortPendingCode)) Enter(iAbortPendingCode);
            return;
    }
}

// ---- child results ------------------------------------------------------------------------------

void CAPNWizard::ChildResult(int32_t aCode) {
    // A cancelled question counts as no, even if the affirmative flag is set. The value matters
    // only for questions; lists report through iBrowse and entries through iInputs.
    const int32_t yes = iQuestion.iAnswerAffirmative && !iQuestion.iAnswerCancelled;
    switch (aCode) {
        case KIntro:
            if (!yes) {
                AskAbort(KIntro);
                return;
            }
            if (iLinkWasUp) Phone()->Disconnect();
            StartLookup(4);
            return;
        case KNoConnection: ShowSetupLater(KSetupLater); return;
        case KAbort:
            if (!yes) {
                Resume();
                return;
            }
            // At the opening question the link has not been dropped yet. Clearing the flag keeps
            // Close from preparing a connection that still exists.
            if (iAbortPendingCode == KIntro) iLinkWasUp = 0;
            ClearPhoneDunSettings();
            ShowSetupLater(KSetupLaterFinish);
            return;
        case KSetupLater:
            iRestore = 0;
            iResultCode = 0;
            Close();
            return;
        case KSetupLaterFinish:
        case KSuccess: Finish(0, 0); return;
        case KMakers: {
            const int32_t row = iBrowse.iSelected[0];
            if (row == -1) {
                AskAbort(KMakers);
                return;
            }
            // The user's maker is not listed. Record 0 stands in for it, and status 2 makes
            // CandidateStep try a series of dial strings and context commands for each candidate.
            if (row == -2) {
                iMakerStatus = 2;
                iDialAttempt = 0;
                iBrowse.iSelected[0] = 0;
                iBrowse.iRecordId[0] = iDatabase->RecordId(0);
                iDetectedMakerModel = {};
            } else {
                char name[128];
                iDatabase->RecordName(row, name, int32_t(sizeof name));
                apn_rules::SplitMakerModel(name, iDetectedMakerModel);
                // Only the user's own pick is remembered. An automatic match is worked out again
                // each time, and remembering it would turn it into a mere suggestion.
                if (iMakerStatus != 1) iRememberedMaker = row;
            }
            AtLeast(45);
            StartLookup(1);
            return;
        }
        case KCountries: {
            const int32_t row = iBrowse.iSelected[1];
            if (row == -1) {
                if (iBrowse.iBackAllowed) StartLookup(0);
                else AskAbort(KCountries);
                return;
            }
            if (row == -2) {
                AskManualSetup();
                return;
            }
            if (!iCountryMatched) iRememberedCountry = row;
            AtLeast(50);
            StartLookup(2);
            return;
        }
        case KNetworks: {
            const int32_t row = iBrowse.iSelected[2];
            if (row == -1) {
                if (iBrowse.iBackAllowed) StartLookup(1);
                else AskAbort(KNetworks);
                return;
            }
            if (row == -2) {
                AskManualSetup();
                return;
            }
            if (!iNetworkMatched) iRememberedNetwork = row;
            AtLeast(55);
            StartLookup(3);
            return;
        }
        case KManualQuestion:
            // No returns to the list the question came from, whose code OpenApnList left in
            // iPendingCode.
            if (yes) ManualEntry();
            else OpenApnList(iPendingCode);
            return;
        case KGenericError:
            if (yes) {
                ManualEntry();
                return;
            }
            // Result 0 together with iRestore makes Close show the no-connection message before
            // the wizard really ends.
            iResultCode = 0;
            iRestore = 1;
            RequestSave();
            Close();
            return;
        case KConnectionError:
            if (yes) {
                ManualEntry();
                return;
            }
            // From here on matches only suggest, so the user sees all three lists and can correct
            // a wrong automatic choice.
            iForceLists = 1;
            StartLookup(0);
            return;
        case KChangeSettings:
            if (yes) {
                // After failed credentials only the user name and password are asked for again;
                // otherwise the chain starts over at the access point. The inputs still hold the
                // earlier texts.
                if (iCredentialsMode != -1) Enter(KEnterUser);
                else {
                    iCredentialsMode = -1;
                    Enter(KEnterApn);
                }
                return;
            }
            if (iCredentialsMode == -1) {
                ShowNoConnection();
                return;
            }
            // The user gives up on the credentials for this candidate but not on the search.
            // Probing goes on in the same mode with the next candidate, and state 0 makes
            // CandidateStep fetch it.
            iPhase = 1;
            iProbeStamp = TickCountMs();
            ++iCandidate;
            iProbeMode = iCredentialsMode;
            iCandidateState = 0;
            iCredentialsMode = -1;
            iCredentialsTyped = 0;
            return;
        case KProfileError:
            if (yes && (iLookupKind == 3 || iLookupKind == 4)) {
                iLookupRetries = 0;
                StartLookup(iLookupKind);
            } else {
                ShowNoConnection();
            }
            return;
        case KIpMode:
            if (yes) {
                iIpAutomatic = 0;
                Enter(KEnterIp);
            } else {
                iIpAutomatic = 1;
                // Empties the field so that an address typed on an earlier pass does not reach the
                // phone's record along with the automatic choice. The DNS fields are treated the
                // same way below.
                iInputs[EIp].Reset(1);
                AskDnsMode();
            }
            return;
        case KDnsMode:
            if (yes) {
                iDnsAutomatic = 0;
                Enter(KEnterDns1);
            } else {
                iInputs[EDns1].Reset(1);
                iInputs[EDns2].Reset(1);
                iDnsAutomatic = 1;
                Enter(KEnterDial);
            }
            return;
        case KAutomatic: StartLookup(4); return;
        case KAuthorise: ShowSuccess(); return;
        case KReportFailure:
            iReportFailed = 0;
            if (iProbeMode == 2) AskChangeSettings();
            else AskConnectionError();
            return;
        default:
            if (EntryRow(aCode)) EntryResult(aCode);
            return;
    }
}

// ---- finish and close ---------------------------------------------------------------------------

void CAPNWizard::Finish(int32_t aRestore, int32_t aResult) {
    // With aRestore 0 the current settings are to be kept, so the phone is added to the paired
    // list and a save is requested before Close runs.
    iRestore = aRestore;
    iResultCode = aResult;
    if (!aRestore) {
        iEnvironment->Phone()->Link().PairedPhones().Add(Device());
        RequestSave();
    }
    Close();
}

void CAPNWizard::StopData() {
    // Cleared before the call ends, so that Close does not stop the same call a second time.
    iDataCallOpen = 0;
    if (CPhoneHandler* phone = Phone()) phone->StopDialUpData();
}

void CAPNWizard::Close() {
    CPhoneHandler* phone = Phone();
    // The online request is closed before the data call that it was made to test.
    if (iDataCallOpen) {
        CloseProbeRequest();
        StopData();
    }
    // The abort button of the progress question puts the old settings back.
    if (iProgressQuestion.iAnswerCancelled) iRestore = 1;
    if (iRestore && phone) {
        if (iPhase == 4 && iDatabase) iDatabase->StopProcess();
        // Only a plain end with result 0 turns into a message. Both flags are cleared first, so
        // the Close that follows the last message passes this branch and completes; an error
        // result skips the branch and ends at once.
        if (iResultCode == 0) {
            iRestore = 0;
            iProgressQuestion.iAnswerCancelled = 0;
            CDeviceInfo& device = Device();
            device.DunSettings() = iSavedSettings;
            device.MakerModel() = iSavedMakerModel;
            device.SetPhoneOption1(&iSavedOption1);
            device.SetPhoneOption2(&iSavedOption2);
            ShowNoConnection();
            return;
        }
    }
    if (phone) {
        // The order of the conditions matters: PrepareConnection does real work and must run only
        // if the link was up at the start. The text about connecting appears only if that
        // succeeded and hands-free is available.
        if (iLinkWasUp && phone->PrepareConnection(0) == KErrNone && iEnvironment->Phone()->Link().HasHandsFreeAudio() &&
            phone->HasHandsFree())
            FlashTextById(KStrPhoneMsgConnecting2, 3002);
        iEnvironment->Phone()->Link().PairedPhones().Add(Device());
        RequestSave();
        phone->CloseDUNHandler();
        phone->SetPhoneModeActive(1);
        phone->SetPhoneModePreferred(1);
        phone->SetLinkFlag1(1);
    }
    delete iDatabase;
    iDatabase = nullptr;
    // iBrowse holds a second pointer to the database just deleted, so it is cleared as well.
    iBrowse.iDatabase = nullptr;
    CloseProbeRequest();
    std::fprintf(stderr, "apn wizard: closed with %d\n", int(iResultCode));
    // The data link through the phone that waited for settings reads them.
    if (iEnvironment && iEnvironment->Phone()) iEnvironment->Phone()->RestartDataSetUp();
    StartTransition(12);
    CloseWithResult(iResultCode);
}

// ---- probing ------------------------------------------------------------------------------------

void CAPNWizard::StartProbing(int32_t aMode) {
    // Mode 0 tries settings derived from the phone, mode 1 those from the lists and mode 2 the
    // typed ones. Everything that depends on the candidate starts over, and the progress begins
    // further on for the later modes.
    iPhase = 1;
    iProbeMode = aMode;
    iCandidateState = 0;
    iProbeStep = -1;
    iTickCount = 0;
    iProbeStamp = TickCountMs();
    iCandidate = 0;
    iDataCallOpen = 0;
    iCredentialsMode = -1;
    iCredentialsTyped = 0;
    iLookupRetries = 0;
    AtLeast(aMode == 0 ? 10 : aMode == 1 ? 40 : 55);
    iProgressStamp = TickCountMs();
    std::fprintf(stderr, "apn wizard: probing in mode %d\n", int(aMode));
    Relayout();
}

void CAPNWizard::ProbeTick() {
    SetHeading();
    const TDUNSettings& s = Device().DunSettings();
    int32_t text = KStrCheckConnection;
    // States 1 and 4 of the online check are the sending of the report and the wait for its
    // answer, which have their own text.
    if (iProbeStep == 4 && (iOnlineState == 1 || iOnlineState == 4)) {
        text = KStrPhoneBusySending;
        iProgressQuestion.iMessageText = text;
    } else if (s.iProviderName[0] || s.iCountry[0]) {
        // With provider Foo and country Bar the line reads "Foo, Bar" followed by the checking
        // text after a bar character. The comma appears only when both names are present.
        std::snprintf(iStatusText, sizeof iStatusText, "%s%s%s|%s", s.iProviderName,
                      s.iProviderName[0] && s.iCountry[0] ? ", " : "", s.iCountry, Text(KStrCheckConnection));
        iProgressQuestion.iMessageText = -1;
        iProgressQuestion.iText[0] = iStatusText;
        // This value is not a text id. It marks the composed line in iShownText, so that a change
        // between it and a normal text triggers a new layout.
        text = -2;
    } else {
        text = iProbeStep == 0 || iProbeStep == 1 ? KStrPhonePasskeyInfo : KStrCheckConnection;
        iProgressQuestion.iMessageText = text;
    }
    if (text != iShownText) {
        iShownText = text;
        Relayout();
    }
    // The first tick only lays out the screen, so the progress text is up before the first step on
    // the phone.
    if (iTickCount++ == 0) {
        Relayout();
        return;
    }
    // The result is 0 when the settings work, -1 when nothing is left to try and 1 to go on. A
    // result of 1 is also returned after a question was opened, in which case iPhase is already 0
    // and no further tick comes.
    const int32_t result = CandidateStep();
    if (result == 0) {
        std::fprintf(stderr, "apn wizard: the settings work (access point \"%s\")\n", s.iApn);
        if (iStartMode != 0 && iEnvironment->Phone()->Link().HasHandsFreeAudio()) {
            ShowSuccess();
            return;
        }
        CopyText(iHeading, Device().Name());
        Ask(KAuthorise, KOneButton, KStrPhoneAuthorizeFmt, KStrPairTitle2, nullptr, iHeading);
        return;
    }
    if (result == -1) {
        std::fprintf(stderr, "apn wizard: no candidate worked\n");
        // Each mode falls back to the next more manual one: from the phone to the lists, from the
        // lists to the choice of another model or manual entry, and from manual entry to changing
        // it. A failed byte-block check puts its own message in between.
        if (iProbeMode == 0) {
            AtLeast(40);
            ClearPhoneDunSettings();
            if (iReportFailed) ShowReportFailure(0);
            else StartLookup(0);
        } else if (iProbeMode == 1) {
            AtLeast(55);
            ClearPhoneDunSettings();
            if (iReportFailed) ShowReportFailure(1);
            else AskConnectionError();
        } else {
            AtLeast(65);
            if (iReportFailed) ShowReportFailure(2);
            else AskChangeSettings();
        }
        return;
    }
    if (iProbeMode == 0) CreepProgress(50, 5, 5);
    else if (iProbeMode == 1) CreepProgress(65, 5, 5);
}

int32_t CAPNWizard::CandidateStep() {
    // A reference to the phone's live record. ProbeStep reads its commands from there, so a
    // candidate has to be written into it before iProbeStep is set to 0.
    TDUNSettings& s = Device().DunSettings();
    // Typed settings are a single candidate: state 0 copies them over and starts the dial-up, any
    // later state continues it, and a failure ends the run at once.
    if (iProbeMode == 2) {
        if (iCandidateState == 0) {
            TransferManualSettings(1);
            // The context command names the access point typed; the
            // log-in script is kept, never sent as commands.
            if (s.iApn[0]) std::snprintf(s.iInitString, sizeof s.iInitString, "AT+CGDCONT=1,\"IP\",\"%s\"", s.iApn);
            else s.iInitString[0] = 0;
            iProbeStep = 0;
            if (ProbeStep() == -1) {
                ClearPhoneDunSettings();
                return -1;
            }
            iCandidateState = 2;
            return 1;
        }
        const int32_t r = ProbeStep();
        if (r == 0) {
            s.iValid = 1;
            return 0;
        }
        if (r == -1) {
            ClearPhoneDunSettings();
            return -1;
        }
        return 1;
    }
    if (iCandidateState == 0) {
        iCredentialsMode = -1;
        if (iCandidate >= iDatabase->SettingsCount()) {
            ClearPhoneDunSettings();
            return -1;
        }
        iDatabase->GetSettings(iCandidate, s);
        // The copy outlives the clearing of the phone's record. MatchCountry, MatchNetwork and the
        // first manual entry read it after probing has failed.
        iProbeRecord = s;
        // For an unlisted maker the same candidate is fetched again for each attempt, and its dial
        // string and context command are replaced by the next pair from the rules.
        if (iProbeMode == 1 && iMakerStatus == 2 && iDialAttempt < apn_rules::KDialAttempts) {
            std::string dial, context;
            if (apn_rules::NextProbeAttempt(iDialAttempt, iProbeRecord.iApn, iProbeRecord.iInitString, dial, context))
                ++iDialAttempt;
            CopyText(s.iDialString, dial.c_str());
            CopyText(s.iInitString, context.c_str());
        }
        std::fprintf(stderr, "apn wizard: candidate %d: access point \"%s\", dial %s\n", int(iCandidate), s.iApn,
                     s.iDialString);
        // A nonzero flag means that this candidate needs credentials. Enter stops the ticks, and
        // EntryResult brings the machine back in state 1 with the typed values in place.
        if (s.iProviderFlag1 == 0) {
            iCandidateState = 1;
        } else {
            iCredentialsMode = iProbeMode;
            iInputs[EUser].iText.CopyZ(s.iUserName);
            iInputs[EPassword].iText.CopyZ(s.iPassword);
            Enter(KEnterUser);
            return 1;
        }
    }
    if (iCandidateState == 1) {
        iProbeStep = 0;
        // A failure this early lies in opening the dial-up channel and not in the candidate's
        // settings, so it ends the run without trying the others.
        if (ProbeStep() == -1) return -1;
        iCandidateState = 2;
        return 1;
    }
    const int32_t r = ProbeStep();
    if (r == 0) {
        if (s.iProviderFlag1 && iCredentialsMode != -1) iCredentialsTyped = 1;
        iCredentialsMode = -1;
        s.iValid = 1;
        return 0;
    }
    if (r == -1) {
        // Credentials the user typed may simply be mistyped, so a failure asks before the
        // candidate is given up. ChildResult then either reopens the entries or moves to the next
        // candidate.
        if (s.iProviderFlag1 && iCredentialsMode != -1) {
            iCredentialsTyped = 0;
            AskChangeSettings();
            return 1;
        }
        iCredentialsMode = -1;
        iCandidateState = 0;
        if (iProbeMode == 1 && iMakerStatus == 2) {
            // The candidate index moves on only after all dial attempts have been used up, and the
            // attempt counter then starts again at 0 for the next one.
            if (iDialAttempt >= apn_rules::KDialAttempts) {
                iDialAttempt = 0;
                ++iCandidate;
            }
        } else {
            ++iCandidate;
        }
        return 1;
    }
    return 1;
}

// Does one step per call and returns 1 to continue, 0 for success and -1 for failure. Steps 0 and
// 1 open the dial-up channel, 2 dials, 3 waits for the data call, 4 runs the online check and 5
// checks hands-free.
int32_t CAPNWizard::ProbeStep() {
    CPhoneHandler* phone = Phone();
    if (!phone) return -1;
    if (TickCountMs() - iProbeStamp >= KStepLimitMs) {
        std::fprintf(stderr, "apn wizard: step %d took more than 120 s\n", int(iProbeStep));
        // Only what the current step can have open is taken down: a data call exists from step 3
        // on, an online request from step 4 on.
        if (iProbeStep >= 4) CloseProbeRequest();
        if (iProbeStep >= 3) StopData();
        // The hands-free check of the last step that never ends is a
        // failure too: nothing says the phone serves its uses.
        return -1;
    }
    switch (iProbeStep) {
        case 0:
            // The channel from an earlier candidate is used again when its delegate still exists.
            if (!phone->DialUpDelegate() && phone->InitDUNHandler(this, 0) != KErrNone) {
                std::fprintf(stderr, "apn wizard: the dial-up channel cannot be opened\n");
                return -1;
            }
            iProbeStep = 1;
            return 1;
        case 1: {
            CBTPhoneComms* comms = phone->Comms();
            const int32_t type = comms ? comms->LinkType(phone->DialUpChannel()) : CBTPhoneComms::KLinkNotReady;
            if (type == CBTPhoneComms::KLinkReady || type == CBTPhoneComms::KLinkReadyForData) {
                iProbeStep = 2;
                return 1;
            }
            if (type == CBTPhoneComms::KLinkNotReady) return 1;
            return -1;
        }
        case 2: {
            iProbeStamp = TickCountMs();
            const TDUNSettings& s = Device().DunSettings();
            // This check covers every source of settings. Candidates from the database never pass
            // through EntryResult, and an empty dial string is refused here because ATD alone
            // would dial nothing.
            if (!IsSafeContextCommand(s.iInitString) || !IsSafeDialString(s.iDialString) || !s.iDialString[0]) {
                std::fprintf(stderr, "apn wizard: the settings are refused: context command \"%s\", dial \"%s\"\n",
                             s.iInitString, s.iDialString);
                return -1;
            }
            // The context has to be defined before the call, since the dial command then starts
            // data on it. An empty command leaves the phone's own context as it is.
            if (s.iInitString[0]) phone->SendDialUpCommand(s.iInitString);
            const std::string dial = std::string("ATD") + s.iDialString;
            phone->SendDialUpCommand(dial.c_str());
            if (phone->StartDialUpData() != 1) return -1;
            // Set only once the call has really been started; from then on Close knows that it has
            // a call to end.
            iDataCallOpen = 1;
            iProbeStep = 3;
            return 1;
        }
        case 3: {
            CBTPhoneComms* comms = phone->Comms();
            const int32_t type = comms ? comms->LinkType(phone->DialUpChannel()) : CBTPhoneComms::KLinkNotReady;
            if (type == CBTPhoneComms::KLinkDataUp) {
                std::fprintf(stderr, "apn wizard: data call up\n");
                iProbeStamp = TickCountMs();
                // The maker and model are stored only now, when the phone has accepted a data call
                // with these settings.
                Device().MakerModel() = iDetectedMakerModel;
                const int32_t zero = 0;
                Device().SetPhoneOption1(&zero);
                Device().SetPhoneOption2(&zero);
                iOnlineAttempts = 0;
                // State 2 sends the set-up type, which is the first exchange of the online check;
                // the report in states 0 and 1 comes last.
                iOnlineState = 2;
                iProbeStep = 4;
                return 1;
            }
            if (type == CBTPhoneComms::KLinkDataSetUp) return 1;
            std::fprintf(stderr, "apn wizard: the phone refused the data call\n");
            // Gives the next candidate its full 120 s, as time spent waiting for this refusal
            // would otherwise count against it.
            iProbeStamp = TickCountMs();
            StopData();
            return -1;
        }
        case 4: return OnlineCheck();
        case 5: return FinalStep();
        default: return -1;
    }
}

void CAPNWizard::SendKind(int32_t aKind) {
    iProbeStamp = TickCountMs();
    ++iOnlineAttempts;
    // Assumes failure first: kind 4 starts as 10 and kind 5 as 11, the states that handle a failed
    // send. Only a request that was really sent changes this to the waiting state, which has the
    // number of the kind itself.
    iOnlineState = aKind + 6;
    CloseProbeRequest();
    iProbeHandler = CreateRequestHandler(KReplyRaw);
    if (iProbeHandler && SendProbeRequest(aKind == 4, 0) == 1) iOnlineState = aKind;
}

// Runs three exchanges in the order 2, 3, 1. Set-up type: send in 2, wait in 5, then 8 or 11. Byte
// block: send in 3, wait in 6, then 9 or 12. Report: consent in 0, send in 1, wait in 4, then 7 or
// 10. The higher number of each pair is the failure, which sends again until five sends are used.
int32_t CAPNWizard::OnlineCheck() {
    switch (iOnlineState) {
        case 0:
            iProbeStamp = TickCountMs();
            iOnlineAttempts = 0;
            iQuestion = TParamsQueryGadget();
            iQuestion.iAnswerAffirmative = SettingsWord(KWordConsent) ? 1 : 0;
            // The consent is the answer to the report question.
            iOnlineState = iQuestion.iAnswerAffirmative ? 1 : 7;
            if (!iQuestion.iAnswerAffirmative) std::fprintf(stderr, "apn wizard: no consent, no report\n");
            iProbeStamp = TickCountMs();
            return 1;
        case 1:
            AtLeast(70);
            SendKind(4);
            return 1;
        case 2:
            AtLeast(50);
            SendKind(5);
            return 1;
        case 3:
            AtLeast(60);
            iProbeStamp = TickCountMs();
            // Does what SendKind does for the other two exchanges, but with a handler for
            // structured replies, as the answer is a block of bytes. State 12 is again the failure
            // assumed in advance.
            ++iOnlineAttempts;
            iOnlineState = 12;
            CloseProbeRequest();
            iProbeHandler = CreateRequestHandler(KReplyXMsg);
            if (iProbeHandler && SendProbeRequest(0, 1) == 1) iOnlineState = 6;
            return 1;
        case 4:
            CreepProgress(90, 5, 5);
            if (IsProbeRequestBusy()) return 1;
            iOnlineState = ReplyAccepted(0) ? 7 : 10;
            return 1;
        case 5:
            CreepProgress(60, 10, 5);
            if (IsProbeRequestBusy()) return 1;
            iOnlineState = ReplyAccepted(0) ? 8 : 11;
            return 1;
        case 6:
            CreepProgress(70, 10, 5);
            if (IsProbeRequestBusy()) return 1;
            iOnlineState = ReplyAccepted(1) ? 9 : 12;
            return 1;
        case 7:
        case 10:
            iProbeStamp = TickCountMs();
            CloseProbeRequest();
            // Unlike the other two exchanges, a report that fails five times does not fail the
            // settings. The check moves on to the last step either way.
            if (iOnlineState == 10 && iOnlineAttempts < KMaxOnlineAttempts) {
                iOnlineState = 1;
                return 1;
            }
            std::fprintf(stderr, "apn wizard: report %s\n", iOnlineState == 7 ? "done" : "failed five times");
            iProbeStep = 5;
            iFinalState = 100;
            return 1;
        case 8:
        case 11:
            CloseProbeRequest();
            if (iOnlineState == 11 && iOnlineAttempts < KMaxOnlineAttempts) {
                iOnlineState = 2;
                return 1;
            }
            if (iOnlineState == 8) {
                std::fprintf(stderr, "apn wizard: set-up type accepted\n");
                iOnlineState = 3;
                iOnlineAttempts = 0;
                return 1;
            }
            std::fprintf(stderr, "apn wizard: the online service did not answer the set-up type\n");
            StopData();
            return -1;
        case 9:
        case 12:
            CloseProbeRequest();
            if (iOnlineState == 12 && iOnlineAttempts < KMaxOnlineAttempts) {
                iOnlineState = 3;
                return 1;
            }
            if (iOnlineState == 9) {
                std::fprintf(stderr, "apn wizard: byte-block check passed\n");
                // The settings have carried real data both ways, so they are marked valid and a
                // save is requested here, ahead of the report and the hands-free check.
                Device().DunSettings().iValid = 1;
                iEnvironment->Phone()->Link().PairedPhones().Add(Device());
                RequestSave();
                iProbeStamp = TickCountMs();
                iOnlineState = 0;
                iReportFailed = 0;
                return 1;
            }
            std::fprintf(stderr, "apn wizard: the byte-block check failed five times\n");
            StopData();
            // Lets ProbeTick tell this case from a plain failure: the service accepted the set-up
            // type, yet the block did not come through, so the user is told about the connection
            // and not about the settings.
            iReportFailed = 1;
            return -1;
        default: return -1;
    }
}

int32_t CAPNWizard::SendProbeRequest(int32_t aReport, int32_t aBlock) {
    std::string body;
    if (aReport) {
        // The report is built from the settings, the maker and model and the mark for typed
        // credentials. It is reached only through state 1, which follows a consent in state 0.
        std::string text = apn_rules::BuildReportText(Device().DunSettings(), Device().MakerModel(), iCredentialsTyped);
        if (text.empty()) return -1;
        apn_rules::ScrambleReport(text);
        body = apn_rules::ReportBody(text);
        if (body.empty()) return -1;
    } else if (!aBlock) {
        const char* type = "setuptype=manual";
        // Names the way the settings were found. Mode 1 has three forms: semiprobing for an
        // unlisted maker, semisilent when maker, country and network were all matched without a
        // list, and semiinput when the user picked at least one.
        if (iProbeMode == 0) type = "setuptype=auto";
        else if (iProbeMode == 1) {
            if (iMakerStatus == 2) type = "setuptype=semiprobing";
            else if (iMakerStatus == 1 && iCountryMatched && iNetworkMatched && !iForceLists) type = "setuptype=semisilent";
            else type = "setuptype=semiinput";
        }
        body = type;
    }
    CEnvironmentOnline* online = iEnvironment ? iEnvironment->Online() : nullptr;
    if (!online || !iProbeHandler) return 0;
    // The requests go over the online layer's own link: on the desktop the
    // data call ends at the stand-in phone, and the host's network carries
    // the exchange.
    iProbeRequest.Setup(&online->Connection(), aBlock ? KServiceTestBlock : KServiceReport, aBlock ? KReplyXMsg : KReplyRaw,
                        "APN", aBlock ? "TEST_BIN" : "APN_LOG");
    // The byte-block request has no body; it asks for data and sends none.
    if (body.empty()) iProbeRequest.ClearBody();
    else iProbeRequest.SetBodyText(body.c_str());
    iProbeRequest.iErrorDisplayKind = 2;
    iProbeHandler->Register(*online);
    const int32_t sent = iProbeHandler->SendRequest(iProbeRequest);
    std::fprintf(stderr, "apn wizard: online request %s %s\n", aBlock ? "TEST_BIN" : "APN_LOG",
                 sent == 1 ? "sent" : "not sent");
    return sent == 1 ? 1 : 0;
}

int32_t CAPNWizard::ReplyAccepted(int32_t aBlock) const {
    // Called once the request is no longer busy. A reply counts only with this status and exactly
    // one argument; anything else is a failed attempt that may be repeated.
    if (!iProbeHandler || iProbeHandler->Status() != ERequestRunning) return 0;
    const CXMsgReply* reply = iProbeHandler->Reply();
    if (!reply || reply->GetArgumentCount() != 1) return 0;
    const TXMsgArgument* argument = reply->GetArgument(0);
    if (!argument) return 0;
    if (aBlock) {
        // The argument must be a buffer of at least 27 bytes. Only the first KTestBlockSize bytes
        // are compared, so a longer reply passes if it begins with the expected block.
        if (argument->GetType() != TXMsgArgument::EBuffer || argument->ContentLength() <= 26) return 0;
        return std::memcmp(argument->Content(), apn_rules::KTestBlock, apn_rules::KTestBlockSize) == 0 ? 1 : 0;
    }
    if (argument->GetType() != TXMsgArgument::EString) return 0;
    const Tptr text = argument->String();
    // The length is tested first, because the comparison reads five bytes. Text after the
    // acknowledgement is ignored.
    return text.ByteLength() >= 5 && std::memcmp(text.Ptr(), apn_rules::KAcknowledgement, 5) == 0 ? 1 : 0;
}

// May be called at any time, since it does nothing without a handler. The handler is closed before
// it is deleted, and the cleared pointer makes the next call harmless.
void CAPNWizard::CloseProbeRequest() {
    if (!iProbeHandler) return;
    iProbeHandler->Close();
    delete iProbeHandler;
    iProbeHandler = nullptr;
}

int32_t CAPNWizard::IsProbeRequestBusy() const { return iProbeHandler && iProbeHandler->IsActive() ? 1 : 0; }

// Decides the two phone options by setting up hands-free while the data call is still open. It
// returns only 1 or 0, so a failed check changes the options but does not reject the settings.
int32_t CAPNWizard::FinalStep() {
    CPhoneHandler* phone = Phone();
    CDeviceInfo& device = Device();
    const int32_t handsFree = iEnvironment->Phone()->Link().HasHandsFreeAudio() && phone->HasHandsFree();
    auto options = [&](int32_t aValue) {
        device.SetPhoneOption1(&aValue);
        device.SetPhoneOption2(&aValue);
    };
    if (!handsFree) {
        // Without hands-free there is nothing to test. The first call only completes the progress,
        // and the second sets the options to 0 and reports success. The data call is still open
        // then and is ended by Close.
        if (iFinalState == 100) {
            iFinalState = 130;
            AtLeast(100);
            return 1;
        }
        options(0);
        std::fprintf(stderr, "apn wizard: no hands-free, phone options 0\n");
        return 0;
    }
    switch (iFinalState) {
        case 100:
            iProbeStamp = TickCountMs();
            if ((phone->Comms() || phone->StartLink() == KErrNone) && phone->InitHFHandler(0) == KErrNone) {
                phone->StartHandsFreeSetUp();
                iFinalState = 110;
                AtLeast(90);
            } else {
                StopData();
                options(1);
                iFinalState = 120;
            }
            return 1;
        case 110: {
            CreepProgress(95, 5, 5);
            CHandsFreeDelegate* delegate = phone->HandsFreeDelegate();
            // A level of -1 means that the set-up is still under way. A missing delegate counts as
            // 0, a failure, and gives options of 1; on success the phone's known capabilities
            // decide between 0 and 1.
            const int32_t result = delegate ? delegate->ServiceLevel() : 0;
            if (result == -1) return 1;
            if (result == 0) options(1);
            else options(phone->PhoneCaps().IsCapable(device.MakerModel(), 1) ? 0 : 1);
            std::fprintf(stderr, "apn wizard: hands-free check %s, phone options %d\n", result ? "passed" : "failed",
                         int(device.PhoneOption1()));
            // The data call ends only after the hands-free result is known, because ending it
            // earlier would no longer test the two together.
            StopData();
            iProbeStamp = TickCountMs();
            iFinalState = 120;
            return 1;
        }
        case 120:
            iProbeStamp = TickCountMs();
            AtLeast(100);
            iFinalState = 125;
            return 1;
        case 125:
            iProbeStamp = TickCountMs();
            iProbeStep = 5;
            iFinalState = 130;
            // Asks for the next tick at once, so that the disconnect in state 130 does not wait
            // for the next blink change.
            iRunNow = 1;
            return 1;
        case 130: phone->Disconnect(); return 0;
        default: return 0;
    }
}

// Registers the wizard and its list under their gadget numbers. The wizard opens the list by
// number through OpenGadget, so both classes are registered together.
void AddApnWizardScreenClasses() {
    AddScreenClass(CAPNWizard::KGadgetNumber,
                   [](CGameEnvironment& aEnvironment) -> CGadget* { return new CAPNWizard(&aEnvironment); });
    AddScreenClass(CBrowseAPN::KGadgetNumber,
                   [](CGameEnvironment& aEnvironment) -> CGadget* { return new CBrowseAPN(&aEnvironment); });
}
