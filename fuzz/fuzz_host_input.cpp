// The desktop host's scripted input file (timed keys, touches, commands and
// waits for a file) through its reader: any text is read or refused with a
// line named, and what is read is in frame order.
// fuzz-runs: 2000
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "host/HostInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const std::string path = fuzz::ScratchPath("input.txt");
    static const bool checked = [] {
        fuzz::WriteFile(path, std::string("0 key 13\n5 down 10 20\n5 up 10 20\n2 command Do something\n"
                                          "7 wait go.file\n9 char 233\n# a remark\n3 wheel -2\n4 mainmenu\n"));
        std::vector<THostEvent> events;
        std::string error;
        fuzz::ExpectBase(ReadHostEvents(path, events, error) && events.size() == 8 && events[1].iFrame == 2 &&
                             events.back().iKind == THostEvent::EChar,
                         "the input with every kind of event");
        return true;
    }();
    (void)checked;
    if (!fuzz::WriteFile(path, aData, aSize)) return 0;
    std::vector<THostEvent> events;
    std::string error;
    if (ReadHostEvents(path, events, error)) {
        for (size_t i = 1; i < events.size(); ++i)
            if (events[i].iFrame < events[i - 1].iFrame) std::abort();
    } else if (error.rfind("line ", 0) != 0) {
        std::abort();
    }
    return 0;
}
