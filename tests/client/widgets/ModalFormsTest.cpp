/*
 * Tests ShowModalForm, ShowModalFormWithHint and ModalFormScript with a probe dialog. The dialog
 * writes into static fields what override cursor and FormHint it sees in its constructor and in
 * showEvent, and each test reads those fields after the modal call returns. A ModalFormScript on
 * the stack runs its callback on every dialog that is shown, so the tests can press OK, reject,
 * leave the dialog open or open a nested dialog. The statics persist across tests, so a test
 * resets any field it compares that the constructor does not rewrite.
 */
#include "client/widgets/ModalForms.h"
#include "client/widgets/ModalFormScript.h"
#include "tests/client/QStringPrinter.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

namespace ko::client {
namespace {

// Notes what it saw of the cursor and its hint at creation and when shown.
class ProbeForm : public QDialog
{
public:
    // Runs inside the modal helper, so it records whether a wait cursor was set at that point and
    // what FormHint returns before showing.
    ProbeForm()
    {
        setObjectName("ProbeForm");
        // Counts live instances: tests expect 0 after the helper returns, which proves the dialog
        // was destroyed, and the nested test tells the outer dialog (1) from the inner one (2).
        ++alive;
        createdWithHourglass = QApplication::overrideCursor() != nullptr
                               && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        hintAtCreation = FormHint(this);
        auto *ok = new QPushButton("OK", this);
        ok->setObjectName("btnOk");
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }
    ~ProbeForm() override { --alive; }

    // The fields are static because the dialog is created and destroyed inside the helper, so they
    // can only be read after it returns.
    static inline int alive = 0;
    static inline bool createdWithHourglass = false;
    static inline QString hintAtCreation;
    // Optional, so that "never shown" (nullopt) differs from "shown with no override cursor"
    // (false).
    static inline std::optional<bool> shownWithOverrideCursor;
    static inline QString hintWhenShown;

protected:
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        // Recorded after the base handler, that is, once the dialog is becoming visible.
        shownWithOverrideCursor = QApplication::overrideCursor() != nullptr;
        hintWhenShown = FormHint(this);
    }
};

// LeaveOpen makes the callback do nothing, so the dialog is still open afterwards and the script
// cancels it; that shows in cancelled().
enum class Action { PressOk, Reject, LeaveOpen };

struct ModalCase
{
    Action action;
    bool expected;
    int cancelledByScript;
};

class ShowModalFormTest : public ::testing::TestWithParam<ModalCase>
{};

TEST_P(ShowModalFormTest, TrueExactlyWhenClosedWithOk)
{
    const ModalCase c = GetParam();
    // Reset because the static keeps the value from the previous parameter case.
    ProbeForm::shownWithOverrideCursor.reset();
    bool visibleInAction = false;
    ModalFormScript script([&](QDialog &form) {
        // Proves the callback runs after the form is shown, not before.
        visibleInAction = form.isVisible();
        if (c.action == Action::PressOk)
            form.findChild<QPushButton *>("btnOk")->click();
        else if (c.action == Action::Reject)
            form.reject();
    });
    EXPECT_EQ(ShowModalFormWithHint<ProbeForm>("kh"), c.expected);
    EXPECT_TRUE(visibleInAction);
    EXPECT_EQ(script.shown(), std::vector<QString>{"ProbeForm"});
    EXPECT_EQ(script.cancelled(), c.cancelledByScript);
    EXPECT_EQ(ProbeForm::alive, 0) << "the window is destroyed after it closes";
    // The hourglass is on while the form is constructed, gone once it is shown, and not left
    // behind after return.
    EXPECT_TRUE(ProbeForm::createdWithHourglass);
    EXPECT_EQ(ProbeForm::shownWithOverrideCursor, std::optional<bool>(false));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// OK gives true with nothing cancelled, Reject gives false, and doing nothing gives false with one
// dialog cancelled by the script.
INSTANTIATE_TEST_SUITE_P(Actions, ShowModalFormTest,
                         ::testing::Values(ModalCase{Action::PressOk, true, 0},
                                           ModalCase{Action::Reject, false, 0},
                                           ModalCase{Action::LeaveOpen, false, 1}));

TEST(ModalFormHintTest, HintIsSetAfterCreationAndBeforeShowing)
{
    struct Case
    {
        bool withHint;
        QString hint;
    };
    for (const Case &c : {Case{true, "kh"}, Case{true, "about"}, Case{false, ""}}) {
        ModalFormScript script([](QDialog &form) { form.accept(); });
        // Seeded with a non-empty value, so that the empty expected hint of the third case proves
        // showEvent overwrote it.
        ProbeForm::hintWhenShown = "unset";
        const bool ok = c.withHint ? ShowModalFormWithHint<ProbeForm>(c.hint)
                                   : ShowModalForm<ProbeForm>();
        EXPECT_TRUE(ok);
        // Empty in every case: the hint is applied after construction but before the dialog is
        // shown.
        EXPECT_EQ(ProbeForm::hintAtCreation, "");
        EXPECT_EQ(ProbeForm::hintWhenShown, c.hint);
    }
}

TEST(ModalFormScriptTest, NestedWindowsAreScriptedToo)
{
    std::vector<QString> order;
    // The same callback handles the outer dialog and the inner one; ProbeForm::alive is 1 for the
    // outer and 2 for the inner.
    ModalFormScript script([&](QDialog &form) {
        order.push_back(form.objectName() + "#" + QString::number(ProbeForm::alive));
        if (ProbeForm::alive == 1) {
            // Opens a nested modal from inside the outer dialog's callback; the inner dialog is
            // accepted by this same callback before the outer one is accepted.
            EXPECT_TRUE(ShowModalForm<ProbeForm>());
        }
        form.accept();
    });
    EXPECT_TRUE(ShowModalForm<ProbeForm>());
    EXPECT_EQ(order, (std::vector<QString>{"ProbeForm#1", "ProbeForm#2"}));
    EXPECT_EQ(ProbeForm::alive, 0);
}

} // namespace
} // namespace ko::client
