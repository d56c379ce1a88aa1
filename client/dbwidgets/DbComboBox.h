#pragma once

#include "client/dbwidgets/DbControl.h"

#include <QComboBox>

namespace ko::client {

/// An editable combo box bound to a text field: the window fills the list, the user picks an
/// entry or types any text, and the text is stored.
class DbComboBox : public QComboBox, public DbControl
{
    Q_OBJECT
public:
    explicit DbComboBox(QWidget *parent = nullptr);

    FieldDataLink &dataLink() override { return m_link; }
    const FieldDataLink &dataLink() const override { return m_link; }
    Value controlValue() const override;
    void showPopup() override;
    /// Replaces the drop-down list, keeping the typed text and leaving the field untouched.
    void replaceItems(const QStringList &items);

signals:
    /// Sent just before the list drops down, so that its owner can fill it on first use.
    void droppingDown();

public slots:
    void loadField();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void writeText(const QString &text);

    FieldDataLink m_link;
    bool m_loading = false;
};

} // namespace ko::client
