// The smart name index of the address search ("smart_address.dat",
// docs/formats/smart-index.md): the names of a map's cities (layer 0) and
// streets (layer 1) in sorted order, with which a predictive keyboard offers
// only the keys that continue a known name and fills in what all the names
// typed so far share. The keyboard uses the index; it does not own it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/containers/Array.h"
#include "foundation/text/Tdes.h"

class CSmartIndex {
public:
    static constexpr const char* KFileName = "smart_address.dat";
    static constexpr int32_t KCityLayer = 0;
    static constexpr int32_t KStreetLayer = 1;

    // The index of the map in aFolder (ending with its separator); nothing is
    // read before the first Restart.
    void SetFolder(const Tdes& aFolder);
    // Reads the index file when it is not read yet (aLayer -1 as the keyboard
    // passes when it prepares or ends; any layer otherwise) and resets the
    // match state: 1 when the file could be opened and read, 0 when not.
    int32_t Restart(int32_t aLayer);
    // The city whose streets layer 1 offers (-1: every city).
    void SetCity(int32_t aCity) { iCity = aCity; }
    // Whether names of the layer begin with the typed characters (in
    // whole-character mode) or have words beginning with them in turn (first
    // letters: "RG" for "Rue Grimaldi"). When they do, the typed text grows to
    // what all those names share ("AV" becomes "AVENUE " when every name that
    // begins so is an avenue). 1 when names match, 0 when none.
    int32_t Match(int32_t aLayer, CSimpleArray<uint16_t>& aTyped, int32_t aWholeCharacter);
    // The characters that can follow the matched text (whole-character
    // mode), after aTyped when it is not 0, upper case and in order; their
    // number.
    int32_t NextCharacters(CSimpleArray<uint16_t>& aOut, uint16_t aTyped);
    // 1 for the keys the index knows: '-', digits, letters and characters
    // from U+3105 up.
    static int32_t KeyAccepted(uint32_t aCode);
    // 1 when the character continues a known name after the matched text.
    int32_t CanContinue(uint32_t aCode);
    // A match is in progress: the matched flag is set and text was typed.
    bool HasMatchState() const { return iMatched != 0 && !iTyped.empty(); }

    // The bytes of the file itself (taken over), for the file's checks: 1
    // when they are a valid index.
    int32_t ReadBytes(std::vector<uint8_t>&& aBytes);
    int32_t LayerSize(int32_t aLayer) const;

    // Written by the keyboard.
    int32_t iWholeCharacter = 1;
    int32_t iMatched = 0;

private:
    struct TEntry {
        std::string_view iKey;
        int32_t iCity;
    };
    bool Check();
    // The entries of the layer matching the typed key.
    void Matching(int32_t aLayer, const std::string& aKey, bool aWhole, std::vector<const TEntry*>& aOut) const;

    Tbuf<600> iFolder;
    bool iRead = false;
    std::vector<uint8_t> iBytes;
    std::vector<TEntry> iLayers[2];
    int32_t iCity = -1;
    int32_t iLayer = 0;
    std::string iTyped;  // the key of the last match
};
