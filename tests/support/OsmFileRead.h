// The tests' own readers of an OpenStreetMap file: the file is decoded by
// the map compiler's reader (mapc::ReadOsmBuffers, optimised with the
// product) and each buffer of objects is handed to the test's handlers in
// file order, as osmium::apply over a reader does. The tests are compiled
// unoptimised: decoding the extract with libosmium's readers in their own
// code cost about half a second of CPU a reading, paid again by every test
// that runs alone, and the readers are the most expensive headers of the
// build to compile. A file that includes this must include no libosmium
// reader itself, or the linker may keep its unoptimised copy of the decoder
// for the compiler's reader too.
//
// The reader leaves an object's version, time and author undecoded; no
// test handler reads them.
#pragma once
#include <osmium/handler.hpp>
#include <osmium/memory/buffer.hpp>
#include <osmium/osm/entity_bits.hpp>
#include <osmium/visitor.hpp>

#include <string>

#include "tools/mapc/OsmInput.h"

namespace test {

// Hands every object of the kinds aEntities in aPath to each of aHandlers,
// in file order (a handler's flush is called after each buffer). Throws
// osmium's exceptions on a file it cannot read.
template <typename... THandlers>
void ApplyOsmFile(const std::string& aPath, osmium::osm_entity_bits::type aEntities, THandlers&... aHandlers) {
    mapc::ReadOsmBuffers(aPath, aEntities,
                         [&](osmium::memory::Buffer& aBuffer) { osmium::apply(aBuffer, aHandlers...); });
}

}  // namespace test
