/*
 * Reads the first sheet of an .xlsx package into ImportRows. findParts first locates the sheet,
 * shared-string and style parts through workbook.xml and its relationships, falling back to the
 * usual paths. The shared strings and styles are loaded whole. The sheet is then streamed chunk by
 * chunk through SheetParser, which keeps the open row and cell between chunks, resolves each cell
 * to text and reports progress against the entry's declared size. Malformed XML, bad row numbers,
 * too many columns and dangling shared-string indexes all throw ko::Error.
 */
#include "client/import/XlsxImportReader.h"

#include "client/import/XlsxArchive.h"
#include "client/import/XlsxStyles.h"

#include <QDir>
#include <QXmlStreamReader>

namespace ko::client {

namespace {

// Row numbers above this are refused as damaged.
constexpr int MaxRows = 1048576;

[[noreturn]] void damaged(const QString &part, const QXmlStreamReader &xml)
{
    throw Error(QString("工作簿已损坏（%1，第%2行）：%3")
                        .arg(part)
                        .arg(xml.lineNumber())
                        .arg(xml.errorString())
                        .toStdString());
}

/// The parts a workbook names in its relationships: relationship id → part path.
struct Parts
{
    // Each path keeps its default when the workbook names no other, so a package without
    // relationships is still read at these paths.
    QString sheet = "xl/worksheets/sheet1.xml";
    QString sharedStrings = "xl/sharedStrings.xml";
    QString styles = "xl/styles.xml";
    // Day counts start at 1904-01-01 instead of 1899-12-30 (workbooks from old Macs).
    bool date1904 = false;
};

// Accepts "1" or "true"; any other value, including an absent attribute, is false.
bool isTrue(QStringView value)
{
    return value == u"1" || value == u"true";
}

// Example: "worksheets/sheet2.xml" becomes "xl/worksheets/sheet2.xml", and "/xl/styles.xml"
// becomes "xl/styles.xml"; cleanPath also folds a "../" segment.
QString partPath(QStringView target)
{
    // Targets are relative to xl/ unless they start at the root of the package.
    if (target.startsWith('/'))
        return QDir::cleanPath(target.mid(1).toString());
    return QDir::cleanPath("xl/" + target.toString());
}

Parts findParts(const XlsxArchive &archive)
{
    Parts parts;
    QString firstSheetId;
    if (archive.contains("xl/workbook.xml")) {
        QXmlStreamReader xml(archive.readAll("xl/workbook.xml"));
        // The loop stops as soon as the first sheet's id is found, so a workbookPr that comes
        // after that sheet is never read.
        while (!xml.atEnd() && firstSheetId.isEmpty()) {
            if (!xml.readNextStartElement())
                continue;
            if (xml.name() == u"workbookPr")
                parts.date1904 = isTrue(xml.attributes().value("date1904"));
            else if (xml.name() == u"sheet")
                for (const QXmlStreamAttribute &a : xml.attributes())
                    if (a.name() == u"id")
                        firstSheetId = a.value().toString();
        }
    }
    // Without relationships the default paths stand.
    if (!archive.contains("xl/_rels/workbook.xml.rels"))
        return parts;
    QXmlStreamReader xml(archive.readAll("xl/_rels/workbook.xml.rels"));
    while (!xml.atEnd()) {
        if (!xml.readNextStartElement() || xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        // Types are matched by suffix; the sheet is taken only when its Id equals the first
        // sheet's relationship id.
        if (a.value("Type").endsWith(u"/sharedStrings"))
            parts.sharedStrings = partPath(a.value("Target"));
        else if (a.value("Type").endsWith(u"/styles"))
            parts.styles = partPath(a.value("Target"));
        else if (!firstSheetId.isEmpty() && a.value("Id") == firstSheetId)
            parts.sheet = partPath(a.value("Target"));
    }
    return parts;
}

/// The text of each <si> of the shared strings, phonetic guides left out.
QStringList readSharedStrings(const XlsxArchive &archive, const QString &part)
{
    // A missing part yields no strings, and every s-type cell then fails its index check in
    // SheetParser.
    QStringList strings;
    if (!archive.contains(part))
        return strings;
    QXmlStreamReader xml(archive.readAll(part));
    QString current;
    bool inText = false;
    // Counts the open rPh elements, so a <t> inside a phonetic run, at any depth, is not
    // collected.
    int phonetic = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            // Rich text has one <t> per run, and the runs are joined into one string.
            if (xml.name() == u"si")
                current.clear();
            else if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t")
                inText = phonetic == 0;
            break;
        case QXmlStreamReader::EndElement:
            if (xml.name() == u"si")
                strings << current;
            else if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == u"t")
                inText = false;
            break;
        case QXmlStreamReader::Characters:
            if (inText)
                current += xml.text();
            break;
        default:
            break;
        }
    }
    // QXmlStreamReader stops at its first error and atEnd then holds, so the error is checked once
    // after the loop.
    if (xml.hasError())
        damaged(part, xml);
    return strings;
}

