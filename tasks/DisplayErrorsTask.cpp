/*
 * Turns a service error code into a message dialog, or into a flash text when the record asks for
 * no more. Start picks the step from its parameter, Step carries it out, and Ask builds the text
 * and opens the dialog under the step's own code. That code comes back in ChildResult, which
 * either takes the next waiting test entry or closes the task. The waiting entries are in iTests,
 * filled from the test file and emptied from the front.
 */
#include "tasks/DisplayErrorsTask.h"

#include <cstdio>

#include "device/HostValues.h"
#include "foundation/files/GameFile.h"
#include "foundation/text/TextUtil.h"

namespace {

enum : int32_t {
    KTextOk = 3, KTextFmt = 512, KTextCareTop = 3974, KTextCare = 3975, KTextCareUrl = 3976, KTextFaqTop = 3977,
    KTextFaq1 = 3978, KTextFaq2 = 3979, KTextFaqUrl = 3980, KTextTryAgain = 3982, KTextCodeTitle = 3983
};
constexpr int32_t KGadgetQuery = 24;
// Longest piece of a line read as one entry: a line of 25 characters gives pieces of 19 and 6.
constexpr int32_t KPiece = 19;
constexpr int32_t KMaxFile = 64 * 1024;

// Reads decimal digits after any blanks and moves aAt past them. On failure aAt and aOut stay as
// they were. From " 55,120" it gives 55 and leaves aAt at the comma.
bool ParseNumber(const char*& aAt, const char* aEnd, uint32_t& aOut) {
    const char* p = aAt;
    while (p < aEnd && (*p == ' ' || *p == '\t')) ++p;
    if (p >= aEnd || *p < '0' || *p > '9') return false;
    uint32_t value = 0;
    while (p < aEnd && *p >= '0' && *p <= '9') {
        value = value * 10 + uint32_t(*p - '0');
        if (value > 0xFFFFFF) value = 0xFFFFFF;  // stays a number; only its low 16 bits are kept
        ++p;
    }
    aOut = value;
    aAt = p;
    return true;
}

}  // namespace

CTask_DisplayErrors::CTask_DisplayErrors(CGameEnvironment* aEnvironment) : CProceduralGadget(aEnvironment) {
    iClassName = "CTask_DisplayErrors";
}

CTask_DisplayErrors::ELayout CTask_DisplayErrors::LayoutOf(int32_t aCode) {
    switch (aCode) {
        case 10: case 107: return ECustomerCare;
        case 148: case 1001: case 1008: case 1502: return ETryAgain;
        default: return EQuestions;
    }
}

void CTask_DisplayErrors::ParseTestEntries(const char* aText, int32_t aLength, std::vector<TServiceError>& aOut) {
    int32_t at = 0;
    while (at < aLength) {
        int32_t end = at;
        while (end < aLength && aText[end] != '\n') ++end;
        // The line in pieces of at most 19 characters, each read as an entry.
        for (int32_t piece = at; piece < end; piece += KPiece) {
            const char* p = aText + piece;
            const char* stop = aText + (piece + KPiece < end ? piece + KPiece : end);
            uint32_t code = 0, text = 0;
            // A piece that does not start with a number is skipped; the pieces after it are still
            // read.
            if (!ParseNumber(p, stop, code)) continue;
            TServiceError entry;
            entry.iCode = int32_t(code & 0xFFFF);
            while (p < stop && (*p == ' ' || *p == '\t')) ++p;
            if (p < stop && *p == ',') {
                ++p;
                // Without a number after the comma iText keeps its -1, and Ask then takes the
                // default text.
                if (ParseNumber(p, stop, text)) entry.iText = int32_t(text & 0xFFFF);
            }
            aOut.push_back(entry);
        }
        at = end + 1;
    }
}

