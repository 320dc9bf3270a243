/*
 * Supplies the answers the settings store gets when no environment exists. The base class has
 * defaults built on the base path and the file cache, while the device host forwards to the device
 * object, the features, the model rules and the file manager. It holds no state beyond the
 * optional features pointer.
 */
#include "app/settings/SettingsHost.h"

#include "app/HostPaths.h"
#include "app/settings/SettingsRecords.h"
#include "device/Features.h"
#include "device/ModelRules.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/text/HeapString.h"
#include "routing/RouteStream.h"

void MSettingsHost::LocationTitle(const TLocation& aLocation, Tdes& aOut) {
    aOut.Copy(aLocation.iTitle.ByteLength() ? aLocation.iTitle : aLocation.iName);
}

// The ending separator lets callers append a bare file name, as the PIN code of the per-map file
// does.
void MSettingsHost::SettingsFolder(Tdes& aOut) {
    aOut.Copy(GetBasePath());
    EnsureTrailingSeparator(aOut);
}

int32_t MSettingsHost::FileExists(const Tdes& aPath) { return CFileExistsCache::Instance().FileExists(aPath); }

int32_t MSettingsHost::SerializeRoute(CSerialStream& aStream) {
    // Passing an empty record through the stream keeps it in step with the blocks that follow. The
    // -1 returned tells SerializeMap that there is nothing to restore.
    CRouteStream none;
    none.Serialize(aStream, nullptr, 0, 0, 0, 0, 0);
    return -1;
}

int32_t CDeviceSettingsHost::ModelId() { return CPDDevice::Instance().ModelId(); }

// Without a features object every feature counts as off.
int32_t CDeviceSettingsHost::FeatureOn(int32_t aFeature) { return iFeatures ? iFeatures->IsEnabled(aFeature) : 0; }

// The leading :: selects the free function; without it the method would call itself without end.
int32_t CDeviceSettingsHost::DefaultBacklightLevel() { return ::DefaultBacklightLevel(); }

int32_t CDeviceSettingsHost::IsAutoShutdownModel() { return ::IsAutoShutdownModel(); }

int32_t CDeviceSettingsHost::IsModelGroupC() { return ::IsModelGroupC(); }

void CDeviceSettingsHost::DirectoryPath(int32_t aKind, Tdes& aOut) { CFileManager::GetDirectoryPath(aKind, &aOut); }

void CDeviceSettingsHost::FilePath(int32_t aNumber, Tdes& aOut) { aOut.Copy(CFileManager::GetFilePath(aNumber)); }

void CDeviceSettingsHost::ResolveFile(int32_t aKind, const Tdes& aName, Tdes& aOut) {
    CFileManager::ResolveFile(aKind, aName, &aOut);
}

// Without an environment there is no sound table: the identifiers are the
// entries' own numbers.
int32_t CDeviceSettingsHost::SoundId(int32_t aEntry) { return aEntry; }

void CDeviceSettingsHost::ListFeatures(Tdes& aOut, int32_t aEnabled) {
    aOut.SetLength(0);
    if (!iFeatures) return;
    // The features' own list: plain names only, by their stored values with
    // the online features computed for probe 1.
    CString names;
    // The last argument is inverted: a nonzero aEnabled passes 0.
    iFeatures->ListFeatures(names, 1, aEnabled ? 0 : 1);
    aOut.CopyBytes(names.Ptr(), names.Length());
}

void CDeviceSettingsHost::DeviceText(EDeviceText aWhich, Tdes& aOut) {
    CPDDevice& device = CPDDevice::Instance();
    aOut.SetLength(0);
    switch (aWhich) {
    case EDeviceName: aOut.Copy(device.DeviceName()); break;
    case EHardwareVersion: aOut.Copy(device.HardwareVersion()); break;
    case ESerialNumber: {
        uint8_t serial[13];
        int32_t length = 12;
        device.GetSerialNumber(serial, &length);
        // The length comes back from the device, so it is limited to 0 to 12 before the copy; a
        // reported 20 copies 12 bytes.
        aOut.CopyBytes(serial, length < 0 ? 0 : length > 12 ? 12 : length);
        break;
    }
    // EGpsFirmware ends here and leaves the text empty.
    default: break;
    }
}

int32_t CDeviceSettingsHost::DeviceNumber(EDeviceNumber aWhich) {
    CPDDevice& device = CPDDevice::Instance();
    switch (aWhich) {
    case ERamDiskVersion: return device.RamDiskVersion();
    case EBootLoaderVersion: return device.BootLoaderVersion();
    // Serves ELinuxVersion and any value not named above.
    default: return device.LinuxVersion();
    }
}

int32_t CDeviceSettingsHost::IconSetDirectoryKind() { return CFileManager::DirectoryKindOfFile(2); }

void CDeviceSettingsHost::KeepNameOfType(Tdes& aPath, int32_t aType) { CFileManager::ReplaceExtension(aPath, aType); }

void CDeviceSettingsHost::ConvertStoredPath(Tdes& aPath) { CFileManager::ConvertDevicePath(aPath); }
