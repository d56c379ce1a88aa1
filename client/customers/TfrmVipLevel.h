#pragma once

#include "client/forms/TfrmComLbzl.h"

namespace ko::client {

/// The list of member levels (the discount levels customers and members are given), with
/// their edit window. A level still given to a customer or a member is not deleted.
class TfrmVipLevel : public TfrmComLbzl
{
    Q_OBJECT
public:
    explicit TfrmVipLevel(QWidget *parent = nullptr);

    void LoadEditForm(const QString &mode) override;

protected:
    void FormShow() override;
    void aDelExecute() override;
};

} // namespace ko::client
