#pragma once

#include <QDialog>

namespace ko::client {

/// The product picture in a border-less window centred on the desktop. As the splash of
/// start-up a mouse press does nothing; in about mode (the hint "about", shown modally from
/// the help menu) a mouse press closes it.
class TfrmStart : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmStart(QWidget *parent = nullptr);

    static constexpr int PictureWidth = 400;
    static constexpr int PictureHeight = 300;
    static constexpr const char *AboutHint = "about";

    bool aboutMode() const;
    void setAboutMode(bool about);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void drawPicture(QPainter &painter) const;
};

} // namespace ko::client
