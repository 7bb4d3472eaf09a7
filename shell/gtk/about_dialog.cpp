#include "about_dialog.h"

#include <cstddef>
#include <optional>
#include <string>

#include "app_icon.h"
#include "gobject_ptr.h"

namespace tallowick::shell::gtk {
namespace {

// The dialog that is open; cleared by GLib when it is finalised.
GtkWidget* open_dialog = nullptr;

[[nodiscard]] const char* text_or_null(const std::optional<std::string>& text) {
    return text ? text->c_str() : nullptr;
}

[[nodiscard]] std::optional<std::string> version_text(const AboutInfo& about) {
    if (about.version && about.short_version) {
        return *about.version + " (" + *about.short_version + ")";
    }
    return about.version ? about.version : about.short_version;
}

// The icon as a texture; nothing when its pixel data does not match its size.
[[nodiscard]] GObjectPtr<GdkPaintable> logo_from(const AboutIcon& icon) {
    constexpr std::size_t kBytesPerPixel = 4;
    const std::size_t stride = std::size_t{icon.width} * kBytesPerPixel;
    if (icon.width == 0 || icon.height == 0 || icon.width > G_MAXINT || icon.height > G_MAXINT ||
        icon.rgba.size() != stride * icon.height) {
        return nullptr;
    }
    const GBytesPtr pixels(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
    GdkTexture* texture =
        gdk_memory_texture_new(static_cast<int>(icon.width), static_cast<int>(icon.height),
                               GDK_MEMORY_R8G8B8A8, pixels.get(), stride);
    return GObjectPtr<GdkPaintable>(GDK_PAINTABLE(texture));
}

// Sets every property the About item may supply, so that a reused dialog keeps nothing
// from an earlier request.
void apply(GtkAboutDialog* dialog, const AboutInfo& about) {
    const std::optional<std::string> version = version_text(about);
    gtk_about_dialog_set_program_name(dialog, text_or_null(about.name));
    gtk_about_dialog_set_version(dialog, text_or_null(version));
    gtk_about_dialog_set_copyright(dialog, text_or_null(about.copyright));
    gtk_about_dialog_set_comments(dialog, text_or_null(about.credits));
    // Without a picture of its own the dialog shows the application's icon, as the
    // platform's standard About panels do.
    GObjectPtr<GdkPaintable> logo = about.icon ? logo_from(*about.icon) : nullptr;
    if (logo) {
        gtk_about_dialog_set_logo(dialog, logo.get());
    } else {
        const std::string& icon = application_icon_name();
        gtk_about_dialog_set_logo_icon_name(dialog, icon.empty() ? nullptr : icon.c_str());
    }
}

// GTK's own defaults: the application's name and default icon.
void apply_defaults(GtkAboutDialog* dialog) {
    gtk_about_dialog_set_program_name(dialog, nullptr);
    gtk_about_dialog_set_version(dialog, nullptr);
    gtk_about_dialog_set_copyright(dialog, nullptr);
    gtk_about_dialog_set_comments(dialog, nullptr);
    gtk_about_dialog_set_logo(dialog, nullptr);
}

void clear_label_selections(GtkWidget* widget) {
    if (GTK_IS_LABEL(widget) && gtk_label_get_selectable(GTK_LABEL(widget))) {
        gtk_label_select_region(GTK_LABEL(widget), 0, 0);
    }
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        clear_label_selections(child);
    }
}

// The application's window focused last, the dialog aside; null when there is none.
[[nodiscard]] GtkWindow* main_window(GtkApplication* application) {
    for (GList* node = gtk_application_get_windows(application); node != nullptr;
         node = node->next) {
        if (node->data != open_dialog) return GTK_WINDOW(node->data);
    }
    return nullptr;
}

}  // namespace

void show_about_dialog(const std::optional<AboutInfo>& about, GtkApplication* application) {
    if (open_dialog == nullptr) {
        open_dialog = gtk_about_dialog_new();
        g_object_add_weak_pointer(G_OBJECT(open_dialog), reinterpret_cast<gpointer*>(&open_dialog));
        gtk_window_set_destroy_with_parent(GTK_WINDOW(open_dialog), TRUE);
        // One of the application's windows: it carries the application's identifier
        // (the Wayland app id, X11's _GTK_APPLICATION_ID), by which docks group it with
        // the main window and find its icon.
        gtk_window_set_application(GTK_WINDOW(open_dialog), application);
    }
    GtkWindow* parent = main_window(application);
    auto* dialog = GTK_ABOUT_DIALOG(open_dialog);
    if (about) {
        apply(dialog, *about);
    } else {
        apply_defaults(dialog);
    }
    gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    gtk_window_present(GTK_WINDOW(dialog));
    // The name is a selectable label that takes the first focus and selects itself,
    // which reads as highlighted text: nothing starts focused or selected.
    gtk_window_set_focus(GTK_WINDOW(dialog), nullptr);
    clear_label_selections(GTK_WIDGET(dialog));
}

}  // namespace tallowick::shell::gtk
