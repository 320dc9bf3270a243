// Text messages as the phone carries them in PDU mode (hex text): the
// received form (SMS-DELIVER) and the stored outgoing form (SMS-SUBMIT) read
// into a message record, and an outgoing message written as SMS-SUBMIT in
// the GSM 7-bit alphabet or in UCS2. Every read is bounded by the hex text
// it is given: a length field that points beyond it fails the message.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

namespace bluetooth_interface {

struct TSmsMessage {
    Tbuf<161> iName;        // an alphanumeric sender
    Tbuf<41> iNumber;
    Tbuf<103> iTimeStamp;   // "yy-mm-dd hh:mm" of a received message
    Tbuf<1925> iText;
};

// The longest text one message holds: 160 septets of the GSM alphabet (an
// extension character counts two), 70 characters in UCS2.
constexpr int32_t KSmsMaxSeptets = 160;
constexpr int32_t KSmsMaxUcs2 = 70;
constexpr int32_t KSmsMaxDigits = 20;

// Reads a PDU (hex digits, either case). aSubmit selects the stored
// outgoing form. 0, or KErrCorrupt for malformed hex or lengths beyond the
// data, KErrNotSupported for a compressed or unknown coding.
int32_t DecodeSmsPdu(const char* aHex, int32_t aLength, int32_t aSubmit, TSmsMessage& aOut);

// An outgoing message's PDU as it is sent after the prompt (without the
// closing Ctrl-Z): an empty service-centre address, SMS-SUBMIT without a
// validity period, reference 0. aTpduOctets receives the length the send
// command announces. 0; KErrArgument for a number without digits or with
// more than 20; KErrPhoneTextTooLong for a text that one message cannot
// hold. A wide text (characters beyond the 8-bit set) goes as UCS2.
int32_t EncodeSmsSubmit(const char* aNumber, const Tdes& aText, Tdes& aPdu, int32_t& aTpduOctets);

// The septets aText takes in the GSM alphabet (extension characters two).
int32_t GsmSeptetCount(const Tdes& aText);

} // namespace bluetooth_interface
