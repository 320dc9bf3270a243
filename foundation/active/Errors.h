// The system's error codes: 0 for success, negative 32-bit values for
// failures. This is the one table of them: every code has one name here, and
// code elsewhere uses the names rather than the numbers. The header stands
// alone (the desktop host names leave codes with it too).
#pragma once
#include <cstdint>

constexpr int32_t KErrNone = 0;
constexpr int32_t KErrNotFound = -1;         // none, not found, or missing
constexpr int32_t KErrBadInput = -2;         // bad input data or argument
constexpr int32_t KErrCorrections = -3;      // the map corrections cannot be set up
constexpr int32_t KErrNoMemory = -4;
constexpr int32_t KErrNotSupported = -5;     // a version, kind, map or command not taken, or a part not open
constexpr int32_t KErrArgument = -6;         // an index or a value out of range
constexpr int32_t KErrNotReady = -18;        // the data are not loaded
constexpr int32_t KErrCorrupt = -20;         // wrong file signature or corrupt file
constexpr int32_t KErrIncompleteWrite = -23;
constexpr int32_t KErrGeneral = -9000;       // a failed step, or a failure of unknown kind
// A map record that cannot be read: the general code under the name the map
// database and its users give it.
constexpr int32_t KErrMapRead = KErrGeneral;
// The file transfer's results give the small codes meanings of their own.
constexpr int32_t KErrTransferState = KErrNotFound;       // not in the state the call needs
constexpr int32_t KErrTransferTooLong = KErrBadInput;     // a name too long, or more bytes than announced
constexpr int32_t KErrTransferFile = KErrNoMemory;        // a transfer file failed, or the call is not supported
constexpr int32_t KErrTransferCancelled = KErrNotSupported;  // the peer cancelled
constexpr int32_t KErrTransferEnd = KErrArgument;         // the end of the incoming data
// The music engines and their player: what the engines report to the music
// screens, and what the MP3 player holds after a failure.
constexpr int32_t KErrMusicPlayback = KErrBadInput;  // playback failed (the player reported a failure)
constexpr int32_t KErrMusicStart = KErrNotReady;     // the player failed to start the file
constexpr int32_t KErrMusicUnplayable = -21;         // the player reported an unplayable file
constexpr int32_t KErrMusicPause = -33;              // a pause or resume request failed
constexpr int32_t KErrPlayerFailed = -101;           // the player stopped on a failure in the middle of a song
constexpr int32_t KErrPlayerBadChapter = -102;       // the player could not go on with an audio book's chapter
constexpr int32_t KErrPlayerUnplayable = -103;       // the player found the file unplayable
// The result codes that open every reply of the external command interface
// (message files and the host's commands); other applications read them.
constexpr int32_t KSdkDone = 0;
constexpr int32_t KSdkNoCustomScreen = -1;        // no custom screen is running
constexpr int32_t KSdkCustomScreenCancelled = -2;
constexpr int32_t KSdkNoSuchCommand = -3;         // also: the handler declined the command
constexpr int32_t KSdkBadArguments = -4;          // wrong argument count, or not a number
constexpr int32_t KSdkFailed = -5;                // not found, not possible now, or not supported
constexpr int32_t KSdkBusy = -6;                  // a custom screen runs, or a call to it is pending
constexpr int32_t KSdkNoMap = -7;
constexpr int32_t KSdkPostcodeCountry = -8;       // the map does not cover the postcode's country
constexpr int32_t KSdkNoResultYet = -9;           // the custom screen has no result yet
// The phone stack refuses an over-long name or command text with the code
// its callers know for it.
constexpr int32_t KErrPhoneTextTooLong = KErrNoMemory;
// The serial channel to a car head unit: a restart asked for, what was
// buffered to be thrown away, the connection failed; a message that does
// not fit into a protocol's output buffer.
constexpr int32_t KErrChannelRestart = KErrBadInput;
constexpr int32_t KErrChannelDiscard = KErrCorrections;
constexpr int32_t KErrChannelFailed = KErrNoMemory;
constexpr int32_t KErrOverflow = KErrArgument;

// The Focus user interface's result codes, which its peers read in replies.
constexpr int32_t KErrFocusTemplate = -11;      // the template is not loaded
constexpr int32_t KErrFocusControl = -12;       // no such control, another client's, or without items
constexpr int32_t KErrFocusProperty = -13;      // a property code not taken, or the property frozen
constexpr int32_t KErrFocusValue = -14;         // a wrong value type, or out of range
constexpr int32_t KErrFocusSession = -16;       // a wrong session number, or no open session
constexpr int32_t KErrFocusItem = -17;          // no such item, or no memory for one
constexpr int32_t KErrFocusUnregistered = -18;  // a commit from a client that never registered

// The name of a code for messages ("KErrNoMemory"); "unknown" for a number
// that is not in the table.
constexpr const char* ErrorName(int32_t aCode) {
    switch (aCode) {
        case KErrNone: return "KErrNone";
        case KErrNotFound: return "KErrNotFound";
        case KErrBadInput: return "KErrBadInput";
        case KErrCorrections: return "KErrCorrections";
        case KErrNoMemory: return "KErrNoMemory";
        case KErrNotSupported: return "KErrNotSupported";
        case KErrArgument: return "KErrArgument";
        case KErrNotReady: return "KErrNotReady";
        case KErrCorrupt: return "KErrCorrupt";
        case KErrIncompleteWrite: return "KErrIncompleteWrite";
        case KErrGeneral: return "KErrGeneral";
        case KErrMusicUnplayable: return "KErrMusicUnplayable";
        case KErrMusicPause: return "KErrMusicPause";
        case KErrPlayerFailed: return "KErrPlayerFailed";
        case KErrPlayerBadChapter: return "KErrPlayerBadChapter";
        case KErrPlayerUnplayable: return "KErrPlayerUnplayable";
        default: return "unknown";
    }
}
