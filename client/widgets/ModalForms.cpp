#include "client/widgets/ModalForms.h"

#include "client/widgets/ModalFormScript.h"

#include <QTimer>
#include <QVariant>

namespace ko::client {

namespace {

constexpr char HintProperty[] = "koFormHint";

} // namespace

QString FormHint(const QWidget *form)
{
    return form->property(HintProperty).toString();
}

void SetFormHint(QWidget *form, const QString &hint)
{
    form->setProperty(HintProperty, hint);
}

bool ExecModalForm(QDialog &form)
{
    if (ModalFormScript *script = ModalFormScript::current()) {
        // Runs inside the modal loop, once the window is on screen.
        QTimer::singleShot(0, &form, [script, &form] { script->act(form); });
    }
    return form.exec() == QDialog::Accepted;
}

} // namespace ko::client
