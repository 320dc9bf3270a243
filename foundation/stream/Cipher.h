// The program's scramblers behind one encode and one decode entry point,
// selected by a method code. They work in place on the caller's buffer, keep
// no state between calls and never leave; the key always comes from the
// caller. Results: 1 done, 0 refused or failed.
//
//   1  nothing (plain data)
//   2  decode only: keyed backward XOR chain, then the first byte less a fixed offset
//   3  decode only: Blowfish, chaining mode, little-endian words (always reports 1)
//   4  Blowfish, block mode, big-endian words (decode passes on the length)
//   5  decode only: keyed backward XOR chain
//   6  keyed substitution over 95 printable characters; the last byte of the
//      buffer carries the start symbol (encode) and becomes the terminating 0 (decode)
//   7  encode: 4 salt bytes from the clock, then a keyed forward XOR chain;
//      decode: the backward chain (the payload starts at byte 4)
#pragma once
#include <cstdint>

// The fixed offset that method 2's writers add to the first byte before chaining.
constexpr uint8_t KCipherMethod2Offset = 0x3D;

// aCapacity (-1: the same as aLength) matters to method 4 only, which
// enciphers whole 8-byte blocks: the rounded-up length must fit in it.
int32_t CipherEncode(int32_t aMethod, const uint8_t* aKey, int32_t aKeyLength, uint8_t* aData, int32_t aLength,
                     int32_t aCapacity = -1);
int32_t CipherDecode(int32_t aMethod, const uint8_t* aKey, int32_t aKeyLength, uint8_t* aData, int32_t aLength);
