// The task flows' classes for the gadget factory.
#pragma once

// Contributes the server request task (gadget 136), the keyboard
// preference task (281), the voice selection task (177) and the voice
// recording task (212), and makes the online services' request handlers
// the server request task's.
void AddTaskScreenClasses();
