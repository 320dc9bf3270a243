// TParamsLegalWarning: the record with which a screen shows a notice other
// than the standard legal warning on the legal warning screen (gadget 121):
// the text to show and whether only its button closes it. Opened without a
// record, the screen shows the standard warning, whose acceptance it
// records in the settings.
#pragma once
#include <cstdint>

struct TParamsLegalWarning {
    static constexpr int32_t KGadgetNumber = 121;

    int32_t iCloseOnlyByButton = 0;  // 0: a touch anywhere closes it
    int32_t iTextId = -1;            // the text to show
};
