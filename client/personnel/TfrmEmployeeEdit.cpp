/*
 * Builds the employee edit window: data-bound controls laid out on a three-column grid of label
 * and box cells, with a photograph panel to their right whose buttons work through a TProcBlobObj
 * that stores picture rows via two datasets owned by the form. Every control is bound to the
 * shared sYg data source; new records get defaults in dsOnNewRecord, a change of BMID or YGLBID
 * fills the matching display-name field, and leaving the name fills an empty mnemonic code. The
 * photograph follows the current record: each show or scroll reloads it from the store, a picture
 * chosen for an already saved employee is stored at once, and one chosen for a new employee waits
 * in ChosenFile until MyAfterApplyUpdates runs after the save. The file chooser and the viewer are
 * reached through replaceable static function objects.
 */
#include "client/personnel/TfrmEmployeeEdit.h"

#include "client/basedata/OpenBaseData.h"
#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbCheckBox.h"
#include "client/dbwidgets/DbComboBox.h"
#include "client/dbwidgets/DbDateEdit.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/dbwidgets/DbLookupComboBox.h"
#include "client/dbwidgets/DbMemo.h"
#include "client/dbwidgets/DbNumberEdit.h"
#include "client/forms/MnemonicCode.h"
#include "client/session/Dm.h"
#include "client/session/TmpQueries.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/SlotGuard.h"

#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QToolButton>
#include <QUrl>

namespace ko::client {

namespace {

constexpr int LabelWidth = 64;
constexpr int BoxWidth = 130;
// One label-and-box cell plus a 14 px gap: 64 + 130 + 14 = 208.
constexpr int ColumnWidth = LabelWidth + BoxWidth + 14;
constexpr int RowHeight = 26;
constexpr int Columns = 3;
constexpr int PhotoWidth = 132;
constexpr int PhotoHeight = 160;
// 10 + 3 × 208 + 132 + 16 = 782 px: the three columns, the photo and a margin.
constexpr int PageWidth = 10 + Columns * ColumnWidth + PhotoWidth + 16;
// 16 rows of 26 px plus 60 px, that is, 476 px.
constexpr int PageHeight = 16 * RowHeight + 60;

} // namespace

TfrmEmployeeEdit::FileOpener &TfrmEmployeeEdit::PictureOpener()
{
    // A function-local static, so assigning through the returned reference replaces the opener for
    // every later call.
    static FileOpener opener = [](const QString &fileName) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
    };
    return opener;
}

TfrmEmployeeEdit::FileChooser &TfrmEmployeeEdit::PictureChooser()
{
    // Same scheme as PictureOpener: assigning through the reference changes what every later load
    // asks.
    static FileChooser chooser = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                            "all(*.jpg;*.jpeg;*.bmp);;*.jpg;*.jpeg;;*.bmp");
    };
    return chooser;
}

