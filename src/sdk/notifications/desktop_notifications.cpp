// The desktop's notification service: one Notify call of the freedesktop notification interface
// on the session bus, through libdbus. Nothing is formatted into a command or a message text:
// the title and text travel as D-Bus string arguments. A browser page has no session bus: it
// shows the browser's notification instead, when the player allowed the site to.
#ifndef __EMSCRIPTEN__
#include <cstdint>
#include <cstdlib>
#include <string>

#include <dbus/dbus.h>

#include "engine/platform/platform.h"
#include "sdk/notifications/local_notifications.h"

namespace sdk {

namespace {

// How long the service may take to answer one call.
constexpr int kCallTimeoutMs = 3000;

// The session bus's address: the one the session gives, else the per-user bus a systemd user
// session keeps in the runtime directory (what a user timer or cron job has to go on).
std::string SessionBusAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::string bus = std::string(runtime) + "/bus";
        if (engine::PathExists(bus)) return "unix:path=" + bus;
    }
    return "";
}

// libdbus's error, freed when it goes.
struct BusError {
    DBusError e;
    BusError() { dbus_error_init(&e); }
    ~BusError() { dbus_error_free(&e); }
    BusError(const BusError&) = delete;
    BusError& operator=(const BusError&) = delete;
    std::string Text() const { return e.message ? e.message : "unknown error"; }
};

bool AppendString(DBusMessageIter& iter, const std::string& value) {
    // libdbus refuses (and aborts on) a string that is not UTF-8; the texts are ours, but a
    // file edited by hand could hold anything.
    if (!dbus_validate_utf8(value.c_str(), nullptr)) return false;
    const char* s = value.c_str();
    return dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &s);
}

}  // namespace

bool ShowDesktopNotification(const std::string& appName, const std::string& title,
                             const std::string& text, const std::string& iconPath, int importance,
                             std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    const std::string address = SessionBusAddress();
    if (address.empty()) return fail("no session bus");

    BusError err;
    DBusConnection* bus = dbus_connection_open_private(address.c_str(), &err.e);
    if (!bus) return fail("the session bus does not answer: " + err.Text());
    dbus_connection_set_exit_on_disconnect(bus, false);
    bool shown = false;
    std::string why;
    if (!dbus_bus_register(bus, &err.e)) {
        why = "the session bus refused us: " + err.Text();
    } else if (DBusMessage* call = dbus_message_new_method_call(
                   "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                   "org.freedesktop.Notifications", "Notify")) {
        // Notify(app_name s, replaces_id u, app_icon s, summary s, body s, actions as,
        //        hints a{sv}, expire_timeout i)
        DBusMessageIter args, actions, hints, entry, variant;
        dbus_message_iter_init_append(call, &args);
        const dbus_uint32_t replaces = 0;
        const dbus_int32_t expire = -1;
        // Urgency: low below the default importance, critical above "high".
        const unsigned char urgency = importance < 3 ? 0 : importance > 4 ? 2 : 1;
        const char* urgencyKey = "urgency";
        bool built = AppendString(args, appName) &&
                     dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces) &&
                     AppendString(args, iconPath) && AppendString(args, title) &&
                     AppendString(args, text);
        built = built && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &actions) &&
                dbus_message_iter_close_container(&args, &actions);
        built = built && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints) &&
                dbus_message_iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) &&
                dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &urgencyKey) &&
                dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "y", &variant) &&
                dbus_message_iter_append_basic(&variant, DBUS_TYPE_BYTE, &urgency) &&
                dbus_message_iter_close_container(&entry, &variant) &&
                dbus_message_iter_close_container(&hints, &entry) &&
                dbus_message_iter_close_container(&args, &hints);
        built = built && dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &expire);
        if (!built) {
            why = "the notification's texts are not UTF-8";
        } else if (DBusMessage* reply = dbus_connection_send_with_reply_and_block(
                       bus, call, kCallTimeoutMs, &err.e)) {
            shown = true;
            dbus_message_unref(reply);
        } else {
            why = "no notification service answered: " + err.Text();
        }
        dbus_message_unref(call);
    } else {
        why = "out of memory";
    }
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return shown ? true : fail(why);
}

}  // namespace sdk

#else  // __EMSCRIPTEN__

#include <emscripten.h>

#include <string>

#include "sdk/notifications/local_notifications.h"

namespace sdk {

namespace {

// The texts reach the browser as strings, never as code.
EM_JS(int, ShowBrowserNotification, (const char* title, const char* text), {
    if (typeof Notification == 'undefined' || Notification.permission != 'granted') return 0;
    new Notification(UTF8ToString(title), {body : UTF8ToString(text)});
    return 1;
});

}  // namespace

bool ShowDesktopNotification(const std::string&, const std::string& title, const std::string& text,
                             const std::string&, int, std::string* error) {
    const bool shown = ShowBrowserNotification(title.c_str(), text.c_str()) != 0;
    if (!shown && error) *error = "the page may not show notifications";
    return shown;
}

}  // namespace sdk

#endif  // __EMSCRIPTEN__
