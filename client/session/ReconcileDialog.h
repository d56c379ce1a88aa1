#pragma once

#include "client/data/DataSetEvents.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QTableWidget;

namespace ko::client {

/// The update-error dialog: one row the server refused, its values, and the action to take.
class ReconcileDialog : public QDialog
{
    Q_OBJECT
public:
    ReconcileDialog(const ClientDataSet &dataSet, const ReconcileError &error,
                    QWidget *parent = nullptr);

    ReconcileAction action() const;
    void setAction(ReconcileAction action);

    /// Shows the dialog for one refused row (through the modal-window routine, so tests can
    /// answer it); Cancel answers Abort.
    static ReconcileAction ask(ClientDataSet &dataSet, const ReconcileError &error);

    static QString updateTypeText(UpdateStatus kind);

private:
    void fillValues();

    const ReconcileError &m_error;
    QTableWidget *m_values = nullptr;
    QButtonGroup *m_actions = nullptr;
    QCheckBox *m_conflictsOnly = nullptr;
    QCheckBox *m_changedOnly = nullptr;
};

} // namespace ko::client
