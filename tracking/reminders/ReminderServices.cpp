/*
 * Shows a reminder's text in two ways: the first call raises the flash and then saves its record,
 * and later calls rewrite the area and restore that record.
 */
#include "tracking/reminders/ReminderServices.h"

void ShowReminderText(MReminderEnvironment& aEnvironment, const Tdes& aText, int32_t& aFirstTime,
                      TReminderFlashRecord& aRecord) {
    if (aFirstTime) {
        aFirstTime = 0;
        aEnvironment.ShowFlashMessage(aText, KReminderFlashMs, KReminderFlashImage, KReminderFlashKind);
        aEnvironment.SaveFlashMessage(aRecord);
    } else {
        aEnvironment.MessageArea().iText.Copy(aText);
        aEnvironment.RestoreFlashMessage(aRecord);
    }
}
