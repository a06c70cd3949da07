#include "Platform/X11/X11SlaveKeyboard.h"

namespace Platform {

QList<X11SlaveKeyboard> X11SlaveKeyboard::list(xcb_connection_t *connection)
{
    QList<X11SlaveKeyboard> keyboards;
    const Xcb::Reply<xcb_input_xi_query_device_reply_t> reply(xcb_input_xi_query_device_reply(
        connection, xcb_input_xi_query_device(connection, XCB_INPUT_DEVICE_ALL), nullptr));
    if (!reply)
        return keyboards;
    for (auto it = xcb_input_xi_query_device_infos_iterator(reply.get()); it.rem; xcb_input_xi_device_info_next(&it)) {
        if (it.data->type != XCB_INPUT_DEVICE_TYPE_SLAVE_KEYBOARD)
            continue;
        keyboards.append({it.data->deviceid, it.data->attachment,
                          QByteArray(xcb_input_xi_device_info_name(it.data),
                                     xcb_input_xi_device_info_name_length(it.data))});
    }
    return keyboards;
}

} // namespace Platform
