// The AT-command engine's rules: the queue, its codes and framing, the echo,
// the final results, the time-outs counted from the last line on the
// virtual clock, the deferred event, and the parsing and character-set
// helpers the command sets share.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "foundation/active/Errors.h"
#include "phone/at/ATHandler.h"
#include "phone/at/BTPhoneComms.h"
#include "phone/at/BtSerialTransport.h"
#include "tests/support/Harness.h"
#include "tests/phone/PhoneTestSupport.h"

using bluetooth_interface::CATHandler;
using bluetooth_interface::CBTPhoneComms;
using phonetest::CRecordingHandler;

namespace {

// The transport as the engine's rules see it: what was written, and a
// link state the test sets.
class CWrittenTransport : public bluetooth_interface::MBtSerialTransport {
public:
    void OpenLink(int32_t, int32_t, const char*, int32_t, int32_t) override {}
    void Close(int32_t, int32_t) override {}
    int32_t IsOpen(int32_t) override { return 1; }
    void SetFlags(int32_t, int32_t) override {}
    void Shutdown() override {}
    int32_t Send(int32_t, const uint8_t* aBytes, int32_t aLength) override {
        iWritten.emplace_back(reinterpret_cast<const char*>(aBytes), size_t(aLength));
        return aLength;
    }
    void Pump(CBTPhoneComms&) override {}
    int32_t LinkState(int32_t) override { return iState; }
    int32_t OpenDataChannel(int32_t, const char*) override { return 0; }
    int32_t CloseDataChannel(int32_t) override { return 0; }

    std::vector<std::string> iWritten;
    int32_t iState = CBTPhoneComms::KLinkReady;
};

// One engine on one link of a poller over the recording transport.
struct TEngineOnLink {
    TEngineOnLink() : iPoller(nullptr, nullptr) {
        iTransport = new CWrittenTransport;
        iPoller.SetTransport(iTransport);
        iKey = iPoller.AddHandler(&iHandler, "00:11:22:33:44:55", 3, 0x111F, 0, 1, "5836");
        iHandler.AttachLink(&iPoller, iKey);
    }
    // Answers the command in flight as the phone would.
    void Answer(const char* aLine) { iHandler.OnLine(aLine, int32_t(std::strlen(aLine))); }

    CBTPhoneComms iPoller;
    CWrittenTransport* iTransport;  // owned by the poller
    CRecordingHandler iHandler;
    int32_t iKey = -1;
};

std::string Text(const Tdes& aText) { return std::string(reinterpret_cast<const char*>(aText.Ptr()), size_t(aText.ByteLength())); }

} // namespace

