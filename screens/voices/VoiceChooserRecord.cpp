/*
 * Puts a reused record back to the values its member initialisers give, so no choice or entry
 * survives from an earlier opening.
 */
#include "screens/voices/VoiceChooserRecord.h"

void TParamsVoiceChooser::Reset() {
    iDeleteAllowed = 0;
    iBackButton = 1;
    iCancelText = 1;
    iComputerVoicesOnly = 0;
    iSameLanguageOnly = 0;
    iRecordedVoicesOnly = 0;
    iTitle = KTextPromptSelectVoice;
    iEmptyMessage = KTextNoVoicesWithSelectedUI;
    iRestricted = 0;
    iChosenIndex = -1;
    iClosedByBack = 0;
    iEntryCount = 0;
    iUseList = 0;
    iListPosition = -1;
    // Clears the full capacity, not just the entries that were counted.
    for (TVoiceListEntry& entry : iEntries) entry = TVoiceListEntry();
}
