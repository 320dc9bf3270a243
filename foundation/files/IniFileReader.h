// Reads INI-style files byte by byte.
//
// The grammar has no line structure and no comments:
// - Outside brackets a double quote starts a quoted run in which "[" means
//   nothing; it ends at a quote not followed by another one, and the byte
//   after the closing quote is consumed unseen. "[" opens a section header:
//   every byte up to "]" is its name (spaces and line ends included).
// - A pair is a key token, anything up to "=", then the value token directly
//   behind "=" (spaces are not skipped: "Key = Value" gives Key an empty
//   value and "Value" is then read as the next key).
// - A token is either quoted (a doubled quote stands for one quote) or a run
//   of ASCII letters, digits, "_" and "-" (possibly empty).
// Results are small positive codes; 0 is success.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/files/GameFile.h"

class COpenFileRegistry;

class CIniFileReader : public CBase {
public:
    static constexpr int32_t KOk = 0;
    static constexpr int32_t KEndBeforeToken = 1;
    static constexpr int32_t KNullPath = 1;
    static constexpr int32_t KCannotOpen = 3;
    static constexpr int32_t KNotOpen = 4;
    static constexpr int32_t KNoHeader = 7;
    static constexpr int32_t KNoPair = 8;         // also: a token that could not be read
    static constexpr int32_t KBufferTooSmall = 9;
    static constexpr int32_t KEndInQuotes = 10;
    static constexpr int32_t KKeyWithoutValue = 12;
    static constexpr int32_t KKeyNotFound = 13;

    CIniFileReader() = default;
    ~CIniFileReader() override;

    int32_t Open(const char* aPath, COpenFileRegistry* aRegistry = nullptr);
    int32_t Close();
    // Reads up to and including the next header; *aPosition (when given)
    // receives the file position behind it.
    int32_t NextSection(char* aName, uint32_t aSize, int32_t* aPosition = nullptr);
    int32_t NextKeyValue(char* aKey, uint32_t aKeySize, char* aValue, uint32_t aValueSize);
    // From the start of the file, the first header equal to aName ignoring
    // letter case; the position is then just behind it.
    int32_t FindSection(const char* aName);
    // From the current position, the key aName of the current section
    // (ignoring letter case); the position is restored, found or not.
    int32_t FindKey(const char* aName, char* aValue, int32_t aValueSize);

private:
    int32_t Get();      // the next byte, or -1 at the end of the file
    void PutBack();     // the last byte read is read again
    int32_t ReadToken(char* aOut, uint32_t aSize);

    RGameFile iFile;
};
