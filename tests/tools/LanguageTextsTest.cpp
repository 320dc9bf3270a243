// The English texts of the repository: the table of the callers' values is
// complete for them, the generator refuses a text whose conversions differ
// from its callers' values, and the committed listing is the one the
// generator writes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "device/language/StringNames.h"
#include "tools/langgen/LanguageImage.h"

namespace {

const std::string KData = NAV_LANGUAGE_DATA;

std::string ReadText(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct TTables {
    langgen::TTextTable iTexts;
    langgen::TTextTable iSignatures;
};

const TTables& RepositoryTables() {
    static const TTables tables = [] {
        std::vector<std::string> errors;
        TTables read{langgen::ReadTable(KData + "english.txt", errors),
                     langgen::ReadTable(KData + "format_arguments.txt", errors)};
        EXPECT_TRUE(errors.empty()) << errors.front();
        return read;
    }();
    return tables;
}

std::string Errors(const TTables& aTables) {
    std::vector<std::string> errors;
    langgen::BuildLanguage(aTables.iTexts, aTables.iSignatures, errors);
    std::string all;
    for (const std::string& error : errors) all += error + "\n";
    return all;
}

TEST(EnglishTexts, EveryTextPassesTheGenerator) {
    const TTables tables = RepositoryTables();
    EXPECT_EQ(Errors(tables), "");
    // A few texts that the system fills with values, as a driver reads them.
    EXPECT_EQ(tables.iTexts.at("StrFmtHomeChangedTo"), "Home changed to %s");
    EXPECT_EQ(tables.iTexts.at("StrErrorSaveSettings"), "The settings could not be saved: %s");
    EXPECT_EQ(tables.iSignatures.at("StrSayAfterMeters"), "s");
}

// The callers' table decides: a missing, an extra or a different conversion
// is refused, and so is a conversion in a text that no caller fills.
TEST(EnglishTexts, GeneratorRefusesConversionsThatDifferFromTheCallers) {
    struct TCase {
        const char* iName;
        const char* iText;
        const char* iError;  // empty: accepted
    };
    const TCase cases[] = {
        {"StrFmtHomeChangedTo", "Home changed to %s", ""},
        {"StrFmtHomeChangedTo", "Home changed", "conversions \"\" where its callers pass \"s\""},
        {"StrFmtHomeChangedTo", "Home changed to %s (%s)", "conversions \"ss\" where its callers pass \"s\""},
        {"StrFmtHomeChangedTo", "Home changed to %d", "conversions \"d\" where its callers pass \"s\""},
        {"StrFmtMsgRoadsAnalysedKm", "%d km, %d roads", ""},
        {"StrFmtMsgRoadsAnalysedKm", "%d roads analysed", "conversions \"d\" where its callers pass \"dd\""},
        {"StrIWasOnXThen", "I was on %s %d minutes ago.", ""},
        {"StrIWasOnXThen", "I was on %d %s minutes ago.", "conversions \"ds\" where its callers pass \"sd\""},
        {"StrTempMinMaxC", "%c%d C to %c%d C", ""},
        {"StrOk", "OK %s", "a \"%\" in a text that is not a format"},
        {"StrOk", "100%% OK", "a \"%\" in a text that is not a format"},
        {"StrDFSDeutsch", "%0d.%0m.%y", ""},
        {"StrDFSDeutsch", "%d.%m.%s", "not a date format (%d %m %y %M %W %w)"},
        {"StrFmtVersion", "Version %5.1f", "a \"%\" that the formatter does not know"},
    };
    for (const TCase& c : cases) {
        TTables tables = RepositoryTables();
        tables.iTexts[c.iName] = c.iText;
        const std::string errors = Errors(tables);
        if (*c.iError == 0) {
            EXPECT_EQ(errors, "") << c.iName << " \"" << c.iText << "\"";
        } else {
            EXPECT_EQ(errors, std::string(c.iName) + ": " + c.iError + "\n") << c.iText;
        }
    }
    // A line of the callers' table for a string that does not exist.
    TTables tables = RepositoryTables();
    tables.iSignatures["StrNoSuchString"] = "d";
    EXPECT_EQ(Errors(tables), "StrNoSuchString: a signature for no string\n");
}

TEST(EnglishTexts, CommittedListingIsTheGeneratedOne) {
    const std::string committed = ReadText(NAV_ENGLISH_LISTING_COMMITTED);
    const std::string generated = ReadText(NAV_ENGLISH_LISTING_GENERATED);
    ASSERT_FALSE(generated.empty());
    EXPECT_EQ(langgen::BuildListing(RepositoryTables().iTexts), generated);
    // Out of date: build the target update_english_texts and commit the file.
    EXPECT_TRUE(committed == generated) << "docs/english-texts.txt differs from what langgen writes";
    EXPECT_NE(committed.find("\n  46  StrAbbr                                   NSEW\n"), std::string::npos);
}

} // namespace
