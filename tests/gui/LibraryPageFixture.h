#pragma once

#include "Expansion/KeyboardAccessMonitor.h"
#include "LibraryFixture.h"
#include "Library/SnippetsTab.h"
#include "Platform/Fake/FakeInputAccessService.h"
#include "UI/AppearanceSettings.h"
#include "UI/MainWindowState.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

// The library page's shared objects on a temporary library, with the interface in English and
// keyboard access granted unless a test takes it away.
class LibraryPageFixture : public LibraryFixture
{
protected:
    LibraryPageFixture()
        : appearance(defaults())
        , monitor(access, loc, QDBusConnection(QStringLiteral("ortix.test.nobus")))
    {
        loc.setLanguage(AppLanguage::en);
    }

    // Answers the next application-modal question: types `text` into its field when given, then
    // presses its confirming or its cancel button. The question's texts are kept for the test.
    void answerNextAlert(bool confirm, const std::optional<QString> &text = std::nullopt)
    {
        QTimer::singleShot(0, [this, confirm, text] {
            // The question on screen now (other suites may leave windows of their own around).
            QMessageBox *box = nullptr;
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (window->isVisible() && window->objectName() == QStringLiteral("libraryAlert"))
                    box = qobject_cast<QMessageBox *>(window);
            }
            if (!box)
                return;
            alertText = box->text();
            alertInformative = box->informativeText();
            if (text) {
                auto *field = box->findChild<QLineEdit *>(QStringLiteral("alertField"));
                if (field)
                    field->setText(*text);
            }
            box->findChild<QPushButton *>(confirm ? QStringLiteral("confirm") : QStringLiteral("cancel"))->click();
        });
    }

    AppearanceSettings appearance;
    MainWindowState windowState;
    Platform::FakeInputAccessService access;
    KeyboardAccessMonitor monitor;
    QString alertText;
    QString alertInformative;
};
