// The owner PIN's verifier file. The PIN itself is never written anywhere:
// the file holds a random salt and an iterated digest of salt and PIN, so an
// owner's PIN still unlocks after a restart while the settings hold only a
// placeholder, and the placeholder unlocks nothing by itself.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

// Writes the verifier of aPin (1000..9999) to aPath, or deletes the file for
// -1. 0 or -1.
int32_t StoreOwnerPinVerifier(const Tdes& aPath, int32_t aPin);
// 1 when aPin matches the verifier at aPath; 0 otherwise (also without one).
int32_t CheckOwnerPin(const Tdes& aPath, int32_t aPin);
