// The language texts of traffic carry printf-style place holders ("%d
// minutes ago", "No station found at %d.%d MHz"). They come from language
// files, so they are filled here by a formatter of our own that takes its
// arguments in order and understands only %d (with a width and a 0 flag),
// %s and %%: a text with other or more place holders than arguments cannot
// read beyond them.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

struct TTrafficTextArg {
    TTrafficTextArg(int32_t aValue) : iNumber(aValue) {}
    TTrafficTextArg(const char* aText) : iText(aText ? aText : ""), iIsText(true) {}
    TTrafficTextArg(const std::string& aText) : iText(aText), iIsText(true) {}
    int32_t iNumber = 0;
    std::string iText;
    bool iIsText = false;
};

std::string FormatTrafficText(const std::string& aFormat, std::initializer_list<TTrafficTextArg> aArgs);
