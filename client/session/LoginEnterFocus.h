#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QWidget;

namespace ko::client {

/// Makes Enter in the linked controls move the focus to the next control instead of pressing
/// the dialog's default button, as the login and password dialogs expect.
class LoginEnterFocus : public QObject
{
    Q_OBJECT
public:
    explicit LoginEnterFocus(QObject *parent);
    /// Enter in `from` focuses `to`.
    void link(QWidget *from, QWidget *to);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QHash<QObject *, QPointer<QWidget>> m_next;
};

} // namespace ko::client
