/*
 * Matches and FindFrom both compare through matchesPrepared, which expects text already prepared.
 * When the case must not matter, both sides are upper-cased first; FindFrom does this to the
 * search text once, not per row. FindFrom reads row by row with a Peek and calls loadUpTo to fetch
 * packets only when the next row number is not yet loaded.
 */
#include "client/forms/RecordSearch.h"

#include "client/data/ClientDataSet.h"

#include <algorithm>

namespace ko::client {

namespace {

bool matchesPrepared(const QString &value, const QString &wanted, TRecordSearch::Options options)
{
    return options.wholeValue ? value == wanted : value.contains(wanted);
}

/// Whether row `recNo` is loaded, fetching packets until it is or the server has no more.
bool loadUpTo(ClientDataSet &dataSet, int recNo)
{
    // The body is empty: each call to fetchNextPacket loads one packet, and a false result ends
    // the loop when the server has nothing more.
    while (recNo > dataSet.loadedVisibleCount() && dataSet.fetchNextPacket()) {
    }
    return recNo <= dataSet.loadedVisibleCount();
}

} // namespace

bool TRecordSearch::Matches(const QString &value, const QString &text, Options options)
{
    if (options.caseSensitive)
        return matchesPrepared(value, text, options);
    return matchesPrepared(value.toUpper(), text.toUpper(), options);
}

int TRecordSearch::FindFrom(ClientDataSet &dataSet, const QString &fieldName, const QString &text,
                            int startRecNo, Options options)
{
    const Field &field = dataSet.fieldByName(fieldName.toStdString());
    const QString wanted = options.caseSensitive ? text : text.toUpper();
    // A start below 1 is raised to row 1. The loop ends at the first row number that cannot be
    // loaded, which makes the result 0.
    for (int recNo = std::max(startRecNo, 1); loadUpTo(dataSet, recNo); ++recNo) {
        const ClientDataSet::Peek peek(dataSet, recNo);
        QString value = QString::fromStdString(field.asString());
        if (!options.caseSensitive)
            value = value.toUpper();
        if (matchesPrepared(value, wanted, options))
            return recNo;
    }
    return 0;
}

} // namespace ko::client
