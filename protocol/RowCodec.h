#pragma once

#include "shared/Value.h"

#include <cstdint>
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
    /// The cells of appendValue one by one, for a reader that has no Value at hand.
    static void appendNull(std::string &out);
    static void appendBool(std::string &out, bool v);
    static void appendInt(std::string &out, std::int64_t v);
    static void appendFloat(std::string &out, double v);
    static void appendText(std::string &out, std::string_view v);
    static void appendDateTime(std::string &out, std::string_view v);
    static void appendBlob(std::string &out, std::string_view v);
    /// A blob left on the server.
    static void appendPendingBlob(std::string &out);

    /// Decodes `rowCount` rows of `columnCount` cells; throws ko::Error for malformed data.
    static std::vector<std::vector<ko::Value>> decode(std::string_view data, int rowCount,
                                                      int columnCount);
    /// The bytes of each of `rowCount` rows of `columnCount` cells, checked as decode checks
    /// them, so that rows can be kept encoded and their cells decoded when read.
    static std::vector<std::string_view> splitRows(std::string_view data, int rowCount,
                                                   int columnCount);
    /// The cell at `index` (0-based) of one row's bytes; throws ko::Error for malformed data or
    /// a row with fewer cells.
    static ko::Value cellAt(std::string_view row, std::size_t index);
    /// Where each cell of one row's bytes starts (cellAt(row.substr(offset), 0) reads it), into
    /// `offsets`, whose storage is reused.
    static void cellOffsets(std::string_view row, std::vector<std::size_t> &offsets);
    /// The same for the row's first cells only: extends `offsets` (empty, or as an earlier call
    /// for the same row left them) until it holds the start of cell `index` or the row ends, so
    /// that reading an early cell does not pass over the later ones.
    static void cellOffsetsUpTo(std::string_view row, std::vector<std::size_t> &offsets,
                                std::size_t index);
    /// Every cell of one row's bytes.
    static std::vector<ko::Value> decodeRow(std::string_view row);
};

} // namespace ko::wire
