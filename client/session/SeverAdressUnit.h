#pragma once

#include <QDialog>
#include <QPoint>

class QLineEdit;
class QPushButton;

namespace ko::client {

/// The server address dialog: a border-less picture with the host edit and two buttons.
/// Showing it reads the host from SysConfig.ini (creating the file first when it is missing);
/// OK stores the trimmed host in the session record and in SysConfig.ini.
class TFrmSeverAdress : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmSeverAdress(QWidget *parent = nullptr);

    static constexpr int PictureWidth = 256;
    static constexpr int PictureHeight = 168;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void buildControls();
    void FormShow();
    void btnOkClick();

    QLineEdit *EditSeverAddress = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    bool m_dragging = false;
    QPoint m_dragOffset;
};

} // namespace ko::client
