// The Blowfish block cipher (16 rounds, the published initial tables).
//
// The key schedule is built afresh for every call from the caller's key and
// freed at its end; no key is kept here. The plain block functions take the
// two 32-bit words of a block as they lie in memory (little-endian); the
// "Swapped" forms reverse every word first, which for lengths that are a
// multiple of 8 is standard Blowfish in ECB mode with big-endian words.
// Failures (no key, no data, a zero or misaligned length, no memory for the
// schedule, too little room) do nothing and return 0.
#pragma once
#include <cstdint>

// Enciphers ceil(aLength / 8) blocks in place; the bytes from aLength to the
// end of the last block are set to 0 first. aCapacity is the size of the
// caller's buffer (-1: the same as aLength); it must hold the rounded-up
// length, else nothing is done. Returns the rounded-up length.
int32_t BlowfishEncrypt(uint8_t* aData, int32_t aLength, const uint8_t* aKey, int32_t aKeyLength,
                        int32_t aCapacity = -1);
// Deciphers aLength / 8 blocks in place; aLength must be a multiple of 8.
int32_t BlowfishDecrypt(uint8_t* aData, int32_t aLength, const uint8_t* aKey, int32_t aKeyLength);

// As above with each of the first ceil(aLength / 4) words byte-reversed
// before and after. For other lengths than multiples of 8 these exact steps
// define the output (the zero fill comes after the first reversal).
int32_t BlowfishEncryptSwapped(uint8_t* aData, int32_t aLength, const uint8_t* aKey, int32_t aKeyLength,
                               int32_t aCapacity = -1);
int32_t BlowfishDecryptSwapped(uint8_t* aData, int32_t aLength, const uint8_t* aKey, int32_t aKeyLength);

// Deciphers aLength / 8 blocks in place; with aChaining each block is then
// XORed with the previous ciphertext block (zero before the first).
int32_t BlowfishCbcDecrypt(uint8_t* aData, int32_t aLength, const uint8_t* aKey, int32_t aKeyLength,
                           bool aChaining);
