#include "app/settings/SettingsPersistence.h"

#include <algorithm>

#include "app/HostPaths.h"
#include "app/settings/GameSettings.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/stream/SerialStream.h"

namespace {

constexpr int32_t KLanguages = 30;

// The map folder's own name: the characters after the previous separator,
// at most 27.
void MapFolderName(Tdes& aOut, const Tdes& aMapFolder) {
    aOut.SetLength(0);
    int32_t end = aMapFolder.Length();
    auto isSeparator = [](uint32_t c) { return c == '/' || c == '\\'; };
    while (end > 0 && isSeparator(aMapFolder.CharAt(end - 1))) --end;
    int32_t start = end;
    while (start > 0 && !isSeparator(aMapFolder.CharAt(start - 1))) --start;
    for (int32_t i = start; i < end && aOut.Length() < 27; ++i) aOut.AppendChar(aMapFolder.CharAt(i));
}

}  // namespace

void MSettingsEnvironment::SettingsReadPath(Tdes& aOut) { aOut.Copy(GetSettingsReadPath()); }

void MSettingsEnvironment::SettingsWritePath(Tdes& aOut) { aOut.Copy(GetSettingsWritePath()); }

int32_t CSettingsPersistence::SerializeSettings(CSerialStream& aStream) {
    const int32_t error = iEnvironment.Settings().LoadOrSaveGlobal(aStream);
    if (!error) iEnvironment.SettingsSerialized(aStream);
    return error;
}

int32_t CSettingsPersistence::SaveSettings(int32_t aReport) {
    int32_t result = iEnvironment.SaveMapCorrectionPreferences();
    const int32_t lists = iEnvironment.SavePhoneLists();
    if (!result) result = lists;
    const int32_t boxes = iEnvironment.SaveMessageBoxes();
    if (!result) result = boxes;

    Tbuf<512> path;
    iEnvironment.SettingsWritePath(path);
    if (iLoadFailed) {
        // The last load could not read the whole file: keep it before the
        // state in memory replaces it, so the user's settings can be recovered.
        Tbuf<520> backup(iFailedPath);
        backup.Append(Tptr(".bak"));
        if (FileCopy(iFailedPath, backup) == 0) iLoadFailed = 0;
    }
    CSerialStream* shared = iEnvironment.SettingsStream();
    CSerialStream* stream = shared ? shared : new CSerialStream;
    int32_t error = stream ? stream->Open(true, path) : CSerialStream::KErrCannotCreate;
    if (stream && !error) {
        SerializeSettings(*stream);
        error = stream->Close();
    }
    if (!shared) delete stream;
    if (!result) result = error;
    if (result && aReport) iEnvironment.ShowSaveError(result);
    iEnvironment.SaveServiceData();
    return result;
}

int32_t CSettingsPersistence::LoadSettings() {
    CGameSettings& settings = iEnvironment.Settings();
    Tbuf<512> path;
    iEnvironment.SettingsReadPath(path);
    CSerialStream* shared = iEnvironment.SettingsStream();
    CSerialStream* stream = shared ? shared : new CSerialStream;
    int32_t error = stream ? stream->Open(false, path) : CSerialStream::KErrCannotRead;
    if (stream && !error) {
        SerializeSettings(*stream);
        error = stream->Error();
        stream->Close();
    }
    if (!shared) delete stream;
    if (error && path.ByteLength() && CFileExistsCache::Instance().FileExists(path)) {
        iLoadFailed = 1;
        iFailedPath.Copy(path);
        // The file is kept (as "<name>.bak", before the next save replaces
        // it); what was read before the damage stays. The language is the
        // one the unit had: the device-information file named it when the
        // settings were last saved.
        const int32_t language = settings.DeviceInfoLanguage();
        if (language >= 0) settings[2] = language;
        settings.SetLanguageRecovered(language >= 0 ? 1 : 0);
        // Told once, in the user's language: at start-up the language is
        // applied after the load (SetLanguage then tells).
        iLoadError = error;
        if (!iLoadErrorTold && iEnvironment.LoadedLanguageItem() >= 0) TellLoadError();
    }
    iEnvironment.SetGpsDisplayValue(7);
    iEnvironment.ApplyMobileData(settings[389]);
    settings.ApplyBacklight(1);
    settings[371] = settings[372];
    iEnvironment.ApplySound(settings[800], settings[371], settings[373]);
    iEnvironment.SetSpeechWord(settings[836]);
    iEnvironment.SetWord837Flag(!settings[837]);
    return error;
}

void CSettingsPersistence::TellLoadError() {
    iLoadErrorTold = 1;
    iEnvironment.ShowLoadError(iFailedPath, iLoadError);
}

int32_t CSettingsPersistence::WriteDeviceInfoFile() { return iEnvironment.Settings().WriteDeviceInfo(); }

