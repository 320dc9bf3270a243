// Field helpers shared by the global and per-map settings serializers.
#pragma once
#include <cstdint>

#include "foundation/stream/SerialStream.h"

class MSettingsHost;

namespace settings_fields {

// A ranged value. A value read outside its range is clamped and reading goes
// on: one odd setting (a volume of 0 written by a unit that allows it, read
// by one that does not) must not cost the user every later setting.
void Range(CSerialStream& aStream, int32_t& aValue, int32_t aMin, int32_t aMax);

// The block protocol: writes aWriteNumber, or reads the number into aNumber.
// False when the block is to be skipped: an error is set, the data ended at
// the number (the end error is cleared), or the number is not accepted
// (error 9).
using TAccept = bool (*)(int32_t);
bool Begin(CSerialStream& aStream, int32_t& aNumber, int32_t aWriteNumber, TAccept aAccept);
bool Any(int32_t);

// A block number read where a failed read counts as 0 (the error cleared).
int32_t NumberOrZero(CSerialStream& aStream, int32_t aWriteNumber);

void Sized4(CSerialStream& aStream, int32_t& aValue);
void DroppedBool(CSerialStream& aStream, int32_t aWritten);
void DroppedInt(CSerialStream& aStream, int32_t aWritten);
void DroppedText(CSerialStream& aStream);
void Voice(CSerialStream& aStream, MSettingsHost& aHost, int32_t& aIndex);
void Sound(CSerialStream& aStream, MSettingsHost& aHost, int32_t& aSound);
// The settings header: the stream header's form, written with version 4061;
// returns the version read (4061 when writing).
int32_t SettingsHeader(CSerialStream& aStream);

}  // namespace settings_fields
