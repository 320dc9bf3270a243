// CBrowseContacts (gadget 91): one of the three phone-book lists (contacts,
// recent callers, recently dialled numbers), narrowed by typing, the chosen
// entry returned to the opener in its record. CBrowsePhones (gadget 97): the
// devices a device search found, the chosen index returned.
#pragma once
#include <cstdint>

#include "phone/book/PhoneBook.h"
#include "screens/phone/call/PhoneCallRecords.h"
#include "ui/generic/ListBrowser.h"

class CBrowseContacts : public CGenericBrowserGadget {
public:
    static constexpr int32_t KGadgetNumber = TParamsBrowseContacts::KGadgetNumber;

    explicit CBrowseContacts(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsBrowseContacts); }
    int32_t OnTextChanged() override;
    void InitList() override;
    void OnCancel() override;
    void SelectItem(int32_t aIndex) override;
    const char* GetItemText(int32_t aIndex) override;
    void Draw() override;
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override;

    // The icon of image set 498 for a number type and entry kind.
    static int32_t IconOf(int32_t aNumberType, int32_t aKind);
    bluetooth_interface::CPhoneBook* Book() const { return iBook; }

private:
    void EndRead();

    TParamsBrowseContacts iOwnParams;
    TParamsBrowseContacts* iParams = &iOwnParams;
    bluetooth_interface::CPhoneBook* iBook = nullptr;  // the settings', not owned
    int32_t iReading = 0;
    Tbuf<80> iRow;
};

class CBrowsePhones : public CGenericBrowserGadget {
public:
    static constexpr int32_t KGadgetNumber = TParamsBrowsePhones::KGadgetNumber;

    explicit CBrowsePhones(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsBrowsePhones); }
    int32_t OnTextChanged() override { return 0; }
    void InitList() override;
    void OnCancel() override;
    void SelectItem(int32_t aIndex) override;
    const char* GetItemText(int32_t aIndex) override;
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override;

    // The caption text name for the back-end's search kind.
    static const char* CaptionName(const bluetooth_interface::IDeviceDiscovery& aSearch);
    // Image set and frame of a device class.
    static void IconOf(int32_t aClass, int32_t& aSet, int32_t& aFrame);

private:
    TParamsBrowsePhones iOwnParams;
    TParamsBrowsePhones* iParams = &iOwnParams;
    Tbuf<80> iRow;
};

// The classes of this group, the overlays' factory and the debug settings'
// scripted drive of the call screens.
void AddPhoneCallScreenClasses();
void InstallPhoneScreensDriver();
