// CBrowseFiles (gadget 13): the files of one storage kind, all of them or
// those of one file type, as a list the user narrows by typing the start of
// a name; the file in use is marked. The chosen file's full path goes back
// to the opener in its TParamsBrowseFiles (empty when the user backed out).
#pragma once
#include <cstdint>

#include "screens/html/documents/BrowseFilesRecord.h"
#include "ui/generic/ListBrowser.h"

class CBrowseFiles : public CGenericBrowserGadget {
public:
    static constexpr int32_t KGadgetNumber = TParamsBrowseFiles::KGadgetNumber;
    static constexpr int32_t KMaxFiles = 64;

    explicit CBrowseFiles(CGameEnvironment* aEnvironment);
    ~CBrowseFiles() override;

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsBrowseFiles); }
    int32_t OnTextChanged() override;
    void InitList() override;
    void OnCancel() override;
    void SelectItem(int32_t aIndex) override;
    const char* GetItemText(int32_t aIndex) override;
    void DrawEmptyList(const TRect& aRect) override;
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override;

    // Lists the kind's files that match the type and the typed text.
    void ScanFiles();
    void FreeList();

    int32_t FileCount() const { return iCount; }
    const Tdes& File(int32_t aIndex) const { return *iFiles[aIndex]; }

private:
    TParamsBrowseFiles* iParams = nullptr;
    Tdes* iFiles[KMaxFiles] = {};
    int32_t iCount = 0;
    Tbuf<512> iRow;
};

void AddFileListScreenClasses();
