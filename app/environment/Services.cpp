#include "app/environment/Services.h"

#include <cstring>

#include "app/EnvironmentSettings.h"
#include "foundation/active/Memory.h"

namespace {
TGadgetControllerFactory gControllerFactory = nullptr;
TSettingsServiceFactory gSettingsFactory = &NewEnvironmentSettings;
}

void SetGadgetControllerFactory(TGadgetControllerFactory aFactory) { gControllerFactory = aFactory; }
TGadgetControllerFactory GadgetControllerFactory() { return gControllerFactory; }
void SetSettingsServiceFactory(TSettingsServiceFactory aFactory) { gSettingsFactory = aFactory; }
TSettingsServiceFactory SettingsServiceFactory() { return gSettingsFactory; }

CScreenBuffer::~CScreenBuffer() { SysFree(iPixels); }

int32_t CScreenBuffer::Create(int32_t aWidth, int32_t aHeight) {
    if (aWidth <= 0 || aHeight <= 0) return KErrBadInput;
    const size_t bytes = size_t(aWidth) * size_t(aHeight) * 2;
    auto* pixels = static_cast<uint16_t*>(SysAllocZ(bytes));
    if (!pixels) return KErrNoMemory;
    SysFree(iPixels);
    iPixels = pixels;
    iWidth = aWidth;
    iHeight = aHeight;
    return KErrNone;
}
