// What the pack readers need of the environment that owns them: the unique
// resource manager that packs register with, the language handler, the packs
// the environment opened, the file open mode and file server, and the file
// catalogue of the device layer. The environment installs itself here when
// it is created and removes itself when it is destroyed.
#pragma once
#include <cstdint>

class CResourceHandler;
class CUniqueResourceManager;
class COpenFileRegistry;
class TLanguageHandler;
class Tdes;

// Well-known file numbers of the packs.
constexpr int32_t KFileMainPack = 1;       // "data.chk"
constexpr int32_t KFileIconPack = 2;       // "data_i.chk"
constexpr int32_t KFileThemePack = 3;      // "data_u.chk"
constexpr int32_t KFileTrafficPack = 95;   // "data_ts.chk"
constexpr int32_t KFileSearchPack = 102;   // "data_sp.chk"
constexpr int32_t KFileFurtherPack = 114;  // "data_ra.chk"

class MResourceEnvironment {
public:
    virtual CUniqueResourceManager* UniqueResourceManager() = 0;
    virtual TLanguageHandler* LanguageHandler() = 0;
    // The pack the environment holds for a well-known file number; null
    // when it has none open.
    virtual CResourceHandler* ResourcePack(int32_t aFileNumber) = 0;
    virtual int32_t FileOpenMode() = 0;
    virtual COpenFileRegistry* FileServer() = 0;
    // The full path of aName in the folders of a directory kind.
    virtual void ResolveFile(int32_t aDirectoryKind, const Tdes& aName, Tdes& aPath) = 0;
    // Appends the file name of a well-known file number.
    virtual void FileName(int32_t aFileNumber, Tdes& aName) = 0;
    virtual int32_t DirectoryKindOfFile(int32_t aFileNumber) = 0;

protected:
    ~MResourceEnvironment() = default;
};

void SetResourceEnvironment(MResourceEnvironment* aEnvironment);
MResourceEnvironment* ResourceEnvironment();  // null while there is none
