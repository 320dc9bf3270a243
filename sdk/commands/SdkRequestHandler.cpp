/*
 * Runs one parsed request through the command table and answers it on the channel it came from.
 * HandleCommand stores the channel and ticket before anything else, because the argument readers
 * and reply operations take neither and work on the stored pair. A reply has a fixed order:
 * SendResult begins it with the code, AppendNumber and AppendText add fields, and Send closes it;
 * ReplyResult joins the first and last steps. Most operations check the stored channel for null,
 * since ForgetChannel can clear it between a request and a later dialog answer.
 */
#include "sdk/commands/SdkRequestHandler.h"

#include <cstdio>
#include <cstring>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "foundation/active/Errors.h"
#include "foundation/text/CharClass.h"
#include "foundation/text/Tdes.h"
#include "sdk/commands/SdkUiRecord.h"
#include "tracking/GpsTracker.h"
#include "ui/framework/Gadget.h"
#include "screens/mapbrowse/records/MapBrowseRecords.h"
#include "ui/framework/GadgetController.h"

namespace {

// The gadget numbers of the screens that draw the map and that
// RefreshMapViews makes draw it anew.
constexpr int32_t KRouteStatusViews[] = {1, 2};
constexpr int32_t KMapBrowser = 26;

// An array cannot be returned by value; the struct around it lets the lambda in BuiltTable return
// the finished table.
struct TTable {
    CSDKRequestHandler::TEntry iEntries[CSDKRequestHandler::KTableEntries];
};

struct TRow {
    const char* iName;
    int32_t iArgumentCount;
    CSDKRequestHandler::THandler iHandler;
};

const TTable& BuiltTable() {
    // A function-local static is initialised once, by the first call; later calls only return the
    // reference.
    static const TTable table = [] {
        static const TRow KRows[] = {
#include "sdk/commands/SdkCommandTable.inc"
        };
        // The loop below runs to KTableEntries, so a shorter row list would be read past its end.
        static_assert(sizeof KRows / sizeof KRows[0] == CSDKRequestHandler::KTableEntries,
                      "the command table has 218 entries");
        TTable built{};
        for (int32_t i = 0; i < CSDKRequestHandler::KTableEntries; ++i) {
            // The copy holds at most 39 characters and the zero; a longer name would be cut and no
            // longer match in full.
            std::snprintf(built.iEntries[i].iName, CSDKRequestHandler::KNameBytes, "%s", KRows[i].iName);
            built.iEntries[i].iArgumentCount = KRows[i].iArgumentCount;
            built.iEntries[i].iHandler = KRows[i].iHandler;
        }
        return built;
    }();
    return table;
}

}  // namespace

bool SameCommandName(const char* aEntry, const char* aName) {
    for (;; ++aEntry, ++aName) {
        if (FoldByte(uint8_t(*aEntry)) != FoldByte(uint8_t(*aName))) return false;
        if (!*aEntry) return true;
    }
}

int32_t LeadingDecimal(const char* aText) {
    if (!aText) return 0;
    while (*aText == ' ' || *aText == '\t') ++aText;
    bool negative = false;
    // The pointer steps over either sign, but only "-" sets the flag.
    if (*aText == '-' || *aText == '+') negative = *aText++ == '-';
    int64_t value = 0;
    for (; *aText >= '0' && *aText <= '9'; ++aText) {
        value = value * 10 + (*aText - '0');
        // Held at 2147483648 after each digit, so a long digit run cannot overflow the 64-bit
        // value. The limit is one above INT32_MAX to keep the lowest number reachable:
        // "-99999999999" gives -2147483648, while "99999999999" ends at 2147483647.
        if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return int32_t(value);
}

const CSDKRequestHandler::TEntry* CSDKRequestHandler::Table() { return BuiltTable().iEntries; }

CSDKRequestHandler::CSDKRequestHandler(CGameEnvironment* aEnvironment) : iEnvironment(aEnvironment) {
    Table();  // built before the first request
}

CSDKRequestHandler::~CSDKRequestHandler() {
    // A dialog still open must not answer through a handler that has gone.
    if (iQuery) iQuery->iEventHandler = nullptr;
}

TSdkUiRunRecord& CSDKRequestHandler::CustomUiRecord() {
    static TSdkUiRunRecord record;
    return record;
}

int32_t CSDKRequestHandler::HandleCommand(MPelmarCommunicationLayerInterface& aChannel, MPelmarSession* aTicket) {
    iChannel = &aChannel;
    iTicket = aTicket;
    MArguments& record = aChannel.Record();
    const int32_t count = record.FieldCount();
    if (count < 1) return ReplyResult(KSdkNoSuchCommand);
    const char* name = record.Field(0);
    bool named = false;
    const TEntry* table = Table();
    for (int32_t i = 0; i < iTableCount; ++i) {
        const TEntry& entry = table[i];
        if (!SameCommandName(entry.iName, name)) continue;
        // The field count includes the name, so a row with two arguments needs three fields. A
        // mismatch does not end the search, because a later row may carry the same name with
        // another count.
        if (count != entry.iArgumentCount + 1) {
            named = true;
            continue;
        }
        // Zero must mean that nothing was sent, since a reply is then made here; a handler that
        // has already replied has to return nonzero.
        const int32_t result = (this->*entry.iHandler)();
        if (result) return result;
        return ReplyResult(KSdkNoSuchCommand);
    }
    return ReplyResult(named ? KSdkBadArguments : KSdkNoSuchCommand);
}

void CSDKRequestHandler::OnQueryAnswered(int32_t aAnswer) {
    if (!iChannel) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(aAnswer));
    iChannel->BeginReply(iTicket);
    iChannel->AppendField(text);
    iChannel->Flush();
}

