/*
 * Builds the search keys that let names be compared ignoring case and separators, and holds the
 * UTF-8 helpers this needs. FromUtf8 and FromText decode their input one character at a time and
 * feed the same TKeyBuilder, so a stored name and a typed text pass through identical folding and
 * can be compared byte by byte. Take ends the building and hands the key over. Malformed UTF-8
 * never reaches a key, because Utf8SequenceLength rejects it first.
 */
#include "search/NameKey.h"

#include "foundation/text/CharClass.h"
#include "foundation/text/Tdes.h"

namespace namekey {

namespace {

void AppendUtf8(std::string& aOut, uint32_t aCode) {
    uint8_t bytes[4];
    const int32_t n = EncodeUtf8Char(bytes, aCode);
    // A code that cannot be encoded adds nothing.
    aOut.append(reinterpret_cast<const char*>(bytes), size_t(n > 0 ? n : 0));
}

// Adds one character of a name to a key under construction.
class TKeyBuilder {
public:
    void Add(uint32_t aCode) {
        // The limit counts characters, not bytes, so a cut never splits a UTF-8 sequence.
        if (iChars >= KMaxKeyChars) return;
        const uint32_t folded = FoldCharUnicode(aCode);
        if (!IsLetterOrDigitChar(folded) && !IsLetterOrDigitChar(aCode)) {
            // A separator is only remembered here and written before the next letter or digit.
            // Leading ones therefore vanish and a run becomes one blank: " A - B" has the key of
            // "A B".
            iBlank = !iKey.empty();
            return;
        }
        if (iBlank) {
            iKey.push_back(' ');
            ++iChars;
            iBlank = false;
            if (iChars >= KMaxKeyChars) return;
        }
        AppendUtf8(iKey, folded);
        ++iChars;
    }
    std::string Take() {
        // A cut may leave a blank last.
        while (!iKey.empty() && iKey.back() == ' ') iKey.pop_back();
        // The key is moved out, so a builder serves for one key.
        return std::move(iKey);
    }

private:
    std::string iKey;
    int32_t iChars = 0;
    bool iBlank = false;
};

}  // namespace

// Returns 0 for empty, truncated or malformed input alike, leaving aCode unwritten.
int32_t Utf8SequenceLength(const uint8_t* aBytes, size_t aLeft, uint32_t* aCode) {
    if (aLeft == 0) return 0;
    const uint8_t lead = aBytes[0];
    int32_t needed = 0;
    uint32_t code = 0;
    if (lead < 0x80) {
        if (aCode) *aCode = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) needed = 2, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) needed = 3, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) needed = 4, code = lead & 0x07;
    else return 0;
    if (aLeft < size_t(needed)) return 0;
    for (int32_t i = 1; i < needed; ++i) {
        if ((aBytes[i] & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = code << 6 | (aBytes[i] & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((needed == 3 && code < 0x800) || (needed == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    if (aCode) *aCode = code;
    return needed;
}

// aBadAt is written only on failure, with the byte offset of the first bad sequence.
bool IsValidUtf8(std::string_view aBytes, size_t* aBadAt) {
    const auto* p = reinterpret_cast<const uint8_t*>(aBytes.data());
    for (size_t i = 0; i < aBytes.size();) {
        const int32_t n = Utf8SequenceLength(p + i, aBytes.size() - i);
        if (n == 0) {
            if (aBadAt) *aBadAt = i;
            return false;
        }
        i += size_t(n);
    }
    return true;
}

std::string FromUtf8(const std::string& aUtf8) {
    TKeyBuilder key;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(aUtf8.data());
    size_t left = aUtf8.size();
    while (left > 0) {
        uint32_t code = 0;
        const int32_t n = Utf8SequenceLength(p, left, &code);
        if (n == 0) {  // not UTF-8: the byte is dropped
            ++p;
            --left;
            continue;
        }
        key.Add(code);
        p += n;
        left -= size_t(n);
    }
    return key.Take();
}

std::string FromText(const Tdes& aText) {
    TKeyBuilder key;
    const int32_t length = aText.Length();
    for (int32_t i = 0; i < length; ++i) key.Add(DecodeWideChar(aText.CharAt(i)));
    return key.Take();
}

// The starts are byte offsets: "A BC" gives 0 and 2. This relies on the single blanks the builder
// writes.
std::vector<int32_t> WordStarts(const std::string& aKey) {
    std::vector<int32_t> starts;
    if (aKey.empty()) return starts;
    starts.push_back(0);
    for (size_t i = 0; i + 1 < aKey.size(); ++i)
        if (aKey[i] == ' ') starts.push_back(int32_t(i + 1));
    return starts;
}

std::string Utf8Of(const Tdes& aText) {
    // Three bytes are reserved per text unit, plus room for the terminating zero, at which the
    // string is then cut.
    std::string out(size_t(aText.Length()) * 3 + 8, '\0');
    if (!aText.ToUtf8(out.data(), int32_t(out.size()))) return std::string();
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

void SetFromUtf8(Tdes& aOut, std::string_view aUtf8) {
    aOut.SetLength(0);
    if (aUtf8.empty()) return;
    Tptr view;
    aOut.CopyFromUtf8(view, aUtf8.data(), int32_t(aUtf8.size()));
}

}  // namespace namekey
