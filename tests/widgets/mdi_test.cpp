// ShowMDIForm: one window per class and caption, restored from minimised.
#include "widgets/mdi.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <gtest/gtest.h>

namespace
{

class BaseForm : public QWidget
{
};
class DerivedForm : public BaseForm
{
};
class OtherForm : public QWidget
{
};

TEST(ShowMDIForm, FindsTheOpenWindowOfTheClassRestoresItAndMakesNoSecond)
{
    QMainWindow main;
    auto *area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(800, 600);
    main.show();
    int made = 0;
    auto makeDerived = [&] {
        ++made;
        return new DerivedForm;
    };
    BaseForm *first =
        ShowMDIForm<BaseForm>(area, QStringLiteral("Zboží"), true, std::function<BaseForm *()>(makeDerived));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Zboží"));
    EXPECT_EQ(made, 1);

    QMdiSubWindow *sub = MdiSubWindowOf(first);
    ASSERT_NE(sub, nullptr);
    sub->showMinimized();
    ASSERT_TRUE(sub->isMinimized());
    // A class derived from the asked one counts; the restore flag un-minimises.
    BaseForm *again =
        ShowMDIForm<BaseForm>(area, QStringLiteral("Zboží"), true, std::function<BaseForm *()>(makeDerived));
    EXPECT_EQ(again, first);
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(sub->isMinimized());
    EXPECT_EQ(area->subWindowList().size(), 1);
    EXPECT_EQ(area->activeSubWindow(), sub);

    // Without the flag a minimised window stays minimised.
    sub->showMinimized();
    ShowMDIForm<BaseForm>(area, QStringLiteral("Zboží"), false, std::function<BaseForm *()>(makeDerived));
    EXPECT_TRUE(sub->isMinimized());

    // Another caption (exact match only) or another class makes a new window.
    ShowMDIForm<BaseForm>(area, QStringLiteral("zboží"), true, std::function<BaseForm *()>(makeDerived));
    EXPECT_EQ(made, 2);
    ShowMDIForm<OtherForm>(area, QString(), true, std::function<OtherForm *()>([] { return new OtherForm; }));
    EXPECT_EQ(area->subWindowList().size(), 3);
    // No caption given: the first of the class.
    EXPECT_EQ(ShowMDIForm<DerivedForm>(area, QString(), true,
                                       std::function<DerivedForm *()>([&] { return makeDerived(); })),
              first);
    EXPECT_EQ(FindMDIForm<OtherForm>(area) != nullptr, true);
}

TEST(ShowMDIForm, AWindowThatAsksForMaximisedOpensMaximised)
{
    QMdiArea area;
    area.resize(600, 400);
    area.show();
    QWidget *w = ShowMDIForm<QWidget>(&area, QString(), true, std::function<QWidget *()>([] {
        auto *form = new QWidget;
        form->setWindowState(Qt::WindowMaximized);
        return form;
    }));
    EXPECT_TRUE(MdiSubWindowOf(w)->isMaximized());
}

} // namespace
