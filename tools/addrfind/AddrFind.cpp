/*
 * Runs two command-line look-ups on a map folder and prints the answers as text. Both check their
 * arguments before the map is opened, since opening reads and checks the map's files. The name
 * search narrows step by step with a single finder: the first city limits the street search, and
 * the first street is the base for houses or crossings. Each step starts a search, finishes it and
 * then reads the results, so anything needed later is copied out before the next start. Messages
 * for failures go to aErr with exit code 2, while an empty answer goes to aOut with 1.
 */
#include "tools/addrfind/AddrFind.h"

#include <cstdio>
#include <memory>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "foundation/text/Tdes.h"
#include "search/AddressIndex.h"
#include "search/NameFinder.h"
#include "search/NameKey.h"
#include "tools/mapdump/MapDump.h"

namespace {

// UTF-8 never decodes to more characters than it has bytes, so this limit keeps a text within the
// Tbuf<1024> it is copied to. Raise both together.
constexpr size_t KMaxArgumentBytes = 1024;
// Caps the lines printed for one result list, since a short or empty text can match very many
// names.
constexpr int32_t KMaxPrinted = 200;

// Gives the raw units of 1/100,000 degree, then degrees: x 490123 and y 5237000 print as
// "490123,5237000 (4.90123, 52.37000)". Even the longest int32_t values need fewer than 64
// characters.
std::string Position(const TPoint& aPoint) {
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d (%.5f, %.5f)", aPoint.x, aPoint.y, aPoint.x / 100000.0,
                  aPoint.y / 100000.0);
    return text;
}

// A map opened for one command of the tool aTool.
class CToolMap {
public:
    // Keeps the pointer and not a copy, so the name must outlive the object; the callers pass
    // literals.
    explicit CToolMap(const char* aTool) : iTool(aTool) {}
    bool Open(const std::string& aFolder, std::ostream& aErr) {
        // The pool comes first because CData is built on its address.
        if (iPool.Init() != 0) {
            aErr << iTool << ": out of memory\n";
            return false;
        }
        InstallNameSearchPlaces();
        iData = std::make_unique<CData>(nullptr, &iPool, nullptr, 0);
        // Adds the slash only where it is missing: "maps/demo" becomes "maps/demo/", while an
        // empty folder name stays empty.
        const std::string path = aFolder + (aFolder.empty() || aFolder.back() == '/' ? "" : "/");
        const int32_t opened = iData->Open(Tbuf<512>(path.c_str()), 300, 1, 1, Tbuf<8>(""));
        if (opened != 0) {
            aErr << iTool << ": cannot open the map in " << aFolder << " (error " << opened << ")\n";
            // Dropping the object here keeps the destructor from closing a map that did not open.
            iData.reset();
            return false;
        }
        // The answers are read from the map's records: a file damaged
        // throughout would give wrong ones without a read failing.
        const std::string damaged = DamagedMapFile(*iData, 64);
        if (!damaged.empty()) {
            aErr << iTool << ": the map in " << aFolder << " is damaged: " << damaged << " is not a valid map file\n";
            return false;
        }
        // The navigator searches without an address index that does not
        // read (by the city table alone); the tool shows the map's own
        // answers, so a damaged index is named rather than passed over.
        int32_t indexed = 0;
        AddressIndexOf(iData->MapFolder(), iData->CityTable().CityCount(), &indexed);
        // A missing index is let through, because only the street search of AddrFind depends on it
        // and reports KErrNotFound itself.
        if (indexed != 0 && indexed != KErrNotFound) {
            aErr << iTool << ": the map in " << aFolder << " is damaged: " << CAddressIndex::KFileName
                 << (indexed == KErrNoMemory ? " cannot be read (out of memory)" : " is not a valid address index")
                 << " (error " << indexed << ")\n";
            return false;
        }
        return true;
    }
    // The message for a read of the map that failed with aError.
    int32_t ReadFailure(int32_t aError, std::ostream& aErr) {
        // Returns exit code 2, so that a caller can report the failure and leave in one statement.
        aErr << iTool << ": " << MapReadFailure(*iData, aError) << "\n";
        return 2;
    }
    // iData is null when the pool or the opening failed. After a later check in Open fails, the
    // map is still open and is closed here.
    ~CToolMap() {
        if (iData) iData->CloseMap();
    }
    // Call only after Open has returned true; before that there may be no object to refer to.
    CData& Data() { return *iData; }

private:
    const char* iTool;
    // Declared before iData so that it is destroyed after it: the map data holds a pointer to this
    // pool.
    CMemBlockPool iPool;
    std::unique_ptr<CData> iData;
};

