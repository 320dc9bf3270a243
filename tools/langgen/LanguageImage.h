// Language images for the system's language tables: version byte 2, an
// unused byte, the big-endian string count, then the NUL-terminated texts in
// string-number order.
//
// Sources are plain text files of lines "name<TAB>text" (UTF-8), keyed by
// the string names. A text may use "\t", "\n" and "\\"; it is converted into
// the system's 8-bit set, or into its two-byte text when a character lies
// outside that set. A format text (one with "%" in it) must have a line in
// the signature file, "name<TAB>conversions" ("ds" for a number then a
// text; "-" for none; "date" for a date format), and its conversions must
// be exactly those.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace langgen {

using TBytes = std::vector<uint8_t>;
using TTextTable = std::map<std::string, std::string>;  // name -> text (UTF-8)

// Reads "name<TAB>value" lines; blank lines and lines starting with "#" are
// skipped. Errors (malformed lines, a name twice) are appended to aErrors.
TTextTable ReadTable(const std::string& aPath, std::vector<std::string>& aErrors);

// The UTF-8 text in the system's form: false, with a reason, when a
// character cannot be stored or would be taken for a font's accent mark.
bool ToSystemText(const std::string& aUtf8, std::string& aOut, std::string& aReason);

// The conversion letters of a format text in order ("%%" skipped; flags
// "+", "0" and a width allowed); false when a "%" starts no conversion the
// system's formatter knows (%d %u %x %X %c %s %%).
bool FormatConversions(const std::string& aText, std::string& aConversions);

// A date format: every "%" followed by an optional "0" and one of
// d m y M W w.
bool IsDateFormat(const std::string& aText);

// An image of the given texts (already in the system's form).
TBytes BuildImage(const std::vector<std::string>& aTexts);

// The image of every string number 0 to 4814 from a text table and its
// signatures. Every named string must have a text; errors are collected.
TBytes BuildLanguage(const TTextTable& aTexts, const TTextTable& aSignatures, std::vector<std::string>& aErrors);

// The TMC event phrases: a table "code<TAB>phrase" (codes 1 to 2047,
// decimal) as an image whose text for each string number is the phrase of
// that event code (empty for the codes without one). A quantity stands in
// the phrase as a bracket holding "Q". Errors are collected.
TBytes BuildEventPhrases(const TTextTable& aPhrases, std::vector<std::string>& aErrors);

// A listing a person can read: a heading, then one line per named string,
// "number  name  text", the text as in the table (UTF-8, with "\n" for a
// line break).
std::string BuildListing(const TTextTable& aTexts);

// The image whose text for each string is its name (empty for the numbers
// without one).
TBytes BuildPseudoLanguage();

} // namespace langgen
