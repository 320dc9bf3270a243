// Where the desktop emulations keep their files. The unit uses fixed
// folders; here each is configurable and, unless set, lies below the base
// path: "PelmarProjects\Grevik\" (APN tool data), "BTFileTransfer\" (the
// Bluetooth transfer folder). The phone book lives in the working folder
// unless a folder is set.
#pragma once
#include "foundation/text/Tdes.h"

namespace desktop {

// Each ends in "\" (or is empty for the working folder). A null or empty
// argument returns to the default.
void SetApnFolder(const char* aFolder);
void SetPhoneBookFolder(const char* aFolder);
void SetTransferFolder(const char* aFolder);
void SetSerialDevicePath(const char* aPath);  // default "/dev/ttyS0"

// aName inside the folder, into aOut.
void ApnFilePath(Tdes& aOut, const char* aName);
void PhoneBookFilePath(Tdes& aOut);
void TransferFolder(Tdes& aOut);
void TransferFilePath(Tdes& aOut, const char* aName);
const char* SerialDevicePath();

// Deletes a file after dropping its answer in the file-existence cache.
int32_t DeleteUncached(const Tdes& aPath);

} // namespace desktop