// A typed text from the command line: valid UTF-8 of a sane length.
bool TypedText(const std::string& aText, Tbuf<1024>& aOut, std::ostream& aErr) {
    // The length is checked before anything is decoded, as aOut has a fixed size.
    if (aText.size() > KMaxArgumentBytes) {
        aErr << "a search text of " << aText.size() << " bytes is too long (at most " << KMaxArgumentBytes << ")\n";
        return false;
    }
    size_t bad = 0;
    if (!namekey::IsValidUtf8(aText, &bad)) {
        aErr << "the search text is not valid UTF-8 (at byte " << bad << ")\n";
        return false;
    }
    Tptr view;
    aOut.CopyFromUtf8(view, aText.c_str(), int32_t(aText.size()));
    return true;
}

// Expects a finished search. With 350 results it prints 200 lines and then "... 150 more".
void PrintResults(CNameFinder& aFinder, const char* aWhat, std::ostream& aOut) {
    for (int32_t i = 0; i < aFinder.ResultCount() && i < KMaxPrinted; ++i) {
        Tbuf<256> name;
        aFinder.ResultName(i, name);
        aOut << aWhat << " " << namekey::Utf8Of(name);
        if (aFinder.ResultKind(i) == ENameResultCity) aOut << " (city " << aFinder.ResultCity(i) << ")";
        aOut << " at " << Position(aFinder.ResultPoint(i));
        if (aFinder.ResultKind(i) == ENameResultStreet && aFinder.ResultHasHouseNumbers(i)) aOut << ", house numbers";
        aOut << "\n";
    }
    if (aFinder.ResultCount() > KMaxPrinted) aOut << "... " << aFinder.ResultCount() - KMaxPrinted << " more\n";
}

}  // namespace

