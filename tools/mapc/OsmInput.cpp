#include "tools/mapc/OsmInput.h"

#include <cstdint>
#include <fstream>
#include <utility>

#include <osmium/io/any_compression.hpp>
#include <osmium/io/file.hpp>
#include <osmium/io/pbf_input.hpp>
#include <osmium/io/reader.hpp>
#include <osmium/io/xml_input.hpp>
#include <protozero/exception.hpp>
#include <protozero/pbf_reader.hpp>

namespace mapc {

namespace {

// The reader compares a blob's type with the type it expects over the
// length of the type the file gives, so that a blob header without a type
// (or with another kind of field in its place) passes as any type and hands
// the comparison a null pointer. Such a file is refused here, before the
// reading starts; only the blobs' headers are read, the blobs are skipped.
// What else is wrong with the framing (a short file, an oversized header,
// an undecodable one) is left to the reader, which refuses it.
void CheckPbfBlobTypes(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    uint64_t offset = 0;
    while (in) {
        unsigned char size[4];
        in.read(reinterpret_cast<char*>(size), 4);
        if (in.gcount() < 4) return;
        const uint32_t length = uint32_t(size[0]) << 24 | uint32_t(size[1]) << 16 | uint32_t(size[2]) << 8 | size[3];
        if (length > 64 * 1024) return;
        std::string header(length, '\0');
        in.read(header.data(), std::streamsize(length));
        if (uint64_t(in.gcount()) < length) return;
        bool typed = false;
        int64_t blob = 0;
        try {
            protozero::pbf_reader message(header);
            while (message.next()) {
                if (message.tag() == 1 && message.wire_type() == protozero::pbf_wire_type::length_delimited) {
                    typed = message.get_view().size() > 0;
                } else if (message.tag() == 3 && message.wire_type() == protozero::pbf_wire_type::varint) {
                    blob = message.get_int32();
                } else {
                    message.skip();
                }
            }
        } catch (const protozero::exception&) {
            return;
        }
        if (!typed) throw osmium::pbf_error("the blob at byte " + std::to_string(offset) + " has no type");
        if (blob <= 0) return;
        in.seekg(std::streamoff(blob), std::ios::cur);
        offset += 4 + uint64_t(length) + uint64_t(blob);
    }
}

}  // namespace

void ReadOsmBuffers(const std::string& aPath, osmium::osm_entity_bits::type aEntities,
                    const std::function<void(osmium::memory::Buffer&)>& aBuffer, osmium::Box* aBox,
                    const std::function<void(double)>& aRead) {
    // Nothing of the compile reads an object's version, time or author:
    // the reader leaves them undecoded.
    const osmium::io::File file(aPath);
    if (file.format() == osmium::io::file_format::pbf) CheckPbfBlobTypes(aPath);
    osmium::io::Reader reader(file, aEntities, osmium::io::read_meta::no);
    if (aBox) *aBox = reader.header().box();
    const double size = double(reader.file_size());
    while (osmium::memory::Buffer buffer = reader.read()) {
        aBuffer(buffer);
        if (aRead && size > 0) aRead(double(reader.offset()) / size);
    }
    reader.close();
}

} // namespace mapc
