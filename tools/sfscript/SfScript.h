// The script parser on its own, as the sfscript tool runs it: the texts the
// script registers are kept in a table of the tool's (ids from 14815, as the
// navigator hands them out) and images are taken as they are written.
#pragma once
#include <string>

namespace sfscript {

// The element tree of the script text, one element a line indented by its
// depth ("no elements" for a script without any, such as an empty one),
// then the registered texts ("#14815 \"Title\""); or "Script error N
// TEXT" (or "Script error N") when the parse fails. With aRestricted the
// tags "sdk" and "d" are refused, as for the scripts of other applications.
// False when the parse failed. A child a parent refused (code 16) is noted
// after the tree as "refused: ...".
bool Describe(const std::string& aText, bool aRestricted, std::string& aOut);

}  // namespace sfscript
