/*
 * Hands the screen factory one gadget number and one creating function for each of two screens, so
 * that they can be opened by number.
 */
#include "screens/html/about/AboutScreens.h"

#include "screens/html/about/AboutBox.h"
#include "screens/html/about/LegalWarning.h"
#include "ui/factory/GadgetFactory.h"

namespace {
template <class T> CGadget* New(CGameEnvironment& aEnvironment) { return new T(&aEnvironment); }
}  // namespace

void AddAboutScreenClasses() {
    AddScreenClass(CAboutBox::KGadgetNumber, &New<CAboutBox>);
    AddScreenClass(CLegalWarning::KGadgetNumber, &New<CLegalWarning>);
}
