#pragma once

#include "shared/Value.h"

#include <QHash>
#include <QList>
#include <QString>

namespace ko::client {

/// What the user chose for an import.
struct CustomerImportOptions
{
    /// Which field tells that a row is a customer already stored.
    enum class Key { Number, ShortName };
    /// What a row whose customer is stored already does.
    enum class Duplicates { Skip, Update, Add };

    Key key = Key::Number;
    Duplicates duplicates = Duplicates::Skip;
    /// Regions the file names that do not exist are made (under `regionParent`, 0 for the top)
    /// instead of refusing their rows.
    bool createRegions = false;
    int regionParent = 0;
};

/// The outcome of checking a file: what would be stored, what would be left alone and which
/// rows are refused, each with its line in the file.
struct CustomerImportPlan
{
    struct Refusal
    {
        int line = 0;
        QString reason;
    };
    /// A customer row to store: the customer's ID (new or stored) and the values of the
    /// customer columns the row gives; with the row's contact when it gives one.
    struct Customer
    {
        int line = 0;
        int id = 0;
        QHash<QString, Value> values;
        /// The new contact's ID, 0 when the row makes no contact.
        int contactId = 0;
        QHash<QString, Value> contact;
    };
    struct Region
    {
        int id = 0;
        QString name;
        int parent = 0;
    };

    QList<Customer> additions;
    QList<Customer> updates;
    QList<int> skippedLines;
    /// Customers to update whose row's contact is stored with them already (by its name).
    QList<int> keptContactLines;
    QList<Region> newRegions;
    QList<Refusal> refusals;

    bool acceptable() const { return refusals.isEmpty(); }
    int contactCount() const
    {
        int count = 0;
        for (const QList<Customer> *customers : {&additions, &updates})
            for (const Customer &c : *customers)
                count += c.contactId != 0 ? 1 : 0;
        return count;
    }
};

/// The customers and regions stored when the file is checked, as far as the checks need them.
struct CustomerImportStored
{
    struct Customer
    {
        int id = 0;
        QString number;
        QString shortName;
    };
    /// A region or a discount level.
    struct Named
    {
        int id = 0;
        QString name;
    };
    using Region = Named;
    struct Contact
    {
        int id = 0;
        int customer = 0;
        QString name;
    };
    QList<Customer> customers;
    QList<Region> regions;
    QList<Named> levels;
    QList<Contact> contacts;
};

} // namespace ko::client
