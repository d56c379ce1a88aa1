#pragma once

#include "client/forms/TTreeModelFrm.h"

#include <memory>

class QTreeWidgetItem;

namespace ko::client {

class DbButtonEdit;
class DbEdit;

/// 基本资料: the groups, categories and values of the base-data classifications. Values are
/// added under a category; the categories themselves are fixed.
class TPub_ProjectFrm : public TTreeModelFrm
{
    Q_OBJECT

public:
    /// The hint that opens the window on the customer group.
    static constexpr const char *CustomerHint = "kh";
    static constexpr const char *CustomerGroup = "客户管理";

    explicit TPub_ProjectFrm(QWidget *parent = nullptr);
    ~TPub_ProjectFrm() override;

    DbEdit *edName = nullptr;
    DbButtonEdit *edParent = nullptr;

    /// Depth of a node: 0 the root, 1 a group, 2 a category, 3 a value.
    static int NodeLevel(const QTreeWidgetItem *node);

protected:
    QString KeyFieldName() const override;
    QString NameFieldName() const override;
    void FormShow() override;
    bool mayInsert() override;
    void dsBeforePost(ClientDataSet &dataSet) override;
    bool mayDelete() override;

private:
    void buildDetails();
    void refuseNameClash(ClientDataSet &dataSet);

    std::unique_ptr<ClientDataSet> m_master;
};

} // namespace ko::client
