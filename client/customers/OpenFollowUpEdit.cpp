/*
 * Picks and opens the follow-up edit window that belongs to a tab caption. A fixed table pairs
 * each caption with a factory for its form class. openFollowUpEdit finds the matching entry and
 * checks that the request makes sense for its mode. It then creates the form, gives it the table
 * and caption, and returns what ShowEdit returns. The form is held by a unique_ptr and destroyed
 * when the function returns.
 */
#include "client/customers/OpenFollowUpEdit.h"

#include "client/customers/TfrmCrm_CustVisitEdit.h"
#include "client/customers/TfrmCrm_Custgj.h"
#include "client/customers/TfrmCrm_HeTong.h"
#include "client/customers/TfrmCrm_LinkManEdit.h"
#include "client/customers/TfrmCrm_SaleChance.h"
#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/widgets/MessageBox.h"
#include "shared/Error.h"

#include <memory>

namespace ko::client {

namespace {

template<class Form>
std::unique_ptr<FollowUpEdit> make(QWidget *owner)
{
    return std::make_unique<Form>(owner);
}

struct FormForTab
{
    const char *caption;
    std::unique_ptr<FollowUpEdit> (*create)(QWidget *);
};

const FormForTab formsForTabs[] = {
        {"联系人", &make<TfrmCrm_LinkManEdit>},  {"售后回访", &make<TfrmCrm_CustVisitEdit>},
        {"客户跟进", &make<TfrmCrm_Custgj>},     {"合同管理", &make<TfrmCrm_HeTong>},
        {"销售机会", &make<TfrmCrm_SaleChance>},
};

bool adding(const QString &mode)
{
    // "A" counts as adding just as "I" does; any other mode edits.
    return mode == "I" || mode == "A";
}

} // namespace

int openFollowUpEdit(QWidget *owner, const FollowUpEditRequest &request, DataSource &source)
{
    const FormForTab *entry = nullptr;
    // The loop does not stop at a match; the captions are distinct, so at most one entry matches.
    for (const FormForTab &f : formsForTabs)
        if (request.caption == QString::fromUtf8(f.caption))
            entry = &f;
    if (!entry)
        throw Error("No follow-up edit window for the tab '" + request.caption.toStdString() + "'");

    if (adding(request.mode)) {
        if (request.customerId.isEmpty()) {
            ShowMessageBox("请先选择一个客户，再增加【" + request.caption + "】记录！", "提示",
                           MessageIcon::Warning);
            return 0;
        }
    } else {
        const ClientDataSet *records = source.dataSet();
        // Editing with no dataset, a closed one or one without rows returns 0 silently, with no
        // message to the user.
        if (!records || !records->isOpen() || records->isEmpty())
            return 0;
    }

    std::unique_ptr<FollowUpEdit> form = entry->create(owner);
    form->TableName = request.table;
    form->FormCaption = request.caption;
    return form->ShowEdit(request.mode, &source,
                          FollowUpEdit::CustomerParams(request.customerId, request.customerName));
}

} // namespace ko::client
