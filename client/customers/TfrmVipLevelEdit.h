#pragma once

#include "client/forms/TfrmComEdit.h"

namespace ko::client {

class DbEdit;
class DbNumberEdit;

/// Adds and changes one member level: its name, discount and points range. The number box is
/// bound to the level's ID and stays hidden; new levels are numbered after the largest ID.
class TfrmVipLevelEdit : public TfrmComEdit
{
    Q_OBJECT
public:
    explicit TfrmVipLevelEdit(QWidget *parent = nullptr);

    DbEdit *RzDBEdit_LevelName = nullptr;
    DbNumberEdit *RzDBEdit_ZK = nullptr;
    DbNumberEdit *RzDBEdit_MinJF = nullptr;
    DbNumberEdit *RzDBEdit_MaxJF = nullptr;

protected:
    void SetDuplicateValue() override;
};

} // namespace ko::client
