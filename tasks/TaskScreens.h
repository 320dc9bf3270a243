// The task flows' classes for the gadget factory.
#pragma once

// Contributes the server request task (gadget 136), the keyboard
// preference task (281), the quick menu (227) with its preference task
// (226), the re-planner preference task (318), the voice selection task
// (177), the voice recording task (212), the micro browser (162), the SDK
// screen (166) and the custom-screen task (174), and makes the online services'
// request handlers the server request task's.
void AddTaskScreenClasses();