int32_t AddrFind(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr) {
    const char* const usage = "usage: addrfind MAP CITY [STREET [NUMBER | CROSSING]]\n";
    // No name starts with two hyphens: such a word is an option, and the
    // tool has none.
    for (const std::string& word : aArgs)
        if (word.rfind("--", 0) == 0) {
            aErr << "addrfind: unknown option " << word << "\n" << usage;
            return 2;
        }
    if (aArgs.size() < 2 || aArgs.size() > 4) {
        aErr << usage;
        return 2;
    }
    // Arguments 1 to 3 go to slots 0 to 2; the count check above keeps the index in range.
    Tbuf<1024> texts[3];
    for (size_t i = 1; i < aArgs.size(); ++i)
        if (!TypedText(aArgs[i], texts[i - 1], aErr)) return 2;
    CToolMap map("addrfind");
    if (!map.Open(aArgs[0], aErr)) return 2;
    CNameFinder finder(&map.Data());

    // Stays -1 when the city is left empty, and the street search then covers every city.
    int32_t city = -1;
    // An empty city is a wildcard only when a street follows. On its own it goes through the city
    // search as an empty text.
    if (aArgs[1].empty() && aArgs.size() > 2) {
        aOut << "city (any)\n";
    } else {
        if (const int32_t started = finder.StartCitySearch(texts[0], 0)) return map.ReadFailure(started, aErr);
        finder.Finish();
        if (finder.ResultCount() == 0) {
            aOut << "no city matches \"" << aArgs[1] << "\"\n";
            return 1;
        }
        if (aArgs.size() == 2) {
            PrintResults(finder, "city", aOut);
            return 0;
        }
        // The number and name are taken now, because the street search reuses this finder and
        // replaces its results.
        city = finder.ResultCity(0);
        Tbuf<256> name;
        finder.ResultName(0, name);
        aOut << "city " << namekey::Utf8Of(name) << " (city " << city << ")\n";
    }

    const int32_t started = finder.StartStreetSearch(texts[1], city);
    // Told apart from the other errors because Open accepts a map without an index.
    if (started == KErrNotFound) {
        aErr << "addrfind: the map in " << aArgs[0] << " has no address index (" << CAddressIndex::KFileName << ")\n";
        return 2;
    }
    if (started != 0) return map.ReadFailure(started, aErr);
    finder.Finish();
    if (finder.ResultCount() == 0) {
        aOut << "no street matches \"" << aArgs[2] << "\"\n";
        return 1;
    }
    if (aArgs.size() == 3) {
        PrintResults(finder, "street", aOut);
        return 0;
    }
    TLocation street;
    // Copies the first street into a location of its own, which the next search on the same finder
    // starts from.
    if (const int32_t got = finder.GetResult(0, street, 1)) return map.ReadFailure(got, aErr);
    aOut << "street " << namekey::Utf8Of(street.iName) << " at " << Position(street.iEntered) << "\n";
    const std::string& third = aArgs[3];
    // Only the first character decides: "12a" looks for houses, "Main" for crossings, and so does
    // an empty text. A street name that begins with a digit is therefore taken as a house number.
    const bool number = !third.empty() && third[0] >= '0' && third[0] <= '9';
    const int32_t second = number ? finder.StartHouseNumberSearch(street, texts[2])
                                  : finder.StartCrossingSearch(street, texts[2]);
    if (second == KErrNotFound) {
        aErr << "addrfind: the street's " << (number ? "houses" : "crossings") << " cannot be read\n";
        return 2;
    }
    if (second != 0) return map.ReadFailure(second, aErr);
    finder.Finish();
    if (finder.ResultCount() == 0) {
        aOut << "no " << (number ? "house number" : "crossing") << " matches \"" << third << "\"\n";
        return 1;
    }
    for (int32_t i = 0; i < finder.ResultCount() && i < KMaxPrinted; ++i) {
        TLocation found;
        if (finder.GetResult(i, found, 1) != 0) continue;
        // A house has two positions, its own in iEntered and the one on the road in iPoint; a
        // crossing prints iPoint and its node.
        if (number)
            aOut << "house " << namekey::Utf8Of(found.iHouseNumber.iText) << " " << namekey::Utf8Of(found.iName) << " at "
                 << Position(found.iEntered) << ", on the road at " << Position(found.iPoint) << "\n";
        else
            aOut << "crossing " << namekey::Utf8Of(found.iName) << " at " << Position(found.iPoint) << ", node " << found.iNode.iId
                 << "\n";
    }
    return 0;
}

int32_t ReverseLookup(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr) {
    const char* const usage = "usage: reverse MAP X,Y (degrees with a decimal point, else 1/100,000 degree)\n";
    for (const std::string& word : aArgs)
        if (word.rfind("--", 0) == 0) {
            aErr << "reverse: unknown option " << word << "\n" << usage;
            return 2;
        }
    TPoint point;
    if (aArgs.size() != 2) {
        aErr << usage;
        return 2;
    }
    if (!ParsePoint(aArgs[1], point)) {
        aErr << "reverse: bad point \"" << aArgs[1] << "\"\n" << usage;
        return 2;
    }
    CToolMap map("reverse");
    if (!map.Open(aArgs[0], aErr)) return 2;
    CNameFinder finder(&map.Data());
    TLocation location;
    // The location is both input and output: it carries the point in, and ReverseGeocode fills in
    // the names read below.
    location.SetPosition(point, 0, nullptr);
    const int32_t found = finder.ReverseGeocode(location, 0);
    // Nothing nearby is an ordinary answer with exit code 1; other errors count as a failed read.
    if (found == KErrNotFound) {
        aOut << "nothing near " << Position(point) << "\n";
        return 1;
    }
    if (found != 0) return map.ReadFailure(found, aErr);
    aOut << "address " << namekey::Utf8Of(location.iTitle) << "\n";
    // The label is printed even without a street, so a successful look-up always gives the same
    // five lines.
    aOut << "street " << (location.IsOnLine() ? namekey::Utf8Of(location.iName) : std::string()) << "\n";
    aOut << "house number " << namekey::Utf8Of(location.iHouseNumber.iText) << "\n";
    aOut << "city " << namekey::Utf8Of(location.iCity) << " (city " << location.iCityId << ")\n";
    aOut << "on the road at " << Position(location.iPoint) << "\n";
    return 0;
}
