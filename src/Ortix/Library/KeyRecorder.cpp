#include "Library/KeyRecorder.h"

#include "Keys/KeyStroke.h"
#include "Keys/ModifierKeys.h"
#include "Keys/VirtualKeyTable.h"
#include "Localization/LocalizationManager.h"
#include "Panels/SemanticStyle.h"
#include "Text/Text.h"
#include "UI/AppearanceSettings.h"
#include "UI/Palette.h"
#include "UI/SystemSymbol.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr quint16 escapeKeyCode = 53;

// The virtual key codes of the named keys, for key events without an X key code (offscreen).
std::optional<quint16> namedKeyCode(int key)
{
    static const QHash<int, quint16> codes{
        {Qt::Key_Tab, 48},      {Qt::Key_Backtab, 48},  {Qt::Key_Return, 36},  {Qt::Key_Enter, 36},
        {Qt::Key_Escape, 53},   {Qt::Key_Space, 49},    {Qt::Key_Backspace, 51}, {Qt::Key_Delete, 117},
        {Qt::Key_Up, 126},      {Qt::Key_Down, 125},    {Qt::Key_Left, 123},   {Qt::Key_Right, 124},
        {Qt::Key_Home, 115},    {Qt::Key_End, 119},     {Qt::Key_PageUp, 116}, {Qt::Key_PageDown, 121},
        {Qt::Key_F1, 122},      {Qt::Key_F2, 120},      {Qt::Key_F3, 99},      {Qt::Key_F4, 118},
        {Qt::Key_F5, 96},       {Qt::Key_F6, 97},       {Qt::Key_F7, 98},      {Qt::Key_F8, 100},
        {Qt::Key_F9, 101},      {Qt::Key_F10, 109},     {Qt::Key_F11, 103},    {Qt::Key_F12, 111},
    };
    const auto found = codes.constFind(key);
    if (found == codes.constEnd())
        return std::nullopt;
    return *found;
}

KeyStroke::Modifiers modifiersOf(Qt::KeyboardModifiers flags)
{
    KeyStroke::Modifiers modifiers;
    if (flags & Qt::ControlModifier)
        modifiers.insert(KeyStroke::Modifiers::control);
    if (flags & Qt::AltModifier)
        modifiers.insert(KeyStroke::Modifiers::option);
    if (flags & Qt::ShiftModifier)
        modifiers.insert(KeyStroke::Modifiers::shift);
    if (flags & Qt::MetaModifier)
        modifiers.insert(KeyStroke::Modifiers::command);
    return modifiers;
}

// What the key types without modifiers: the event's text, or for a letter or digit typed with a
// modifier (whose text is a control character or another symbol) the key itself.
std::optional<QString> plainCharacters(const QKeyEvent &event)
{
    const int key = event.key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return QString(QChar(key)).toLower();
    if (event.text().isEmpty())
        return std::nullopt;
    return event.text();
}

} // namespace

KeyRecorder::KeyRecorder(const LocalizationManager &loc, const AppearanceSettings &appearance,
                         PlaceholderSyntax::Language language, DoneHandler onDone, QWidget *parent)
    : QWidget(parent)
    , m_loc(loc)
    , m_appearance(appearance)
    , m_language(language)
    , m_onDone(std::move(onDone))
{
    setObjectName(QStringLiteral("keyRecorder"));
    setFocusPolicy(Qt::StrongFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    m_symbol = new QLabel(this);
    row->addWidget(m_symbol);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("recorderText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(SemanticStyle::monospaced(TextStyle::body, QFont::DemiBold));
    row->addWidget(m_text, 1);
    m_cancel = new QPushButton(m_loc.localized(QStringLiteral("common.cancel")), this);
    m_cancel->setObjectName(QStringLiteral("recorderCancel"));
    m_cancel->setFocusPolicy(Qt::NoFocus);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &KeyRecorder::cancel);
    row->addWidget(m_cancel);
    refresh();
}

void KeyRecorder::start()
{
    m_listening = true;
    setFocus(Qt::OtherFocusReason);
}

void KeyRecorder::stop()
{
    m_listening = false;
}

void KeyRecorder::cancel()
{
    if (!m_listening)
        return;
    stop();
    m_onDone(std::nullopt);
}

std::optional<QString> KeyRecorder::token(const QKeyEvent &event)
{
    std::optional<quint16> keyCode;
    if (event.nativeScanCode() != 0)
        keyCode = VirtualKeyTable::virtualKeyCodeOfXKeycode(event.nativeScanCode());
    if (!keyCode)
        keyCode = namedKeyCode(event.key());
    const std::optional<QString> characters = plainCharacters(event);
    if (!keyCode && characters) {
        const auto found = KeyStroke::characterKeys().constFind(Text::lower(*characters));
        if (found != KeyStroke::characterKeys().constEnd())
            keyCode = *found;
    }
    const std::optional<KeyStroke> stroke =
        KeyStroke::recorded(keyCode.value_or(0xffff), modifiersOf(event.modifiers()), characters);
    if (!stroke)
        return std::nullopt;
    return QStringLiteral("%key:") + stroke->storageName() + u'%';
}

bool KeyRecorder::event(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        refresh();
    // While listening every key is the recorder's: no shortcut of the window or of a sheet sees it.
    if (event->type() == QEvent::ShortcutOverride && m_listening) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress && m_listening) {
        keyPressEvent(static_cast<QKeyEvent *>(event));
        return true;
    }
    return QWidget::event(event);
}

void KeyRecorder::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    if (!m_listening || ModifierKeys::isModifierKey(event->key()))
        return;
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool escape = event->key() == Qt::Key_Escape
        || (event->nativeScanCode() != 0
            && VirtualKeyTable::virtualKeyCodeOfXKeycode(event->nativeScanCode()) == escapeKeyCode);
    if (escape && held == Qt::NoModifier) {
        cancel();
        return;
    }
    const std::optional<QString> storage = token(*event);
    if (!storage)
        return;
    const QString display = PlaceholderSyntax::toDisplay(*storage, m_language);
    m_captured = display;
    refresh();
    QTimer::singleShot(deliveryDelayMs, this, [this, display] {
        if (!m_listening)
            return;
        stop();
        m_onDone(display);
    });
}

void KeyRecorder::refresh()
{
    m_text->setText(m_captured.isEmpty() ? m_loc.localized(QStringLiteral("editor.key.recording")) : m_captured);
    const int size = m_text->fontMetrics().height();
    m_symbol->setPixmap(SystemSymbol::pixmap(QStringLiteral("record.circle"), QSize(size, size),
                                             QWidget::palette().color(QPalette::WindowText), devicePixelRatioF()));
    update();
}

void KeyRecorder::paintEvent(QPaintEvent *)
{
    const Palette palette = Palette::named(m_appearance.palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette.ink.resolved(), 2);
    pen.setDashPattern({5.0 / 2, 4.0 / 2});   // in units of the pen width: 5 on, 4 off
    painter.setPen(pen);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), palette.smallRadius, palette.smallRadius);
}
