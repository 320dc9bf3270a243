// Compiled by language_text_as_format.sh, never linked: a language text (a
// text read at run time) handed to printf-style formatting must not
// compile; the same call with a literal format must.
#include <cstdio>

#include "foundation/text/HeapString.h"
#include "foundation/text/Tdes.h"

const char* LanguageText(int aNumber);

void Probe(Tdes& aOut, CString& aString, char* aBuffer, int aSize) {
#if defined(NAV_PROBE_LITERAL)
    aOut.Format("%s %d", "text", 1);
    aString.Format("%s %d", "text", 1);
    std::snprintf(aBuffer, size_t(aSize), "%s %d", "text", 1);
#elif defined(NAV_PROBE_TDES_FORMAT)
    aOut.Format(LanguageText(574), "10", "250");
#elif defined(NAV_PROBE_CSTRING_FORMAT)
    aString.Format(LanguageText(574), "10", "250");
#elif defined(NAV_PROBE_SNPRINTF)
    std::snprintf(aBuffer, size_t(aSize), LanguageText(574), "10", "250");
#endif
    (void)aOut;
    (void)aString;
    (void)aBuffer;
    (void)aSize;
}
