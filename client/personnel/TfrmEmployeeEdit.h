#pragma once

#include "client/forms/TfrmComEdit.h"
#include "client/personnel/TProcBlobObj.h"

#include <functional>
#include <memory>

class QLabel;
class QToolButton;

namespace ko::client {

class DbCheckBox;
class DbComboBox;
class DbDateEdit;
class DbLookupComboBox;
class DbMemo;
class DbNumberEdit;

/// Adds and changes one employee with his photograph: the photograph is kept apart from the
/// employee row and stored as soon as the employee has a number.
class TfrmEmployeeEdit : public TfrmComEdit
{
    Q_OBJECT
public:
    explicit TfrmEmployeeEdit(QWidget *parent = nullptr);
    ~TfrmEmployeeEdit() override;

    /// Opens a written picture file with the desktop's viewer; tests replace it.
    using FileOpener = std::function<void(const QString &fileName)>;
    static FileOpener &PictureOpener();
    /// Asks for a picture file; tests replace it. Empty: the user gave up.
    using FileChooser = std::function<QString(QWidget *parent)>;
    static FileChooser &PictureChooser();

    DbEdit *edBH = nullptr;
    DbEdit *edXM = nullptr;
    DbEdit *edS1 = nullptr;
    DbComboBox *cbXB = nullptr;
    DbLookupComboBox *cbBMID = nullptr;
    QToolButton *btnNewDept = nullptr;
    DbCheckBox *chkLZ = nullptr;
    DbComboBox *cbLZLX = nullptr;
    DbMemo *memoGRJL = nullptr;
    QLabel *Image1 = nullptr;
    QPushButton *btnLoad = nullptr;
    QPushButton *btnEnlarge = nullptr;
    QPushButton *btnClear = nullptr;

    /// The picture file chosen and not yet stored with a saved employee.
    QString ChosenFile;
    /// The file 放大 last wrote.
    QString EnlargedFile;

    void btnLoadClick();
    void btnEnlargeClick();
    void btnClearClick();
    void btnNewDeptClick();
    /// Sets the mnemonic code from the name when it has none.
    void edXMExit();

protected:
    void FormShow() override;
    void dsOnNewRecord(ClientDataSet &dataSet) override;
    void dsAfterScroll(ClientDataSet &dataSet) override;
    void sDataChange(Field *field) override;
    void MyAfterApplyUpdates() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString currentID() const;
    void showPicture();

    TProcBlobObj m_blob;
    std::unique_ptr<ClientDataSet> m_tmp;
    std::unique_ptr<ClientDataSet> m_pict;
    TProcBlobObj::Picture m_shown;
};

} // namespace ko::client
