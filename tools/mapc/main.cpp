// mapc [options] <input.osm.pbf | input.osm> <map folder>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "tools/mapc/OsmCompiler.h"
#include "tools/mapc/Progress.h"

namespace {

// Returns 2 so that a refused command line can end with "return Usage()" and a caller can tell it
// from a compile that failed, which ends with 1.
int Usage() {
    std::cerr << "usage: mapc [--name NAME] [--language LNG] [--country CCC] [--map-number N] [--build N]\n"
                 "            [--version 780|800] [--smart-index] [--tmc-table FILE] [--memory MIB] [--scratch DIR]\n"
                 "            <input.osm.pbf | input.osm[.bz2|.gz]> <map folder>\n"
                 "  --smart-index writes the smart name index of a predictive keyboard\n"
                 "  --version 800 (the default) keeps house numbers in \"housenrs.dat\"; 780 keeps\n"
                 "  only counted ranges of plain numbers, in the line records\n"
                 "  --memory MIB: the tables beyond this many MiB go to scratch files (default 256,\n"
                 "  0 keeps all in memory) in a folder made in DIR (default: the output's folder)\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    mapc::TCompileOptions options;
    // Counts the paths taken so far: at 0 a plain word is the input, at 1 the output, and a third
    // is refused. The "++positional" in the conditions below is nonzero whenever it is reached, so
    // it only counts and never turns its branch down.
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // An option given as the last word has no value to take: its branch fails on hasValue and
        // the word falls through to the "--" test, which refuses it. Otherwise the option takes
        // the next word as it stands, dashes or not, and ++i keeps that word from being read
        // again.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(a, "--name") == 0 && hasValue) options.iName = argv[++i];
        else if (std::strcmp(a, "--language") == 0 && hasValue) options.iLanguage = argv[++i];
        else if (std::strcmp(a, "--country") == 0 && hasValue) options.iCountry = argv[++i];
        else if (std::strcmp(a, "--map-number") == 0 && hasValue) options.iBuild.iMapNumber = std::atoi(argv[++i]);
        else if (std::strcmp(a, "--build") == 0 && hasValue) options.iBuild.iBuild = std::atoi(argv[++i]);
        else if (std::strcmp(a, "--smart-index") == 0) options.iBuild.iSmartIndex = true;
        else if (std::strcmp(a, "--tmc-table") == 0 && hasValue) options.iTmcTable = argv[++i];
        else if (std::strcmp(a, "--memory") == 0 && hasValue) {
            const long mib = std::atol(argv[++i]);
            // atol gives 0 for text that is no number, but 0 is also a real setting. Comparing the
            // text tells them apart: "0" passes and "abc" is refused.
            if (mib < 0 || (mib == 0 && std::strcmp(argv[i], "0") != 0)) return Usage();
            // MiB to bytes: 256 becomes 256 * 1048576 = 268435456. Negative values must be refused
            // before the cast, which would turn them into huge sizes.
            options.iBuild.iWorkingSet = size_t(mib) << 20;
        }
        else if (std::strcmp(a, "--scratch") == 0 && hasValue) options.iBuild.iScratchFolder = argv[++i];
        else if (std::strcmp(a, "--version") == 0 && hasValue) {
            options.iBuild.iVersion = std::atoi(argv[++i]);
            // atoi gives 0 for a word that is no number, so this test refuses such words along
            // with the other versions.
            if (options.iBuild.iVersion != 780 && options.iBuild.iVersion != 800) return Usage();
        }
        else if (a[0] == '-' && a[1] == '-') return Usage();
        else if (positional == 0 && ++positional) options.iInput = a;
        else if (positional == 1 && ++positional) options.iOutput = a;
        else return Usage();
    }
    if (positional != 2) return Usage();
    // The progress setting follows stderr, not stdout, so sending the summary below to a file does
    // not change it.
    options.iProgress = mapc::CProgressLine::IsTerminal(stderr);
    mapc::TCompileReport report;
    std::string error;
    if (!mapc::CompileOsm(options, report, error)) {
        std::cerr << "mapc: " << error << "\n";
        return 1;
    }
    const auto& m = report.iMap;
    std::cout << "mapc: " << options.iOutput << ": " << m.iNodes << " nodes, " << m.iLines << " lines ("
              << report.iRoadWays << " roads, " << m.iDividedCarriageways << " of them carriageways of divided roads, " << report.iFerryWays << " ferries, " << m.iSplits << " split points), " << m.iNames << " names, "
              << m.iRoadNumbers << " road numbers, " << m.iPlaces << " places, " << report.iCountries << " country boundaries, " << report.iMunicipalities << " municipalities ("
              << report.iOpenMunicipalities << " left open), " << m.iFaces << " areas (" << m.iFacePieces << " faces, " << m.iDroppedHoles << " holes dropped), "
              << m.iHousesPlaced << " of " << m.iHouses << " house numbers on " << m.iHouseRanges << " ranges ("
              << m.iHousesNoStreet << " without a street of the map, " << m.iHousesTooFar << " too far from it, "
              << m.iHousesNoNumber + m.iHousesNotCarried << " not stored), " << m.iPois << " points of interest (" << m.iPoisMerged << " given twice left out); " << m.iBytes << " bytes in "
              << report.iMilliseconds << " ms\n";
    if (report.iLaneWays || report.iLaneTagsLeftOut)
        std::cout << "mapc: lanes: " << report.iLaneWays << " roads with lanes on " << m.iLaneLines << " lines, "
                  << m.iLaneConnections << " lane connections; " << report.iLaneTagsLeftOut
                  << " roads whose lane tags could not be used\n";
    // Depends on the option and not on the count, so a table that placed no location still reports
    // its zero.
    if (!options.iTmcTable.empty()) {
        std::cout << "mapc: TMC locations: " << report.iTmc.iLocations << " on " << report.iTmc.iStretches
                  << " stretches, " << report.iTmc.iLeftOut.size() << " stretches left out\n";
        for (const std::string& why : report.iTmc.iLeftOut) std::cout << "mapc:   " << why << "\n";
    }
    // (How many go depends on the order in which the writer's threads grow
    // theirs: the map is the same either way.)
    if (m.iScratchArrays > 0)
        std::cout << "mapc: the tables beyond " << (options.iBuild.iWorkingSet >> 20)
                  << " MiB of memory went to scratch files\n";
    const std::string restrictions = mapc::RestrictionSummary(report);
    if (!restrictions.empty()) std::cout << "mapc: " << restrictions << "\n";
    // One nonzero counter is enough to print the line, and all five are then shown, zeros
    // included.
    if (report.iCutAreas || report.iSeaFaces || report.iOpenChains || report.iCutCountries || report.iOpenCountries)
        std::cout << "mapc: at the extract's border: " << report.iCutAreas << " cut areas, " << report.iSeaFaces
                  << " sea faces, " << report.iCutCountries << " cut countries closed, " << report.iOpenCountries
                  << " left open, " << report.iOpenChains << " open chains left out\n";
    // Stretches left out or areas cut at the border do not change the exit code: 0 means that
    // CompileOsm succeeded.
    return 0;
}
