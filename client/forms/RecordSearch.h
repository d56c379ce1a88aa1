#pragma once

#include <QString>

namespace ko::client {

class ClientDataSet;

/// Looks for the row whose field holds a text. Rows are read where they lie and further packets
/// fetched as needed, so the current row (and whoever follows it) stays put during the search.
class TRecordSearch
{
public:
    struct Options
    {
        bool wholeValue = false;    ///< the value must equal the text, else contain it
        bool caseSensitive = false; ///< else both sides are compared upper-cased
    };

    static bool Matches(const QString &value, const QString &text, Options options);

    /// The 1-based number of the first visible row from `startRecNo` on whose field `fieldName`
    /// matches `text`; 0 when none does. Fetching a packet notifies the dataset's observers, so
    /// callers searching a shown dataset disable its controls first.
    static int FindFrom(ClientDataSet &dataSet, const QString &fieldName, const QString &text,
                        int startRecNo, Options options);
};

} // namespace ko::client
