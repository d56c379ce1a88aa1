#include "client/import/XlsxImportReader.h"

#include <cstddef>
#include <cstdint>

// Run: ko_xlsx_fuzzer -timeout=10 -rss_limit_mb=4096 NEW_DIR fuzz/corpus/xlsx
// (new inputs go to NEW_DIR; an input that broke the reader goes to fuzz/corpus/xlsx)
// A refusal (ko::Error) is the reader doing its job; a crash, a leak or a foreign exception is
// a fault.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        ko::client::XlsxImportReader::ReadBytes(
                QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const ko::Error &) {
    }
    return 0;
}
