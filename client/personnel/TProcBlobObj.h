#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QLabel;

namespace ko::client {

class ClientDataSet;

/// The photograph store of a person table: at most one picture row per person, holding the
/// image file's bytes and its lower-case extension. The owner sets the table name and the two
/// datasets before use.
class TProcBlobObj
{
public:
    QString TableName;
    /// Runs the deletes and the number query.
    ClientDataSet *Tmp = nullptr;
    /// Carries the picture rows to and from the server.
    ClientDataSet *Yg_Pict = nullptr;

    /// The picture as read back: its bytes and extension ("" when the person has none).
    struct Picture
    {
        QByteArray bytes;
        QString ext;
    };

    /// Removes the person's pictures; nothing for an empty id. Failures reach the caller.
    void Delete(const QString &id);
    /// Replaces the person's picture by the file's bytes in one apply: the old rows go and the
    /// new one comes together, so a refused store keeps the old picture. Says "保存图片失败！"
    /// and answers false on any failure.
    bool Store(const QString &id, const QString &fileName);
    /// Reads the person's picture and shows it stretched in `frame` (cleared first); an
    /// extension the frame cannot show leaves it empty. Answers what was read.
    Picture Show(const QString &id, QLabel &frame);
    /// The number the next picture row gets.
    int NextPictureNumber();

    /// Whether `ext` (with the dot, any case) is a picture kind the store shows.
    static bool IsPictureExt(const QString &ext);
};

} // namespace ko::client
