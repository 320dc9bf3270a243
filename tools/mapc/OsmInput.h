// The reading of OpenStreetMap files through libosmium: PBF or XML, plain,
// gzip or bzip2. Its readers are the most expensive code of the whole build
// to compile, so they live in a file of their own, which the compiler's
// passes (OsmCompiler.cpp) call without including them.
#pragma once
#include <functional>
#include <string>

#include <osmium/memory/buffer.hpp>
#include <osmium/osm/box.hpp>
#include <osmium/osm/entity_bits.hpp>

namespace mapc {

// Reads the entities of the kinds aEntities from the file aPath and hands
// each buffer of them to aBuffer, in file order; *aBox (when given) is the
// header's box, set before the first buffer. aRead (when given) hears the
// share of the file read after each buffer. Throws osmium's exceptions on a
// file it cannot read.
void ReadOsmBuffers(const std::string& aPath, osmium::osm_entity_bits::type aEntities,
                    const std::function<void(osmium::memory::Buffer&)>& aBuffer, osmium::Box* aBox = nullptr,
                    const std::function<void(double)>& aRead = {});

} // namespace mapc