void CSDKRequestHandler::ForgetChannel(MPelmarCommunicationLayerInterface* aChannel) {
    // A newer request may have stored another channel; that one and its ticket stay.
    if (iChannel != aChannel) return;
    iChannel = nullptr;
    iTicket = nullptr;
}

// ---- reply operations -------------------------------------------------------------------------------------

void CSDKRequestHandler::SendResult(int32_t aCode) {
    if (!iChannel) return;
    iChannel->BeginReply(iTicket);
    AppendNumber(aCode);
}

int32_t CSDKRequestHandler::ReplyResult(int32_t aCode) {
    SendResult(aCode);
    return Send();
}

int32_t CSDKRequestHandler::Send() {
    // The object returned by the channel's Send belongs to the caller and is deleted here. The
    // result is 1 even without a channel, so HandleCommand does not try a second reply.
    if (iChannel) delete iChannel->Send();  // a reply gives no ticket
    return 1;
}

void CSDKRequestHandler::AppendNumber(int32_t aValue) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(aValue));
    if (iChannel) iChannel->AppendField(text);
}

void CSDKRequestHandler::AppendText(const char* aText) {
    if (!iChannel) return;
    const char* text = aText ? aText : "";
    // Two-byte text is recognised by a leading ">>". The second byte is read only when the first
    // is ">", so an empty text is not read past its zero.
    if (text[0] != '>' || text[1] != '>') {
        iChannel->AppendField(text);
        return;
    }
    const Tptr wide(text);
    // One 16-bit unit takes at most three bytes in UTF-8: a length of 10 gets 31 bytes, the zero
    // included.
    const int32_t size = wide.Length() * 3 + 1;
    char* utf8 = new char[size_t(size)];
    utf8[0] = 0;
    wide.ToUtf8(utf8, size);
    iChannel->AppendField(utf8);
    delete[] utf8;
}

const char* CSDKRequestHandler::Argument(int32_t aIndex) {
    // Field 0 is the command name, so argument 0 is field 1.
    const char* field = iChannel ? iChannel->Record().Field(aIndex + 1) : nullptr;
    return field ? field : "";
}

// Checks the form, not the range: "99999999999" passes and NumberArgument then gives 2147483647. A
// lone "-" and a leading "+" are refused, although LeadingDecimal accepts the plus.
int32_t CSDKRequestHandler::IsNumberArgument(int32_t aIndex) {
    const char* field = iChannel ? iChannel->Record().Field(aIndex + 1) : nullptr;
    if (!field || !*field) return 0;
    if (*field == '-') ++field;
    if (!*field) return 0;
    for (; *field; ++field) {
        if (*field < '0' || *field > '9') return 0;
    }
    return 1;
}

int32_t CSDKRequestHandler::NumberArgument(int32_t aIndex) { return LeadingDecimal(Argument(aIndex)); }

// ---- what many commands share -----------------------------------------------------------------------------

TPoint CSDKRequestHandler::CurrentPosition(int32_t& aFix) {
    aFix = 0;
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    // Without a tracker the point is (0, 0) and aFix stays 0, so callers need aFix to tell a live
    // position from a stand-by one.
    if (!tracker) return TPoint(0, 0);
    if (tracker->HasValidFix()) {
        aFix = 1;
        return tracker->GetDisplayPosition();
    }
    return tracker->GetLastKnownPosition();
}

void CSDKRequestHandler::OpenSdkScreen(int32_t aGadget, TGadgetRecord aRecord, int32_t aResultCode) {
    CGadgetControllerInterface* controller = iEnvironment ? iEnvironment->GetGadgetController() : nullptr;
    if (!controller) return;
    if (controller->CurrentGadgetId() == aGadget) {
        // CurrentGadget is reached through the concrete controller; with another implementation
        // the cast gives null and the screen is pushed without closing the current one.
        if (auto* stack = dynamic_cast<CGadgetController*>(controller)) {
            if (CGadget* current = stack->CurrentGadget()) current->Close();
        }
    }
    controller->PushGadget(aGadget, aRecord, aResultCode, 1);
}

void CSDKRequestHandler::RefreshMapViews() {
    CGadgetControllerInterface* controller = iEnvironment ? iEnvironment->GetGadgetController() : nullptr;
    if (!controller) return;
    controller->InvalidateCurrent();
    const int32_t current = controller->CurrentGadgetId();
    bool drawsMap = current == KMapBrowser;
    for (int32_t view : KRouteStatusViews) drawsMap = drawsMap || current == view;
    // A non-null controller can only have come from iEnvironment, so the pointer needs no second
    // check here.
    if (drawsMap) iEnvironment->InvalidateMapViews();
    controller->RelayoutCurrentIfLocked();
}

void CSDKRequestHandler::SetWord(int32_t aWord, int32_t aValue) {
    if (CGameSettings* settings = iEnvironment ? iEnvironment->GetSettings() : nullptr) (*settings)[aWord] = aValue;
}

// ReplyResult returns 1, so HandleCommand takes the command as answered and does not add
// KSdkNoSuchCommand.
int32_t CSDKRequestHandler::Unavailable() { return ReplyResult(KSdkFailed); }
