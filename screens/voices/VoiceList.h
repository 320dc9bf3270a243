// The voice list (gadget 256): the voices as a sorted list, one row each
// with its picture, flag, name and language; choosing a row opens the voice
// image chooser on the list's entries, which applies the voice or comes
// back to the list.
#pragma once
#include <cstdint>

#include "screens/voices/VoiceChooserRecord.h"
#include "ui/generic/ListBrowser.h"

class CVoiceManager;

class CBrowseVoice : public CGenericBrowserGadget, private MVoiceLanguageNames {
public:
    static constexpr int32_t KGadgetNumber = KVoiceListGadget;
    // The result codes of the screens the list opens.
    enum : int32_t { KCodeChooser = 768901, KCodeEmpty = 768902, KCodeSuggestion = 768903 };

    explicit CBrowseVoice(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsVoiceChooser); }
    void ChildResult(int32_t aCode) override;
    void DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex) override;

    int32_t OnTextChanged() override { return 0; }
    void InitList() override;
    void OnCancel() override;
    void SelectItem(int32_t aIndex) override;
    const char* GetItemText(int32_t aIndex) override;
    void DrawEmptyList(const TRect& aRect) override;
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override;

    TParamsVoiceChooser* Record() const { return iRecord; }

private:
    CVoiceManager* Manager() const;
    const char* LanguageName(int32_t aLanguageId) override;
    void ShowEmptyMessage();

    TParamsVoiceChooser iOwnRecord;
    TParamsVoiceChooser* iRecord = nullptr;
    int32_t iEmpty = 0;  // no listed voice is installed
    Tbuf<256> iRowText;
};
