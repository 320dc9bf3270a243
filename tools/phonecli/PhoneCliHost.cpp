/*
 * Stands in for the phone object's surroundings by keeping state in memory and turning requests
 * into text lines. Most calls change a member such as iOverlays or iBoxes and then pass a line to
 * Note, which keeps it in iLines and hands it to iPrint if one is set. TNotingPlayer reports
 * through the same Note, so sound lines fall in order among the others.
 */
#include "tools/phonecli/PhoneCliHost.h"

#include <cstdio>
#include <cstring>

#include "device/language/StringNames.h"
#include "foundation/active/Errors.h"

namespace phonecli {

namespace {

// The result is a std::string made before the local buffer goes out of scope, so callers may keep
// it.
std::string Text(const Tdes& aText) {
    Tbuf<1024> copy(aText);
    return copy.PtrZ();
}

} // namespace

// Nothing is played, so no sound ends by itself: iPlaying stays 1 until Stop.
int32_t TNotingPlayer::PlayFile(const Tdes& aPath, int32_t aFlag0, int32_t aForce, int32_t aFlag2, int32_t) {
    iHost.Note("sound play file " + Text(aPath));
    iPlaying = 1;
    return KErrNone;
}

int32_t TNotingPlayer::PlayPrompts(int32_t aSample, int32_t, int32_t, int32_t, int32_t) {
    iHost.Note("sound play prompt " + std::to_string(aSample));
    iPlaying = 1;
    return KErrNone;
}

void TNotingPlayer::Stop() {
    // A line appears only if something was playing; a second Stop is silent.
    if (iPlaying) iHost.Note("sound stop");
    iPlaying = 0;
}

TPhoneCliHost::TPhoneCliHost() {
    // Starting values for the settings words; a word not in the table reads as 0.
    iWords = {{388, 1}, {390, 0}, {391, 1}, {371, 1}, {800, 60}, {49, 0}};
    iFeatures = {66};
    (void)iBooks[0].Init(200, 1, 1);
    (void)iBooks[1].Init(10, 0, 0);
    (void)iBooks[2].Init(10, 0, 0);
}

TPhoneCliHost::~TPhoneCliHost() = default;

void TPhoneCliHost::UseStandIn(const char* aAddress, int32_t aChannel) {
    // The record is cleared first and added to the paired phones last, once its address, names and
    // profile are all in place.
    iCurrent.Clear();
    std::snprintf(iCurrent.iDevice.iAddress, sizeof(iCurrent.iDevice.iAddress), "%s", aAddress);
    std::snprintf(iCurrent.iDevice.iName, sizeof(iCurrent.iDevice.iName), "%s", "Stand-in phone");
    std::snprintf(iCurrent.iAlias, sizeof(iCurrent.iAlias), "%s", "Navigator");
    bluetooth_interface::TPhoneProfileInfo profile;
    profile.Reset();
    std::snprintf(profile.iName, sizeof(profile.iName), "%s", "Hands-free");
    profile.iServiceClass = bluetooth_interface::KServiceHandsFreeGateway;
    profile.iChannel = aChannel;
    profile.iExtraValue = -1;
    iCurrent.AddProfile(profile);
    (void)iPaired.Add(iCurrent);
}

void TPhoneCliHost::Note(const std::string& aLine) {
    iLines.push_back(aLine);
    // An empty std::function throws when called, so it is tested first; the line has been kept by
    // then.
    if (iPrint) iPrint(aLine);
}

int32_t TPhoneCliHost::SettingsWord(int32_t aWord) {
    // Looked up with find, since operator[] would add an entry for every word merely read.
    const auto found = iWords.find(aWord);
    return found == iWords.end() ? 0 : found->second;
}

void TPhoneCliHost::ScheduleSave(int32_t aMinutes) { Note("save " + std::to_string(aMinutes)); }

void TPhoneCliHost::AddMessage(int32_t aBox, int32_t aIndex, int32_t aState, const Tdes& aName, const Tdes& aNumber,
                               const Tdes& aText, const Tdes& aTime) {
    TMessage message{aIndex, aState, Text(aName), Text(aNumber), Text(aText), Text(aTime)};
    // Box 1 is the sent box and any other number the inbox. The time is stored with the message
    // but left out of the line.
    iBoxes[aBox == 1 ? 1 : 0].push_back(message);
    Note(std::string(aBox == 1 ? "sent box " : "inbox ") + std::to_string(aIndex) + " state " +
         std::to_string(aState) + " from " + message.iNumber + " \"" + message.iName + "\": " + message.iText);
}

void TPhoneCliHost::RemoveInboxMessages(int32_t aState) {
    std::vector<TMessage>& inbox = iBoxes[0];
    // Runs backwards so that erasing does not shift messages still to be looked at. The test comes
    // before the decrement takes effect, which also ends the loop at once for an empty inbox.
    for (size_t i = inbox.size(); i-- > 0;) {
        if (inbox[i].iState == aState) inbox.erase(inbox.begin() + long(i));
    }
}

// The texts are their names, so that what is shown reads the same in
// every language.
void TPhoneCliHost::UiText(int32_t aStringNumber, Tdes& aOut) {
    const char* name = StringName(aStringNumber);
    aOut.CopyZ(name ? name : "?");
}

void TPhoneCliHost::ShowPhoneFlash(const Tdes& aText, int32_t aDisplay, int32_t aImage, int32_t aKind,
                                   int32_t aHighlight) {
    Note("flash " + Text(aText) + " " + std::to_string(aDisplay) + (aHighlight ? " highlighted" : ""));
}

void TPhoneCliHost::CommandToCurrentScreen(int32_t aCommand) {
    Note("screen command " + std::to_string(aCommand));
    // Drops all overlays at once, without the "ended" lines that EndOverlay would note.
    iOverlays = 0;
}

void TPhoneCliHost::ShowOverlay(int32_t aMaskBit, int32_t aGadget) {
    // Overlays add up as bits: 4 and then 1 give 5, and ending 4 leaves 1.
    iOverlays |= uint32_t(aMaskBit);
    Note("overlay " + std::to_string(aMaskBit) + " shows screen " + std::to_string(aGadget));
}

void TPhoneCliHost::EndOverlay(int32_t aMaskBit) {
    // Ending an overlay that is not shown leaves no line.
    if (!(iOverlays & uint32_t(aMaskBit))) return;
    iOverlays &= ~uint32_t(aMaskBit);
    Note("overlay " + std::to_string(aMaskBit) + " ended");
}

void TPhoneCliHost::OnPhoneStatus(int32_t aEvent, const void* aValue) {
    std::string value;
    // The event decides what aValue points to: a Tdes for KOperator, an int32_t for every other
    // event. It is read without a null test, so the caller must pass a matching object.
    if (aEvent == KOperator) value = Text(*static_cast<const Tdes*>(aValue));
    else value = std::to_string(*static_cast<const int32_t*>(aValue));
    static const std::map<int32_t, const char*> KNames = {
        {KSignal, "signal"}, {KBattery, "battery"}, {KRoaming, "roaming"}, {KOperator, "operator"}, {KLinkState, "link"}};
    const auto name = KNames.find(aEvent);
    Note(std::string("status ") + (name == KNames.end() ? "?" : name->second) + " " + value);
}

} // namespace phonecli
