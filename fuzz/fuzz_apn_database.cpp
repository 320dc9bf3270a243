// The desktop access-point database (outside text read from the data
// folder): every entry taken keeps its texts safe for an AT command, and
// the candidates it names read back whole.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "screens/phone/data/ApnDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    bluetooth_interface::TApnTables tables;
    const int32_t taken = bluetooth_interface::ParseApnDatabase(reinterpret_cast<const char*>(aData), aSize, tables);
    if (taken < 0 || taken > bluetooth_interface::TApnTables::KMaxEntries) std::abort();
    if (tables.iProblems.size() > 20u || int32_t(tables.iProblems.size()) > tables.iSkipped) std::abort();
    for (const auto& row : tables.iSettings) {
        const bluetooth_interface::TDUNSettings& s = row.iSettings;
        if (!bluetooth_interface::IsSafeApnText(s.iApn) || !s.iApn[0]) std::abort();
        if (!bluetooth_interface::IsSafeDialString(s.iDialString)) std::abort();
        if (!bluetooth_interface::IsSafeApnText(s.iUserName) || !bluetooth_interface::IsSafeApnText(s.iPassword))
            std::abort();
        if (std::strlen(s.iInitString) >= sizeof s.iInitString) std::abort();
    }
    for (const auto* list : {&tables.iMakers, &tables.iCountries, &tables.iNetworks})
        for (const auto& row : *list)
            if (row.iName.empty() || row.iName.size() > 127 || !bluetooth_interface::IsSafeApnText(row.iName.c_str()))
                std::abort();
    return 0;
}