TEST(ATEngine, QueueOfTwentyCodesFramingAndEcho) {
    test::ScopedVirtualClock clock;
    {
        // The 21st command is dropped; the twenty before it go out in order,
        // one at a time, each when the one before it was answered.
        TEngineOnLink e;
        for (int i = 0; i < 21; ++i) {
            char text[16];
            std::snprintf(text, sizeof(text), "AT+N%d", i);
            e.iHandler.QueueCommand(i, text, 0, 0, 30);
        }
        EXPECT_EQ(e.iHandler.QueuedCount(), CATHandler::KMaxQueued);
        for (int i = 0; i < 25; ++i) {
            if (e.iHandler.SendHead()) e.Answer("OK");
        }
        ASSERT_EQ(e.iTransport->iWritten.size(), 20u);
        EXPECT_EQ(e.iTransport->iWritten.front(), "AT+N0\r");
        EXPECT_EQ(e.iTransport->iWritten.back(), "AT+N19\r");
    }
    {
        // A follow-up (non-zero code) goes directly behind the command in
        // flight, before older commands; with none in flight, to the front.
        TEngineOnLink e;
        e.iHandler.QueueCommand(1, "AT+A", 0, 0, 30);
        e.iHandler.QueueCommand(2, "AT+B", 0, 0, 30);
        ASSERT_EQ(e.iHandler.SendHead(), 1);
        e.iHandler.QueueCommand(3, "AT+C", 7, 0, 30);
        e.Answer("OK");
        e.iHandler.QueueCommand(4, "AT+D", 2, 0, 30);
        while (e.iHandler.SendHead()) e.Answer("OK");
        const std::vector<std::string> expected = {"AT+A\r", "AT+D\r", "AT+C\r", "AT+B\r"};
        EXPECT_EQ(e.iTransport->iWritten, expected);
    }
    {
        // An immediate line is framed CR LF ... CR LF, leaves the queue when
        // written and never waits for an answer.
        TEngineOnLink e;
        e.iHandler.QueueCommand(9, "+VGS=7", CATHandler::KImmediate, 0, 30);
        e.iHandler.QueueCommand(10, "AT+CSQ", 0, 0, 30);
        ASSERT_EQ(e.iHandler.SendHead(), 1);
        EXPECT_EQ(e.iTransport->iWritten.at(0), "\r\n+VGS=7\r\n");
        EXPECT_EQ(e.iHandler.IsWaiting(), 0);
        EXPECT_EQ(e.iHandler.QueuedCount(), 1);
        ASSERT_EQ(e.iHandler.SendHead(), 1);
        EXPECT_EQ(e.iHandler.IsWaiting(), 1);
        EXPECT_EQ(e.iHandler.SendHead(), 0);  // one in flight
    }
    {
        // Texts are cut so that the terminator fits the 1024-byte field.
        TEngineOnLink e;
        const std::string longText(1500, 'A');
        e.iHandler.QueueCommand(1, longText.c_str(), 0, 0, 30);
        EXPECT_EQ(std::strlen(e.iHandler.Head()->iText), 1023u);
        e.iHandler.SendHead();
        e.Answer("OK");
        e.iHandler.QueueCommand(2, longText.c_str(), CATHandler::KImmediate, 0, 30);
        EXPECT_EQ(std::strlen(e.iHandler.Head()->iText), 1023u);
        EXPECT_EQ(std::string(e.iHandler.Head()->iText).substr(1021), "\r\n");
    }
    {
        // "at+cops?" received while "AT+COPS?" is the head is its echo: it
        // reaches neither handler; the answer after it does.
        TEngineOnLink e;
        e.iHandler.QueueCommand(1, "AT+COPS?", 0, 0, 30);
        e.iHandler.SendHead();
        EXPECT_EQ(e.iHandler.OnLine("at+cops?", 8), 1);
        EXPECT_TRUE(e.iHandler.iUnsolicited.empty());
        e.Answer("+COPS: 0,0,\"Net\"");
        e.Answer("OK");
        EXPECT_EQ(e.iHandler.iResponses, (std::vector<std::string>{"+COPS: 0,0,\"Net\"", "OK"}));
        EXPECT_EQ(e.iHandler.QueuedCount(), 0);
    }
    {
        // While the link is not ready a short time-out is raised to 90 s.
        TEngineOnLink e;
        e.iTransport->iState = CBTPhoneComms::KLinkNotReady;
        e.iHandler.QueueCommand(1, "AT+CSQ", 0, 0, 30);
        e.iTransport->iState = CBTPhoneComms::KLinkReady;
        e.iHandler.QueueCommand(2, "AT+CBC", 0, 0, 30);
        EXPECT_EQ(e.iHandler.Head()->iTimeout, 90);
        e.iHandler.SendHead();
        e.Answer("OK");
        EXPECT_EQ(e.iHandler.Head()->iTimeout, 30);
    }
}

