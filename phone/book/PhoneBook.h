// The phone books of the system: "Contacts" (the phone's own phone book,
// kept sorted by name and growing as needed), "Callers" (received and
// missed calls) and "Callees" (dialled numbers), the two call lists being
// rings of the newest entries. Entries are fixed-size records in one array;
// a filter writes the order in which a screen reads them into the entries'
// own order slots, so reading a filtered list allocates nothing.
//
// Each book has a text file, one entry a line:
//     "name","number"[,M],"TYPE"
// (M marks a missed call; TYPE is DEFAULT, HOME, WORK or CELL).
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"

namespace bluetooth_interface {

class IDeviceInfo;

class CPhoneBook : public CBase {
public:
    static constexpr int32_t KNameSize = 40;
    static constexpr int32_t KNumberSize = 20;
    static constexpr int32_t KGrowBy = 8;
    static constexpr int32_t KLineChunk = 128;
    static constexpr int32_t KPhoneFolderKind = 8;

    // List kinds.
    enum { KContact = 0, KDialled = 1, KReceived = 2, KMissed = 3 };
    // Number types.
    enum { KTypeDefault = 1, KTypeHome = 2, KTypeWork = 3, KTypeCell = 4 };
    // The books' files in a phone's folder.
    enum { KFileContacts = 0, KFileCallers = 1, KFileCallees = 2 };

    struct TEntry {
        char iName[KNameSize];
        char iNumber[KNumberSize];
        int32_t iType;
        int32_t iListKind;
        int32_t iKey;
        int32_t iOrder;  // the order index lives in these words
        int32_t iSecondKey;
    };

    CPhoneBook() = default;
    ~CPhoneBook() override;

    // 0, or KErrNoMemory.
    int32_t Init(int32_t aCapacity, int32_t aGrowable, int32_t aSorted);
    // With phone management every phone keeps its own books in its own
    // folder and the screens re-index on their own; without it every added
    // entry marks the book for re-indexing.
    void SetPhoneManagement(int32_t aOn) { iPhoneManagement = aOn; }

    // 0; KErrArgument for an empty number or a refused duplicate;
    // KErrNoMemory.
    int32_t AddEntry(int32_t aKey, int32_t aListKind, const Tdes& aName, const Tdes& aNumber, int32_t aType,
                     int32_t aSecondKey, int32_t aAllowDuplicate);
    // The filtered count; the book is held by its reader until EndRead.
    int32_t ApplyFilter(const Tdes& aFilter);
    const TEntry& EntryAt(int32_t aPosition) const;
    void EndRead();
    void Reset();
    int32_t Contains(const Tdes& aName, const Tdes& aNumber) const;
    // The stored name of the number ("" when none); aStoredNumber (may be
    // null) gets the matching entry's number.
    const char* NameForNumber(const char* aNumber, Tdes* aStoredNumber) const;
    int32_t NumberTypeOf(const char* aNumber, Tdes* aStoredNumber) const;  // 1 when none
    // aStored when it is aNumber with one '+' in front, else aNumber.
    static const char* PreferPlusForm(const char* aStored, const char* aNumber);

    // 0 or the file's error (KErrNotFound when it cannot be opened); the
    // first failure of AddEntry stops the load with its code.
    int32_t Load(const Tdes& aPath, int32_t aListKind);
    // 0 (nothing written when the book is unchanged or empty), KErrNoMemory,
    // or the file's error.
    int32_t Save(const Tdes& aPath);
    // The phone's folder (the folder of kind 8 and its address without
    // colons), and with aList 0..2 the book's file in it.
    static Tdes& FilePath(Tdes& aOut, int32_t aList, const IDeviceInfo& aPhone);
    // Makes the phone's folder (and the folder of kind 8) when missing: 0,
    // or KErrNotFound when it cannot be made or the phone has no address.
    static int32_t MakePhoneFolder(const IDeviceInfo& aPhone);
    // A number type from a type text ("CELL" ...), ignoring case.
    static int32_t TypeOfText(const char* aText);
    static const char* TextOfType(int32_t aType);

    int32_t IsLoaded() const { return iLoaded; }
    void SetLoaded(int32_t aFlag) { iLoaded = aFlag; }
    int32_t Count() const { return iCount; }
    int32_t Capacity() const { return iCapacity; }
    int32_t FilteredCount() const { return iFilteredCount; }
    int32_t IsModified() const { return iModified; }
    int32_t IsReIndexNeeded() const { return iReIndex; }
    void SetReIndex(int32_t aFlag) { iReIndex = aFlag; }
    int32_t IsBeingRead() const { return iReader != nullptr; }
    // Array order, for the files and the tests.
    const TEntry& StoredAt(int32_t aIndex) const { return iEntries[aIndex]; }

private:
    int32_t Grow();
    int32_t FindNumber(const char* aNumber) const;  // array index, or -1
    void Sort();

    int32_t iModified = 0;
    int32_t iSorted = 0;
    int32_t iReIndex = 1;
    int32_t iRingPosition = 0;
    int32_t iCapacity = 0;
    const CPhoneBook* iReader = nullptr;
    int32_t iGrowable = 0;
    int32_t iFilteredCount = 0;
    int32_t iCount = 0;
    TEntry* iEntries = nullptr;
    int32_t iPhoneManagement = 0;
    int32_t iLoaded = 0;
};

} // namespace bluetooth_interface
