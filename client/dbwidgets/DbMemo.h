#pragma once

#include "client/dbwidgets/DbControl.h"

#include <QPlainTextEdit>

namespace ko::client {

/// A multi-line text bound to a field; a sized text field cuts what is typed beyond its size.
class DbMemo : public QPlainTextEdit, public DbControl
{
    Q_OBJECT
public:
    explicit DbMemo(QWidget *parent = nullptr);

    FieldDataLink &dataLink() override { return m_link; }
    const FieldDataLink &dataLink() const override { return m_link; }
    Value controlValue() const override;

public slots:
    void loadField();

private:
    void writeText();
    int maxLength() const;

    FieldDataLink m_link;
    bool m_loading = false;
};

} // namespace ko::client