TEST(ATEngine, FinalResultsAndErrorsAtTheStartOfALineOnly) {
    struct TCase {
        const char* iLine;
        int32_t iFinal;
        int32_t iOk;
    };
    const TCase cases[] = {
        {"OK", 1, 1},
        {"ok", 1, 1},
        {"ERROR", 1, 0},
        {"+CME ERROR: 10", 1, 0},
        {"+CMS ERROR: 304", 1, 0},
        // An answer line that only holds the word is no final result.
        {"+CPBR: 1,\"123\",129,\"ERROR Bob\"", 0, 0},
        {"+COPS: 0,0,\"ERRORNET\"", 0, 0},
        {"NO CARRIER", 0, 0},
    };
    for (const TCase& c : cases) {
        int32_t ok = -1;
        EXPECT_EQ(CATHandler::IsFinalResult(c.iLine, ok), c.iFinal) << c.iLine;
        if (c.iFinal) {
            EXPECT_EQ(ok, c.iOk) << c.iLine;
        }
    }
    TEngineOnLink e;
    e.iHandler.SetCapability(0x6, 1);
    e.iHandler.QueueCommand(1, "AT+CPBS=?", 0, 0, 30);
    e.iHandler.SendHead();
    EXPECT_EQ(e.iHandler.DropHeadOnError("+CPBR: 1,\"9\",129,\"ERROR\"", 0x2), 0);
    EXPECT_EQ(e.iHandler.DropHeadOnError("+CME ERROR: 3", 0x2), 1);
    EXPECT_EQ(e.iHandler.Capabilities(), 0x4u);
    EXPECT_EQ(e.iHandler.QueuedCount(), 0);
}

TEST(ATEngine, TimeOutsCountFromTheLastLineAndTheDeferredEvent) {
    test::ScopedVirtualClock clock;
    TEngineOnLink e;
    e.iHandler.QueueCommand(1, "AT+CIND?", 0, 0, 30);
    e.iHandler.QueueCommand(2, "AT+CSQ", 0, 0, 30);
    e.iHandler.SendHead();
    clock->Advance(20000);
    e.iHandler.Tick(1);
    e.Answer("+CIEV: 1,1");  // a line, though no answer: it restarts the count
    clock->Advance(20000);
    e.iHandler.Tick(1);
    EXPECT_EQ(e.iHandler.iTimeouts, 0);
    EXPECT_EQ(e.iHandler.IsWaiting(), 1);
    clock->Advance(10000);
    e.iHandler.Tick(1);
    EXPECT_EQ(e.iHandler.iTimeouts, 1);
    EXPECT_EQ(e.iHandler.IsWaiting(), 0);
    ASSERT_EQ(e.iHandler.QueuedCount(), 1);  // dropped, never written twice
    EXPECT_EQ(e.iHandler.Head()->iId, 2);
    EXPECT_EQ(e.iTransport->iWritten.size(), 1u);
    e.iHandler.Tick(1);
    EXPECT_EQ(e.iHandler.iTimeouts, 1);

    // Without a retry the whole queue and the set-up progress go.
    e.iHandler.SendHead();
    e.iHandler.SetSetupStep(0, 1);
    e.iHandler.SetSettingUp(1);
    e.iHandler.QueueCommand(3, "AT+CBC", 0, 0, 30);
    clock->Advance(31000);
    e.iHandler.Tick(0);
    EXPECT_EQ(e.iHandler.iTimeouts, 2);
    EXPECT_EQ(e.iHandler.QueuedCount(), 0);
    EXPECT_EQ(e.iHandler.IsSettingUp(), 0);
    EXPECT_EQ(e.iHandler.IsSetupStepDone(0), 0);

    // The deferred event: once, when due; a second arming replaces the first;
    // a clock that jumped back counts as due.
    e.iHandler.SetDeferredEvent(41, 1000);
    e.iHandler.SetDeferredEvent(42, 500);
    clock->Advance(499);
    e.iHandler.Tick(1);
    EXPECT_TRUE(e.iHandler.iDeferred.empty());
    clock->Advance(1);
    e.iHandler.Tick(1);
    e.iHandler.Tick(1);
    EXPECT_EQ(e.iHandler.iDeferred, (std::vector<int32_t>{42}));
    e.iHandler.SetDeferredEvent(43, 500);
    clock->Set(clock->NowMs() - 10000);
    e.iHandler.Tick(1);
    EXPECT_EQ(e.iHandler.iDeferred, (std::vector<int32_t>{42, 43}));

    // Nothing happens while no link is attached.
    CRecordingHandler alone;
    alone.SetDeferredEvent(44, 0);
    alone.Tick(1);
    EXPECT_TRUE(alone.iDeferred.empty());
}

