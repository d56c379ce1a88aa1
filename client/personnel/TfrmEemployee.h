#pragma once

#include "client/forms/TfrmComJbzl.h"

#include <memory>

class QButtonGroup;
class QRadioButton;

namespace ko::client {

class TstDBTree;

/// The employee list, narrowed to the departments the user may see, with the department tree
/// on the left and the on-job filter in the header.
class TfrmEemployee : public TfrmComJbzl
{
    Q_OBJECT
public:
    explicit TfrmEemployee(QWidget *parent = nullptr);
    ~TfrmEemployee() override;

    QLabel *LabelView = nullptr;
    QRadioButton *rbAll = nullptr;
    QRadioButton *rbOnJob = nullptr;
    QRadioButton *rbLeft = nullptr;
    TstDBTree *DeptTree = nullptr;

    void LoadEditForm(const QString &mode) override;
    void OpenDataSet() override;
    /// The employee columns the list selects: all but the pictures.
    static QString ListColumns();
    /// The list query with `condition` after the department join.
    static QString ListQuery(const QString &deptTable, const QString &condition);
    /// The condition of the on-job choice (0 全部, 1 在职, 2 离职).
    static QString JobFilter(int choice);

protected:
    void FormShow() override;
    void FormClose() override;
    void SetTreeParam() override;
    void TreeClick(bool wholeTree) override;
    void aDelExecute() override;

private:
    void jobChoiceChanged();
    int jobChoice() const;

    QButtonGroup *m_jobChoice = nullptr;
    std::unique_ptr<ClientDataSet> m_depts;
    DataSource *m_deptSource = nullptr;
};

} // namespace ko::client
