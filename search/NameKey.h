// Search keys of names: the form in which the address index stores the names
// of cities and streets and in which a typed text is looked up, so that a
// search ignores case, accents and separators. The map writer makes the
// index's keys with the same functions, so that what is typed and what is
// stored always fold alike.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Tdes;

namespace namekey {

// The longest name that gets a key, in characters; a longer name or typed
// text is cut here (no street name comes near it).
constexpr int32_t KMaxKeyChars = 255;

// The key of a UTF-8 name: every character folded to its base letter in
// upper case, every run of characters that are no letter or digit one blank,
// no blank at either end; at most KMaxKeyChars characters, as UTF-8. Bytes
// that are no valid UTF-8 are left out. So "Rue Émile-de-Loth" gives
// "RUE EMILE DE LOTH" and "  l'Annonciade " gives "L ANNONCIADE".
std::string FromUtf8(const std::string& aUtf8);
// The key of a text in the system's own form.
std::string FromText(const Tdes& aText);

// Where the words of a key start (byte offsets; 0 first): the name can be
// found from each of them ("GRIMALDI" of "RUE GRIMALDI").
std::vector<int32_t> WordStarts(const std::string& aKey);

// 1 when aKey starts with aPrefix (whole characters: both are keys).
inline bool StartsWith(const std::string& aKey, const std::string& aPrefix) {
    return aKey.size() >= aPrefix.size() && aKey.compare(0, aPrefix.size(), aPrefix) == 0;
}

// Whether the bytes are well-formed UTF-8 (no stray or missing
// continuation bytes, no overlong forms, no surrogates); aBadAt gets the
// offset of the first bad byte.
bool IsValidUtf8(std::string_view aBytes, size_t* aBadAt = nullptr);
// The length of the well-formed sequence at aBytes (1 to 4), 0 when none.
int32_t Utf8SequenceLength(const uint8_t* aBytes, size_t aLeft, uint32_t* aCode = nullptr);

// A text in the system's form as UTF-8, and back (invalid UTF-8 is kept as
// 8-bit text, as Tdes::CopyFromUtf8 does).
std::string Utf8Of(const Tdes& aText);
void SetFromUtf8(Tdes& aOut, std::string_view aUtf8);

}  // namespace namekey