TfrmEmployeeEdit::TfrmEmployeeEdit(QWidget *parent)
    : TfrmComEdit(parent)
{
    setObjectName("frmEmployeeEdit");
    FormCaption = "员工信息";
    TableName = "YG";
    NotNullFields = "BH;XM;BMID";
    RzPageClient->setTabText(0, "基本信息");
    // The client area is the page plus the base form's button column and a margin.
    setClientSize(PageWidth + ButtonColumnWidth + 16, PageHeight + 30);
    DataSource &yg = Data().dataSource("sYg");
    RzDBEdit_ID->bind(&yg, "ID");
    RzDBEdit_ID->hide();

    QWidget *page = TabSheet_JBXX;
    QWidget *previous = nullptr;
    // Puts a caption and a control in cell (column, row): left = 10 + column × 208 and top = 10 +
    // row × 26, so column 1, row 4 gives a label at (218, 117) and a box at (282, 114), 130 wide,
    // or 130 + 2 × 208 = 546 wide when it spans three columns. The tab order is chained in the
    // order of the calls below.
    const auto place
            = [&](QWidget *control, const char *caption, int column, int row, int spanColumns = 1) {
                  const int left = 10 + column * ColumnWidth;
                  const int top = 10 + row * RowHeight;
                  auto *label = new QLabel(QString::fromUtf8(caption), page);
                  label->setGeometry(left, top + 3, LabelWidth, 18);
                  control->setParent(page);
                  control->setGeometry(left + LabelWidth, top,
                                       BoxWidth + (spanColumns - 1) * ColumnWidth, 22);
                  label->setBuddy(control);
                  if (previous)
                      setTabOrder(previous, control);
                  previous = control;
              };
    const auto text
            = [&](const char *field, const char *caption, int column, int row, int span = 1) {
                  auto *edit = new DbEdit;
                  // The object name is the prefix plus the field, e.g. "edBH".
                  edit->setObjectName(QString("ed") + field);
                  edit->bind(&yg, field);
                  place(edit, caption, column, row, span);
                  return edit;
              };
    const auto number = [&](const char *field, const char *caption, int column, int row) {
        auto *edit = new DbNumberEdit;
        edit->setObjectName(QString("ed") + field);
        edit->bind(&yg, field);
        place(edit, caption, column, row);
        return edit;
    };
    const auto date = [&](const char *field, const char *caption, int column, int row) {
        auto *edit = new DbDateEdit;
        edit->setObjectName(QString("de") + field);
        edit->bind(&yg, field);
        place(edit, caption, column, row);
        return edit;
    };
    // A box named after a classification code lists that code's entries when dropped down.
    const auto classBox
            = [&](const char *field, const char *code, const char *caption, int column, int row) {
                  auto *box = new DbComboBox;
                  // The object name is the code, which may differ from the field: ZUANYE lists the
                  // ZY entries.
                  box->setObjectName(code);
                  box->bind(&yg, field);
                  place(box, caption, column, row);
                  return box;
              };
    const auto fixedBox = [&](const char *field, const QStringList &items, const char *caption,
                              int column, int row) {
        auto *box = new DbComboBox;
        box->setObjectName(QString("cb") + field);
        // The fixed items are set before the binding.
        box->replaceItems(items);
        box->bind(&yg, field);
        place(box, caption, column, row);
        return box;
    };

    edBH = text("BH", "编    号", 0, 0);
    edXM = text("XM", "姓    名", 0, 1);
    edS1 = text("S1", "助 记 码", 0, 2);
    cbXB = fixedBox("XB", {"男", "女"}, "性    别", 0, 3);
    // The box stores the chosen department's ID in BMID and shows its MC from the sBm list.
    cbBMID = new DbLookupComboBox;
    cbBMID->setObjectName("cbBMID");
    cbBMID->setListSource(&Data().dataSource("sBm"));
    cbBMID->setKeyField("ID");
    cbBMID->setListField("MC");
    cbBMID->bind(&yg, "BMID");
    place(cbBMID, "部    门", 0, 4);
    // It is narrowed by 24 px so that the 22 px "+" button fits 2 px to its right in the same
    // cell.
    cbBMID->setFixedWidth(BoxWidth - 24);
    btnNewDept = new QToolButton(page);
    btnNewDept->setObjectName("btnNewDept");
    btnNewDept->setText("+");
    btnNewDept->setToolTip("新增部门");
    btnNewDept->setGeometry(cbBMID->geometry().right() + 2, cbBMID->y(), 22, 22);
    classBox("MZ", "MZ", "民    族", 0, 5);
    text("JG", "籍    贯", 0, 6);
    classBox("XL", "XL", "学    历", 0, 7);
    classBox("XLLB", "XLLB", "学历类别", 0, 8);
    classBox("ZUANYE", "ZY", "专    业", 0, 9);
    text("XUEXIAO", "毕业院校", 0, 10);
    date("BYRQ", "毕业时间", 0, 11);
    date("CSRQ", "出生日期", 0, 12);

    classBox("ZW", "ZW", "职    务", 1, 0);
    classBox("JSZC", "JSZC", "技术职称", 1, 1);
    classBox("ZZMM", "ZZMM", "政治面貌", 1, 2);
    classBox("LAIYUAN", "LYLY", "录用来源", 1, 3);
    text("SFZCODE", "身份证号", 1, 4);
    text("ZZ", "现居住地", 1, 5);
    text("LXDH", "联系电话", 1, 6);
    text("MOVEPHONE", "手    机", 1, 7);
    text("GJJ", "手机短号", 1, 8);
    text("PYXS", "座 机 号", 1, 9);
    text("S2", "电子邮件", 1, 10);
    text("DAH", "员工档案号", 1, 11);
    text("GZKH", "工资卡号", 1, 12);

    date("RZRQ", "入职日期", 2, 0);
    date("ZZRQ", "转正日期", 2, 1);
    date("QDRQ", "合同签订", 2, 2);
    date("HTDQSJ", "合同到期", 2, 3);
    number("JBGZ", "基本工资", 2, 4);
    text("YBH", "医 保 号", 2, 5);
    text("SBH", "社 保 号", 2, 6);
    number("DWGL", "本单位工龄", 2, 7);
    number("GL", "工    龄", 2, 8);
    date("LZRQ", "离职日期", 2, 9);
    cbLZLX = fixedBox("LZLX", {"辞职", "辞退", "退休"}, "离职类型", 2, 10);
    text("LZYY", "离职原因", 2, 11);

    // The check boxes share row 13, 110 px apart from where the boxes start, and join the tab
    // chain after the last placed control.
    const auto check = [&](const char *field, const char *caption, int column) {
        auto *box = new DbCheckBox(QString::fromUtf8(caption), page);
        box->setObjectName(QString("chk") + field);
        box->bind(&yg, field);
        box->setGeometry(10 + LabelWidth + column * 110, 10 + 13 * RowHeight, 100, 22);
        setTabOrder(previous, box);
        previous = box;
        return box;
    };
    check("HF", "已 参 保", 0);
    check("YWYBZ", "业 务 员", 1);
    chkLZ = check("LZ", "已 离 职", 2);
    check("CB", "已   婚", 3);
    // Spanning all three columns gives a 546 px wide box.
    text("BZ", "备    注", 0, 14, Columns);
    memoGRJL = new DbMemo;
    memoGRJL->setObjectName("memoGRJL");
    memoGRJL->bind(&yg, "GRJL");
    place(memoGRJL, "个人简历", 0, 15, Columns);
    // The memo is made taller, 46 px, than the 22 px the cell gives it.
    memoGRJL->setFixedHeight(RowHeight + 20);

    // 10 + 3 × 208 = 634: the photo starts just after the third column.
    const int photoLeft = 10 + Columns * ColumnWidth;
    Image1 = new QLabel(page);
    Image1->setObjectName("Image1");
    Image1->setFrameShape(QFrame::Box);
    Image1->setScaledContents(true);
    Image1->setGeometry(photoLeft, 10, PhotoWidth, PhotoHeight);
    // The filter lets a double-click on the photo open it like 放大.
    Image1->installEventFilter(this);
    const auto photoButton = [&](const char *name, const char *caption, int row) {
        auto *button = new QPushButton(QString::fromUtf8(caption), page);
        button->setObjectName(name);
        // The buttons stack 30 px apart under the photo, 20 px in from its sides.
        button->setGeometry(photoLeft + 20, 20 + PhotoHeight + row * 30, PhotoWidth - 40, 24);
        return button;
    };
    btnLoad = photoButton("btnLoad", "上传", 0);
    btnEnlarge = photoButton("btnEnlarge", "放大", 1);
    btnClear = photoButton("btnClear", "清空", 2);

    connect(btnLoad, &QPushButton::clicked, this, guarded(this, &TfrmEmployeeEdit::btnLoadClick));
    connect(btnEnlarge, &QPushButton::clicked, this,
            guarded(this, &TfrmEmployeeEdit::btnEnlargeClick));
    connect(btnClear, &QPushButton::clicked, this, guarded(this, &TfrmEmployeeEdit::btnClearClick));
    connect(btnNewDept, &QToolButton::clicked, this,
            guarded(this, &TfrmEmployeeEdit::btnNewDeptClick));
    connect(edXM, &QLineEdit::editingFinished, this, guarded(this, &TfrmEmployeeEdit::edXMExit));

    // Both datasets use the pYg_Pict provider; the form owns them and hands them to m_blob, which
    // needs them before any Show, Store or Delete.
    m_tmp = Data().NewDataSet("YgPictTmp", "pYg_Pict");
    m_pict = Data().NewDataSet("YgPict", "pYg_Pict");
    m_blob.TableName = "yg_pict";
    m_blob.Tmp = m_tmp.get();
    m_blob.Yg_Pict = m_pict.get();
}

