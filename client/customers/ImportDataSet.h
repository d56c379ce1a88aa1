#pragma once

#include "client/data/ClientDataSet.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <string>

namespace ko::client {

/// The server refused rows of one of the import's applies, which it then kept none of.
class ImportRefused : public Error
{
public:
    ImportRefused(const QString &what, const QString &reasons);
    /// What was refused and the server's reasons, without a word on the rest of the import.
    const QString &refusal() const { return m_refusal; }

private:
    QString m_refusal;
};

/// A dataset of the import's own whose refused rows are collected instead of shown one by one:
/// the import reports them together.
class ImportDataSet
{
public:
    ImportDataSet(const std::string &provider, const std::string &query);

    ClientDataSet &operator*() const { return *m_dataSet; }
    ClientDataSet *operator->() const { return m_dataSet.get(); }

    /// Gives the fields of the row in edit the values, by field name.
    void setValues(const QHash<QString, Value> &values) const;

    /// Applies every change with no refusal allowed; throws ImportRefused with the server's
    /// reasons (the caller takes back whatever else the import stored).
    void applyAll(const QString &what);

private:
    std::unique_ptr<ClientDataSet> m_dataSet;
    QStringList m_refusals;
};

} // namespace ko::client