TEST(ATEngine, SetUpStepsAndCapabilities) {
    CRecordingHandler h;
    h.SetSetupStep(0, 1);
    h.SetSetupStep(1, 1);
    EXPECT_EQ(h.AreSetupStepsDone(2), 1);
    EXPECT_EQ(h.AreSetupStepsDone(3), 0);
    h.SetSetupStep(4, 1);
    EXPECT_EQ(h.AreSetupStepsDone(2), 0);  // exactly steps 0 to count-1
    h.ClearSetupProgress();
    EXPECT_EQ(h.AreSetupStepsDone(0), 1);
    h.SetCapability(0x10, 1);
    EXPECT_EQ(h.HasCapability(0x30), 1);
    EXPECT_EQ(h.HasCapability(0x20), 0);
}

TEST(ATEngine, FieldsOfAnswerLines) {
    struct TCase {
        const char* iLine;
        int32_t iIndex;
        int32_t iMustBeQuoted;
        int32_t iResult;
        const char* iField;
    };
    const TCase cases[] = {
        {" 21,99", 0, 0, KErrNone, "21"},
        {" 21,99", 1, 0, KErrNone, "99"},
        {" 21,99", 2, 0, KErrNotFound, ""},
        {"\"a,b\",3", 0, 0, KErrNone, "a,b"},
        {"\"a,b\",3", 0, 1, KErrNone, "a,b"},
        {"\"a,b\",3", 1, 0, KErrNone, "3"},
        {"\"a,b\",3", 1, 1, KErrBadInput, ""},
        {"1,", 1, 0, KErrNone, ""},
        {"1,", 2, 0, KErrNone, ""},
        {" 1, \"Bob\" \t", 1, 1, KErrNone, "Bob"},
        {"\"open", 0, 0, KErrNone, "open"},
        {"\"open,x", 1, 0, KErrNotFound, ""},
        {"", 0, 0, KErrArgument, ""},
        {"5", -1, 0, KErrArgument, ""},
    };
    CRecordingHandler h;
    for (const TCase& c : cases) {
        Tbuf<64> out;
        out.CopyZ("stale");
        EXPECT_EQ(h.ParseFields(c.iLine, c.iIndex, out, c.iMustBeQuoted), c.iResult) << c.iLine << " #" << c.iIndex;
        EXPECT_EQ(Text(out), c.iField) << c.iLine << " #" << c.iIndex;
    }
    // A field longer than the output is cut to it.
    Tbuf<4> small;
    EXPECT_EQ(h.ParseFields("abcdefgh", 0, small, 0), KErrNone);
    EXPECT_EQ(Text(small), "abcd");
}

TEST(ATEngine, RangeListsOfTestAnswers) {
    struct TCase {
        const char* iText;
        int32_t iValue;
        int32_t iList;
        int32_t iIn;
    };
    const TCase cases[] = {
        {"(0-2),(0-3),(0,2)", 3, 1, 1},
        {"(0-2),(0-3),(0,2)", 3, 2, 0},
        {"(0-2),(0-3),(0,2)", 2, 2, 1},
        {"(0-2),(0-3),(0,2)", 0, 0, 1},
        {"(0-2),(0-3),(0,2)", 1, 3, 0},
        {"(12,13)", 2, 0, 0},
        {"(12,13)", 13, 0, 1},
        {"(0,1,1x,2,2x,3,4)", 4, 0, 1},
        {"(0,1,1x,2,2x,3,4)", 5, 0, 0},
        {"(0-9,#,*,A-D)", 7, 0, 1},
        {"(1-250),20,18", 251, 0, 0},
        {"(1-250),20,18", 250, 0, 1},
        {"(2", 2, 0, 1},
        {"", 0, 0, 0},
    };
    CRecordingHandler h;
    for (const TCase& c : cases) {
        EXPECT_EQ(h.IsInRangeList(c.iText, c.iValue, c.iList), c.iIn) << c.iText << " " << c.iValue << " #" << c.iList;
    }
}

