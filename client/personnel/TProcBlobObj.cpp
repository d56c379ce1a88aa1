/*
 * Keeps one picture per employee id in the table TableName. Tmp runs the plain statements: delete,
 * next id and reading for display. Yg_Pict carries a store, replacing the old rows with the new
 * one in a single apply. Because ids are written into the statement text, every method first
 * requires an id that parses as an integer. Store reports its own failure with a message box and
 * returns false, while Show returns an empty Picture.
 */
#include "client/personnel/TProcBlobObj.h"

#include "client/data/ClientDataSet.h"
#include "client/widgets/MessageBox.h"
#include "shared/Value.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>

#include <stdexcept>

namespace ko::client {

namespace {

// Surrounding blanks are allowed: " 12 " passes, while "12a" and "" do not.
bool isNumber(const QString &id)
{
    bool ok = false;
    id.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

bool TProcBlobObj::IsPictureExt(const QString &ext)
{
    const QString e = ext.toLower();
    return e == ".bmp" || e == ".jpg" || e == ".jpeg";
}

void TProcBlobObj::Delete(const QString &id)
{
    // A blank id does nothing and throws nothing.
    if (id.trimmed().isEmpty())
        return;
    // The id goes into the statement text: only a number may.
    if (!isNumber(id))
        throw std::invalid_argument("not a record number: " + id.toStdString());
    Tmp->close();
    Tmp->setCommandText(
            ("delete from " + TableName + " where  ygid=" + id.trimmed()).toStdString());
    Tmp->execute();
}

int TProcBlobObj::NextPictureNumber()
{
    Tmp->close();
    Tmp->setCommandText(
            ("select iif(isnull(max(ID)), 1, max(ID)+1) as picid from " + TableName).toStdString());
    Tmp->open();
    const int next = static_cast<int>(Tmp->fieldByName("picid").asInteger());
    Tmp->close();
    return next;
}

bool TProcBlobObj::Store(const QString &id, const QString &fileName)
{
    ClientDataSet &pict = *Yg_Pict;
    try {
        if (!isNumber(id))
            throw std::invalid_argument("not a record number");
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("unreadable file");
        const QByteArray bytes = file.readAll();
        // Taken through Tmp before Yg_Pict is reopened for the employee's rows.
        const int number = NextPictureNumber();
        pict.close();
        pict.setCommandText(
                ("select * from " + TableName + " where ygid = " + id.trimmed()).toStdString());
        pict.open();
        // The old rows and the new one travel in one apply.
        for (int rows = pict.recordCount(); rows > 0; --rows) {
            // Each pass deletes the current first record; counting down from recordCount keeps the
            // loop bounded.
            pict.first();
            pict.deleteRecord();
        }
        pict.append();
        pict.fieldByName("ID").setAsInteger(number);
        pict.fieldByName("pict").setValue(Value(Bytes{bytes.toStdString()}));
        pict.fieldByName("Ext").setAsString(
                ("." + QFileInfo(fileName).suffix().toLower()).toStdString());
        pict.fieldByName("YGID").setAsInteger(id.trimmed().toLongLong());
        pict.post();
        // A result above zero is treated as a refusal, so the catch block cancels the pending
        // delete and append.
        if (pict.applyUpdates(0) > 0)
            throw std::runtime_error("refused");
        pict.close();
        return true;
    } catch (...) {
        // The dataset may not be open when the failure came before it was opened, as with a bad id
        // or an unreadable file.
        if (pict.isOpen()) {
            pict.cancelUpdates();
            pict.close();
        }
        ShowMessageBox("保存图片失败！", "提示", MessageIcon::Error);
        return false;
    }
}

TProcBlobObj::Picture TProcBlobObj::Show(const QString &id, QLabel &frame)
{
    Picture picture;
    // A blank or non-numeric id returns an empty picture and leaves the frame as it was.
    if (id.trimmed().isEmpty() || !isNumber(id))
        return picture;
    frame.clear();
    Tmp->close();
    Tmp->setCommandText(
            ("select * from " + TableName + " where ygid =" + id.trimmed()).toStdString());
    Tmp->open();
    if (!Tmp->isEmpty()) {
        const QString ext = QString::fromStdString(Tmp->fieldByName("Ext").asString()).toLower();
        const Value v = Tmp->fieldByName("pict").value();
        if (IsPictureExt(ext) && !v.isNull()) {
            const std::string &data = v.bytes().data;
            picture.bytes = QByteArray(data.data(), static_cast<qsizetype>(data.size()));
            picture.ext = ext;
            QPixmap pixmap;
            // The decoder is chosen by extension: ".bmp" uses BMP, while ".jpg" and ".jpeg" use
            // JPEG. On a decode failure the picture is reset, and the frame stays cleared.
            if (pixmap.loadFromData(picture.bytes, ext == ".bmp" ? "BMP" : "JPEG"))
                frame.setPixmap(pixmap);
            else
                picture = {};
        }
    }
    Tmp->close();
    return picture;
}

} // namespace ko::client