TfrmEmployeeEdit::~TfrmEmployeeEdit() = default;

QString TfrmEmployeeEdit::currentID() const
{
    // An empty id means no current employee; the picture calls below then do nothing.
    if (!EditDataSet || !EditDataSet->isOpen() || EditDataSet->isEmpty())
        return {};
    return QString::fromStdString(EditDataSet->fieldByName("ID").asString());
}

void TfrmEmployeeEdit::showPicture()
{
    // Clearing first means a read that finds nothing leaves an empty frame and an empty m_shown.
    Image1->clear();
    m_shown = {};
    // A new row's number is only a proposal until it is saved: it has no picture yet.
    if (EditDataSet && EditDataSet->state() == DataSetState::Insert)
        return;
    m_shown = m_blob.Show(currentID(), *Image1);
}

void TfrmEmployeeEdit::FormShow()
{
    // The department and employee-class lists are opened before the base show, and only when
    // closed, so an open list is not re-read.
    for (const char *name : {"Bm", "Yglb"}) {
        ClientDataSet &ds = Data().dataSet(name);
        if (!ds.isOpen())
            ds.open();
    }
    TfrmComEdit::FormShow();
    setWindowTitle(FormCaption);
    // A file chosen during an earlier visit must not be stored with whatever record is saved next.
    ChosenFile.clear();
    showPicture();
}

