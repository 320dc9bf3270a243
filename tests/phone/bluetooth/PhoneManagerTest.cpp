// The phone manager's call model as state tables: the phone object's call
// events in, the call display's events out, for the two call lines; and
// the demonstration phone book's pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phone/bluetooth/BtPhoneManager.h"
#include "tools/phonecli/PhoneCliHost.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace phone_manager_test {

using namespace bluetooth_interface;

namespace {

// Turns each event into text such as "1:3 Anna Berger|+33612345001" (line, event, name, number),
// so a whole run compares as one list. A null party leaves no suffix ("0:3"), while two empty
// strings still leave the bar ("0:2 |"); the tables rely on that difference.
struct TCallLog : IBtPhonecallCallback {
    void OnCallEvent(int32_t aLine, int32_t aEvent, const char* const* aParty) override {
        std::string e = std::to_string(aLine) + ":" + std::to_string(aEvent);
        if (aParty) e += std::string(" ") + aParty[0] + "|" + aParty[1];
        iEvents.push_back(e);
    }
    std::vector<std::string> iEvents;
};

// A call model with one known contact in book 0. iHost is declared before iCalls, which is given
// its address, so the host is built first and destroyed after it.
struct TModel {
    TModel() {
        Tbuf<40> name;
        Tbuf<20> number;
        name.CopyZ("Anna Berger");
        number.CopyZ("+33612345001");
        // EXPECT and not ASSERT, since a fatal assertion returns from its function and does not
        // compile in a constructor.
        EXPECT_EQ(iHost.PhoneBook(0).AddEntry(1, CPhoneBook::KContact, name, number, 1, 0, 0), 0);
        iCalls.SetCallback(&iLog);
    }
    // Only the number gets text. The tables expect an empty name here even for the stored
    // contact's number ("1:0 |+33612345001"), unlike a dialled call.
    void Incoming(const char* aNumber) {
        Tbuf<64> name, number;
        number.CopyZ(aNumber);
        iCalls.OnIncomingCall(name, number);
    }
    void Outgoing(const char* aNumber) {
        Tbuf<64> number;
        number.CopyZ(aNumber);
        iCalls.OnOutgoingCall(number);
    }
    void Changed(int32_t aCount, const char* aFirst, const char* aSecond) {
        Tbuf<64> first, second;
        first.CopyZ(aFirst);
        second.CopyZ(aSecond);
        iCalls.OnCallsChanged(aCount, 0, first, second);
    }
    std::vector<int32_t> States() const { return {iCalls.State(0), iCalls.State(1)}; }

    phonecli::TPhoneCliHost iHost;
    CBtPhonecall iCalls{&iHost, nullptr};
    TCallLog iLog;
};

} // namespace

// Each row: the entry points in order, the events raised, the two lines'
// states after.
TEST(PhoneManager, CallModelStateTables) {
    using E = std::vector<std::string>;
    using S = std::vector<int32_t>;
    const struct {
        const char* iWhat;
        void (*iRun)(TModel&);
        E iEvents;
        S iStates;
    } KRows[] = {
        {"an outgoing call while line 0 is busy uses line 1",
         [](TModel& m) {
             m.Incoming("+4930123456");
             m.iCalls.OnLocalAnswer();
             m.Outgoing("33612345001");
             m.iCalls.OnCallActive();
         },
         E{"0:0 |+4930123456", "0:2 |+4930123456", "1:1 Anna Berger|+33612345001", "1:2 Anna Berger|+33612345001", "0:3"},
         S{3, 3}},
        {"a waiting call arrives on line 1, then swaps, swaps back and the held one is released",
         [](TModel& m) {
             m.Incoming("+4930123456");
             m.iCalls.OnLocalAnswer();
             m.Incoming("+33612345001");
             // A swap reports the line that becomes active before the one put on hold: "1:2 |"
             // then "0:3", and on the way back "0:2 |+4930123456" then "1:3".
             m.iCalls.OnSwap();
             m.iCalls.OnSwap();
             m.iCalls.OnHeldCallReleased();
             m.iCalls.OnAllCallsEnded();
         },
         E{"0:0 |+4930123456", "0:2 |+4930123456", "1:0 |+33612345001", "1:2 |", "0:3", "0:2 |+4930123456", "1:3",
           "1:4", "0:2 |+4930123456", "0:4"},
         S{0, 0}},
        {"a rejected call and a failed dial leave both lines idle",
         [](TModel& m) {
             m.Incoming("+4930123456");
             m.iCalls.OnLocalReject();
             m.Outgoing("+4930999");
             m.iCalls.OnDialFailed();
         },
         E{"0:0 |+4930123456", "0:4", "0:1 |+4930999", "0:4"}, S{0, 0}},
        {"ending the active call takes the waiting one",
         [](TModel& m) {
             m.Incoming("+4930123456");
             m.iCalls.OnLocalAnswer();
             m.Incoming("+4930777");
             m.iCalls.OnEndAndAcceptOther();
         },
         E{"0:0 |+4930123456", "0:2 |+4930123456", "1:0 |+4930777", "0:4", "1:2 |+4930777"}, S{0, 3}},
        {"the phone's call list brings a held second call and a new number for the first",
         [](TModel& m) {
             m.iCalls.OnCallActive();
             m.Changed(2, "+4930123456", "+33612345001");
             m.Changed(1, "+4930123456", "");
         },
         E{"0:2 |", "1:3 Anna Berger|+33612345001", "0:2 |+4930123456", "1:4", "0:2 |+4930123456"}, S{3, 0}},
        {"a set-up that ends gives the held call back",
         [](TModel& m) {
             m.Incoming("+4930123456");
             m.iCalls.OnLocalAnswer();
             m.Outgoing("+4930777");
             m.iCalls.OnCallAttemptEnded();
         },
         E{"0:0 |+4930123456", "0:2 |+4930123456", "1:1 |+4930777", "1:4", "0:2 |+4930123456"}, S{3, 0}},
    };
    // Each row gets a new model, so no line state or logged event carries over.
    for (const auto& row : KRows) {
        TModel m;
        row.iRun(m);
        EXPECT_EQ(m.iLog.iEvents, row.iEvents) << row.iWhat;
        EXPECT_EQ(m.States(), row.iStates) << row.iWhat;
    }
    // Without the call display nothing is reported and nothing changes.
    TModel quiet;
    // With a callback these two calls would log "0:0" and "0:2", as the rows above show.
    quiet.iCalls.RemoveCallback();
    quiet.Incoming("+4930123456");
    quiet.iCalls.OnLocalAnswer();
    EXPECT_TRUE(quiet.iLog.iEvents.empty());
    EXPECT_EQ(quiet.States(), (S{0, 0}));
}

