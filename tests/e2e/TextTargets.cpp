#include "TextTargets.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>
#include <utility>

namespace E2e {

TkTextTarget::TkTextTarget(std::unique_ptr<X11Test::TkTarget> tk)
    : m_tk(std::move(tk))
{
    m_tk->eval(QStringLiteral("bind .t <Escape> {.t insert insert <ESC>}; set _ ok"));
}

bool TkTextTarget::clear()
{
    return m_tk->eval(QStringLiteral(".t delete 1.0 end; set _ ok")).has_value();
}

namespace {

// GTK 3 and Qt targets answer "text" and "clear" on their standard input.
class LineTarget final : public TextTarget {
public:
    static std::unique_ptr<LineTarget> start(const QString &program, const QStringList &arguments)
    {
        auto target = std::unique_ptr<LineTarget>(new LineTarget);
        target->m_process.start(program, arguments);
        if (!target->m_process.waitForStarted())
            return nullptr;
        return target;
    }
    ~LineTarget() override
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(2000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
    QString text() override { return ask("text").value_or(QStringLiteral("<no answer>")); }
    bool clear() override { return ask("clear").has_value(); }
    bool isFront(const Platform::FrontApplication &front) const override
    {
        return front.pid == qint32(m_process.processId());
    }
    qint64 pid() const override { return m_process.processId(); }
    // The Qt target blocks its event loop on "busy"; the GTK one does not answer it.
    bool makeBusy() override { return ask("busy").has_value(); }

private:
    LineTarget() = default;

    std::optional<QString> ask(const QByteArray &command)
    {
        m_process.write(command + '\n');
        std::optional<QString> result;
        // The event loop runs meanwhile: the target may be fetching a paste from the runtime.
        X11Test::waitFor(
            [&] {
                while (!result && m_process.canReadLine()) {
                    const QByteArray line = m_process.readLine().trimmed();
                    if (line.startsWith("@@ok"))
                        result = QString::fromUtf8(QByteArray::fromHex(line.mid(5)));
                }
                return result.has_value() || m_process.state() == QProcess::NotRunning;
            },
            10'000);
        return result;
    }

    QProcess m_process;
};

const QString gtkTextView = QStringLiteral(
    "import gi, sys\n"
    "gi.require_version('Gtk', '3.0')\n"
    "from gi.repository import GLib, Gtk\n"
    "GLib.set_prgname('ortixgtk')\n"
    "w = Gtk.Window(title='ortix-gtk-target'); w.set_default_size(400, 200)\n"
    "view = Gtk.TextView(); w.add(view); w.show_all(); view.grab_focus()\n"
    "def command(source, condition):\n"
    "    line = sys.stdin.readline()\n"
    "    if not line:\n"
    "        Gtk.main_quit(); return False\n"
    "    buffer = view.get_buffer()\n"
    "    if line.strip() == 'clear':\n"
    "        buffer.set_text(''); print('@@ok ', flush=True)\n"
    "    else:\n"
    "        text = buffer.get_text(buffer.get_start_iter(), buffer.get_end_iter(), True)\n"
    "        print('@@ok ' + text.encode('utf-8').hex(), flush=True)\n"
    "    return True\n"
    "GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, command)\n"
    "Gtk.main()\n");

// A terminal emulator as it comes installed (xterm, urxvt), running a program that reads its
// terminal raw and keeps the line as a user sees it: each byte as typed, a BackSpace (DEL or ^H)
// taking back the last character. The line goes to a file after every change; a "clear" file asks
// it to start again.
const QString rawLineReader = QStringLiteral(
    "import os, select, sys, tty\n"
    "folder = sys.argv[1]\n"
    "line, pending = '', b''\n"
    "def keep():\n"
    "    with open(folder + '/line.tmp', 'w', encoding='utf-8') as f: f.write(line)\n"
    "    os.replace(folder + '/line.tmp', folder + '/line')\n"
    "tty.setraw(0)\n"
    "keep()\n"
    "while True:\n"
    "    ready, _, _ = select.select([0], [], [], 0.02)\n"
    "    if os.path.exists(folder + '/clear'):\n"
    "        line, pending = '', b''; keep(); os.remove(folder + '/clear')\n"
    "    if not ready: continue\n"
    "    for byte in os.read(0, 4096):\n"
    "        if byte in (0x7f, 0x08):\n"
    "            pending = b''; line = line[:-1]\n"
    "        else:\n"
    "            pending += bytes([byte])\n"
    "            try: line += pending.decode('utf-8'); pending = b''\n"
    "            except UnicodeDecodeError: pass\n"
    "    keep()\n");

class TerminalTarget final : public TextTarget {
public:
    // `program`: the emulator ("xterm", "urxvt"); `windowClass`: its WM_CLASS class.
    static std::unique_ptr<TerminalTarget> start(const QString &program, const QString &windowClass)
    {
        auto target = std::unique_ptr<TerminalTarget>(new TerminalTarget);
        if (!target->m_files.isValid())
            return nullptr;
        target->m_windowClass = windowClass;
        target->m_process.start(program,
                                {QStringLiteral("-e"), QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"),
                                 rawLineReader, target->m_files.path()});
        if (!target->m_process.waitForStarted())
            return nullptr;
        // Reading once its line file is there.
        if (!X11Test::waitFor([&] { return QFile::exists(target->file(QStringLiteral("line"))); }, 10'000))
            return nullptr;
        return target;
    }
    ~TerminalTarget() override
    {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    QString text() override
    {
        QFile line(file(QStringLiteral("line")));
        return line.open(QIODevice::ReadOnly) ? QString::fromUtf8(line.readAll()) : QStringLiteral("<no answer>");
    }
    bool clear() override
    {
        QFile request(file(QStringLiteral("clear")));
        if (!request.open(QIODevice::WriteOnly))
            return false;
        request.close();
        return X11Test::waitFor([&] { return !request.exists(); }, 10'000);
    }
    bool isFront(const Platform::FrontApplication &front) const override
    {
        return front.windowClass == m_windowClass;
    }
    qint64 pid() const override { return m_process.processId(); }

private:
    TerminalTarget() = default;
    QString file(const QString &name) const { return m_files.filePath(name); }

    QString m_windowClass;
    QTemporaryDir m_files;
    QProcess m_process;
};

} // namespace

std::string toolkitLabel(Toolkit toolkit)
{
    switch (toolkit) {
    case Toolkit::tk:
        return "Tk";
    case Toolkit::gtk:
        return "Gtk3";
    case Toolkit::qt:
        return "Qt";
    case Toolkit::xterm:
        return "Xterm";
    case Toolkit::urxvt:
        return "Urxvt";
    }
    return {};
}

std::unique_ptr<TextTarget> startTextTarget(Toolkit toolkit)
{
    switch (toolkit) {
    case Toolkit::tk:
        if (auto tk = X11Test::TkTarget::start(QStringLiteral("wish")))
            return std::make_unique<TkTextTarget>(std::move(tk));
        return nullptr;
    case Toolkit::gtk:
        return LineTarget::start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), gtkTextView});
    case Toolkit::qt:
        return LineTarget::start(QStringLiteral(ORTIX_QT_TEXT_TARGET), {});
    case Toolkit::xterm:
        return TerminalTarget::start(QStringLiteral("xterm"), QStringLiteral("XTerm"));
    case Toolkit::urxvt:
        return TerminalTarget::start(QStringLiteral("urxvt"), QStringLiteral("URxvt"));
    }
    return nullptr;
}

void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString settledText(TextTarget &target, const QStringList &accepted, int stillMs)
{
    QString last = target.text();
    QElapsedTimer still;
    still.start();
    QElapsedTimer overall;
    overall.start();
    while (overall.elapsed() < 60000) {
        const int needed = accepted.contains(last) ? 400 : stillMs;
        if (still.elapsed() >= needed)
            break;
        runEventLoop(50);
        const QString now = target.text();
        if (now != last) {
            last = now;
            still.restart();
        }
    }
    return last;
}

} // namespace E2e
