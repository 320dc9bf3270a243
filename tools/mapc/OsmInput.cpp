#include "tools/mapc/OsmInput.h"

#include <utility>

#include <osmium/io/any_compression.hpp>
#include <osmium/io/file.hpp>
#include <osmium/io/pbf_input.hpp>
#include <osmium/io/reader.hpp>
#include <osmium/io/xml_input.hpp>

namespace mapc {

void ReadOsmBuffers(const std::string& aPath, osmium::osm_entity_bits::type aEntities,
                    const std::function<void(osmium::memory::Buffer&)>& aBuffer, osmium::Box* aBox,
                    const std::function<void(double)>& aRead) {
    // Nothing of the compile reads an object's version, time or author:
    // the reader leaves them undecoded.
    osmium::io::Reader reader(osmium::io::File(aPath), aEntities, osmium::io::read_meta::no);
    if (aBox) *aBox = reader.header().box();
    const double size = double(reader.file_size());
    while (osmium::memory::Buffer buffer = reader.read()) {
        aBuffer(buffer);
        if (aRead && size > 0) aRead(double(reader.offset()) / size);
    }
    reader.close();
}

} // namespace mapc
