/*
 * Keeps a short list of paired devices, keyed by address without regard to case, together with the
 * index of the current one. The entries in use fill the positions below iCount without gaps, and
 * iCurrent is either one of those positions or -1. Adding, removing and sorting move records, so
 * each of them puts iCurrent right again. The list is saved and loaded through the records' own
 * serial form, and a device's folder on disk can be deleted by its index.
 */
#include "phone/bluetooth/PairedPhones.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include "device/files/FileManager.h"
#include "foundation/containers/TextCompare.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/stream/SerialStream.h"
#include "foundation/text/Tdes.h"

namespace bluetooth_interface {

CPairedPhones::CPairedPhones(int32_t aKeepSorted) : iKeepSorted(aKeepSorted) {}

CPairedPhones::~CPairedPhones() = default;

int32_t CPairedPhones::Find(const CDeviceInfo& aDevice, int32_t& aIndex) const {
    for (int32_t i = 0; i < iCount; ++i) {
        if (::strcasecmp(iEntries[i].Address(), aDevice.Address()) == 0) {
            aIndex = i;
            return 1;
        }
    }
    // On a miss the index is the first free position, which Add uses for the new record.
    aIndex = iCount;
    return 0;
}

int32_t CPairedPhones::Add(const CDeviceInfo& aDevice) {
    // Every record answers valid; one without an address is no device at
    // all, and a phone's folder is named after its address.
    if (!aDevice.IsValid() || !aDevice.HasAddress()) return 0;
    int32_t index = 0;
    (void)Find(aDevice, index);
    // A full list refuses a new device, for which Find gave iCount, but still updates one that it
    // already holds.
    if (index >= KMaxPhones) return 0;
    iEntries[index].Assign(aDevice);
    if (index == iCount) ++iCount;
    if (iKeepSorted) {
        Sort();
        // Sorting may have moved the record, so index no longer applies and the device is looked
        // up again by address. The device just added becomes the current one.
        iCurrent = -1;
        for (int32_t i = 0; i < iCount; ++i) {
            if (::strcasecmp(iEntries[i].Address(), aDevice.Address()) == 0) iCurrent = i;
        }
    } else {
        iCurrent = index;
    }
    return 1;
}

int32_t CPairedPhones::Remove(const CDeviceInfo& aDevice) {
    int32_t index = 0;
    if (!Find(aDevice, index)) return 0;
    return RemoveAt(index);
}

int32_t CPairedPhones::RemoveAt(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= iCount) return 0;
    // The current entry moves down with the records behind the gap: with current 3, removing 1
    // makes it 2, while removing 3 leaves none.
    if (aIndex < iCurrent) --iCurrent;
    else if (aIndex == iCurrent) iCurrent = -1;
    for (int32_t i = aIndex; i + 1 < iCount; ++i) iEntries[i].Assign(iEntries[i + 1]);
    --iCount;
    // After the shift the last record is there twice; the spare copy is emptied.
    iEntries[iCount].Clear();
    return 1;
}

// Besides copying the entry, this makes it the current one. aOut must be a record outside the
// list, because it is cleared before the copy; a bad index leaves it empty and iCurrent unchanged.
int32_t CPairedPhones::Get(int32_t aIndex, CDeviceInfo& aOut) {
    aOut.Clear();
    if (aIndex < 0 || aIndex >= iCount) return 0;
    aOut.Assign(iEntries[aIndex]);
    iCurrent = aIndex;
    return 1;
}

void CPairedPhones::Clear() {
    for (CDeviceInfo& entry : iEntries) entry.Clear();
    iCount = 0;
    iCurrent = -1;
}

// The pointer leads into the entry itself, so its text changes when the list is sorted or
// shortened.
const char* CPairedPhones::NameAt(int32_t aIndex) const {
    return aIndex >= 0 && aIndex < iCount ? iEntries[aIndex].Name() : nullptr;
}

