/*
 * Shows a tray icon by serving a StatusNotifierItem and its com.canonical.dbusmenu menu on the
 * session bus. StatusItems::create opens a connection, gives it to a DbusStatusItem, which exports
 * both objects and takes a bus name, and then asks the watcher to register that name;
 * registered_cb hands the item or an error to `done`. From then on desktops read properties and
 * call methods through the static callbacks, which report to the model's events, and the core's
 * changes go out as signals. Exporting comes before registering, because the watcher and the
 * desktops may query the item as soon as they know its name.
 */
#include "status_item.h"

#include <gio/gio.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <variant>

#include "dbus_menu.h"
#include "fatal.h"
#include "gobject_ptr.h"
#include "tray_pixmap.h"

namespace tallowick::shell::gtk {
namespace {

// Registration passes a bus name and no path, so the item has to sit at the path where desktops
// look for it.
constexpr char kItemPath[] = "/StatusNotifierItem";
// Desktops learn this path from the item's Menu property, so it has to agree with that property
// and nothing else.
constexpr char kMenuPath[] = "/MenuBar";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kMenuInterface[] = "com.canonical.dbusmenu";
constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kInvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";
// How long the watcher may take to accept an item.
constexpr int kRegisterTimeoutMs = 10000;

// GDBus checks incoming calls against this text before it runs the callbacks, so the argument
// types here and the format strings in item_method and menu_method have to change together. A
// method added here also needs a branch of its own there: the last branch of each function takes
// whatever name is left.
constexpr char kIntrospection[] = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg name="parentId" type="i" direction="in"/>
      <arg name="recursionDepth" type="i" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="revision" type="u" direction="out"/>
      <arg name="layout" type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="properties" type="a(ia{sv})" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg name="id" type="i" direction="in"/>
      <arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="Event">
      <arg name="id" type="i" direction="in"/>
      <arg name="eventId" type="s" direction="in"/>
      <arg name="data" type="v" direction="in"/>
      <arg name="timestamp" type="u" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg name="events" type="a(isvu)" direction="in"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg name="id" type="i" direction="in"/>
      <arg name="needUpdate" type="b" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="updatesNeeded" type="ai" direction="out"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg name="updatedProps" type="a(ia{sv})"/>
      <arg name="removedProps" type="a(ias)"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg name="revision" type="u"/>
      <arg name="parent" type="i"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg name="id" type="i"/>
      <arg name="timestamp" type="u"/>
    </signal>
  </interface>
</node>)xml";

GDBusNodeInfo* introspection() {
    // Parsed once, kept for the life of the process.
    static GDBusNodeInfo* const info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    return info;
}

std::string message_of(const GErrorPtr& error) { return error ? error->message : "unknown error"; }

// --- Values ----------------------------------------------------------------------------

GVariant* pixmaps(const std::optional<bridge::Image>& icon) {
    GVariantBuilder builder;
    // The array's type is stated up front, so that an array without entries still has one.
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
    if (icon) {
        const ArgbPixmap pixmap = argb_pixmap(*icon);
        // g_variant_new_fixed_array copies the bytes, so `pixmap` may go at the end of this block.
        g_variant_builder_add(&builder, "(ii@ay)", pixmap.width, pixmap.height,
                              g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixmap.argb.data(),
                                                        pixmap.argb.size(), 1));
    }
    return g_variant_builder_end(&builder);
}

GVariant* no_pixmaps() { return pixmaps(std::nullopt); }

// Like the other builders here, this returns a floating variant, which the container or the reply
// it is put into takes over. Unreferencing it as well would release it twice.
GVariant* menu_value(const DbusMenuValue& value) {
    return std::visit(
        [](const auto& v) -> GVariant* {
            using T = std::decay_t<decltype(v)>;
            // The alternative held decides the D-Bus type: "b", "i", or "s" for what is left. A
            // further alternative without c_str() does not compile until it gets its own branch.
            if constexpr (std::is_same_v<T, bool>)
                return g_variant_new_boolean(v);
            else if constexpr (std::is_same_v<T, std::int32_t>)
                return g_variant_new_int32(v);
            else
                return g_variant_new_string(v.c_str());
        },
        value);
}

