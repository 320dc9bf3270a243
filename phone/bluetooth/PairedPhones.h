// The phones the user paired with the unit: at most five device records,
// known by their address (without regard to letter case), one of them the
// current one. Saved and restored with the settings.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "phone/bluetooth/DeviceInfo.h"

class CSerialStream;

namespace bluetooth_interface {

class CPairedPhones : public CBase {
public:
    static constexpr int32_t KMaxPhones = 5;
    static constexpr int32_t KPhoneFolderKind = 8;

    explicit CPairedPhones(int32_t aKeepSorted = 0);
    ~CPairedPhones() override;

    // 1 added or replaced; 0 refused (a record of no device, or a sixth phone).
    int32_t Add(const CDeviceInfo& aDevice);
    int32_t Remove(const CDeviceInfo& aDevice);
    int32_t RemoveAt(int32_t aIndex);
    // 1 and a copy in aOut (the entry becomes current); 0 out of range.
    int32_t Get(int32_t aIndex, CDeviceInfo& aOut);
    void Clear();
    const char* NameAt(int32_t aIndex) const;
    const char* AddressAt(int32_t aIndex) const;
    int32_t Count() const { return iCount; }
    int32_t CurrentIndex() const { return iCurrent; }
    void Serialize(CSerialStream& aStream, int32_t aVersion, CDeviceInfo& aCurrent);
    int32_t Find(const CDeviceInfo& aDevice, int32_t& aIndex) const;
    // Deletes the files of the phone's own folder and the folder; 0 when
    // there is no such folder (or the entry has no address to name one).
    int32_t DeleteDeviceFolder(int32_t aIndex);

    const CDeviceInfo& Entry(int32_t aIndex) const { return iEntries[aIndex]; }

private:
    void Sort();

    CDeviceInfo iEntries[KMaxPhones];
    int32_t iCount = 0;
    int32_t iKeepSorted = 0;
    int32_t iCurrent = -1;
};

} // namespace bluetooth_interface
