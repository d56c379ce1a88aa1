#include "client/customers/CustomerImportFields.h"

#include "shared/schema/SchemaCatalog.h"

namespace ko::client {

namespace {

// Columns the customer window does not write from a text: the record number, the region's
// number (the region comes by name), the member level (a look-up), the counters and the
// amount the bills keep.
bool importable(const schema::ColumnDef &column)
{
    for (const char *skipped : {"ID", "DQID", "LevelID", "ITMP", "TypeID", "QMJE"})
        if (schema::sameName(column.name, skipped))
            return false;
    return !column.caption.empty();
}

QList<CustomerImportFields::Field> build()
{
    const schema::SchemaCatalog &catalog = schema::SchemaCatalog::instance();
    const schema::TableDef &kh = *catalog.table("KH");
    const schema::ColumnDef &region = *catalog.provider("pKh")->readOnlyColumn("aDQMC");
    QList<CustomerImportFields::Field> fields;
    for (const schema::ColumnDef &column : kh.columns) {
        if (schema::sameName(column.name, "DQID"))
            fields << CustomerImportFields::Field{
                    CustomerImportFields::RegionField, QString::fromStdString(region.caption),
                    FieldType::Text, catalog.table("DQ")->column("MC")->size};
        else if (importable(column))
            fields << CustomerImportFields::Field{QString::fromStdString(column.name),
                                                  QString::fromStdString(column.caption),
                                                  column.type, column.size};
    }
    return fields;
}

} // namespace

const QList<CustomerImportFields::Field> &CustomerImportFields::All()
{
    static const QList<Field> fields = build();
    return fields;
}

int CustomerImportFields::IndexOf(const QString &name)
{
    const QList<Field> &fields = All();
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int CustomerImportFields::Match(const QString &title)
{
    const QString wanted = title.trimmed();
    if (wanted.isEmpty())
        return -1;
    const QList<Field> &fields = All();
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].caption.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return IndexOf(wanted);
}

} // namespace ko::client
