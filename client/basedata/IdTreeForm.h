#pragma once

#include "client/forms/TTreeModelFrm.h"

#include <memory>

namespace ko::client {

class DbButtonEdit;
class DbCheckBox;
class DbEdit;

/// The tree windows whose rows carry a typed number `ID` and a name `MC` (departments and
/// regions): the number is checked for clashes, the parent is picked from the tree, the first
/// row is the root, and a row still referenced elsewhere is neither deleted nor renumbered.
class IdTreeForm : public TTreeModelFrm
{
    Q_OBJECT

public:
    /// What differs between the windows.
    struct Kind
    {
        const char *objectName;
        const char *caption;
        const char *table;
        const char *provider;
        /// The parent picker's kind and the reference check's kind.
        const char *pickerKind;
        const char *referenceKind;
        const char *codeCaption;
        const char *nameCaption;
        const char *parentCaption;
        /// The text a clashing number is refused with.
        const char *clashMessage;
    };

    IdTreeForm(const Kind &kind, const QString &commandText, QWidget *parent = nullptr);
    ~IdTreeForm() override;

    DbEdit *edNo = nullptr;
    DbEdit *edName = nullptr;
    DbButtonEdit *RzDBButtonEdit1 = nullptr;
    DbCheckBox *cbZT = nullptr;

    /// The parent picker's button: picks a parent for the current row.
    void pickParent();

protected:
    void dsAfterInsert(ClientDataSet &dataSet) override;
    void dsBeforePost(ClientDataSet &dataSet) override;
    bool mayDelete() override;
    QWidget *keyEdit() const override;

private:
    void buildDetails();
    void setUpColumns();
    void refuseNumberClash(ClientDataSet &dataSet);

    const Kind &m_kind;
    std::unique_ptr<ClientDataSet> m_master;
};

} // namespace ko::client
