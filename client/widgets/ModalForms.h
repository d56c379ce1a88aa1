#pragma once

#include "client/widgets/WaitCursor.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <type_traits>

namespace ko::client {

/// A window reads its parameter from its hint, which the opener sets before showing it.
QString FormHint(const QWidget *form);
void SetFormHint(QWidget *form, const QString &hint);

/// Shows a created window modally (or hands it to the installed ModalFormScript) and tells
/// whether it closed with OK.
bool ExecModalForm(QDialog &form);

/// Creates the window with the hourglass cursor, sets its hint, shows it modally and destroys
/// it after it closes; true exactly when it closed with OK (accepted).
template<typename Form>
bool ShowModalFormWithHint(const QString &hint)
{
    static_assert(std::is_base_of_v<QDialog, Form>, "a modal window is a QDialog");
    std::unique_ptr<Form> form;
    {
        WaitCursor busy;
        form = std::make_unique<Form>();
    }
    SetFormHint(form.get(), hint);
    return ExecModalForm(*form);
}

template<typename Form>
bool ShowModalForm()
{
    return ShowModalFormWithHint<Form>(QString());
}

} // namespace ko::client
