#pragma once

#include "shared/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace ko::wire {

/// The compact encoding of a packet's rows: per cell a tag byte, then a zig-zag varint for
/// integers, eight little-endian bytes for floats, or a varint length and the bytes for texts,
/// dates and blobs. One buffer per packet instead of a message per cell keeps large fetches cheap.
class RowCodec
{
public:
    static void appendValue(std::string &out, const ko::Value &value);
    /// A blob left on the server.
    static void appendPendingBlob(std::string &out);

    /// Decodes `rowCount` rows of `columnCount` cells; throws ko::Error for malformed data.
    static std::vector<std::vector<ko::Value>> decode(std::string_view data, int rowCount,
                                                      int columnCount);
};

} // namespace ko::wire
