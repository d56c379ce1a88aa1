/*
 * Finds out which cell styles of a workbook show a number as a date, a time or both. Read runs
 * StylesParser over the styles part: custom format codes in numFmts are classified by ShapeOfCode
 * and kept by id. Each xf in cellXfs is then mapped to a shape through that table, or through
 * ShapeOfBuiltIn when no custom entry exists. The result is a list indexed like the cells' s
 * attribute, which shapeOf looks up.
 */
#include "client/import/XlsxStyles.h"

#include "client/import/XlsxArchive.h"
#include "shared/Error.h"

#include <QHash>
#include <QXmlStreamReader>

namespace ko::client {

namespace {

/// Reads <numFmts> and <cellXfs>; the <numFmt> and <xf> elsewhere (cell style masters,
/// conditional formats) do not style cells.
class StylesParser
{
public:
    explicit StylesParser(const QByteArray &xml)
        : m_xml(xml)
    {}

    // Reads the whole document, then throws ko::Error on any XML error, naming the part and line.
    QList<NumberShape> cellShapes(const QString &part)
    {
        while (!m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement)
                start();
            else if (token == QXmlStreamReader::EndElement)
                end();
        }
        if (m_xml.hasError())
            throw Error(QString("工作簿已损坏（%1，第%2行）：%3")
                                .arg(part)
                                .arg(m_xml.lineNumber())
                                .arg(m_xml.errorString())
                                .toStdString());
        return std::move(m_shapes);
    }

private:
    void start()
    {
        const QStringView name = m_xml.name();
        const QXmlStreamAttributes a = m_xml.attributes();
        if (name == u"numFmts") {
            m_inNumFmts = true;
        } else if (name == u"cellXfs") {
            m_inCellXfs = true;
        } else if (name == u"numFmt" && m_inNumFmts) {
            // QHash::insert replaces, so a repeated id keeps its last definition.
            m_custom.insert(a.value("numFmtId").toInt(),
                            XlsxStyles::ShapeOfCode(a.value("formatCode")));
        } else if (name == u"xf" && m_inCellXfs) {
            // An id that is no number reads as 0, the general format.
            const int id = a.value("numFmtId").toInt();
            // A custom format is looked up when its xf is read, so one listed after cellXfs does
            // not apply, and the built-in table answers instead.
            const auto custom = m_custom.constFind(id);
            // The xf's position in this list is its style index, the value of a cell's s
            // attribute.
            m_shapes << (custom != m_custom.cend() ? *custom : XlsxStyles::ShapeOfBuiltIn(id));
        }
    }

    void end()
    {
        if (m_xml.name() == u"numFmts")
            m_inNumFmts = false;
        else if (m_xml.name() == u"cellXfs")
            m_inCellXfs = false;
    }

    QXmlStreamReader m_xml;
    QHash<int, NumberShape> m_custom;
    QList<NumberShape> m_shapes;
    bool m_inNumFmts = false;
    bool m_inCellXfs = false;
};

// Both flags give DateTime; neither gives Number.
NumberShape shapeShowing(bool date, bool time)
{
    if (date)
        return time ? NumberShape::DateTime : NumberShape::Date;
    return time ? NumberShape::Time : NumberShape::Number;
}

} // namespace

XlsxStyles XlsxStyles::Read(const XlsxArchive &archive, const QString &part)
{
    XlsxStyles styles;
    if (archive.contains(part))
        styles.m_cellShapes = StylesParser(archive.readAll(part)).cellShapes(part);
    return styles;
}

// Examples: "yyyy-mm-dd" is Date, "mm:ss" is Time (by its s), "yyyy-mm-dd hh:mm" is DateTime, and
// "0.00" or "General" is Number. Letters are lowercased first, so "YYYY" counts too.
NumberShape XlsxStyles::ShapeOfCode(QStringView code)
{
    bool date = false;
    bool time = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const char16_t c = QChar::toLower(code[i].unicode());
        if (c == u'"') {
            // An unclosed quote, or an unclosed bracket below, skips the rest of the code.
            const qsizetype close = code.indexOf(u'"', i + 1);
            i = close < 0 ? code.size() : close;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            i = close < 0 ? code.size() : close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // an escaped character, or the one a padding or fill repeats
        } else {
            // An "m" counts minutes as often as months: only a year or a day makes a date.
            date |= c == u'y' || c == u'd';
            time |= c == u'h' || c == u's';
        }
    }
    return shapeShowing(date, time);
}

NumberShape XlsxStyles::ShapeOfBuiltIn(int id)
{
    // Any id not listed, including 0 and every custom id, shows a plain number.
    switch (id) {
    case 14:
    case 15:
    case 16:
    case 17:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 36:
    case 50:
    case 51:
    case 52:
    case 53:
    case 54:
    case 57:
    case 58:
        return NumberShape::Date;
    case 22:
        return NumberShape::DateTime;
    case 18:
    case 19:
    case 20:
    case 21:
    case 32:
    case 33:
    case 34:
    case 35:
    case 45:
    case 46:
    case 47:
    case 55:
    case 56:
        return NumberShape::Time;
    default:
        return NumberShape::Number;
    }
}

NumberShape XlsxStyles::shapeOf(int styleIndex) const
{
    // Negative indexes and indexes past the list both give Number.
    return styleIndex >= 0 && styleIndex < m_cellShapes.size() ? m_cellShapes[styleIndex]
                                                               : NumberShape::Number;
}

} // namespace ko::client
