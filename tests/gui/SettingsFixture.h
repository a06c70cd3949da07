#pragma once

#include "LibraryFixture.h"
#include "Platform/Fake/FakeFrontApplicationService.h"
#include "Platform/Fake/FakeInputAccessService.h"
#include "Platform/Fake/FakeKeyboardLayoutService.h"
#include "Settings/SettingsView.h"
#include "UI/AppearanceSettings.h"
#include "UI/ApplicationAppearance.h"
#include "UI/InkSwitch.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

// A settings page on a library in a temporary file, with the platform's fakes, in English and
// the light look. The page's questions and file panels are answered by the test.
class SettingsFixture : public LibraryFixture
{
protected:
    SettingsFixture()
        : appearance(defaults())
    {
        ApplicationAppearance::instance()->setForced(ApplicationAppearance::Forced::light);
        layout.setKeyName(0, QStringLiteral("a"));
        layout.setKeyName(1, QStringLiteral("s"));
        layout.setKeyName(40, QStringLiteral("k"));
        layout.setKeyName(44, QStringLiteral("/"));
        layout.setKeyName(35, QStringLiteral("p"));
    }

    ~SettingsFixture() override
    {
        page.reset();
        ApplicationAppearance::instance()->setForced(ApplicationAppearance::Forced::none);
    }

    SettingsView::Services services()
    {
        return {pageStore ? *pageStore : store, loc, appearance, layout, &access, nullptr, &windows,
                QStringLiteral("/usr/bin/ortix")};
    }

    // The page in a shown window of a fixed size; prompts answered by the fields below.
    SettingsView &open(SettingsTab tab)
    {
        page = std::make_unique<SettingsView>(services(), [this] { ++backs; }, tab);
        SettingsView::Prompts &prompts = page->prompts();
        prompts.openJson = [this](QWidget *, const QString &, const QString &) { return openAnswer; };
        prompts.saveJson = [this](QWidget *, const QString &, const QString &proposed, const QString &folder) {
            proposedNames.append(proposed);
            proposedFolders.append(folder);
            return saveAnswer;
        };
        prompts.confirm = [this](QWidget *, const QString &title, const QString &body, const QString &, const QString &) {
            confirmations.append(title + QLatin1Char('\n') + body);
            return confirmAnswer;
        };
        prompts.reveal = [this](const QString &path) { revealed.append(path); };
        prompts.open = [this](const QString &path) { opened.append(path); };
        prompts.beep = [this] { ++beeps; };
        page->resize(900, 700);
        page->show();
        page->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(page.get()));
        QCoreApplication::processEvents();
        return *page;
    }

    template <typename T = QWidget>
    T *find(const QString &name) const
    {
        return page->findChild<T *>(name);
    }

    // Clicks a control as the user does.
    void click(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        QCoreApplication::processEvents();
    }

    void clickButton(const QString &name)
    {
        QPushButton *button = find<QPushButton>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        click(button);
    }

    QString labelText(const QString &name) const
    {
        const QLabel *label = find<QLabel>(name);
        return label ? label->text() : QString();
    }

    AppearanceSettings appearance;
    Platform::FakeKeyboardLayoutService layout;
    Platform::FakeInputAccessService access;
    Platform::FakeFrontApplicationService windows;
    // The library the page shows, when a test needs another than `store`.
    Store *pageStore = nullptr;
    std::unique_ptr<SettingsView> page;
    int backs = 0;
    int beeps = 0;
    std::optional<QString> openAnswer;
    std::optional<QString> saveAnswer;
    bool confirmAnswer = true;
    QStringList proposedNames;
    QStringList proposedFolders;
    QStringList confirmations;
    QStringList revealed;
    QStringList opened;
};
