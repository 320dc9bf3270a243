#include "tasks/script/ScriptCodes.h"

#include <cstring>

#include "foundation/stream/Checksums.h"
#include "foundation/stream/Cipher.h"
#include "foundation/text/CharClass.h"

namespace {
constexpr int32_t KSubstitutionMethod = 6;
constexpr char KKeyLabel[] = "service scripts";
}  // namespace

uint16_t ScriptReplyCheck(const uint8_t* aBytes, int32_t aLength) {
    uint16_t word = KScriptCheckConstant;
    for (int32_t i = 0; i < aLength; ++i) {
        word = uint16_t((word << 1) | (word >> 15));
        word = uint16_t(word + aBytes[i]);
    }
    return uint16_t(word ^ KScriptCheckConstant);
}

bool ScriptAnswerKeyTable(const std::string& aServiceKey, uint8_t aTable[KScriptKeyTableSize]) {
    if (aServiceKey.empty()) return false;
    for (int32_t part = 0; part < 3; ++part) {
        TMd5Context context;
        MD5Init(context);
        MD5Update(context, reinterpret_cast<const uint8_t*>(KKeyLabel), uint32_t(std::strlen(KKeyLabel)));
        MD5Update(context, reinterpret_cast<const uint8_t*>(aServiceKey.data()), uint32_t(aServiceKey.size()));
        const uint8_t digit = uint8_t('0' + part);
        MD5Update(context, &digit, 1);
        MD5Final(context, aTable + 16 * part);
    }
    return true;
}

bool EncodeScriptPassword(const uint8_t aTable[KScriptKeyTableSize], std::string& aText) {
    for (char& c : aText) c = char(UpperByte(uint8_t(c)));
    aText += 'A';
    if (!CipherEncode(KSubstitutionMethod, aTable, KScriptKeyTableSize, reinterpret_cast<uint8_t*>(aText.data()),
                      int32_t(aText.size()))) {
        aText.clear();
        return false;
    }
    return true;
}

bool DecodeScriptPassword(const uint8_t aTable[KScriptKeyTableSize], std::string& aText) {
    if (aText.empty() || !CipherDecode(KSubstitutionMethod, aTable, KScriptKeyTableSize,
                                       reinterpret_cast<uint8_t*>(aText.data()), int32_t(aText.size()))) {
        return false;
    }
    aText.resize(aText.size() - 1);  // the start symbol's place, now the terminator
    return true;
}
