#include "client/import/CsvImportReader.h"

#include "client/import/ImportTextDecoder.h"

#include <QFile>

#include <csv.h>

namespace ko::client {

namespace {

/// What libcsv's callbacks fill: the rows so far and the record being read.
struct Collector
{
    ImportRows rows;
    ImportRow current;
    int line = 1; // the physical line being fed
    bool started = false;
};

void onField(void *data, std::size_t size, void *context)
{
    auto &c = *static_cast<Collector *>(context);
    if (!c.started) {
        c.current.line = c.line;
        c.started = true;
    }
    c.current.cells << QString::fromUtf8(static_cast<const char *>(data), qsizetype(size));
}

void onRecordEnd(int, void *context)
{
    auto &c = *static_cast<Collector *>(context);
    if (!c.started)
        c.current.line = c.line;
    c.rows << std::move(c.current);
    c.current = {};
    c.started = false;
}

// Blanks are part of a value: the checks decide what to trim, not the parser.
int noSpace(unsigned char)
{
    return 0;
}

} // namespace

char CsvImportReader::Separator(const QByteArray &utf8)
{
    int commas = 0, tabs = 0, semicolons = 0;
    bool quoted = false;
    for (const char c : utf8) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted) {
            commas += c == ',';
            tabs += c == '\t';
            semicolons += c == ';';
        }
    }
    if (tabs > commas && tabs >= semicolons)
        return '\t';
    if (semicolons > commas)
        return ';';
    return ',';
}

ImportRows CsvImportReader::Read(const QString &path, const ImportProgress &progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(("无法打开文件：" + path).toStdString());
    return Parse(file.readAll(), progress);
}

ImportRows CsvImportReader::Parse(const QByteArray &bytes, const ImportProgress &progress)
{
    const QByteArray text = ImportTextDecoder::ToUtf8(bytes);
    csv_parser parser;
    if (csv_init(&parser, 0) != 0)
        throw Error("内存不足，无法读取文件。");
    std::unique_ptr<csv_parser, void (*)(csv_parser *)> freeing(&parser, csv_free);
    csv_set_delim(&parser, static_cast<unsigned char>(Separator(text)));
    csv_set_space_func(&parser, noSpace);
    Collector collector;
    // Fed a line at a time, so that each record knows the line it starts on; a quoted value
    // that spans lines simply continues in the parser's state.
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf('\n', at);
        end = end < 0 ? text.size() : end + 1;
        if (csv_parse(&parser, text.constData() + at, std::size_t(end - at), onField, onRecordEnd,
                      &collector)
            != std::size_t(end - at))
            throw Error(std::string("文件第") + std::to_string(collector.line) + "行无法读取："
                        + csv_strerror(csv_error(&parser)));
        at = end;
        ++collector.line;
        if (collector.line % 1000 == 0)
            reportProgress(progress, at, text.size());
    }
    csv_fini(&parser, onField, onRecordEnd, &collector);
    reportProgress(progress, text.size(), text.size());
    return std::move(collector.rows);
}

} // namespace ko::client
