#pragma once

#include <QString>

class QWidget;

namespace ko::client {

class DataSource;

/// What the main window hands over to open a follow-up edit window.
struct FollowUpEditRequest
{
    /// The follow-up tab's caption (联系人, 售后回访 …): it picks the window and is its title.
    QString caption;
    /// The table new records are numbered from.
    QString table;
    /// "I" adds a record; "M" or an empty mode edits the current one.
    QString mode;
    /// The current customer's id and full name; an empty id: no customer is current.
    QString customerId;
    QString customerName;
};

/// Opens the edit window of the follow-up tab `request.caption` modally, owned by `owner`, on
/// the records of `source` (the tab's grid's data source), and frees it when it closes. Adding
/// needs a current customer, or the record would belong to nobody: without one the user is told
/// so and nothing opens; editing needs a record to edit, or nothing opens. Answers 1 when the
/// window was closed by 确定 after a save, else 0. An unknown caption throws ko::Error.
int openFollowUpEdit(QWidget *owner, const FollowUpEditRequest &request, DataSource &source);

} // namespace ko::client
