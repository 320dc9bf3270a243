// The screens' classes are the process's own table: a test that adds
// classes (a subsystem's whole set, say) takes away again what it added, so
// that the tests after it in the same program meet the classes they set up
// themselves. Classes that were there before stay.
#pragma once
#include <vector>

#include "ui/factory/GadgetFactory.h"

namespace test {

class TScopedScreenClasses {
public:
    TScopedScreenClasses() {
        // The generic screens the factory adds once, before its first
        // controller, belong to the process: they are in before the look.
        AddUserInterfaceScreenClasses();
        const TGadgetRow* rows = GadgetRows();
        for (int32_t i = 0; i < KGadgetRowCount; ++i)
            if (!HasScreenClass(rows[i].iNumber)) iAbsent.push_back(rows[i].iNumber);
    }
    ~TScopedScreenClasses() {
        for (TGadgetId number : iAbsent) AddScreenClass(number, nullptr);
    }
    TScopedScreenClasses(const TScopedScreenClasses&) = delete;
    TScopedScreenClasses& operator=(const TScopedScreenClasses&) = delete;

private:
    std::vector<TGadgetId> iAbsent;
};

} // namespace test