GVariant* menu_properties(const DbusMenuProperties& properties) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    for (const auto& [name, value] : properties) {
        g_variant_builder_add(&builder, "{sv}", name.c_str(), menu_value(value));
    }
    return g_variant_builder_end(&builder);
}

// D-Bus has no recursive types, so a child goes into "av" boxed as a variant, and the host unpacks
// it level by level. The recursion ends at nodes without children, so its depth is that of the
// tree handed in.
GVariant* layout_node(const DbusMenuLayoutNode& node) {
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    for (const auto& child : node.children) {
        g_variant_builder_add(&children, "v", layout_node(child));
    }
    return g_variant_new("(i@a{sv}@av)", node.id, menu_properties(node.properties),
                         g_variant_builder_end(&children));
}

// The same shape serves as the answer to GetGroupProperties and as the first half of
// ItemsPropertiesUpdated.
GVariant* group_properties(const std::vector<std::pair<std::int32_t, DbusMenuProperties>>& items) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(ia{sv})"));
    for (const auto& [id, properties] : items) {
        g_variant_builder_add(&builder, "(i@a{sv})", id, menu_properties(properties));
    }
    return g_variant_builder_end(&builder);
}

std::vector<std::string> strings_of(GVariant* array) {
    std::vector<std::string> strings;
    GVariantIter iter;
    g_variant_iter_init(&iter, array);
    // "&s" lends a pointer into the array's own data; emplace_back copies the text, so the result
    // may outlive `array`.
    const char* text = nullptr;
    while (g_variant_iter_next(&iter, "&s", &text)) strings.emplace_back(text);
    return strings;
}

std::vector<std::int32_t> ints_of(GVariant* array) {
    std::vector<std::int32_t> ints;
    GVariantIter iter;
    g_variant_iter_init(&iter, array);
    gint32 value = 0;
    while (g_variant_iter_next(&iter, "i", &value)) ints.push_back(value);
    return ints;
}

// An empty vector gives an empty array that still has the type "ai", which is how the menu calls
// say that no id was wrong.
GVariant* int_array(const std::vector<std::int32_t>& ints) {
    return g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, ints.data(), ints.size(),
                                     sizeof(std::int32_t));
}

// --- The item ------------------------------------------------------------------------------

class DbusStatusItem final : public bridge::StatusItem {
public:
    DbusStatusItem(bridge::StatusItemModel model, GObjectPtr<GDBusConnection> connection)
        : model_(model), menu_(model.menu), connection_(std::move(connection)) {}
    // GDBus holds `this` as the callbacks' data from export_objects until the destructor, so an
    // item has to stay at one address. Deleting the copies also rules out implicit moves.
    DbusStatusItem(const DbusStatusItem&) = delete;
    DbusStatusItem& operator=(const DbusStatusItem&) = delete;

    ~DbusStatusItem() override {
        // An id of 0 stands for an object that was not registered, as after a failure halfway
        // through export_objects, so a partly exported item can be destroyed too.
        for (const guint id : {item_registration_, menu_registration_}) {
            if (id != 0) g_dbus_connection_unregister_object(connection_.get(), id);
        }
        // Closing the connection drops its bus names, which tells the watcher and every
        // desktop showing the item that it is gone.
        g_dbus_connection_flush_sync(connection_.get(), nullptr, nullptr);
        // Closing does not flush by itself: without the call before it, signals and replies still
        // queued could be lost.
        g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
    }

