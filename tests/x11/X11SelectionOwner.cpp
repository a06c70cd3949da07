#include "X11SelectionOwner.h"

#include "Platform/X11/X11SelectionNotify.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>

std::unique_ptr<X11SelectionOwner> X11SelectionOwner::start(const QList<Target> &targets, const Options &options)
{
    std::unique_ptr<X11SelectionOwner> owner(new X11SelectionOwner);
    owner->m_targets = targets;
    owner->m_options = options;
    owner->m_connection.reset(xcb_connect(nullptr, nullptr));
    xcb_connection_t *c = owner->m_connection.get();
    if (xcb_connection_has_error(c) || pipe(owner->m_stop) != 0)
        return nullptr;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    owner->m_window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, owner->m_window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    owner->m_clipboard = owner->atom("CLIPBOARD");
    for (const Target &target : targets) {
        owner->atom(target.name);
        if (!target.type.isEmpty())
            owner->atom(target.type);
    }
    xcb_set_selection_owner(c, owner->m_window, owner->m_clipboard, XCB_CURRENT_TIME);
    const Xcb::Reply<xcb_get_selection_owner_reply_t> now(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, owner->m_clipboard), nullptr));
    if (!now || now->owner != owner->m_window)
        return nullptr;
    owner->m_thread = std::thread([raw = owner.get()] { raw->run(); });
    return owner;
}

X11SelectionOwner::~X11SelectionOwner()
{
    if (m_thread.joinable()) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = write(m_stop[1], &byte, 1);
        m_thread.join();
    }
    for (const int fd : m_stop) {
        if (fd >= 0)
            close(fd);
    }
}

xcb_atom_t X11SelectionOwner::atom(const QByteArray &name)
{
    xcb_connection_t *c = m_connection.get();
    const Xcb::Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(name.size()), name.constData()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

void X11SelectionOwner::run()
{
    xcb_connection_t *c = m_connection.get();
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {m_stop[0], POLLIN, 0}};
    for (;;) {
        while (const Xcb::Reply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
            const quint8 type = event->response_type & 0x7f;
            if (type == XCB_SELECTION_REQUEST && m_options.answers)
                answer(*reinterpret_cast<const xcb_selection_request_event_t *>(event.get()));
            if (type == XCB_PROPERTY_NOTIFY) {
                const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event.get());
                if (notify->state == XCB_PROPERTY_DELETE)
                    sendMore(notify->window, notify->atom);
            }
        }
        xcb_flush(c);
        if (xcb_connection_has_error(c) || poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN))
            return;
    }
}

void X11SelectionOwner::answer(const xcb_selection_request_event_t &request)
{
    xcb_connection_t *c = m_connection.get();
    const xcb_atom_t property = request.property != XCB_ATOM_NONE ? request.property : request.target;
    bool given = false;
    const xcb_atom_t targetsAtom = atom("TARGETS");
    if (request.target == targetsAtom) {
        QList<xcb_atom_t> atoms{targetsAtom};
        for (const Target &target : std::as_const(m_targets))
            atoms.append(atom(target.name));
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                            quint32(atoms.size()), atoms.constData());
        given = true;
    } else if (m_options.answersTargets) {
        for (const Target &target : std::as_const(m_targets)) {
            if (atom(target.name) != request.target)
                continue;
            if (target.refused)
                break;
            const xcb_atom_t type = atom(target.type.isEmpty() ? target.name : target.type);
            const quint32 items = quint32(target.data.size() / (target.format / 8));
            if (target.data.size() > m_options.incrAbove) {
                // The requestor's deletion of the property asks for each next piece.
                const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(c, request.requestor, XCB_CW_EVENT_MASK, &mask);
                const quint32 size = quint32(target.data.size());
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, atom("INCR"), 32, 1, &size);
                m_pending.append({request.requestor, property, type, target.data});
            } else {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, type, target.format,
                                    items, target.data.constData());
            }
            given = true;
            break;
        }
    }
    if (!given && request.target != targetsAtom && !m_options.answersTargets)
        return;  // silent: the requestor waits in vain
    Platform::notifySelectionRequest(c, request, given ? property : xcb_atom_t(XCB_ATOM_NONE));
    ++m_answered;
}

void X11SelectionOwner::sendMore(xcb_window_t requestor, xcb_atom_t property)
{
    const auto it = std::find_if(m_pending.begin(), m_pending.end(), [&](const Pending &pending) {
        return pending.requestor == requestor && pending.property == property;
    });
    if (it == m_pending.end())
        return;
    xcb_connection_t *c = m_connection.get();
    if (it->ended) {
        m_pending.erase(it);
        return;
    }
    const qsizetype piece = std::min(m_options.incrPiece, it->data.size() - it->offset);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, it->type, 8, quint32(piece),
                        it->data.constData() + it->offset);
    it->offset += piece;
    // The empty piece that ends the transfer goes once this last one has been taken.
    it->ended = piece == 0;
}
