/*
 * Keeps the two replaceable factories for screens and settings in file-local variables, with a
 * built-in default for settings only, and gives the screen canvas its cleared 16-bit surface.
 */
#include "app/environment/Services.h"

#include <cstring>

#include "app/EnvironmentSettings.h"
#include "foundation/active/Memory.h"
#include "graphics/canvas/Canvas.h"

namespace {
TGadgetControllerFactory gControllerFactory = nullptr;
TSettingsServiceFactory gSettingsFactory = &NewEnvironmentSettings;
}

void SetGadgetControllerFactory(TGadgetControllerFactory aFactory) { gControllerFactory = aFactory; }
TGadgetControllerFactory GadgetControllerFactory() { return gControllerFactory; }
void SetSettingsServiceFactory(TSettingsServiceFactory aFactory) { gSettingsFactory = aFactory; }
TSettingsServiceFactory SettingsServiceFactory() { return gSettingsFactory; }

bool CreateScreenCanvas(CCanvas& aCanvas, int32_t aWidth, int32_t aHeight) {
    if (!aCanvas.Create(TPoint(aWidth, aHeight), 16) || !aCanvas.Pixels()) return false;
    // Padding at the row ends counts in the stride, so it is cleared with the pixels.
    std::memset(aCanvas.Pixels(), 0, size_t(aCanvas.Stride()) * size_t(aCanvas.Height()));
    return true;
}