TEST(ATEngine, NumbersInUcs2AndTheInternationalPrefix) {
    struct TCase {
        const char* iIn;
        const char* iOut;
    };
    const TCase numbers[] = {
        {"002B00340039", "+49"},
        {"002B0031", "+1"},
        {"002b0031", "+1"},
        {"0031002A0023", "1"},  // '*' and '#' are lost
        {"00310032003", "12"},
        {"", ""},
    };
    CRecordingHandler h;
    for (const TCase& c : numbers) {
        char text[32];
        std::snprintf(text, sizeof(text), "%s", c.iIn);
        EXPECT_STREQ(h.DecodeUcs2Number(text), c.iOut) << c.iIn;
    }
    {
        Tbuf<64> text;
        text.CopyZ("00410042");
        CATHandler::Ucs2HexToText(text);
        EXPECT_EQ(Text(text), "AB");
        text.CopyZ("004100e9");  // lower-case ends the reading
        CATHandler::Ucs2HexToText(text);
        EXPECT_EQ(Text(text), "A");
        text.CopyZ("20AC0041");
        CATHandler::Ucs2HexToText(text);
        ASSERT_EQ(text.Length(), 2);
        EXPECT_EQ(DecodeWideChar(text.CharAt(0)), 0x20ACu);
        EXPECT_EQ(text.CharAt(1), uint32_t('A'));
        Tbuf<512> many;
        for (int i = 0; i < 50; ++i) many.AppendBytes("0041", 4);
        CATHandler::Ucs2HexToText(many);
        EXPECT_EQ(many.Length(), 40);
    }
    struct TPrefix {
        const char* iNumber;
        int32_t iType;
        const char* iOut;
    };
    const TPrefix prefixes[] = {
        {"4912345", 145, "+4912345"},
        {"4912345", 129, "4912345"},
        {"+4912345", 145, "+4912345"},
        {"", 145, ""},
        {"123", 0x1F, "+123"},
    };
    for (const TPrefix& p : prefixes) {
        Tbuf<20> number;
        number.CopyZ(p.iNumber);
        CATHandler::AddInternationalPrefix(number, p.iType);
        EXPECT_EQ(Text(number), p.iOut) << p.iNumber << " " << p.iType;
    }
    Tbuf<4> full;
    full.CopyZ("1234");
    CATHandler::AddInternationalPrefix(full, 145);
    EXPECT_EQ(Text(full), "1234");  // no room for one more character
}

