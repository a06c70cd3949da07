#include "Platform/X11/X11SelectionReader.h"

#include <poll.h>

#include <algorithm>
#include <cstring>

namespace Platform {
namespace {

using Clock = std::chrono::steady_clock;

// A property read asks for this many 32-bit units: all the server holds.
constexpr quint32 wholeProperty = 0x1fffffff;

constexpr qint32 maximumReserve = 16 * 1024 * 1024;

} // namespace

struct X11SelectionReader::Transfer {
    xcb_atom_t target = XCB_ATOM_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    QByteArray data;
    enum class State { waiting, incremental, done } state = State::waiting;
};

X11SelectionReader::X11SelectionReader(std::chrono::milliseconds timeout)
    : m_timeout(timeout)
{
}

// The window goes with the connection.
X11SelectionReader::~X11SelectionReader() = default;

bool X11SelectionReader::ensureConnected()
{
    if (m_connection)
        return !xcb_connection_has_error(m_connection.get());
    if (m_triedToConnect)
        return false;
    m_triedToConnect = true;

    xcb_window_t root = XCB_WINDOW_NONE;
    Xcb::Connection connection = Xcb::connectToScreen(nullptr, &root);
    if (!connection)
        return false;
    // The requestor: an unmapped window that hears about changes of its properties, which is how
    // the pieces of a large transfer are announced.
    xcb_connection_t *c = connection.get();
    m_window = xcb_generate_id(c);
    const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    m_connection = std::move(connection);
    return true;
}

xcb_atom_t X11SelectionReader::atom(const QByteArray &name)
{
    if (const auto it = m_atoms.constFind(name); it != m_atoms.cend())
        return *it;
    xcb_connection_t *c = m_connection.get();
    const Xcb::Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(name.size()), name.constData()), nullptr));
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    if (atom != XCB_ATOM_NONE) {
        m_atoms.insert(name, atom);
        m_names.insert(atom, name);
    }
    return atom;
}

QList<QByteArray> X11SelectionReader::atomNames(const QList<xcb_atom_t> &atoms)
{
    xcb_connection_t *c = m_connection.get();
    QHash<xcb_atom_t, xcb_get_atom_name_cookie_t> asked;
    for (const xcb_atom_t atom : atoms) {
        if (!m_names.contains(atom) && !asked.contains(atom))
            asked.insert(atom, xcb_get_atom_name(c, atom));
    }
    for (auto it = asked.cbegin(); it != asked.cend(); ++it) {
        const Xcb::Reply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(c, it.value(), nullptr));
        if (!reply)
            continue;
        const QByteArray name(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
        m_names.insert(it.key(), name);
        m_atoms.insert(name, it.key());
    }
    QList<QByteArray> names;
    names.reserve(atoms.size());
    for (const xcb_atom_t atom : atoms)
        names.append(m_names.value(atom));
    return names;
}

