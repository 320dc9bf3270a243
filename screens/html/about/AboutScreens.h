// The about screen (gadget 42) and the legal warning (gadget 121) in the
// screen factory.
#pragma once

void AddAboutScreenClasses();
