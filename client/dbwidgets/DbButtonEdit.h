#pragma once

#include "client/dbwidgets/DbEdit.h"

class QToolButton;

namespace ko::client {

/// An edit with a "…" button inside its right end; the button only emits buttonClicked, so the
/// window decides what it opens (usually a picker that sets the field). The button works also
/// when the edit is read-only.
class DbButtonEdit : public DbEdit
{
    Q_OBJECT
public:
    explicit DbButtonEdit(QWidget *parent = nullptr);
    QToolButton *button() const { return m_button; }

signals:
    void buttonClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *m_button;
};

} // namespace ko::client
