// The task flows' classes for the gadget factory.
#pragma once

// Contributes the server request task (gadget 136) and the keyboard
// preference task (281), and makes the online services' request handlers
// the server request task's.
void AddTaskScreenClasses();