const char* CPairedPhones::AddressAt(int32_t aIndex) const {
    return aIndex >= 0 && aIndex < iCount ? iEntries[aIndex].Address() : nullptr;
}

void CPairedPhones::Sort() {
    if (iCount < 2) return;
    char current[64] = {};
    // The swaps move records between positions, so the current one is remembered by its address.
    // With no current entry the text stays empty and the search below does not run.
    if (iCurrent >= 0 && iCurrent < iCount) std::memcpy(current, iEntries[iCurrent].Address(), sizeof(current));
    // An exchange sort of at most five records, by the folded names.
    CDeviceInfo swap;
    for (int32_t i = 0; i < iCount; ++i) {
        for (int32_t j = i + 1; j < iCount; ++j) {
            const Tptr a(iEntries[i].Name()), b(iEntries[j].Name());
            if (CompareTdesFolded(&a, &b) > 0) {
                swap.Assign(iEntries[i]);
                iEntries[i].Assign(iEntries[j]);
                iEntries[j].Assign(swap);
            }
        }
    }
    iCurrent = -1;
    for (int32_t i = 0; i < iCount && current[0]; ++i) {
        if (::strcasecmp(iEntries[i].Address(), current) == 0) iCurrent = i;
    }
}

// The form is the count and, only when that is above 0, the current index and the entries.
// aCurrent is used on reading alone, where it receives a copy of the current entry or is left
// empty.
void CPairedPhones::Serialize(CSerialStream& aStream, int32_t aVersion, CDeviceInfo& aCurrent) {
    if (aStream.IsWriting()) {
        aStream.Int(iCount);
        if (iCount > 0) {
            aStream.Int(iCurrent);
            for (int32_t i = 0; i < iCount; ++i) iEntries[i].Serialize(aStream, aVersion);
        }
        return;
    }
    aCurrent.Clear();
    Clear();
    int32_t stored = 0;
    aStream.Int(stored);
    if (aStream.Error() || stored <= 0) return;
    int32_t current = -1;
    aStream.Int(current);
    // The list holds five: stored entries beyond them are read (so that
    // what follows in the stream stays in step) and dropped.
    CDeviceInfo spare;
    for (int32_t i = 0; i < stored && !aStream.Error(); ++i) {
        CDeviceInfo& entry = i < KMaxPhones ? iEntries[i] : spare;
        entry.Serialize(aStream, aVersion);
        // An entry counts only once it has been read without error, so a stream that breaks off in
        // the third entry leaves two.
        if (i < KMaxPhones && !aStream.Error()) iCount = i + 1;
    }
    // The stored index may point at a dropped entry: index 6 of 8 stored entries is outside the
    // five kept and becomes -1.
    iCurrent = current >= 0 && current < iCount ? current : -1;
    if (iCurrent >= 0) aCurrent.Assign(iEntries[iCurrent]);
}

// The record stays in the list. Since the folder's name comes from its address, the folder has to
// be deleted before the record is removed.
int32_t CPairedPhones::DeleteDeviceFolder(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= iCount) return 0;
    // Without an address the path would name the phone folder itself; an
    // address of anything but hex digits and ":" (a damaged or hostile
    // record) names no folder of a phone.
    if (!iEntries[aIndex].HasAddress()) return 0;
    for (const char* p = iEntries[aIndex].Address(); *p; ++p) {
        if (*p != ':' && !std::isxdigit(static_cast<unsigned char>(*p))) return 0;
    }
    Tbuf<512> folder;
    // The address without its colons is appended directly to this path; no separator is added
    // here.
    CFileManager::GetDirectoryPath(KPhoneFolderKind, &folder);
    (void)iEntries[aIndex].AppendAddressAsName(folder);
    if (!DirectoryExists(folder)) return 0;
    Tbuf<512> pattern;
    pattern.Copy(folder);
    pattern.AppendBytes("\\*", 2);
    (void)CFileManager::DeleteMatchingFiles(pattern);
    return RemoveDirectory(folder);
}

} // namespace bluetooth_interface