    // Exports the item and its menu and takes the item's well-known bus name.
    std::expected<void, std::string> export_objects() {
        // The third entry, for setting properties, is null because the introspection declares them
        // all as read-only.
        static const GDBusInterfaceVTable item_vtable{
            &item_method_cb, &item_property_cb, nullptr, {}};
        static const GDBusInterfaceVTable menu_vtable{
            &menu_method_cb, &menu_property_cb, nullptr, {}};
        GErrorPtr error;
        // Both objects are registered before the name is requested, so whoever finds the name
        // finds them answering. GDBus runs the callbacks in the main context that is the thread's
        // default at this call.
        item_registration_ = g_dbus_connection_register_object(
            connection_.get(), kItemPath,
            g_dbus_node_info_lookup_interface(introspection(), kItemInterface), &item_vtable, this,
            nullptr, GErrorOut(error));
        if (item_registration_ == 0) return std::unexpected(message_of(error));
        menu_registration_ = g_dbus_connection_register_object(
            connection_.get(), kMenuPath,
            g_dbus_node_info_lookup_interface(introspection(), kMenuInterface), &menu_vtable, this,
            nullptr, GErrorOut(error));
        if (menu_registration_ == 0) return std::unexpected(message_of(error));

        // The name the protocol suggests: org.kde.StatusNotifierItem-<pid>-<n>.
        static std::atomic<unsigned> counter{0};
        // The counter is raised before it is used: the first item of process 4711 is
        // org.kde.StatusNotifierItem-4711-1, the second ends in -2. A failed export uses up its
        // number.
        bus_name_ = std::string(kItemInterface) + "-" + std::to_string(::getpid()) + "-" +
                    std::to_string(++counter);
        // Blocks until the bus answers or GDBus's default timeout (-1) runs out.
        const GVariantPtr reply(g_dbus_connection_call_sync(
            connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", bus_name_.c_str(), 4u /* DBUS_NAME_FLAG_DO_NOT_QUEUE */),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, GErrorOut(error)));
        if (!reply) return std::unexpected(message_of(error));
        guint32 result = 0;
        g_variant_get(reply.get(), "(u)", &result);
        // A reply is not yet success: with queueing off, a name that another connection owns comes
        // back as the result 3, not as a D-Bus error.
        if (result != 1 /* DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER */) {
            return std::unexpected("the bus name " + bus_name_ + " is taken");
        }
        return {};
    }

    [[nodiscard]] GDBusConnection* connection() const { return connection_.get(); }
    [[nodiscard]] const std::string& bus_name() const { return bus_name_; }

    // `changes` tells what changed but not the new values. The signals for title, icon and tooltip
    // carry none either: they make the desktop read the property again, which item_property
    // answers from model_.
    void properties_changed(std::span<const bridge::TrayChange> changes) override {
        for (const bridge::TrayChange change : changes) {
            switch (change) {
                case bridge::TrayChange::title:
                    emit_item("NewTitle", nullptr);
                    break;
                case bridge::TrayChange::icon:
                    emit_item("NewIcon", nullptr);
                    break;
                case bridge::TrayChange::tooltip:
                    emit_item("NewToolTip", nullptr);
                    break;
                case bridge::TrayChange::status:
                    // NewStatus is the one signal here that carries its value. The std::string
                    // supplies the terminating null, and g_variant_new copies the text before the
                    // temporary goes.
                    emit_item(
                        "NewStatus",
                        g_variant_new("(s)",
                                      std::string(status_name(model_.properties.status)).c_str()));
                    break;
            }
        }
    }

    // Brings menu_ up to model_.menu and announces the difference, or nothing if there is none.
    // registered_cb relies on that when it calls this before the core has the item.
    void menu_changed() override {
        const DbusMenuChange change = menu_.show(model_.menu);
        if (change.empty()) return;
        if (change.layout_updated) {
            // The parent 0 is the root, so desktops fetch the whole tree again. That brings the
            // properties too, so no ItemsPropertiesUpdated follows.
            emit(kMenuPath, kMenuInterface, "LayoutUpdated",
                 g_variant_new("(ui)", menu_.revision(), 0));
            return;
        }
        GVariantBuilder removed;
        g_variant_builder_init(&removed, G_VARIANT_TYPE("a(ias)"));
        // A removed property falls back to the protocol's default: the entry (7, ["enabled"]) says
        // that item 7 no longer states whether it is enabled, which then counts as true.
        for (const auto& [id, names] : change.removed) {
            GVariantBuilder list;
            g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
            for (const auto& name : names) g_variant_builder_add(&list, "s", name.c_str());
            g_variant_builder_add(&removed, "(i@as)", id, g_variant_builder_end(&list));
        }
        emit(kMenuPath, kMenuInterface, "ItemsPropertiesUpdated",
             g_variant_new("(@a(ia{sv})@a(ias))", group_properties(change.updated),
                           g_variant_builder_end(&removed)));
    }

private:
    // The null destination sends the signal to whoever listens on the bus. `parameters` is null
    // for a signal without arguments; a floating variant is consumed.
    void emit(const char* path, const char* interface, const char* name, GVariant* parameters) {
        g_dbus_connection_emit_signal(connection_.get(), nullptr, path, interface, name, parameters,
                                      nullptr);
    }
    void emit_item(const char* name, GVariant* parameters) {
        emit(kItemPath, kItemInterface, name, parameters);
    }

    // The type returned has to match the one in kIntrospection. Names without a branch end at the
    // empty string, so a property of another type than "s" needs its own line.
    GVariant* item_property(std::string_view name) const {
        const bridge::TrayItemProperties& p = model_.properties;
        if (name == "Category") return g_variant_new_string("ApplicationStatus");
        if (name == "Id") return g_variant_new_string(p.id.c_str());
        if (name == "Title") return g_variant_new_string(p.title.c_str());
        if (name == "Status") {
            return g_variant_new_string(std::string(status_name(p.status)).c_str());
        }
        // 0 tells desktops that the item names no window.
        if (name == "WindowId") return g_variant_new_int32(0);
        // Desktops may prefer a name to a pixmap, so the name stays empty while there is an image;
        // otherwise it could be shown in the image's place.
        if (name == "IconName") return g_variant_new_string(p.icon ? "" : p.icon_name.c_str());
        if (name == "IconPixmap") return pixmaps(p.icon);
        if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return no_pixmaps();
        if (name == "ToolTip") {
            // The fields are icon name, icon pixmaps, title and description; the tooltip's text
            // goes out as the title.
            return g_variant_new("(s@a(iiay)ss)", "", no_pixmaps(), p.tooltip.c_str(), "");
        }
        if (name == "ItemIsMenu") return g_variant_new_boolean(p.item_is_menu);
        if (name == "Menu") return g_variant_new_object_path(kMenuPath);
        // IconThemePath, OverlayIconName, AttentionIconName, AttentionMovieName
        return g_variant_new_string("");
    }

    // Sends no reply itself: the item's methods return no values, so item_method_cb answers for
    // all of them.
    void item_method(std::string_view name, GVariant* parameters) {
        if (name == "Scroll") {
            gint32 delta = 0;
            const char* orientation = nullptr;
            g_variant_get(parameters, "(i&s)", &delta, &orientation);
            // The comparison ignores case, so "Horizontal" counts as well; any other text is taken
            // as vertical.
            model_.events.scrolled(delta, g_ascii_strcasecmp(orientation, "horizontal") == 0
                                              ? bridge::TrayScrollOrientation::horizontal
                                              : bridge::TrayScrollOrientation::vertical);
            return;
        }
        // The three methods left share the signature (ii). ContextMenu is not compared by name
        // below: it is what remains after Activate and SecondaryActivate.
        gint32 x = 0;
        gint32 y = 0;
        g_variant_get(parameters, "(ii)", &x, &y);
        model_.events.clicked(name == "Activate"            ? bridge::TrayClick::primary
                              : name == "SecondaryActivate" ? bridge::TrayClick::secondary
                                                            : bridge::TrayClick::context,
                              x, y);
    }

    GVariant* menu_property(std::string_view name) const {
        // The version of the dbusmenu protocol, not of this menu, whose own changes are counted by
        // revision().
        if (name == "Version") return g_variant_new_uint32(3);
        if (name == "TextDirection") return g_variant_new_string("ltr");
        if (name == "Status") return g_variant_new_string("normal");
        return g_variant_new_strv(nullptr, 0);  // IconThemePath
    }

    // Each path has to answer `invocation` exactly once, because the return functions also release
    // it. Hence the `return` after an error reply: without it a second answer would follow on a
    // released object.
    void menu_method(std::string_view name, GVariant* parameters,
                     GDBusMethodInvocation* invocation) {
        const DbusMenu& menu = menu_;
        if (name == "GetLayout") {
            gint32 parent = 0;
            gint32 depth = 0;
            GVariant* names = nullptr;
            g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
            // "@as" hands out a reference of its own, which this pointer releases on the error
            // path too.
            const GVariantPtr owned_names(names);
            auto layout = menu.layout(parent, depth, strings_of(names));
            if (!layout) {
                g_dbus_method_invocation_return_dbus_error(invocation, kInvalidArgs,
                                                           layout.error().c_str());
                return;
            }
            // The revision goes out with the layout it belongs to, so that a desktop can compare
            // it with the one in a later LayoutUpdated.
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(u@(ia{sv}av))", menu.revision(), layout_node(*layout)));
        } else if (name == "GetGroupProperties") {
            GVariant* ids = nullptr;
            GVariant* names = nullptr;
            g_variant_get(parameters, "(@ai@as)", &ids, &names);
            const GVariantPtr owned_ids(ids);
            const GVariantPtr owned_names(names);
            GVariant* answer =
                group_properties(menu.group_properties(ints_of(ids), strings_of(names)));
            g_dbus_method_invocation_return_value(invocation,
                                                  g_variant_new("(@a(ia{sv}))", answer));
        } else if (name == "GetProperty") {
            gint32 id = 0;
            const char* property = nullptr;
            g_variant_get(parameters, "(i&s)", &id, &property);
            auto value = menu.property(id, property);
            if (!value) {
                g_dbus_method_invocation_return_dbus_error(invocation, kInvalidArgs,
                                                           value.error().c_str());
                return;
            }
            g_dbus_method_invocation_return_value(invocation,
                                                  g_variant_new("(v)", menu_value(*value)));
        } else if (name == "Event") {
            gint32 id = 0;
            const char* event = nullptr;
            // The nulls skip the event's data and timestamp, which are not used.
            g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
            auto handled = menu_event(id, event);
            if (!handled) {
                g_dbus_method_invocation_return_dbus_error(invocation, kInvalidArgs,
                                                           handled.error().c_str());
                return;
            }
            g_dbus_method_invocation_return_value(invocation, nullptr);
        } else if (name == "EventGroup") {
            // One bad id does not stop the group: for events on 3, 99 and 4 in a menu without 99,
            // those on 3 and 4 still take effect and the answer is [99]. An activation the core
            // refuses is listed the same way.
            std::vector<std::int32_t> errors;
            GVariantIter* events = nullptr;
            g_variant_get(parameters, "(a(isvu))", &events);
            const GVariantIterPtr owned_events(events);
            gint32 id = 0;
            const char* event = nullptr;
            while (g_variant_iter_next(events, "(i&svu)", &id, &event, nullptr, nullptr)) {
                if (!menu_event(id, event)) errors.push_back(id);
            }
            g_dbus_method_invocation_return_value(invocation,
                                                  g_variant_new("(@ai)", int_array(errors)));
        } else if (name == "AboutToShow") {
            // The menu is always up to date: nothing to fetch before it opens.
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
        } else {  // AboutToShowGroup
            GVariant* ids = nullptr;
            g_variant_get(parameters, "(@ai)", &ids);
            const GVariantPtr owned_ids(ids);
            std::vector<std::int32_t> errors;
            for (const std::int32_t id : ints_of(ids)) {
                if (menu.find(id) == nullptr) errors.push_back(id);
            }
            // The first array, updatesNeeded, is empty for the same reason that AboutToShow
            // answers FALSE; the second lists the ids the menu does not have.
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(@ai@ai)", int_array({}), int_array(errors)));
        }
    }

    // An Event on the item `id`: a click chooses it, an opening is reported; an id the
    // menu does not have is an error (the root, 0, only opens).
    std::expected<void, std::string> menu_event(std::int32_t id, std::string_view event_id) {
        const DbusMenuItem* target = menu_.find(id);
        const DbusMenuEvent event = dbus_menu_event(event_id);
        if (target == nullptr || (id == 0 && event == DbusMenuEvent::clicked)) {
            return std::unexpected("there is no menu item with the id " + std::to_string(id));
        }
        // Reporting may change the menu (a check item turns over), and with it `target`.
        const std::string model_id = target->model_id;
        switch (event) {
            case DbusMenuEvent::clicked:
                // The core's refusal is passed on, so the caller of Event gets it as an
                // InvalidArgs error.
                return model_.events.menu_item_activated(model_id);
            case DbusMenuEvent::opened:
                model_.events.menu_opened(model_id);
                return {};
            // Other events on a known id count as handled, with nothing reported, so the desktop
            // gets no error for them.
            case DbusMenuEvent::other:
                return {};
        }
        return {};
    }

    // `data` is the `this` given at registration. The empty reply goes out after the report, so
    // the caller waits until the event has been handled.
    static void item_method_cb(GDBusConnection*, const char*, const char*, const char*,
                               const char* method, GVariant* parameters,
                               GDBusMethodInvocation* invocation, gpointer data) noexcept {
        guard_system_callback("StatusNotifierItem method", [&] {
            static_cast<DbusStatusItem*>(data)->item_method(method, parameters);
            g_dbus_method_invocation_return_value(invocation, nullptr);
        });
    }
    static GVariant* item_property_cb(GDBusConnection*, const char*, const char*, const char*,
                                      const char* property, GError**, gpointer data) noexcept {
        GVariant* value = nullptr;
        guard_system_callback("StatusNotifierItem property", [&] {
            value = static_cast<DbusStatusItem*>(data)->item_property(property);
        });
        return value;
    }
    // Unlike item_method_cb this sends no reply, since the answers differ by method and
    // menu_method gives them itself.
    static void menu_method_cb(GDBusConnection*, const char*, const char*, const char*,
                               const char* method, GVariant* parameters,
                               GDBusMethodInvocation* invocation, gpointer data) noexcept {
        guard_system_callback("dbusmenu method", [&] {
            static_cast<DbusStatusItem*>(data)->menu_method(method, parameters, invocation);
        });
    }
    static GVariant* menu_property_cb(GDBusConnection*, const char*, const char*, const char*,
                                      const char* property, GError**, gpointer data) noexcept {
        GVariant* value = nullptr;
        guard_system_callback("dbusmenu property", [&] {
            value = static_cast<DbusStatusItem*>(data)->menu_property(property);
        });
        return value;
    }

    // The source of the values sent out and the way events go back to the core. Signals and
    // property reads take from it at the moment they need a value.
    bridge::StatusItemModel model_;
    DbusMenu menu_;  // model_.menu as the protocol shows it
    GObjectPtr<GDBusConnection> connection_;
    guint item_registration_ = 0;
    guint menu_registration_ = 0;
    std::string bus_name_;
};

}  // namespace

// An item waiting for the watcher's answer, kept by StatusItems.
struct StatusItems::Pending {
    // The item's only owner until the answer comes, so dropping the Pending takes the item off the
    // bus.
    std::unique_ptr<DbusStatusItem> item;
    // Called with the item or with an error, or not at all if StatusItems goes first.
    bridge::Host::StatusItemDone done;
};

namespace {

// What the registration's callback holds: the call's cancellable, and its item for as
// long as StatusItems keeps it.
struct Registration {
    // A reference of its own, so that the callback can still ask it after StatusItems is gone.
    GObjectPtr<GCancellable> cancellable;
    // Weak, so that a call still under way does not keep an item on the bus once StatusItems has
    // dropped it.
    std::weak_ptr<StatusItems::Pending> pending;
    StatusItems* items;  // only while `cancellable` is not cancelled
};

}  // namespace

void StatusItems::registered_cb(GObject* source, GAsyncResult* result, gpointer data) noexcept {
    // GDBus runs this callback once for the call, also after a cancel or a timeout, so the
    // Registration is freed here and nowhere else.
    std::unique_ptr<Registration> registration(static_cast<Registration*>(data));
    guard_system_callback("RegisterStatusNotifierItem", [&] {
        GErrorPtr error;
        // Finished before the checks below, so that the result is collected and released on the
        // early returns too.
        const GVariantPtr reply(
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, GErrorOut(error)));
        // After a cancel, `items` points to a destroyed object. The cancellable is asked and not
        // `error`, because a reply may already have been on its way when the cancel came.
        if (g_cancellable_is_cancelled(registration->cancellable.get())) return;
        const std::shared_ptr<Pending> pending = registration->pending.lock();
        if (!pending) return;
        // The local shared_ptr keeps the item alive past this erase. The entry goes before `done`
        // is called, so `items` is not needed after code that might create another item or destroy
        // StatusItems.
        registration->items->pending_.erase(pending.get());
        if (!reply) {
            // With auto-start off, a call to a name that nobody owns fails with one of these two
            // errors. A timeout or a refusal by the watcher gets the other message.
            const bool no_watcher =
                g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
            // The item goes off the bus when `pending` leaves this scope, after `done` has heard
            // of the failure.
            pending->done(std::unexpected(
                no_watcher ? std::string("no status bar is running to show tray icons (nothing "
                                         "owns org.kde.StatusNotifierWatcher on the session bus)")
                           : "the status bar did not take the tray icon: " + message_of(error)));
            return;
        }
        // The core tells an item of changes only once it has it: a menu changed meanwhile
        // is shown now.
        pending->item->menu_changed();
        // Ownership passes to the receiver of `done`; destroying the item there removes the icon.
        pending->done(std::unique_ptr<bridge::StatusItem>(std::move(pending->item)));
    });
}

