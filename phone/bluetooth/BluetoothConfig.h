// Where the phone stack's platform parts are configured: the debug
// settings' section [Bluetooth] (ControlProgram=, BusAddress=, DataProgram=)
// and [BluetoothLinks] (see phone/at/BtSerialTransport.h). Each value can be
// set here instead (tests); a set value wins over the file, null returns to
// the file.
#pragma once
#include <cstdint>

namespace bluetooth_interface {

// The program run as the Bluetooth control process ("" for none).
const char* ConfiguredControlProgram(char* aOut, int32_t aSize);
void SetConfiguredControlProgram(const char* aPath);

// The bus on which the system's Bluetooth service is asked: "" for the
// system bus, "none" for no bus at all, else a bus address.
const char* ConfiguredBusAddress(char* aOut, int32_t aSize);
void SetConfiguredBusAddress(const char* aAddress);

// The program that carries a data call once the phone has connected it,
// run with the channel as its standard input and output ("" for none).
const char* ConfiguredDataProgram(char* aOut, int32_t aSize);
void SetConfiguredDataProgram(const char* aPath);

// The endpoint of a device's channel, or "" when none is named.
const char* ConfiguredLinkEndpoint(const char* aAddress, int32_t aChannel, char* aOut, int32_t aSize);
// An endpoint of one's own for a device's channel (aChannel -1: every
// channel of the device); a null endpoint removes it. ClearConfiguredLinks
// removes them all.
void SetConfiguredLinkEndpoint(const char* aAddress, int32_t aChannel, const char* aEndpoint);
void ClearConfiguredLinks();

// The debug settings' key of a device's channel: the address without ":"
// and the channel, joined by "_" (channel -1 gives "_any").
void LinkKeyName(const char* aAddress, int32_t aChannel, char* aOut, int32_t aSize);

} // namespace bluetooth_interface