void TfrmEmployeeEdit::dsOnNewRecord(ClientDataSet &dataSet)
{
    TfrmComEdit::dsOnNewRecord(dataSet);
    // The dates are set from today's date in yyyy-MM-dd form, so both start as the day of entry.
    const std::string today = QDate::currentDate().toString("yyyy-MM-dd").toStdString();
    dataSet.fieldByName("RZRQ").setAsDateTime(today);
    dataSet.fieldByName("QDRQ").setAsDateTime(today);
    dataSet.fieldByName("MZ").setAsString("汉族");
    dataSet.fieldByName("XB").setAsString("男");
    // The four yes/no fields start as an explicit false rather than empty.
    for (const char *name : {"YWYBZ", "LZ", "HF", "CB"})
        dataSet.fieldByName(name).setAsBoolean(false);
}

void TfrmEmployeeEdit::dsAfterScroll(ClientDataSet &dataSet)
{
    TfrmComEdit::dsAfterScroll(dataSet);
    // Another row is current, so a pending picture is dropped rather than stored with the wrong
    // employee.
    ChosenFile.clear();
    showPicture();
}

void TfrmEmployeeEdit::sDataChange(Field *field)
{
    TfrmComEdit::sDataChange(field);
    // Only changes made while editing are acted on, not the loading of rows.
    if (!field || !EditDataSet || !EditDataSet->editing())
        return;
    // Fills a name field from the key: an empty key empties the name; otherwise, for BMID 3, it
    // reads "select MC from BM where ID = 3", and a missing row gives an empty name.
    const auto nameInto = [this](const Field &key, const char *table, const char *target) {
        Field &name = EditDataSet->fieldByName(target);
        if (key.isNull()) {
            name.clear();
        } else {
            const Value mc = GetSqlValue("select MC from " + std::string(table)
                                         + " where ID = " + std::to_string(key.asInteger()));
            name.setAsString(mc.isNull() ? std::string() : mc.toText());
        }
    };
    const QString changed = QString::fromStdString(field->fieldName());
    if (changed.compare("BMID", Qt::CaseInsensitive) == 0)
        nameInto(*field, "BM", "aBMMC");
    else if (changed.compare("YGLBID", Qt::CaseInsensitive) == 0)
        nameInto(*field, "YGLB", "aYGLBMC");
}