int32_t CSettingsPersistence::SetLanguage(int32_t aLanguageIndex, int32_t aRewriteDeviceInfo) {
    CGameSettings& settings = iEnvironment.Settings();
    const int32_t index = std::max(aLanguageIndex, 0);
    const int32_t language = index % KLanguages;
    if (language == iEnvironment.AppliedLanguage() && language == settings[2]) {
        if (iLoadFailed && !iLoadErrorTold) TellLoadError();
        return aRewriteDeviceInfo ? WriteDeviceInfoFile() : index / KLanguages;
    }
    settings[2] = language;
    iEnvironment.SetAppliedLanguage(language);
    const int32_t item = 41 + language;
    if (iEnvironment.LoadedLanguageItem() != item) iEnvironment.LoadLanguageItem(item);
    iEnvironment.LoadExtraLanguageTables(language);
    int32_t result = index / KLanguages;
    if (aRewriteDeviceInfo) result = WriteDeviceInfoFile();
    iEnvironment.TellLanguageChanged();
    static constexpr int32_t KCodePageKinds[4] = {8, 4, 3, 2};
    iEnvironment.ActivateCodePage(language >= 26 && language <= 29 ? KCodePageKinds[language - 26] : 0);
    iEnvironment.ReloadLanePictures();
    if (iLoadFailed && !iLoadErrorTold) TellLoadError();
    return result;
}

void CSettingsPersistence::ResetOptionsForScript() {
    CGameSettings& s = iEnvironment.Settings();
    s[354] = 0;
    s[675] = 0;
    s[5] = 0;
    s[6] = s[7] = s[8] = 1;
    s[386] = 0;
    s[659] = 0;
    s[371] = 1;
    s[885] = 1;
    s[665] = 1;
    s[666] = 0;
    s[657] = 0;
    s[799] = 0;
    s[676] = 0;
    s.ApplyBacklight(1);
}

void MapSettingsFileName(Tdes& aOut, const Tdes& aMapFolder) {
    Tbuf<32> name;
    MapFolderName(name, aMapFolder);
    aOut.SetLength(0);
    if (name.ByteLength() == 0) return;
    aOut.Copy(aMapFolder);
    aOut.Append(name);
    aOut.Append(Tptr(".cfg"));
}

namespace {

void StreamMapSettings(CGameSettings& aSettings, CSerialStream& aStream, MMapSettingsStream* aMapStream) {
    if (aMapStream) {
        aMapStream->SerializeMapSettings(aSettings, aStream);
        return;
    }
    if (aStream.Error()) return;
    int32_t marker = 123;  // readers ignore its value
    if (aStream.Version() > 4039) aStream.Int(marker);
    aSettings.SerializeMap(aStream, nullptr, nullptr);
}

}  // namespace

int32_t SaveMapSettings(CGameSettings& aSettings, const Tdes& aMapFolder, MMapSettingsStream* aMapStream,
                        int32_t aReport) {
    if (aMapFolder.ByteLength() == 0) return 0;
    Tbuf<600> path(aMapFolder);
    path.Append(Tptr("mapsettings.cfg"));
    CSerialStream* stream = new CSerialStream;
    int32_t error = stream ? stream->Open(true, path) : CSerialStream::KErrCannotCreate;
    if (stream && !error) {
        StreamMapSettings(aSettings, *stream, aMapStream);
        error = stream->Close();
    }
    delete stream;
    if (error && aReport) {
        Tbuf<256> reason;
        aSettings.Host().FileErrorText(error, reason);
        aSettings.Host().ShowFlashMessage("StrErrorSaveMapSettings", reason, 4500, 496, 25);
    }
    return error;
}

int32_t LoadMapSettings(CGameSettings& aSettings, const Tdes& aMapFolder, const Tdes& aLegacyFolder,
                        int32_t aResetCopy, MMapSettingsStream* aMapStream) {
    Tbuf<600> path(aMapFolder);
    Tbuf<600> reset(aMapFolder);
    reset.Append(Tptr("mapsettings.cfg_reset"));
    if (aResetCopy && CFileExistsCache::Instance().FileExists(reset)) path.Copy(reset);
    else path.Append(Tptr("mapsettings.cfg"));

    Tbuf<600> legacy;
    if (aLegacyFolder.ByteLength()) {
        Tbuf<32> name;
        MapFolderName(name, aMapFolder);
        if (name.ByteLength()) {
            legacy.Copy(aLegacyFolder);
            legacy.Append(name);
            legacy.Append(Tptr(".cfg"));
            if (!CFileExistsCache::Instance().FileExists(legacy)) legacy.SetLength(0);
        }
    }
    CSerialStream* stream = new CSerialStream;
    if (!stream) return CSerialStream::KErrCannotRead;
    if (legacy.ByteLength()) stream->iLegacyLineRecords = 1;
    const Tdes& opened = legacy.ByteLength() ? legacy : path;
    int32_t error = stream->Open(false, opened);
    if (!error) {
        StreamMapSettings(aSettings, *stream, aMapStream);
        error = stream->Error();
        stream->Close();
    }
    delete stream;
    // A damaged file is kept before the next save replaces it, so that what
    // the user stored can still be recovered.
    if (error && CFileExistsCache::Instance().FileExists(opened)) {
        Tbuf<610> backup(opened);
        backup.Append(Tptr(".bak"));
        FileCopy(opened, backup);
    }
    // An older file is dropped only once its contents have been taken over.
    if (legacy.ByteLength() && !error) {
        FileDelete(legacy);
    }
    aSettings.WriteDeviceInfo();
    return error;
}
