#pragma once

#include "client/forms/TfrmComEdit.h"
#include "shared/Value.h"

#include <optional>

namespace ko::client {

class DbEdit;
class DbLookupComboBox;

/// Adds and changes one user group: its name and the department it belongs to, which decides
/// the departments its users see when data rights are on.
class TfrmUserGroupEdit : public TfrmComEdit
{
    Q_OBJECT
public:
    explicit TfrmUserGroupEdit(QWidget *parent = nullptr);

    DbEdit *RzDBEdit_Name = nullptr;
    DbLookupComboBox *RzDBLookupComboBox_Bm = nullptr;

protected:
    void FormShow() override;
    void FormClose() override;
    void MyAfterApplyUpdates() override;

private:
    /// The group saved last, none while nothing was saved.
    std::optional<Value> m_savedID;
};

/// Opens the group window modally on the data module's groups in `mode` ("A" add, "M" the
/// current group) and frees it; true when it was saved.
bool OpenUserGroupEdit(const QString &mode, QWidget *parent = nullptr);

} // namespace ko::client
