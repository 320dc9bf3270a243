// What the map database reads from a map folder, as text:
//   info          header, counts, map rectangle, attribution
//   node N        a node with its lines, their names, road numbers and shapes
//   name N        a name record (a group lists its members)
//   city N        a record of the city table
//   snap X Y      the location a point resolves to: kind, nodes, line, street
//                 name and the line's nearest house numbers
#pragma once
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/geometry/Geometry.h"

class CData;

// aArgs: the folder, then the command and its number (default "info").
// Returns the exit code, with a message on aErr for 1 and 2: 0 done; 1 no
// such node, name or city; 2 bad arguments, or a map that does not open or
// cannot be read.
int32_t MapDump(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr);

// A point as every tool takes it: "X,Y", longitude first, each in degrees
// when it has a decimal point, else in map units (1/100,000 degree), read
// by the system's own point reader (ParseMapPoint); false for anything else
// or a point beyond +-180 degrees east or west, +-90 north or south.
bool ParsePoint(const std::string& aText, TPoint& aOut);

// "X,Y" followed by more: the point from the first two parts, and in aRest
// what follows the second comma (empty when nothing does). Without aRest a
// text with more than the point is refused.
bool ParseLeadingPoint(const std::string& aText, TPoint& aOut, std::string* aRest = nullptr);

// A whole decimal number from aMin to aMax, nothing after it.
bool ParseInt(const std::string& aText, int32_t aMin, int32_t aMax, int32_t& aOut);

// Why the tools' command-line word aArgs[aAt] was not taken, for their
// messages: "--from needs a value" for one of aValueOptions given last,
// "bad value \"V\" for --from" for one whose value was refused, "unknown
// option --x" for another word that starts with "-", else "unexpected
// \"x\"" (a word where none is taken).
std::string RefusedArgument(const std::vector<std::string>& aArgs, size_t aAt,
                            std::initializer_list<const char*> aValueOptions);

// After a read of the open map aMap failed: the first of its files whose
// records do not read as a map's ("cnode.dat": a node record that does not
// read or lies outside the map's rectangle; "cline.dat": a node's lines, a
// line to a node the map lacks, a shape or a name number beyond the names;
// "cname.dat": a name; the spatial index, "tables.dat" or "mapinfo.dat"),
// read whole in that order; empty when every record reads. With aSample
// above 0 only that many nodes, spread over the map, and their lines are
// read (a quick look for a file that is damaged throughout).
std::string DamagedMapFile(CData& aMap, int32_t aSample = 0);

// The message for a read of the open map aMap that failed with aError:
// "the map in FOLDER is damaged: FILE is not a valid map file (error N)",
// FILE found by DamagedMapFile, or "the map in FOLDER cannot be read (error
// N)" when every file reads (memory ran out, say).
std::string MapReadFailure(CData& aMap, int32_t aError);
