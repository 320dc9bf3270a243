// A Focus screen template as the screen builder reads it: any bytes either
// read whole or refused with an empty model; what is read keeps its counts
// (at most 16 layouts, each control with as many properties as its record
// says), every value typed by its code, and the control queries answer on it.
#include <cstdint>
#include <cstdlib>

#include "reflection/focus/FocusTemplate.h"

using namespace reflection::focus;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    CFocusBinaryAPI api;
    const int32_t read = api.ReadBytes(aData, aSize);
    if (!read) {
        if (api.Layouts().Count() != 0) std::abort();
        return 0;
    }
    if (api.Layouts().Count() > KFocusMaxLayouts) std::abort();
    for (CFocusLayout* layout : api.Layouts()) {
        if (layout->Controls().Count() != layout->ControlCount()) std::abort();
        CFocusLayout copy(*layout);
        for (int32_t i = 0; i < layout->Controls().Count(); ++i) {
            CFocusControl& control = *layout->Controls()[i];
            if (control.Properties().Count() != control.PropertyCount()) std::abort();
            if (copy.Controls()[i]->Properties().Count() != control.PropertyCount()) std::abort();
            for (const CFocusProperty* property : control.Properties()) {
                if (property->iHasValue != (property->iLength != 0)) std::abort();
                if (property->iHasValue && property->iValue.iType != CFocusProperty::TypeOfCode(property->iCode))
                    std::abort();
                if (property->iValue.iType == EFocusText && property->iValue.iText.size() != property->iLength)
                    std::abort();
            }
            control.BoundingRect();
            control.OverlapsHorizontally(*layout->Controls()[0]);
            control.HasTabLinks();
            control.HasDirectionLinks();
        }
    }
    return 0;
}