TEST(ATEngine, GsmAlphabetWithTheSystemsOwnEntries) {
    // Septets to the system's text, escapes included.
    struct TSeptet {
        uint8_t iSeptet;
        uint8_t iChar;
    };
    const TSeptet septets[] = {
        {0, '@'}, {1, 0xA3}, {2, '$'}, {9, 0xC7}, {10, '|'}, {13, '|'}, {16, '*'}, {17, '_'}, {18, '*'}, {26, '*'},
        {28, 0xC6}, {36, 0xA4}, {64, 0xA1}, {95, 0xA7}, {96, 0xBF}, {127, 0xE0}, {'A', 'A'}, {'z', 'z'},
    };
    for (const TSeptet& s : septets) {
        uint8_t out = 0;
        EXPECT_EQ(CATHandler::GsmToLatin(s.iSeptet, out, 0), 0) << int(s.iSeptet);
        EXPECT_EQ(out, s.iChar) << int(s.iSeptet);
    }
    uint8_t out = 1;
    EXPECT_EQ(CATHandler::GsmToLatin(27, out, 0), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(CATHandler::GsmToLatin(101, out, 1), 0);
    EXPECT_EQ(out, 0x80);
    EXPECT_EQ(CATHandler::GsmToLatin(10, out, 1), 0);
    EXPECT_EQ(out, '*');  // the form feed
    EXPECT_EQ(CATHandler::GsmToLatin(200, out, 1), 1);
    EXPECT_EQ(out, '*');
    {
        Tbuf<16> text;
        const uint8_t euro[] = {'E', 27, 101, '!'};
        text.CopyBytes(euro, 4);
        CATHandler::GsmTextToLatin(text);
        EXPECT_EQ(Text(text), "E\x80!");
        const uint8_t lone[] = {'a', 27};
        text.CopyBytes(lone, 2);
        CATHandler::GsmTextToLatin(text);
        EXPECT_EQ(Text(text), "a");
        const uint8_t brackets[] = {27, 60, 'x', 27, 62, 27, 20};
        text.CopyBytes(brackets, 7);
        CATHandler::GsmTextToLatin(text);
        EXPECT_EQ(Text(text), "[x]^");
    }
    // Characters (code page 1252) to septets.
    struct TChar {
        uint32_t iChar;
        int32_t iSeptet;
        int32_t iEscape;
        int32_t iExtension;
    };
    const TChar chars[] = {
        {'@', 0, 0, 0}, {'$', 2, 0, 0}, {'_', 17, 0, 0}, {'A', 'A', 0, 0}, {0xE9, 5, 0, 0}, {0xA7, 95, 0, 0},
        {'[', 27, 1, 60}, {'\\', 27, 1, 47}, {'~', 27, 1, 61}, {'|', 27, 1, 64}, {0x80, 27, 1, 101},
        {0x88, 27, 1, 20}, {0xA6, 27, 1, 64}, {'\n', 42, 0, 0}, {'\r', 42, 0, 0}, {0x60, 39, 0, 0},
        {0x15, 95, 0, 0}, {0x91, 39, 0, 0}, {0x93, '"', 0, 0}, {0x97, '-', 0, 0}, {0x9F, 'Y', 0, 0},
        {0xC0, 'A', 0, 0}, {0xE7, 9, 0, 0}, {0xF7, '/', 0, 0}, {0xFF, 'y', 0, 0}, {0xA9, 42, 0, 0},
        {'*', 42, 0, 0}, {0xC7, 9, 0, 0},
    };
    for (const TChar& c : chars) {
        int32_t septet = -1;
        EXPECT_EQ(CATHandler::LatinToGsm(c.iChar, septet, 0), c.iEscape) << c.iChar;
        EXPECT_EQ(septet, c.iSeptet) << c.iChar;
        if (c.iEscape) {
            CATHandler::LatinToGsm(c.iChar, septet, 1);
            EXPECT_EQ(septet, c.iExtension) << c.iChar;
        }
    }
    int32_t wide = 0;
    EXPECT_EQ(CATHandler::LatinToGsm(0x20AC, wide, 0), 0);
    EXPECT_EQ(wide, 0x20AC);
}

// The default alphabet against the stand-in phone's own table (written from
// the standard apart from the navigator's): every septet whose character is
// Latin-1 comes out as that character, the others as the system's marks.
TEST(ATEngine, GsmAlphabetAgreesWithThePhonesTable) {
    const std::string command = std::string("python3 -c \"import sys; sys.path.insert(0, '") +
                                std::filesystem::path(NAV_PHONEPEER).parent_path().string() +
                                "'); import phonepeer; print(' '.join(str(ord(c)) for c in phonepeer.GSM_DEFAULT))\"";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<uint32_t> table;
    unsigned value = 0;
    while (std::fscanf(pipe, "%u", &value) == 1) table.push_back(value);
    pclose(pipe);
    ASSERT_EQ(table.size(), 128u);
    for (uint32_t s = 0; s < 128; ++s) {
        uint8_t out = 0;
        CATHandler::GsmToLatin(s, out, 0);
        const uint32_t expected = table[s] == '\n' || table[s] == '\r' ? '|' : table[s] < 256 ? table[s] : '*';
        if (s == 27) continue;
        EXPECT_EQ(out, expected) << "septet " << s;
        // And back: every Latin-1 character of the alphabet has its septet.
        if (table[s] < 256 && table[s] != '\n' && table[s] != '\r') {
            int32_t septet = -1;
            CATHandler::LatinToGsm(table[s], septet, 0);
            EXPECT_EQ(septet, int32_t(s)) << "character " << table[s];
        }
    }
}
