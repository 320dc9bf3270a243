// The import of a phone's phone book as the vCards it hands over, for the
// phones whose phone book is not read with AT commands: the phone-book set
// (or the phone object) opens the manager, starts the import with the
// phone's address and service, and polls it until it ends; the entries
// read are then handed on one by one.
//
// On this platform the vCards come through the system's object-exchange
// service on the message bus (the bus [Bluetooth] ObexBusAddress= of the
// debug settings names; the session bus when it names none, no bus with
// "none"): the phone's phone-book access service for the phone-book access
// and the synchronisation code, its synchronisation service for IrMC.
// Without that service they come from a folder: the one the debug settings
// name ([Bluetooth] PhoneBookFolder=, each "*.vcf" file in it, in name
// order). A phone book is taken only whole: a transfer that fails, or a
// file larger than KMaxFileBytes, fails the import and hands nothing on.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/active/Base.h"

namespace bluetooth_interface {

struct TImportedEntry {
    std::string iName;
    std::string iNumber;
    std::string iType;  // "CELL", "HOME", "WORK" or "DEFAULT"
};

// The vCards of a text: every card's formatted name (or its structured
// name) and each of its telephone numbers with the number's type. Folded
// lines are joined; cards without a number give nothing. The count read.
int32_t ReadVCards(const char* aText, int32_t aLength, std::vector<TImportedEntry>& aOut);

// The platform's phone-book data object.
class MPhoneBookData {
public:
    enum { KIdle = 0, KBusy = 1, KDone = 2, KFailed = 3 };
    virtual ~MPhoneBookData() = default;
    virtual int32_t StartImport(const char* aAddress, int32_t aChannel, int32_t aService, int32_t aOption) = 0;
    virtual int32_t State() = 0;
    virtual void Stop() = 0;
    virtual const std::vector<TImportedEntry>& Entries() const = 0;
};

class CPhoneBookDownloadManager : public CBase {
public:
    static constexpr int32_t KMaxFileBytes = 4 << 20;
    static constexpr int32_t KMaxEntries = 5000;

    ~CPhoneBookDownloadManager() override;
    // 0, or KErrNoMemory.
    int32_t Open(int32_t aKind);
    // The data object's result (0 started, KErrArgument for a service it
    // does not take); busy while it runs.
    int32_t StartImport(const char* aAddress, int32_t aChannel, int32_t aService, int32_t aOption);
    // The data object's state (MPhoneBookData::KBusy while it runs).
    int32_t Poll();
    void Close();
    int32_t IsBusy() const { return iBusy; }
    const std::vector<TImportedEntry>& Entries() const;

    // The folder the import reads in place of the debug settings' (tests);
    // empty returns to the settings.
    static void SetFolder(const char* aFolder);
    // The bus of the object-exchange service in place of the debug
    // settings' (tests; "none": no service); null returns to the settings.
    static void SetObexBus(const char* aAddress);

private:
    MPhoneBookData* iData = nullptr;
    int32_t iBusy = 0;
};

} // namespace bluetooth_interface
