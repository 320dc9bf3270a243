// The mobile-data set-up's rules that stand apart from its screen: the IP
// check of the manual entry, the maker and model of a name, the language's
// country, the five dial-string rows, the report's escaping, bound and
// scrambling, and the desktop access-point database reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/active/Active.h"
#include "screens/phone/data/ApnDatabase.h"
#include "screens/phone/data/ApnWizardRules.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace apn_rules_test {

using namespace apn_rules;
using bluetooth_interface::TApnTables;
using bluetooth_interface::TDUNSettings;
using bluetooth_interface::TPhoneMakerModel;

// An empty text passes as an address. Otherwise four parts parted by dots are needed, and a colon
// after the fourth may be followed by a port or by nothing. A part may lack digits but not be
// empty: "a.b.c.d" passes while "1..3.4" and "1.2.3." fail.
TEST(ApnRules, IpAddressCheck) {
    struct {
        const char* iText;
        int32_t iValid;
    } const cases[] = {
        {"", 1}, {"192.168.1.1", 1}, {"192.168.1.256", 0}, {"10.0.0.1:80", 1}, {"10.0.0.1:", 1},
        {"0.0.0.0", 1}, {"255.255.255.255", 1}, {"1.2.3", 0}, {"1.2.3.4.5", 0}, {"1..3.4", 0},
        {"1.2.3.", 0}, {".1.2.3", 0}, {"-1.2.3.4", 0},
        // A part without leading digits counts as 0, and a number ends at
        // the first other character.
        {"a.b.c.d", 1}, {"1x.2.3.4", 1}, {" 7.2.3.4", 1},
        // However long the number, it is no wrap-around to a small one.
        {"4294967296.1.1.1", 0}, {"99999999999999999999.1.1.1", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidIpAddress(c.iText), c.iValid) << c.iText;
}

// The first colon parts maker from model, so "A:B:C" gives "A" and "B:C". Without a colon the
// whole text is the maker and the model is empty. Blanks in front of either part are dropped.
TEST(ApnRules, SplitMakerModel) {
    struct {
        const char* iText;
        const char* iMaker;
        const char* iModel;
    } const cases[] = {
        {"Nokia:6310i", "Nokia", "6310i"}, {"  Nokia:  6310i", "Nokia", "6310i"}, {"Sony Ericsson", "Sony Ericsson", ""},
        {":X1", "", "X1"}, {"A:B:C", "A", "B:C"}, {"", "", ""},
    };
    for (const auto& c : cases) {
        TPhoneMakerModel out;
        SplitMakerModel(c.iText, out);
        EXPECT_STREQ(out.iMaker, c.iMaker) << c.iText;
        EXPECT_STREQ(out.iModel, c.iModel) << c.iText;
    }
    // Each part is cut at 63 bytes.
    TPhoneMakerModel out;
    // The model starts after the colon at byte 80, not where the maker was cut: the 17 makers'
    // bytes past the 63rd must not spill into it.
    SplitMakerModel((std::string(80, 'm') + ":" + std::string(80, 'x')).c_str(), out);
    EXPECT_EQ(std::string(out.iMaker), std::string(63, 'm'));
    EXPECT_EQ(std::string(out.iModel), std::string(63, 'x'));
}

// MatchMakerRows gives two answers: whether a row is accepted without asking, and the row to mark,
// -1 for none. Accepted 0 with a row of 0 or more means that the row is only a suggestion.
TEST(ApnRules, MakerMatching) {
    auto stored = [](const char* aMaker, const char* aModel) {
        TPhoneMakerModel p = {};
        std::snprintf(p.iMaker, sizeof p.iMaker, "%s", aMaker);
        std::snprintf(p.iModel, sizeof p.iModel, "%s", aModel);
        return p;
    };
    // The order of the rules shows where several rows fit. "Nokia 6310i Black" holds rows 0, 1 and
    // 2 of its case, and the last one held would be row 2, but row 1 is equal and wins. The stored
    // maker and model win even under the name "Whatever", which fits no row.
    struct {
        const char* iWhat;
        std::vector<std::string> iRows;
        TPhoneMakerModel iStored;
        const char* iName;
        int32_t iAccepted, iSuggestion;
    } const cases[] = {
        {"the stored maker and model", {"Examplephone:Model Two", "Examplephone:Model One"},
         stored("Examplephone", "Model One"), "Whatever", 1, 1},
        {"a name equal to a row, ignoring case", {"Nokia 6310", "Siemens"}, stored("", ""), "NOKIA 6310", 1, 0},
        {"a name holding rows: the last such row after the last row", {"Nokia", "Nokia 6310i", "Siemens"},
         stored("", ""), "Nokia 6310i Black", 1, 1},
        {"a later equal name at once", {"Nokia", "Nokia 6310i Black", "Nokia 6"}, stored("", ""), "Nokia 6310i Black",
         1, 1},
        {"a maker word of the name, a row of that word", {"Samsung:SGH", "Samsung"}, stored("", ""), "Phone:Samsung X",
         1, 1},
        {"the maker alone: only marked", {"Alpha", "Lumenfone"}, stored("Lumenfone", "X1"), "Lumen X", 0, 1},
        {"containment is case-sensitive", {"Nokia"}, stored("", ""), "NOKIA 3310", 0, -1},
        {"nothing", {"Alpha", "Beta"}, stored("", ""), "Gamma", 0, -1},
        {"no rows", {}, stored("Alpha", ""), "Alpha", 0, -1},
    };
    for (const auto& c : cases) {
        // 99 is neither a row of these cases nor -1, so the check below fails if the function
        // leaves the suggestion unwritten, with no rows as well.
        int32_t suggestion = 99;
        EXPECT_EQ(MatchMakerRows(c.iRows, c.iStored, c.iName, suggestion), c.iAccepted) << c.iWhat;
        EXPECT_EQ(suggestion, c.iSuggestion) << c.iWhat;
    }
}

TEST(ApnRules, LanguageCountries) {
    // Takes the first row with the language's text number. A language without a row gives an empty
    // string, which no expected country equals.
    auto country = [](int32_t aText) -> std::string {
        for (int32_t i = 0; i < KLanguageCountryCount; ++i)
            if (KLanguageCountries[i].iLanguageText == aText) return KLanguageCountries[i].iCountry;
        return "";
    };
    EXPECT_EQ(country(2041), "UK");             // English (UK)
    EXPECT_EQ(country(2070), "China");          // Chinese (Traditional)
    EXPECT_EQ(country(2069), "China");          // Chinese (Simplified)
    EXPECT_EQ(country(2062), "Slovakia");       // Slovak: not Slovenia
    EXPECT_EQ(country(2048), "Belgium");        // Flemish
    EXPECT_EQ(country(2051), "");               // a language without a row
    // Pins the table's length: adding or removing a row needs this number changed too.
    EXPECT_EQ(KLanguageCountryCount, 23);
}

// Rows 0 to 2 define context 1 and differ in how they dial. Rows 3 and 4 define context 5 and dial
// it with the same string, so only the "at" or "atz" in front tells them apart.
TEST(ApnRules, TheFiveDialStringRows) {
    const char* const dials[] = {"*99#", "*99***1#", "*99*1*1*1#", "*99***5#", "*99***5#"};
    const char* const contexts[] = {"at+cgdcont=1,\"IP\",\"web\"", "at+cgdcont=1,\"IP\",\"web\"",
                                    "at+cgdcont=1,\"IP\",\"web\"", "at+cgdcont=5,\"IP\",\"web\"",
                                    "atz+cgdcont=5,\"IP\",\"web\""};
    for (int32_t i = 0; i < 5; ++i) {
        std::string dial, context;
        ASSERT_EQ(NextProbeAttempt(i, "web", "", dial, context), 1) << i;
        EXPECT_EQ(dial, dials[i]);
        EXPECT_EQ(context, contexts[i]);
    }
    // Filled beforehand, so that the empty strings below prove that a refused attempt clears both
    // outputs.
    std::string dial = "x", context = "y";
    // The rows are 0 to 4. The access point name is given here, so the refusal comes from the
    // index alone, which is how a caller counting upwards learns that the attempts are used up.
    EXPECT_EQ(NextProbeAttempt(5, "web", "", dial, context), 0);
    EXPECT_EQ(dial, "");
    EXPECT_EQ(context, "");
    // Without an access point name the one quoted after the second comma of
    // the stored context command is taken.
    EXPECT_EQ(NextProbeAttempt(1, "", "AT+CGDCONT=3,\"IP\",\"orange.fr\"", dial, context), 1);
    // Only the name is taken from the stored command: its context number 3 gives way to the row's
    // own 1.
    EXPECT_EQ(context, "at+cgdcont=1,\"IP\",\"orange.fr\"");
    // Stored commands that yield no name: an empty one, one without a third part, a name without
    // quotes, an empty name, and one whose closing quote is missing.
    struct {
        const char* iInit;
    } const unnamed[] = {{""}, {"AT+CGDCONT=3,\"IP\""}, {"AT+CGDCONT=3,\"IP\",orange"}, {"AT+CGDCONT=3,\"IP\",\"\""},
                         {"AT+CGDCONT=3,\"IP\",\"unterminated"}};
    for (const auto& c : unnamed) {
        // Index 0 is a valid row, so the missing name causes the refusal. The dial string is
        // cleared too, although it holds no name; on the first pass it still has the text of the
        // successful call above.
        EXPECT_EQ(NextProbeAttempt(0, "", c.iInit, dial, context), 0) << c.iInit;
        EXPECT_EQ(dial, "");
        EXPECT_EQ(context, "");
    }
}

namespace {

// Fields not set here must be empty in a new TDUNSettings, since the expected report has nothing
// between their bars.
TDUNSettings Settings() {
    TDUNSettings s;
    std::snprintf(s.iInitString, sizeof s.iInitString, "AT+CGDCONT=1,\"IP\",\"web\"");
    std::snprintf(s.iDialString, sizeof s.iDialString, "*99#");
    std::snprintf(s.iApn, sizeof s.iApn, "web");
    // This bar and the password's backslash are the two characters the report has to escape,
    // because the bar also parts its fields.
    std::snprintf(s.iProviderName, sizeof s.iProviderName, "A|B");
    std::snprintf(s.iUserName, sizeof s.iUserName, "user");
    std::snprintf(s.iPassword, sizeof s.iPassword, "pa\\ss");
    std::snprintf(s.iCountry, sizeof s.iCountry, "Monaco");
    s.iProviderFlag1 = 1;
    return s;
}

TPhoneMakerModel Phone() {
    TPhoneMakerModel phone = {};
    std::snprintf(phone.iMaker, sizeof phone.iMaker, "Examplephone");
    std::snprintf(phone.iModel, sizeof phone.iModel, "Model One");
    return phone;
}

} // namespace

TEST(ApnRules, ReportFieldsAndEscaping) {
    const std::string report = BuildReportText(Settings(), Phone(), 0);
    // There are 17 fields, parted by 16 bare bars. The provider's bar comes out as "\|", so a
    // reader must skip escaped bars, or it would count 18 fields and shift those after the
    // provider.
    EXPECT_EQ(report, "AT+CGDCONT=1,\"IP\",\"web\"|*99#||||web|A\\|B|||1|user|pa\\\\ss|0|Monaco||Examplephone|Model One");
    // Typed credentials are not reported.
    EXPECT_EQ(BuildReportText(Settings(), Phone(), 1),
              "AT+CGDCONT=1,\"IP\",\"web\"|*99#||||web|A\\|B|||1|*|*|0|Monaco||Examplephone|Model One");
}

TEST(ApnRules, ReportStaysInItsBufferWithWholeFields) {
    TDUNSettings s = Settings();
    // Fields of bars and backslashes double when escaped: with a log-in
    // script of 511 bars the report does not fit its 2048-byte buffer.
    for (int32_t i = 0; i < 511; ++i) s.iLoginScript[i] = '|';
    s.iLoginScript[511] = 0;
    for (int32_t i = 0; i < 127; ++i) s.iDns1[i] = s.iDns2[i] = '\\';
    s.iDns1[127] = s.iDns2[127] = 0;
    // Doubled, the stuffed fields alone take 1022 for the script, 2 * 254 for the two DNS fields
    // and 4 * 126 for these four, 2034 bytes in all. The other fields and the bars push the report
    // past 2047.
    for (char* field : {s.iExtraAddress, s.iCategory, s.iIpAddress, s.iProviderName}) {
        for (int32_t i = 0; i < 63; ++i) field[i] = '|';
        field[63] = 0;
    }
    const std::string report = BuildReportText(s, Phone(), 0);
    // One byte of the buffer is kept for the terminating NUL.
    EXPECT_LE(report.size(), size_t(KReportBuffer - 1));
    // Every field up to the cut is whole: the country is the last one in.
    EXPECT_EQ(report.substr(report.size() - 6), "Monaco");
    // The ordinary settings reach the last field, so the cut above comes from the length alone.
    const std::string whole = BuildReportText(Settings(), Phone(), 0);
    EXPECT_NE(whole.find("Model One"), std::string::npos);
}

TEST(ApnRules, ScrambleAndBody) {
    const std::string plain = BuildReportText(Settings(), Phone(), 0);
    std::string text = plain;
    ScrambleReport(text);
    // Byte 0 has no byte before it to chain with and gets no key either; the key's first byte is
    // first used at byte 8.
    EXPECT_EQ(text[0], plain[0]);  // byte 0 stays
    EXPECT_NE(text, plain);
    // Chained: byte i is the plain byte with key i % 8 and the scrambled byte before it.
    for (size_t i = 1; i < plain.size(); ++i)
        ASSERT_EQ(uint8_t(text[i]), uint8_t(plain[i] ^ KReportKey[i % 8] ^ text[i - 1])) << i;
    std::string back = text;
    // Undoing needs the scrambled byte before each one, not the restored one, so a pass from the
    // front in place has to keep that byte aside before overwriting it.
    UnscrambleReport(back);
    EXPECT_EQ(back, plain);
    // The body: letters and digits as they are, "%" as the escaped entity,
    // every other byte as "%" and two lower-case hex digits.
    EXPECT_EQ(ReportBody(std::string("aZ9%-\xff", 6)), "data=aZ9%26%23%780025%2d%ff");
    // A long report is cut before a code that does not fit the 2048 bytes.
    const std::string body = ReportBody(std::string(1000, '-'));
    // Each "-" becomes the three bytes "%2d". After the five of "data=", 681 codes end exactly at
    // 2048; one more would end at 2051.
    EXPECT_EQ(body.size(), size_t(5 + 681 * 3));
    EXPECT_LE(body.size(), size_t(KBodyMax));
}

// ---- the database

TEST(ApnDatabase, ReadsTheEntriesAndNamesTheSettings) {
    // The text mixes a byte order mark, both kinds of line end, a comment and an empty line with
    // six entries: a maker, a country, a network, two settings and an auto line. Only these six
    // are counted, and the rest is no problem either.
    const std::string text =
        "\xEF\xBB\xBF# comment\r\n"
        "maker|1|Examplephone:Model One\r\n"
        "country|12|Monaco\n"
        "network|100|12|Monaco Telecom\n"
        "settings|100|*|internet|*99#||||||0\n"
        "settings|100|1|webmc|*99***1#|u|p|1.1.1.1|2.2.2.2|10.0.0.2|1\n"
        "auto|Stand-in phone|Examplephone|Model One|100\n"
        "\n";
    TApnTables tables;
    EXPECT_EQ(bluetooth_interface::ParseApnDatabase(text.data(), text.size(), tables), 6);
    EXPECT_EQ(tables.iSkipped, 0);
    ASSERT_EQ(tables.iSettings.size(), 2u);
    const TDUNSettings& s = tables.iSettings[1].iSettings;
    EXPECT_STREQ(s.iApn, "webmc");
    // The file has no field for this command: it is built around the access point name, always for
    // context 1 in these entries.
    EXPECT_STREQ(s.iInitString, "AT+CGDCONT=1,\"IP\",\"webmc\"");
    EXPECT_STREQ(s.iDialString, "*99***1#");
    EXPECT_STREQ(s.iUserName, "u");
    EXPECT_STREQ(s.iDns2, "2.2.2.2");
    EXPECT_STREQ(s.iIpAddress, "10.0.0.2");
    EXPECT_EQ(s.iProviderFlag1, 1);
    // The settings line holds only the network's id 100. The provider name comes from that
    // network, and the country from the network's own country id 12.
    EXPECT_STREQ(s.iProviderName, "Monaco Telecom");
    EXPECT_STREQ(s.iCountry, "Monaco");
    EXPECT_EQ(tables.iSettings[1].iMaker, 1);
    // A "*" in the maker field is kept as -1, so iMaker must be checked before it is used as an
    // id.
    EXPECT_EQ(tables.iSettings[0].iMaker, -1);
    ASSERT_EQ(tables.iAuto.size(), 1u);
    EXPECT_STREQ(tables.iAuto[0].iMakerModel.iModel, "Model One");
}

TEST(ApnDatabase, BrokenLinesAreLeftOutWithTheirReason) {
    // The name is put between quotes in a modem command, where a quote would end it early and a
    // carriage return would end the command; a semicolon in the dial string could add a second
    // command. Field numbers in the reasons count the keyword as 1, which makes the user name
    // field 6.
    struct {
        const char* iLine;
        const char* iReason;
    } const cases[] = {
        {"settings|100|*|web\"x|*99#||||||0", "the access point name holds a double quote or a control character"},
        {"settings|100|*|web\rx|*99#||||||0", "the access point name holds a double quote or a control character"},
        {"settings|100|*|web\x1bx|*99#||||||0", "the access point name holds a double quote or a control character"},
        {"settings|100|*|web|*99#;ATH||||||0", "the dial string may hold only digits, *, # and +"},
        {"settings|100|*|web|*99#|us\"er|||||0", "field 6 is longer than 63 bytes or holds a double quote"},
        {"settings|100|*||*99#||||||0", "the access point name is empty or longer than 127 bytes"},
        {"settings|100|*|web|*99#||||||2", "the credentials flag is neither 0 nor 1"},
        {"settings|100|x|web|*99#||||||0", "the maker \"x\" is no number"},
        {"settings|100|*|web|*99#", "settings needs 11 fields, it has 5"},
        {"settings|999|*|web|*99#||||||0", "settings for the network 999 that is not listed"},
        {"maker|one|Nokia", "the id \"one\" is no number"},
        {"maker|1|", "the maker has no name"},
        {"maker|1|No\"kia", "the maker name holds a double quote"},
        {"country|1", "country needs 3 fields, it has 2"},
        {"network|1|x|Net", "the country \"x\" is no number"},
        {"auto|Phone|Maker|Mo\"del|100", "the maker or model is longer than 63 bytes or unsafe"},
        {"bogus|1|2", "unknown entry \"bogus\""},
    };
    for (const auto& c : cases) {
        // The network line in front lets the settings cases fail for their own reason and not for
        // an unlisted network 100.
        const std::string text = std::string("network|100|12|Net\n") + c.iLine + "\nmaker|7|Kept\n";
        TApnTables tables;
        bluetooth_interface::ParseApnDatabase(text.data(), text.size(), tables);
        ASSERT_EQ(tables.iSkipped, 1) << c.iLine;
        // Only a part of the message is looked for, as the text around the reason may differ.
        EXPECT_NE(tables.iProblems[0].find(c.iReason), std::string::npos) << tables.iProblems[0];
        // The line after it still counts.
        ASSERT_EQ(tables.iMakers.size(), 1u) << c.iLine;
        // With the count of one above, this also shows that a refused maker line leaves no
        // half-filled row behind.
        EXPECT_EQ(tables.iMakers[0].iName, "Kept");
    }
}

TEST(ApnDatabase, ManyEntriesAndLongLines) {
    std::string text;
    // Country 1 is not listed anywhere in this text, yet all 10000 networks count: unlike settings
    // with an unknown network, a network with an unknown country is kept.
    for (int32_t i = 0; i < 10000; ++i) text += "network|" + std::to_string(i) + "|1|Network " + std::to_string(i) + "\n";
    text += "maker|1|" + std::string(2000, 'x') + "\n";
    // The length 11 is given because a string made from the bare literal would end at the NUL and
    // lose the "B".
    text += std::string("maker|2|A\0B", 11) + "\n";
    TApnTables tables;
    EXPECT_EQ(bluetooth_interface::ParseApnDatabase(text.data(), text.size(), tables), 10000);
    EXPECT_EQ(tables.iNetworks.size(), 10000u);
    EXPECT_EQ(tables.iSkipped, 2);
    EXPECT_NE(tables.iProblems[0].find("line 10001: longer than 1024 bytes"), std::string::npos);
    EXPECT_NE(tables.iProblems[1].find("line 10002: holds a NUL byte"), std::string::npos);
    // Past 20,000 entries the rest is left out with one message.
    std::string huge;
    for (int32_t i = 0; i < 20005; ++i) huge += "maker|" + std::to_string(i) + "|M\n";
    // The same tables are used again: parsing starts them afresh, or the two problems from before
    // would make the count below three.
    bluetooth_interface::ParseApnDatabase(huge.data(), huge.size(), tables);
    EXPECT_EQ(tables.iMakers.size(), 20000u);
    ASSERT_EQ(tables.iProblems.size(), 1u);
    EXPECT_NE(tables.iProblems[0].find("more than 20000 entries"), std::string::npos);
    // At most 20 problems are named; all are counted.
    std::string bad;
    // A line of one field with an unknown keyword is enough to be counted as a problem.
    for (int32_t i = 0; i < 50; ++i) bad += "bogus\n";
    bluetooth_interface::ParseApnDatabase(bad.data(), bad.size(), tables);
    EXPECT_EQ(tables.iSkipped, 50);
    EXPECT_EQ(tables.iProblems.size(), 20u);
}

// The empty text passes here, although the reader refuses an empty access point name: that is a
// check of its own. The delete character 0x7f counts as a control character. In a dial string "+"
// is allowed, but ";" and a carriage return are not.
TEST(ApnDatabase, SafeTexts) {
    EXPECT_EQ(bluetooth_interface::IsSafeApnText("internet.telekom"), 1);
    EXPECT_EQ(bluetooth_interface::IsSafeApnText(""), 1);
    EXPECT_EQ(bluetooth_interface::IsSafeApnText("a\"b"), 0);
    EXPECT_EQ(bluetooth_interface::IsSafeApnText("a\rb"), 0);
    EXPECT_EQ(bluetooth_interface::IsSafeApnText("a\nb"), 0);
    EXPECT_EQ(bluetooth_interface::IsSafeApnText("a\x7f"), 0);
    EXPECT_EQ(bluetooth_interface::IsSafeDialString("*99***1#"), 1);
    EXPECT_EQ(bluetooth_interface::IsSafeDialString("+4930;"), 0);
    EXPECT_EQ(bluetooth_interface::IsSafeDialString("*99#\r"), 0);
}

TEST(ApnRules, ElapsedOrReset) {
    const int64_t now = TickCountMs();
    int64_t stamp = now - 1000;
    EXPECT_EQ(HasElapsedOrReset(stamp, 500), 1);
    // The stamp is about one second old, which leaves some 59 seconds before a slow run could
    // change this answer.
    EXPECT_EQ(HasElapsedOrReset(stamp, 60000), 0);
    // A stamp in the past is left as it is, whether the time has passed or not; a caller has to
    // renew it itself.
    EXPECT_EQ(stamp, now - 1000);
    // A stamp in the future is brought back to now, and nothing has passed.
    stamp = now + 3600000;
    // Even a wait of 0 has not passed here, so the answer comes from the reset and not from
    // comparing times.
    EXPECT_EQ(HasElapsedOrReset(stamp, 0), 0);
    // The new stamp is read from the clock inside the call, so it can only be bounded by a reading
    // before and one after; a test for equality could fail by a tick.
    EXPECT_LE(stamp, TickCountMs());
    EXPECT_GE(stamp, now);
}

}  // namespace apn_rules_test
