// Contributes the voice list (gadget 256), the voice image chooser (11),
// the day and night colour-scheme choosers (15, 16), the sound chooser (61),
// the own-voice recording screen (213), the sound file browser (59) and the
// sound recording screen (60) to the factory.
#pragma once

void AddVoiceScreenClasses();
