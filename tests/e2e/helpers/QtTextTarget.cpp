// A Qt text edit for the end-to-end tests to type into, driven through its standard input one line
// at a time: "text" answers "@@ok " and the hex of the edit's text in UTF-8, "clear" empties it,
// "busy" blocks the event loop for 3 s from 100 ms on, as a program busy with work does.

#include <QApplication>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextEdit edit;
    edit.setWindowTitle(QStringLiteral("ortix-qt-target"));
    edit.setAcceptRichText(false);
    edit.resize(400, 200);
    edit.show();
    edit.activateWindow();
    edit.setFocus();

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[256];
        const ssize_t count = read(STDIN_FILENO, chunk, sizeof chunk);
        if (count <= 0) {
            app.quit();
            return;
        }
        pending.append(chunk, count);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            QByteArray answer = "@@ok ";
            if (command == "text")
                answer += edit.toPlainText().toUtf8().toHex();
            else if (command == "clear")
                edit.clear();
            else if (command == "busy")
                QTimer::singleShot(100, [] { QThread::sleep(3); });
            else
                answer = "@@error";
            std::printf("%s\n", answer.constData());
            std::fflush(stdout);
        }
    });
    return app.exec();
}
