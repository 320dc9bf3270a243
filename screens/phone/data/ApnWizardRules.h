// The rules of the mobile-data set-up that stand apart from its screen: the
// IP-address check of the manual entry, the maker and model of a phone name,
// the country the user's language suggests, the dial-string rows tried for a
// phone whose maker is not in the database, and the report of working
// settings to the online service (its fields, escaping, scrambling and
// encoding), with the fixed words the online service checks against.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "phone/bluetooth/DeviceInfo.h"

// 1 when at least aMs milliseconds have passed since aStamp; a stamp that
// lies in the future is set to now and 0 answered.
int32_t HasElapsedOrReset(int64_t& aStamp, int64_t aMs);

namespace apn_rules {

// The online service's acknowledgement of a report or set-up type, and the
// byte block it answers the byte-block check with.
constexpr char KAcknowledgement[] = "APNOK";
constexpr char KTestBlock[] = "navigator-apn-test-block-27";
constexpr int32_t KTestBlockSize = 27;
// The key the report is scrambled with.
constexpr char KReportKey[] = "Kv7#pQ2m";

constexpr int32_t KReportBuffer = 2048;
constexpr int32_t KEncodedMax = 8192;
constexpr int32_t KBodyMax = 2048;
constexpr int32_t KDialAttempts = 5;

// An empty text is valid; a ":" ends the text; exactly four "."-separated
// parts, each non-empty and at most 255 by its leading decimal number
// (none counts as 0; a negative part fails, and so does a number too large
// for any width rather than wrapping round).
int32_t IsValidIpAddress(const char* aText);

// Text before ":" the maker, after it the model, leading spaces skipped;
// without ":" the whole text is the maker. Each at most 63 bytes.
void SplitMakerModel(const char* aText, bluetooth_interface::TPhoneMakerModel& aOut);

// The maker row a phone matches, over the database's maker rows (names,
// "maker:model" or a maker alone): up to three passes, with the phone's
// stored maker and model, its Bluetooth name split at ":", and the first of
// the known maker words the name holds. aSuggestion gets the row to mark
// in the list (-1 none); 1 when the row is taken without the list.
int32_t MatchMakerRows(const std::vector<std::string>& aRows, const bluetooth_interface::TPhoneMakerModel& aStored,
                       const char* aPhoneName, int32_t& aSuggestion);

// The languages whose name suggests a country: the user's language name
// (the text 2041 + settings word 2) is compared, ignoring case, with the
// text of each row's language name. The Slovak language suggests Slovakia.
struct TLanguageCountry {
    int32_t iLanguageText;  // the language's name among the language texts
    const char* iCountry;
};
extern const TLanguageCountry KLanguageCountries[];
extern const int32_t KLanguageCountryCount;

// The dial string and the context command of attempt aAttempt (0..4) for
// the access point aApn, or when aApn is empty the name quoted after the
// second comma of aInitString. 1 when a pair was made, 0 (both emptied)
// when the attempt is past the last row or no name can be found.
int32_t NextProbeAttempt(int32_t aAttempt, const char* aApn, const char* aInitString, std::string& aDial,
                         std::string& aContext);

// The report of working settings: the fields in their order, each with
// "\\" and "|" escaped by a backslash and followed by "|", the two flags as
// "1" or "0", user name and password as "*" when aCredentialsTyped; the
// last separator dropped. Bounded to KReportBuffer - 1 bytes: a field that
// does not fit whole ends the report there (every field before it is whole).
std::string BuildReportText(const bluetooth_interface::TDUNSettings& aSettings,
                            const bluetooth_interface::TPhoneMakerModel& aPhone, int32_t aCredentialsTyped);
// The chained exclusive-or with the key, in place; byte 0 stays.
void ScrambleReport(std::string& aText);
void UnscrambleReport(std::string& aText);
// The body of the report request: "data=" and the scrambled text encoded
// by the request layer's text encoder, at most KEncodedMax characters, the
// body at most KBodyMax bytes (cut before a code that does not fit whole).
std::string ReportBody(const std::string& aScrambled);

} // namespace apn_rules