StatusItems::StatusItems() : cancellable_(g_cancellable_new()) {}

// The cancel has to come before the members go: registered_cb may still run later and looks at it
// before it touches `items`. The map then drops the waiting items.
StatusItems::~StatusItems() {
    // The items still waiting go (off the bus) unanswered.
    g_cancellable_cancel(cancellable_.get());
}

// Finding the bus, connecting and exporting block the caller; only the registration is
// asynchronous. A failure in the blocking part calls `done` before this returns, so the caller has
// to be ready for that.
void StatusItems::create(bridge::StatusItemModel model, bridge::Host::StatusItemDone done) {
    // Holds `done` by reference, so it may be used only until `done` is moved into the Pending
    // below.
    const auto fail = [&done](std::string_view what, const GErrorPtr& error) {
        done(std::unexpected("cannot show a tray icon: " + std::string(what) + ": " +
                             message_of(error)));
    };
    GErrorPtr error;
    GCharPtr address(
        g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, GErrorOut(error)));
    if (!address) return fail("no session bus", error);
    // A connection of the item's own: its bus name stands for this one item, and closing
    // the connection takes the item away everywhere.
    GObjectPtr<GDBusConnection> connection(g_dbus_connection_new_for_address_sync(
        address.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, GErrorOut(error)));
    if (!connection) return fail("cannot connect to the session bus", error);
    // With exit-on-close set, GDBus would end the whole program when the bus closes this
    // connection.
    g_dbus_connection_set_exit_on_close(connection.get(), FALSE);

    auto item = std::make_unique<DbusStatusItem>(model, std::move(connection));
    if (auto exported = item->export_objects(); !exported) {
        // `item` is destroyed on return, which unregisters whatever was exported and closes the
        // connection.
        done(std::unexpected("cannot show a tray icon: " + exported.error()));
        return;
    }
    // Both are read before `item` is moved into the Pending. The bare pointer stays valid for the
    // call below because pending_ then keeps the item, and the item its connection.
    GDBusConnection* bus = item->connection();
    const std::string name = item->bus_name();
    auto pending = std::make_shared<Pending>(Pending{std::move(item), std::move(done)});
    // Keyed by the Pending's own address, so that registered_cb can erase its entry without a
    // search. The map holds the lasting reference; the local one ends with this function.
    pending_.emplace(pending.get(), pending);
    auto* registration = new Registration{
        GObjectPtr<GCancellable>(G_CANCELLABLE(g_object_ref(cancellable_.get()))), pending, this};
    // Sent over the item's own connection, so the watcher sees the name's owner as the sender.
    // Without auto-start a missing watcher is reported as an error and not launched.
    g_dbus_connection_call(bus, kWatcherName, kWatcherPath, kWatcherName,
                           "RegisterStatusNotifierItem", g_variant_new("(s)", name.c_str()),
                           nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, kRegisterTimeoutMs,
                           cancellable_.get(), &registered_cb, registration);
}

}  // namespace tallowick::shell::gtk
