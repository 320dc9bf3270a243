// The phone models that misbehave with some features, each with a word of
// capability bits (a set bit allows): read at start-up from the capability
// file, or from a built-in list when the file cannot be used, and asked
// when a phone's command sets open and by the data set-up screens. The
// same phone asked again is answered from the last match.
//
// The file is text: a header line "PHNCPS" + two 4-character numbers + a
// flag character ('1': the rows are scrambled with the system's key), then
// rows  maker, model, bits  (quoted or plain fields) and ';' comments.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/containers/Array.h"
#include "phone/bluetooth/DeviceInfo.h"

class Tdes;

namespace bluetooth_interface {

// Capability bits the system asks for.
constexpr int32_t KCapsDataUse = 0x1;
constexpr int32_t KCapsSendMessages = 0x2;
constexpr int32_t KCapsReadMessages = 0x4;
constexpr int32_t KCapsPhoneBook = 0x20;
constexpr int32_t KCapsNoPrefixRule = 0x80;

void AssignMakerModel(TPhoneMakerModel& aDestination, const TPhoneMakerModel& aSource);

struct TPhoneCaps {
    char iMaker[64] = {};
    char iModel[64] = {};
    int32_t iBits = -1;
};

class IPhoneCaps {
public:
    virtual ~IPhoneCaps() = default;
    virtual int32_t Load(const Tdes& aPath) = 0;
    virtual int32_t IsCapable(const TPhoneMakerModel& aPhone, int32_t aMask) = 0;
    virtual int32_t SameMakerModel(const TPhoneMakerModel& aA, const TPhoneMakerModel& aB) = 0;
};

class CPhoneCaps : public CBase, public IPhoneCaps {
public:
    static constexpr int32_t KMaxLine = 256;
    static constexpr int32_t KKeySize = 12;
    // The key of the scrambled rows.
    static const uint8_t KKey[KKeySize];

    CPhoneCaps();
    ~CPhoneCaps() override = default;

    // The file's rows; the built-in list when it cannot be read (the result
    // is then that of the last built-in row added).
    int32_t Load(const Tdes& aPath) override;
    int32_t IsCapable(const TPhoneMakerModel& aPhone, int32_t aMask) override;
    int32_t SameMakerModel(const TPhoneMakerModel& aA, const TPhoneMakerModel& aB) override;

    // 0, the file's error (KErrNotFound), or KErrBadInput for a missing or
    // wrong header.
    int32_t ReadFile(const Tdes& aPath);
    int32_t AddRow(const char* aMaker, const char* aModel, int32_t aBits);  // 0 or KErrNoMemory
    int32_t LoadBuiltIn();
    // One row line of the file (after cleaning and descrambling); 0 when
    // it was a row or a comment or empty.
    int32_t ParseRow(const char* aLine);
    // The cleaning and descrambling of a line, in place; its new length.
    static int32_t CleanLine(char* aLine);
    static void Descramble(char* aLine, int32_t aLength);
    static void Scramble(char* aLine, int32_t aLength);  // the same operation; for writers

    int32_t RowCount() const { return iRows.Count(); }
    const TPhoneCaps& Row(int32_t aIndex) const { return iRows[aIndex]; }

private:
    void ClearCache();

    TPhoneMakerModel iLastQuery;
    TPhoneMakerModel iLastMatch;
    int32_t iLastMatchBits = -1;
    CSimpleArray<TPhoneCaps> iRows{16};
    int32_t iLastQueryMatched = 0;
};

} // namespace bluetooth_interface