xcb_atom_t X11SelectionReader::transferProperty(int index)
{
    if (index >= m_properties.size()) {
        // Interned together the first time a read needs this many.
        xcb_connection_t *c = m_connection.get();
        QList<xcb_intern_atom_cookie_t> cookies;
        for (qsizetype i = m_properties.size(); i <= index; ++i) {
            const QByteArray name = "ORTIX_SELECTION_" + QByteArray::number(i);
            cookies.append(xcb_intern_atom(c, 0, quint16(name.size()), name.constData()));
        }
        for (const xcb_intern_atom_cookie_t cookie : std::as_const(cookies)) {
            const Xcb::Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
            m_properties.append(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
        }
    }
    return m_properties.at(index);
}

xcb_generic_event_t *X11SelectionReader::nextEvent(Clock::time_point deadline)
{
    xcb_connection_t *c = m_connection.get();
    for (;;) {
        if (xcb_generic_event_t *event = xcb_poll_for_event(c))
            return event;
        if (xcb_connection_has_error(c))
            return nullptr;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return nullptr;
        pollfd readable{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&readable, 1, int(std::min<qint64>(left.count(), 60'000)));
    }
}

void X11SelectionReader::convert(xcb_atom_t selection, QList<Transfer> &transfers)
{
    xcb_connection_t *c = m_connection.get();
    const xcb_atom_t incr = atom("INCR");
    for (const Transfer &transfer : std::as_const(transfers)) {
        xcb_delete_property(c, m_window, transfer.property);
        xcb_convert_selection(c, m_window, selection, transfer.target, transfer.property, XCB_CURRENT_TIME);
    }
    xcb_flush(c);

    // The owner is given `m_timeout` to answer, and as long again after each piece of a large
    // transfer.
    Clock::time_point deadline = Clock::now() + m_timeout;
    qsizetype open = transfers.size();
    const auto find = [&](xcb_atom_t property, Transfer::State state) -> Transfer * {
        for (Transfer &transfer : transfers) {
            if (transfer.property == property && transfer.state == state)
                return &transfer;
        }
        return nullptr;
    };
    while (open > 0) {
        Xcb::Reply<xcb_generic_event_t> event(nextEvent(deadline));
        if (!event)
            break;
        // What has arrived is handled as one batch, its properties read together.
        QList<Transfer *> toRead;
        for (; event; event.reset(xcb_poll_for_queued_event(c))) {
            const quint8 type = event->response_type & 0x7f;
            if (type == XCB_SELECTION_NOTIFY) {
                const auto *notify = reinterpret_cast<const xcb_selection_notify_event_t *>(event.get());
                if (notify->requestor != m_window || notify->selection != selection)
                    continue;
                if (notify->property == XCB_ATOM_NONE) {
                    // Refused: the owner has no such data after all.
                    for (Transfer &transfer : transfers) {
                        if (transfer.target == notify->target && transfer.state == Transfer::State::waiting) {
                            transfer.state = Transfer::State::done;
                            --open;
                            break;
                        }
                    }
                } else if (Transfer *transfer = find(notify->property, Transfer::State::waiting);
                           transfer && !toRead.contains(transfer)) {
                    toRead.append(transfer);
                }
            } else if (type == XCB_PROPERTY_NOTIFY) {
                const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event.get());
                if (notify->window != m_window || notify->state != XCB_PROPERTY_NEW_VALUE)
                    continue;
                if (Transfer *transfer = find(notify->atom, Transfer::State::incremental);
                    transfer && !toRead.contains(transfer))
                    toRead.append(transfer);
            }
        }

        // Each read deletes the property, which in a large transfer asks the owner for the next
        // piece.
        QList<xcb_get_property_cookie_t> cookies;
        cookies.reserve(toRead.size());
        for (const Transfer *transfer : std::as_const(toRead))
            cookies.append(xcb_get_property(c, 1, m_window, transfer->property, XCB_GET_PROPERTY_TYPE_ANY, 0, wholeProperty));
        for (qsizetype i = 0; i < toRead.size(); ++i) {
            Transfer &transfer = *toRead.at(i);
            const Xcb::Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookies.at(i), nullptr));
            if (!reply || reply->type == XCB_ATOM_NONE) {
                transfer.state = Transfer::State::done;
                --open;
                continue;
            }
            const auto *value = static_cast<const char *>(xcb_get_property_value(reply.get()));
            const int length = xcb_get_property_value_length(reply.get());
            if (transfer.state == Transfer::State::waiting && reply->type == incr) {
                transfer.state = Transfer::State::incremental;
                qint32 size = 0;
                if (length >= 4)
                    std::memcpy(&size, value, sizeof size);
                transfer.data = QByteArray("");
                // The size is the owner's word: room is made for at most a modest amount ahead.
                if (size > 0)
                    transfer.data.reserve(std::min<qint32>(size, maximumReserve));
                deadline = Clock::now() + m_timeout;
            } else if (transfer.state == Transfer::State::waiting) {
                transfer.data = QByteArray(value, length);
                transfer.state = Transfer::State::done;
                --open;
            } else if (length == 0) {
                transfer.state = Transfer::State::done;  // the empty piece ends a large transfer
                --open;
            } else {
                transfer.data.append(value, length);
                deadline = Clock::now() + m_timeout;
            }
        }
    }
    // Whatever did not end in time is left out whole rather than cut short.
    for (Transfer &transfer : transfers) {
        if (transfer.state != Transfer::State::done)
            transfer.data = QByteArray();
    }
}

std::optional<QList<X11SelectionReader::Target>> X11SelectionReader::read(const QByteArray &selection,
                                                                         const Choice &choose)
{
    if (!ensureConnected())
        return std::nullopt;
    xcb_connection_t *c = m_connection.get();
    // Late answers to an earlier read that ran out of time are of no use now.
    while (xcb_generic_event_t *stale = xcb_poll_for_event(c))
        std::free(stale);

    const xcb_atom_t selectionAtom = atom(selection);
    const xcb_atom_t targetsAtom = atom("TARGETS");
    if (selectionAtom == XCB_ATOM_NONE || targetsAtom == XCB_ATOM_NONE)
        return std::nullopt;
    QList<Transfer> list{Transfer{targetsAtom, transferProperty(0), {}, Transfer::State::waiting}};
    convert(selectionAtom, list);

    QList<xcb_atom_t> atoms;
    const QByteArray &value = list.first().data;
    for (qsizetype offset = 0; offset + 4 <= value.size(); offset += 4) {
        xcb_atom_t atom = XCB_ATOM_NONE;
        std::memcpy(&atom, value.constData() + offset, sizeof atom);
        if (atom != XCB_ATOM_NONE)
            atoms.append(atom);
    }
    QList<Target> targets;
    if (atoms.isEmpty())
        return targets;
    const QList<QByteArray> names = atomNames(atoms);
    for (const QByteArray &name : names)
        targets.append({name, {}});

    const QList<QByteArray> wanted = choose(names);
    QList<Transfer> transfers;
    for (const QByteArray &name : wanted) {
        const qsizetype at = names.indexOf(name);
        if (at < 0 || std::any_of(transfers.cbegin(), transfers.cend(), [&](const Transfer &t) { return t.target == atoms.at(at); }))
            continue;
        transfers.append({atoms.at(at), transferProperty(int(transfers.size())), {}, Transfer::State::waiting});
    }
    if (transfers.isEmpty())
        return targets;
    convert(selectionAtom, transfers);
    for (const Transfer &transfer : std::as_const(transfers)) {
        for (qsizetype i = 0; i < atoms.size(); ++i) {
            if (atoms.at(i) == transfer.target)
                targets[i].data = transfer.data;
        }
    }
    return targets;
}

} // namespace Platform
