#pragma once

#include "client/dbwidgets/DbControl.h"
#include "client/dbwidgets/FieldDataLink.h"

#include <QComboBox>
#include <QStringList>

namespace ko::client {

/// A drop-down list bound to a text field that offers fixed entries and takes no typed text: the
/// chosen entry's text is stored. A value that is none of the entries shows an empty box and stays
/// in the field until the user picks another.
class DbPickList : public QComboBox, public DbControl
{
    Q_OBJECT
public:
    explicit DbPickList(const QStringList &entries, QWidget *parent = nullptr);

    FieldDataLink &dataLink() override { return m_link; }
    const FieldDataLink &dataLink() const override { return m_link; }
    Value controlValue() const override;
    void showPopup() override;

public slots:
    void loadField();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void writeEntry(int index);

    FieldDataLink m_link;
    bool m_loading = false;
};

} // namespace ko::client