void TfrmEmployeeEdit::edXMExit()
{
    if (!EditDataSet || !EditDataSet->editing())
        return;
    const QString name = edXM->text().trimmed();
    // The code is derived only when a name is given and the mnemonic box is empty, so a code the
    // user typed is never overwritten.
    if (name.isEmpty() || !edS1->text().trimmed().isEmpty())
        return;
    EditDataSet->fieldByName("S1").setAsString(MnemonicCode(name).trimmed().toStdString());
}

void TfrmEmployeeEdit::MyAfterApplyUpdates()
{
    // The base apply comes first, so a new employee has his ID when the picture is stored.
    TfrmComEdit::MyAfterApplyUpdates();
    if (ChosenFile.isEmpty())
        return;
    // The employee has his number now; the picture follows him.
    m_blob.Store(currentID(), ChosenFile);
    ChosenFile.clear();
    Image1->clear();
    m_shown = {};
    RzPageClient->setCurrentIndex(0);
}

void TfrmEmployeeEdit::btnLoadClick()
{
    const QString file = PictureChooser()(this);
    if (file.isEmpty())
        return;
    QImageReader reader(file);
    // The extension is lower-cased with its dot: "Photo.JPG" gives ".jpg".
    const QString ext = "." + QFileInfo(file).suffix().toLower();
    QPixmap pixmap;
    // Both the extension and the file's contents must pass: a renamed non-image is refused as
    // well.
    if (!TProcBlobObj::IsPictureExt(ext) || !pixmap.convertFromImage(reader.read())) {
        ShowMessageBox("不支持图片格式！", "提示", MessageIcon::Error);
        return;
    }
    Image1->setPixmap(pixmap);
    QFile in(file);
    // When the file cannot be read, m_shown keeps whatever it held before.
    if (in.open(QIODevice::ReadOnly))
        m_shown = {in.readAll(), ext};
    ChosenFile = file;
    // The picture is stored at once only for a row already saved on the server, one neither being
    // inserted nor holding a cached insert, and with an ID; otherwise it waits in ChosenFile until
    // after the save.
    if (EditDataSet && EditDataSet->state() != DataSetState::Insert
        && EditDataSet->updateStatus() != UpdateStatus::Inserted && !currentID().isEmpty())
        m_blob.Store(currentID(), file);
}

void TfrmEmployeeEdit::btnEnlargeClick()
{
    // Nothing has been read or loaded, so there is nothing to open.
    if (m_shown.bytes.isEmpty())
        return;
    // A file of its own each time, private to this user, with the picture's kind in its name
    // so that the desktop picks the right viewer.
    QTemporaryFile file(QDir::tempPath() + "/ko_photo_XXXXXX" + m_shown.ext);
    // The file must outlive this object, because the viewer opens it after the method returns.
    file.setAutoRemove(false);
    // A short write counts as a failure, just like a failed open.
    if (!file.open() || file.write(m_shown.bytes) != m_shown.bytes.size()) {
        ShowMessageBox("保存图片失败！", "提示", MessageIcon::Error);
        return;
    }
    file.close();
    EnlargedFile = file.fileName();
    PictureOpener()(EnlargedFile);
}

void TfrmEmployeeEdit::btnClearClick()
{
    const QString id = currentID();
    if (id.isEmpty())
        return;
    // Only a Yes answer deletes the stored picture.
    if (ShowMessageBox("确实要删除图片吗？", "询问", MessageIcon::Question, MessageButtons::YesNo)
        != MessageAnswer::Yes)
        return;
    m_blob.Delete(id);
    ChosenFile.clear();
    Image1->clear();
    m_shown = {};
}

void TfrmEmployeeEdit::btnNewDeptClick()
{
    OpenDepartFrm();
    ClientDataSet &bm = Data().dataSet("Bm");
    // Reopening makes the department list re-read, so a department just added can be picked.
    bm.close();
    bm.open();
}

bool TfrmEmployeeEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonDblClick) {
        runGuarded([this] { btnEnlargeClick(); });
        // The double-click is consumed here; every other event goes to the base filter.
        return true;
    }
    return TfrmComEdit::eventFilter(watched, event);
}

} // namespace ko::client
