#include "sdk/commands/CsvArguments.h"

#include <cstdlib>
#include <cstring>

#include "foundation/text/Tdes.h"

namespace {

// The two-byte form of a field: the marker, two bytes a character, the NUL.
constexpr int32_t KConvertedBytes = 2 + 2 * CCsvArguments::KFieldBytes + 1;

// How many leading bytes of the field are UTF-8 (up to the first byte that
// is not), and whether they hold a sequence of more than one byte.
int32_t Utf8Prefix(const uint8_t* aBytes, int32_t aLength, bool& aMultiByte) {
    aMultiByte = false;
    int32_t at = 0;
    while (at < aLength) {
        if (aBytes[at] < 0x80) {
            ++at;
            continue;
        }
        uint32_t code = 0;
        const int32_t count = DecodeUtf8Char(code, aBytes + at, aLength - at);
        if (count < 2) break;
        aMultiByte = true;
        at += count;
    }
    return at;
}

}  // namespace

CCsvArguments::CCsvArguments(char aSeparator, int32_t aConvertInCopy)
    : iConvertInCopy(aConvertInCopy), iSeparator(aSeparator) {}

CCsvArguments::~CCsvArguments() { Clear(); }

void CCsvArguments::Clear() {
    std::free(iHeapText);
    iHeapText = nullptr;
    iHeapCapacity = 0;
    std::free(iHeapFields);
    iHeapFields = nullptr;
    iHeapFieldsBytes = 0;
    std::free(iCopy);
    iCopy = nullptr;
    iInlineText[0] = 0;
    iFieldCount = 0;
    iLength = 0;
}

bool CCsvArguments::GrowText(int32_t aBytes, int32_t aKeep) {
    if (aBytes <= Capacity()) return true;
    int32_t size = iHeapText ? iHeapCapacity : KHeapStart;
    while (size < aBytes) size += KHeapStep;
    char* text = static_cast<char*>(std::malloc(size_t(size)));
    if (!text) return false;
    std::memcpy(text, Text(), size_t(aKeep));
    std::memset(text + aKeep, 0, size_t(size - aKeep));
    std::free(iHeapText);
    iHeapText = text;
    iHeapCapacity = size;
    return true;
}

int32_t CCsvArguments::AppendField(const char* aText) {
    const char* field = aText ? aText : "";
    // A text a reader put into the buffer counts as the record so far.
    const int32_t old = int32_t(strnlen(Text(), size_t(Capacity() - 1)));
    const int32_t add = int32_t(std::strlen(field));
    iFieldCount = 0;  // the field pointers of an earlier Parse are gone
    if (!GrowText(old + add + 2, old)) return old;
    char* text = Text();
    std::memcpy(text + old, field, size_t(add));
    text[old + add] = iSeparator;
    text[old + add + 1] = 0;
    iLength = old + add + 1;
    return old + add;
}

const char* CCsvArguments::Field(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= iFieldCount) return nullptr;
    return Fields()[aIndex];
}

int32_t CCsvArguments::Reserve(int32_t aBytes) {
    Clear();
    if (aBytes < 0 || aBytes > (1 << 29)) return 0;
    const int32_t size = aBytes * 2 > KHeapStart ? aBytes * 2 : KHeapStart;
    iHeapText = static_cast<char*>(std::calloc(size_t(size), 1));
    if (!iHeapText) return 0;
    iHeapCapacity = size;
    return 1;
}

void CCsvArguments::Parse() {
    std::free(iHeapFields);
    iHeapFields = nullptr;
    iHeapFieldsBytes = 0;
    iFieldCount = 0;
    std::free(iCopy);
    iCopy = nullptr;

    const int32_t length = int32_t(strnlen(Text(), size_t(Capacity())));
    int32_t start = 0;
    if (length >= 3 && std::memcmp(Text(), "\xEF\xBB\xBF", 3) == 0) start = 3;
    if (length - start <= 0) {
        Text()[0] = 0;
        return;
    }
    int32_t separators = 0;
    for (int32_t i = start; i < length; ++i) separators += Text()[i] == iSeparator;
    // The text after the last separator counts as a field until the walk
    // drops it: up to 31 fields stay in the inline table.
    if (separators + 1 > KInlineFields) {
        iHeapFields = static_cast<char**>(std::calloc(size_t(separators) + 1, sizeof(char*)));
        if (!iHeapFields) return;
        iHeapFieldsBytes = int32_t((separators + 1) * sizeof(char*));
    }
    // The fields are written back into the text buffer, where a converted
    // field can take more room than its text did: the walk reads a copy and
    // the buffer grows under it when it must, so nothing unread is written
    // over and nothing is written past the buffer.
    iCopy = static_cast<char*>(std::malloc(size_t(length - start) + 1));
    if (!iCopy) return;
    std::memcpy(iCopy, Text() + start, size_t(length - start));
    iCopy[length - start] = 0;
    std::memset(Text(), 0, size_t(Capacity()));

    // Field starts as offsets while the buffer may still move.
    int32_t* offsets = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (size_t(separators) + 1)));
    if (!offsets) {
        std::free(iCopy);
        iCopy = nullptr;
        return;
    }
    uint8_t field[KFieldBytes + 1];
    char converted[KConvertedBytes];
    int32_t held = 0;
    int32_t out = 0;
    int32_t count = 0;
    bool failed = false;
    for (const char* c = iCopy; *c && !failed; ++c) {
        if (*c != iSeparator) {
            if (held < KFieldBytes) field[held++] = uint8_t(*c);
            continue;
        }
        field[held] = 0;
        bool multiByte = false;
        const int32_t prefix = Utf8Prefix(field, held, multiByte);
        const char* piece = reinterpret_cast<const char*>(field);
        int32_t pieceLength = held;
        if (multiByte) {
            Utf8ToTwoByteZ(converted, KConvertedBytes, piece, prefix);
            piece = converted;
            pieceLength = int32_t(std::strlen(converted));
        }
        // Room for the piece, its NUL and the NUL that ends the record.
        if (!GrowText(out + pieceLength + 2, out)) {
            failed = true;
            break;
        }
        std::memcpy(Text() + out, piece, size_t(pieceLength));
        Text()[out + pieceLength] = 0;
        offsets[count++] = out;
        out += pieceLength + 1;
        held = 0;
    }
    std::free(iCopy);
    iCopy = nullptr;
    if (failed) {
        std::free(offsets);
        Text()[0] = 0;
        return;
    }
    // The text after the last separator is no field.
    char** fields = Fields();
    for (int32_t i = 0; i < count; ++i) fields[i] = Text() + offsets[i];
    std::free(offsets);
    iFieldCount = count;
}