void CTask_DisplayErrors::ReadTestFile() {
    Tbuf<512> path;
    path.Copy(HostValues().BasePath());
    path.Append(Tptr("testerrormessages.dat"));
    RGameFile file;
    if (file.Open(path) != 0) return;  // no file: the list stays as it was
    std::vector<char> text;
    char block[512];
    int32_t read = 0;
    // Reading also stops once 64 KB are in, so a longer file is cut there.
    while ((read = file.Read(block, sizeof block)) > 0 && int32_t(text.size()) < KMaxFile)
        text.insert(text.end(), block, block + read);
    file.Close();
    iTests.clear();
    ParseTestEntries(text.data(), int32_t(text.size()), iTests);
}

void CTask_DisplayErrors::Start(void* aParameters) {
    BeginRun(aParameters);
    iRecord = static_cast<TServiceError*>(aParameters);
    if (iRecord) {
        iTest = 0;
        Step(iRecord->iFlashOnly ? KStepFlash : KStepRecord);
        return;
    }
    iTest = 1;
    ReadTestFile();
    Step(KStepTest);
}

// Builds the dialog for one error. The layout decides the caption, the format and the web text;
// the first fill value stays empty except in the question layout.
void CTask_DisplayErrors::Ask(const TServiceError& aError, int32_t aCode) {
    iLayout = LayoutOf(aError.iCode);
    int32_t caption = KTextFaqTop, format = KTextFaq2, url = KTextFaqUrl, flags = 0;
    std::string first;
    if (iLayout == ECustomerCare) {
        caption = KTextCareTop;
        format = KTextCare;
        url = KTextCareUrl;
        flags = 1;
    } else if (iLayout == ETryAgain) {
        caption = KTextCareTop;
        format = KTextTryAgain;
        url = KTextCareUrl;
    } else {
        const char* own = GetText(aError.iText >= 0 ? aError.iText : KTextFaq1);
        first = own ? own : "";
    }
    const char* urlText = GetText(url);
    Tbuf<1024> message;
    FillText(Tptr(GetText(format) ? GetText(format) : ""), {Tptr(first.c_str()), Tptr(urlText ? urlText : "")},
             message);
    iMessage.assign(reinterpret_cast<const char*>(message.Ptr()), size_t(message.ByteLength()));
    // Code -1 adds no code line. For code 148 the message ends with a line holding the title text
    // and 148.
    if (aError.iCode != -1) {
        const char* title = GetText(KTextCodeTitle);
        Tbuf<128> line;
        FillText(Tptr("%s %d"), {Tptr(title ? title : ""), aError.iCode}, line);
        iMessage += "\n";
        iMessage.append(reinterpret_cast<const char*>(line.Ptr()), size_t(line.ByteLength()));
    }
    // iQuery and iMessage are members because the dialog is opened with a pointer to the one and
    // with text from the other, and it stays open after this call.
    iQuery = TParamsQueryGadget();
    iQuery.Set(flags, KTextFmt, caption, iMessage.c_str(), nullptr);
    iQuery.iAffirmativeText = KTextOk;
    iQuery.iNegativeText = -1;
    OpenStep(KGadgetQuery, &iQuery, aCode);
}

void CTask_DisplayErrors::Step(int32_t aCode) {
    switch (aCode) {
        case KStepFlash:
            if (iRecord) FlashTextById(iRecord->iText, 1500);
            Close();
            return;
        case KStepRecord:
            if (iRecord) Ask(*iRecord, KStepRecord);
            else Close();
            return;
        case KStepTest: {
            if (iTests.empty()) {
                Close();
                return;
            }
            // Copied before the erase, since a reference to the front entry would no longer be
            // valid in Ask.
            const TServiceError entry = iTests.front();
            iTests.erase(iTests.begin());
            Ask(entry, KStepTest);
            return;
        }
        default: return;
    }
}

// With two entries waiting, the answer to the first dialog brings up the second, and the answer to
// that one finds iTests empty and closes the task.
void CTask_DisplayErrors::ChildResult(int32_t aCode) {
    if (aCode == KStepTest && !iTests.empty()) Step(KStepTest);
    else if (aCode >= KStepFlash && aCode <= KStepTest) Close();
}