/// A cell reference's column ("C7" → 2), or -1 when it has no letters.
int columnOf(QStringView reference)
{
    // Example: for "AB12", A gives 1 and B gives 1*26+2=28; the digit stops the loop, and the
    // result is 27. A fourth letter returns MaxColumns so that the column limit refuses the cell.
    // A lowercase letter or digit in first place gives -1.
    int column = 0;
    int letters = 0;
    for (const QChar c : reference) {
        if (c < 'A' || c > 'Z')
            break;
        if (++letters > 3)
            return XlsxImportReader::MaxColumns;
        column = column * 26 + (c.unicode() - 'A' + 1);
    }
    return letters == 0 ? -1 : column - 1;
}

/// Reads the sheet as it arrives in chunks: the state between two chunks is the row and cell
/// being read.
class SheetParser
{
public:
    // shared and styles are held by reference and must outlive the parser; readWorkbook keeps them
    // as locals declared before it.
    SheetParser(QString part, const QStringList &shared, const XlsxStyles &styles, bool date1904)
        : m_part(std::move(part))
        , m_shared(shared)
        , m_styles(styles)
        , m_date1904(date1904)
    {}

    void feed(const QByteArray &chunk)
    {
        // The reader keeps the unread tail of earlier chunks, so an element split across two
        // chunks is completed when the next chunk arrives.
        m_xml.addData(chunk);
        drain();
    }

