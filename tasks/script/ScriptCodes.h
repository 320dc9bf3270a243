// What the scripts share with the online services beyond the script text
// (docs/formats/service-scripts.md): the 16-bit check word of a script
// reply, and the scrambling of a password answer under a 48-byte key table
// that is derived from the deployment's service key (no key of its own is
// built into the program).
#pragma once
#include <cstdint>
#include <string>

constexpr int32_t KScriptKeyTableSize = 48;
constexpr uint16_t KScriptCheckConstant = 0x5A3C;

// Over the reply's script bytes: start at the constant; per byte rotate the
// word left by one bit and add the byte; at the end exclusive-or the constant.
uint16_t ScriptReplyCheck(const uint8_t* aBytes, int32_t aLength);

// The key table: MD5 of "service scripts", the service key and the digit
// "0", "1", "2" in turn, the three digests one after another. False (table
// untouched) without a key.
bool ScriptAnswerKeyTable(const std::string& aServiceKey, uint8_t aTable[KScriptKeyTableSize]);

// The password answer in place: upper-cased, the letter A appended, then
// scrambled with the substitution scheme (method 6) under aTable. False,
// and aText emptied, when the text holds characters the scheme cannot carry.
bool EncodeScriptPassword(const uint8_t aTable[KScriptKeyTableSize], std::string& aText);
// The reverse, as the services read it: false when aText is not such an answer.
bool DecodeScriptPassword(const uint8_t aTable[KScriptKeyTableSize], std::string& aText);
