// CData as the road graph of the route search and the avoid list: the view's
// other operations are CData's own readers.
#include "DataCore/Database/AreaResolver.h"
#include "DataCore/Database/Data.h"

CAreaResolver* CData::NewAreaResolver() { return new CAreaResolver(this, 0); }