    ImportRows finish()
    {
        // A sheet cut off before its end reaches here without m_ended, and the reader's
        // premature-end error is reported.
        if (!m_ended)
            damaged(m_part, m_xml);
        return std::move(m_rows);
    }

private:
    void drain()
    {
        for (;;) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::Invalid:
                // A premature end here only means this chunk is used up; drain returns and waits
                // for the next feed.
                if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                    return;
                damaged(m_part, m_xml);
            case QXmlStreamReader::EndDocument:
                m_ended = true;
                return;
            case QXmlStreamReader::StartElement:
                start();
                break;
            case QXmlStreamReader::EndElement:
                end();
                break;
            case QXmlStreamReader::Characters:
                if (m_inValue)
                    m_text += m_xml.text();
                break;
            default:
                break;
            }
        }
    }

    void start()
    {
        const QStringView name = m_xml.name();
        if ((name == u"row" && (m_inRow || m_inCell)) || (name == u"c" && m_inCell))
            // A row or cell inside another would end with the outer one's place lost.
            throw Error(QString("工作簿已损坏：第%1行的行或单元格嵌套有误。")
                                .arg(m_row.line)
                                .toStdString());
        if (name == u"row") {
            m_inRow = true;
            bool ok = false;
            const int number = m_xml.attributes().value("r").toInt(&ok);
            m_row = {ok ? number : m_row.line + 1, {}};
            if (m_row.line <= m_lastLine || m_row.line > MaxRows)
                throw Error(QString("工作簿已损坏：行号%1无效。").arg(m_row.line).toStdString());
            // Reset so that a first cell without a reference lands in column 0.
            m_column = -1;
        } else if (name == u"c") {
            m_inCell = true;
            const QXmlStreamAttributes attributes = m_xml.attributes();
            const int column = columnOf(attributes.value("r"));
            // A cell without a reference takes the column after the previous cell.
            m_column = column < 0 ? m_column + 1 : column;
            if (m_column >= XlsxImportReader::MaxColumns)
                throw Error(QString("工作表第%1行的列数超过%2列。")
                                    .arg(m_row.line)
                                    .arg(XlsxImportReader::MaxColumns)
                                    .toStdString());
            // Empty for plain numbers, which resolved treats like "n".
            m_type = attributes.value("t").toString();
            // A cell without a style has the first one.
            m_shape = m_styles.shapeOf(attributes.value("s").toInt());
            m_text.clear();
        } else if (name == u"rPh") {
            ++m_phonetic;
        } else if (name == u"v" || name == u"t") {
            // <v> holds the value of number, shared-string and formula cells, and <t> holds inline
            // text; a formula in <f> is never collected.
            m_inValue = m_phonetic == 0;
        }
    }

    void end()
    {
        const QStringView name = m_xml.name();
        if (name == u"v" || name == u"t") {
            m_inValue = false;
        } else if (name == u"rPh") {
            --m_phonetic;
        } else if (name == u"c") {
            m_inCell = false;
            const QString value = resolved();
            if (!value.isEmpty()) {
                // Example: a single value at column 3 of an empty row gives the cells "", "", "",
                // value. Empty values add nothing, so a row never ends in blanks.
                while (m_row.cells.size() <= m_column)
                    m_row.cells << QString();
                m_row.cells[m_column] = value;
            }
        } else if (name == u"row") {
            m_inRow = false;
            m_lastLine = m_row.line;
            m_rows << std::move(m_row);
            // The fresh row carries the last line, so a following row without r is numbered one
            // after it.
            m_row = {m_lastLine, {}};
        }
    }

    QString resolved() const
    {
        // Any type other than empty, "n" or "s", such as inline strings, formula strings, booleans
        // and errors, returns the collected text as written.
        if (m_type.isEmpty() || m_type == u"n")
            return number();
        if (m_type != u"s")
            return m_text;
        bool ok = false;
        const int index = m_text.toInt(&ok);
        // The text must be a whole number within the shared list; "5" against a list of five
        // strings is refused.
        if (!ok || index < 0 || index >= m_shared.size())
            throw Error(QString("工作簿已损坏：第%1行引用了不存在的共享字符串。")
                                .arg(m_row.line)
                                .toStdString());
        return m_shared[index];
    }

    /// A number with a date or time format as the date or time it shows, else as written.
    QString number() const
    {
        if (m_shape == NumberShape::Number)
            return m_text;
        bool ok = false;
        // When the text does not parse, or Text returns nothing, the text is kept as written.
        const double serial = m_text.toDouble(&ok);
        const QString date = ok ? SerialDateTime::Text(serial, m_shape, m_date1904) : QString();
        return date.isEmpty() ? m_text : date;
    }

    QString m_part;
    const QStringList &m_shared;
    const XlsxStyles &m_styles;
    bool m_date1904 = false;
    QXmlStreamReader m_xml;
    ImportRows m_rows;
    ImportRow m_row;
    // Line of the last finished row, 0 before any.
    int m_lastLine = 0;
    int m_column = -1;
    int m_phonetic = 0;
    QString m_type;
    NumberShape m_shape = NumberShape::Number;
    QString m_text;
    bool m_inRow = false;
    bool m_inCell = false;
    bool m_inValue = false;
    // Set only at the end of the document; finish refuses the sheet without it.
    bool m_ended = false;
};

// Shared strings and styles are read whole before the sheet, because every cell resolves against
// them while the sheet streams.
ImportRows readWorkbook(const XlsxArchive &archive, const ImportProgress &progress)
{
    const Parts parts = findParts(archive);
    const QStringList shared = readSharedStrings(archive, parts.sharedStrings);
    const XlsxStyles styles = XlsxStyles::Read(archive, parts.styles);
    SheetParser parser(parts.sheet, shared, styles, parts.date1904);
    // A size of 0, when none is declared, makes every report 0 of 0; done is clamped because the
    // declared size may itself be capped.
    const qint64 total = archive.declaredSize(parts.sheet);
    qint64 done = 0;
    archive.read(parts.sheet, [&](const QByteArray &chunk) {
        parser.feed(chunk);
        done += chunk.size();
        reportProgress(progress, std::min(done, total), total);
    });
    return parser.finish();
}

} // namespace

ImportRows XlsxImportReader::Read(const QString &path, const ImportProgress &progress)
{
    // The temporary archive lives until readWorkbook returns, which covers all reading.
    return readWorkbook(XlsxArchive::OpenFile(path), progress);
}

ImportRows XlsxImportReader::ReadBytes(const QByteArray &bytes, const ImportProgress &progress)
{
    return readWorkbook(XlsxArchive::OpenBytes(bytes), progress);
}

} // namespace ko::client