// Pages of the demonstration book: entries numbered from 1, at most up to
// the tenth; a page past the end is empty.
TEST(PhoneManager, DemonstrationBookPages) {
    struct TPages : IBtPhonebookCallback {
        void OnPhonebookStatus(int32_t aStatus) override { iStatus.push_back(aStatus); }
        void OnPhonebookEntries(IBtPhonebookEntry* const* aEntries, int32_t aCount) override {
            iCounts.push_back(aCount);
            // An empty page is noted as "" and a null first name as "-", because a std::string
            // must not be built from null.
            iFirst.push_back(aEntries && aCount ? (aEntries[0]->FirstName() ? aEntries[0]->FirstName() : "-") : "");
        }
        std::vector<int32_t> iStatus, iCounts;
        std::vector<std::string> iFirst;
    } pages;
    CBtPhonebook book;
    book.RequestEntries(0, 1, 3);
    EXPECT_TRUE(pages.iCounts.empty()) << "nothing without a callback";
    book.SetCallback(&pages);
    // Clipped to entries 9 and 10, hence the count of 2; the request for 11 to 12 still calls
    // back, with 0.
    book.RequestEntries(0, 9, 20);
    book.RequestEntries(0, 11, 12);
    book.RequestFirstEntries(0);
    book.Refresh();
    EXPECT_EQ(pages.iCounts, (std::vector<int32_t>{2, 0, 5}));
    EXPECT_EQ(pages.iFirst[2], "Anna");
    EXPECT_EQ(pages.iStatus, (std::vector<int32_t>{0}));
    int32_t missingFirst = 0, missingLast = 0;
    book.SetCallback(nullptr);
    struct TAll : IBtPhonebookCallback {
        void OnPhonebookStatus(int32_t) override {}
        void OnPhonebookEntries(IBtPhonebookEntry* const* aEntries, int32_t aCount) override {
            // Copies the pointers, not the entries, so the checks below need the book to keep its
            // entries after the callback returns.
            iEntries.assign(aEntries, aEntries + aCount);
        }
        std::vector<IBtPhonebookEntry*> iEntries;
    } all;
    book.SetCallback(&all);
    book.RequestEntries(0, 1, 10);
    ASSERT_EQ(all.iEntries.size(), 10u);
    for (IBtPhonebookEntry* entry : all.iEntries) {
        missingFirst += entry->FirstName() ? 0 : 1;
        missingLast += entry->LastName() ? 0 : 1;
        // Starting from null and 0 makes an entry that fills in nothing fail the count check.
        IBtPhoneNumber* const* numbers = nullptr;
        int32_t count = 0;
        entry->Numbers(numbers, count);
        EXPECT_TRUE(count == 1 || count == 2);
        for (int32_t i = 0; i < count; ++i) {
            const std::string label = numbers[i]->Label();
            EXPECT_TRUE(label == "Home" || label == "Mobile" || label == "Work") << label;
        }
    }
    // Exactly one entry lacks a first name and one a last name, so users of the book must handle
    // null from both.
    EXPECT_EQ(missingFirst, 1);
    EXPECT_EQ(missingLast, 1);
}

}  // namespace phone_manager_test
