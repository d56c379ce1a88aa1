/*
 * Edits a tree-shaped table of ID, ParentCode and MC rows, set up by a Kind that supplies the
 * provider, table, captions, reference and picker kinds, and clash message. The constructor opens
 * the master dataset through the data module and binds it to dsMast, the grid columns and the
 * detail page. Before a post, ID and MC are required, a referenced key may not change, and the
 * table is queried for another row with the same ID. Deletion refuses the root and referenced
 * rows. A parent is chosen only through the picker dialog, which writes both ParentCode and
 * ParentName.
 */
#include "client/basedata/IdTreeForm.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbButtonEdit.h"
#include "client/dbwidgets/DbCheckBox.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/TstDBTree.h"
#include "client/forms/TSearchItemTypeFrm.h"
#include "client/session/Dm.h"
#include "client/session/NetCardInfo.h"
#include "client/session/ReferenceCheck.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/ModalForms.h"
#include "client/widgets/SilentAbort.h"
#include "client/widgets/SlotGuard.h"

#include <QGridLayout>
#include <QLabel>

namespace ko::client {

IdTreeForm::IdTreeForm(const Kind &kind, const QString &commandText, QWidget *parent)
    : TTreeModelFrm(parent)
    , m_kind(kind)
    , m_master(Data().NewDataSet("Depart", kind.provider, commandText.toStdString()))
{
    setObjectName(kind.objectName);
    setWindowTitle(kind.caption);
    TableName = kind.table;
    stDBTree1->zncDataInfo = {"ID", "ParentCode", "MC", "MC"};
    m_master->fieldByName("ID").setDisplayLabel(kind.codeCaption);
    m_master->fieldByName("MC").setDisplayLabel(kind.nameCaption);
    dsMast->setDataSet(m_master.get());
    setUpColumns();
    buildDetails();
}

IdTreeForm::~IdTreeForm()
{
    // The data source lets go of the master dataset before the members, the dataset among them,
    // are destroyed.
    dsMast->setDataSet(nullptr);
}

void IdTreeForm::setUpColumns()
{
    DBGrid1->addColumn("ID", m_kind.codeCaption, 80);
    DBGrid1->addColumn("MC", m_kind.nameCaption, 160);
    DBGrid1->addColumn("ParentName", m_kind.parentCaption, 160);
    DBGrid1->addColumn("ZT", "非使用中", 70);
}

void IdTreeForm::buildDetails()
{
    auto *grid = new QGridLayout(TabSheetZL);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setVerticalSpacing(12);
    // Each row pairs a label ending in a full-width colon, and made the control's buddy, with the
    // control in the second column.
    const auto row = [&](int at, const char *caption, QWidget *control) {
        auto *label = new QLabel(QString::fromUtf8(caption) + "：", TabSheetZL);
        label->setBuddy(control);
        grid->addWidget(label, at, 0);
        grid->addWidget(control, at, 1);
    };
    edNo = new DbEdit(TabSheetZL);
    edNo->setObjectName("edNo");
    edNo->bind(dsMast, "ID");
    edName = new DbEdit(TabSheetZL);
    edName->setObjectName("edName");
    edName->bind(dsMast, "MC");
    RzDBButtonEdit1 = new DbButtonEdit(TabSheetZL);
    RzDBButtonEdit1->setObjectName("RzDBButtonEdit1");
    RzDBButtonEdit1->bind(dsMast, "ParentName");
    // The parent is only ever picked from the tree, never typed.
    RzDBButtonEdit1->setControlReadOnly(true);
    cbZT = new DbCheckBox("非使用中", TabSheetZL);
    cbZT->setObjectName("cbZT");
    cbZT->bind(dsMast, "ZT");
    row(0, m_kind.codeCaption, edNo);
    row(1, m_kind.nameCaption, edName);
    row(2, m_kind.parentCaption, RzDBButtonEdit1);
    grid->addWidget(cbZT, 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
    connect(RzDBButtonEdit1, &DbButtonEdit::buttonClicked, this,
            guarded(this, &IdTreeForm::pickParent));
}

QWidget *IdTreeForm::keyEdit() const
{
    return edNo;
}

void IdTreeForm::dsAfterInsert(ClientDataSet &ds)
{
    TTreeModelFrm::dsAfterInsert(ds);
    // A new record's number is enabled for entry, while focus goes to the name.
    edNo->setEnabled(true);
    edName->setFocus();
}

void IdTreeForm::dsBeforePost(ClientDataSet &ds)
{
    requireFields({"ID", "MC"});
    refuseReferencedKeyChange(m_kind.referenceKind);
    refuseNumberClash(ds);
}

void IdTreeForm::refuseNumberClash(ClientDataSet &ds)
{
    const std::string id = ds.fieldByName("ID").asString();
    ClientDataSet &tmpl = Data().Tmpl();
    tmpl.close();
    // Any row found has this ID; it is a clash only when that ID differs from the remembered key.
    // Editing record 5 without changing its ID finds "5", equal to the remembered key, so the post
    // goes on; changing it to 7 when 7 exists finds "7" ≠ "5" and the post is stopped.
    tmpl.setCommandText("select ID from " + std::string(m_kind.table) + " where 1=1 and ID =  " + id
                        + " ");
    tmpl.open();
    bool clash = false;
    for (tmpl.first(); !tmpl.eof() && !clash; tmpl.next())
        clash = QString::fromStdString(tmpl.fieldByName("ID").asString()) != RememberedKey();
    // The shared Tmpl dataset is left closed for its next user.
    tmpl.close();
    if (!clash)
        return;
    ShowMessageBox(m_kind.clashMessage, NetCardInfo().AppTitle, MessageIcon::Warning);
    edNo->setFocus();
    // Abort stops the post after the warning, with focus on the number.
    Abort();
}

bool IdTreeForm::mayDelete()
{
    if (master().isEmpty())
        return true;
    const std::string id = master().fieldByName("ID").asString();
    // ID "1" is treated as the tree's root and is never deleted.
    if (id == "1") {
        ShowMessageBox("根节点不能删除！", NetCardInfo().AppTitle, MessageIcon::Warning);
        return false;
    }
    return !IsReferenced(m_kind.referenceKind, id);
}

void IdTreeForm::pickParent()
{
    ClientDataSet &ds = master();
    TSearchItemTypeFrm picker(this);
    picker.SetSearchType(m_kind.pickerKind,
                         QString::fromStdString(ds.fieldByName("ID").asString()));
    if (!ExecModalForm(picker))
        return;
    // Picking a parent puts a browsing record into edit mode first.
    if (!ds.editing())
        ds.edit();
    Field &parentCode = ds.fieldByName("ParentCode");
    // An empty choice clears ParentCode to null instead of storing an empty string.
    picker.ChosenKey.isEmpty() ? parentCode.setValue(Value())
                               : parentCode.setAsString(picker.ChosenKey.toStdString());
    ds.fieldByName("ParentName").setAsString(picker.ChosenName.toStdString());
}

} // namespace ko::client
