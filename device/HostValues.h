// What the device layer reads of the values the host hands over at start-up
// (data folders, device number and device-type text, screen size) and the
// current-map marker file the host side keeps. The application core
// installs its implementation when the host initialises the library; until
// then the answers are those of a host that gave nothing.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

class MHostValues {
public:
    virtual ~MHostValues() = default;
    // Folders, each ending in a separator when not empty.
    virtual const Tdes& BasePath() = 0;
    virtual const Tdes& SecondPath() = 0;
    virtual const Tdes& UserDataPath() = 0;
    // The device number the host passed; -1 before.
    virtual int32_t DeviceModelNumber() = 0;
    // Copies the host's device-type text (at most aSize - 1 bytes, then a
    // NUL) and returns its length in bytes.
    virtual int32_t DeviceTypeString(char* aOut, int32_t aSize) = 0;
    virtual void ScreenSize(int32_t& aWidth, int32_t& aHeight) = 0;
    // The folder of the map recorded in the marker file as a new block of
    // 261 bytes (SysFree), or null; and recording a folder there (0 on success).
    virtual char* ReadCurrentMapFile() = 0;
    virtual int32_t WriteCurrentMapFile(const Tdes& aFolder) = 0;
};

// A host that gave nothing but, optionally, one folder as its base and user
// data path (ending in a separator as given): the answers before a host
// initialises the library, and those of tools and tests that work on one
// data folder.
class TFolderHostValues : public MHostValues {
public:
    explicit TFolderHostValues(const char* aFolder = nullptr) {
        if (aFolder) iFolder.CopyZ(aFolder);
    }
    const Tdes& BasePath() override { return iFolder; }
    const Tdes& SecondPath() override { return iEmpty; }
    const Tdes& UserDataPath() override { return iFolder; }
    int32_t DeviceModelNumber() override { return -1; }
    int32_t DeviceTypeString(char* aOut, int32_t aSize) override {
        if (aSize > 0) aOut[0] = 0;
        return 0;
    }
    void ScreenSize(int32_t& aWidth, int32_t& aHeight) override { aWidth = aHeight = 0; }
    char* ReadCurrentMapFile() override { return nullptr; }
    int32_t WriteCurrentMapFile(const Tdes&) override { return 0; }

private:
    Tbuf<264> iFolder;
    Tbuf<4> iEmpty;
};

// The values in force: those installed, or a host that gave nothing.
MHostValues& HostValues();
void SetHostValues(MHostValues* aValues);  // not owned; null: nothing given
