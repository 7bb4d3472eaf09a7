/* A small window to drag from, for the end-to-end tests: drag_source FILE... offers the
 * files as a file list; drag_source --text TEXT offers plain text. The window fills its
 * 200x120 area with one label; a drag starting anywhere in it carries the content. */
#include <gtk/gtk.h>
#include <string.h>

static GdkContentProvider* content;

static GdkContentProvider* prepare_cb(GtkDragSource* source, double x, double y, gpointer data) {
    (void)source;
    (void)x;
    (void)y;
    (void)data;
    return g_object_ref(content);
}

static void activate_cb(GtkApplication* app, gpointer data) {
    (void)data;
    GtkWidget* window = gtk_application_window_new(app);
    gtk_window_set_title(GTK_WINDOW(window), "Drag source");
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 120);
    GtkWidget* label = gtk_label_new("drag me");
    gtk_widget_set_hexpand(label, TRUE);
    gtk_widget_set_vexpand(label, TRUE);
    GtkDragSource* source = gtk_drag_source_new();
    gtk_drag_source_set_actions(source, GDK_ACTION_COPY);
    g_signal_connect(source, "prepare", G_CALLBACK(prepare_cb), NULL);
    gtk_widget_add_controller(label, GTK_EVENT_CONTROLLER(source));
    gtk_window_set_child(GTK_WINDOW(window), label);
    gtk_window_present(GTK_WINDOW(window));
}

int main(int argc, char** argv) {
    if (argc >= 3 && strcmp(argv[1], "--text") == 0) {
        content = gdk_content_provider_new_typed(G_TYPE_STRING, argv[2]);
    } else {
        GSList* files = NULL;
        for (int i = argc - 1; i >= 1; --i)
            files = g_slist_prepend(files, g_file_new_for_path(argv[i]));
        content = gdk_content_provider_new_typed(GDK_TYPE_FILE_LIST, files);
        g_slist_free_full(files, g_object_unref);
    }
    GtkApplication* app = gtk_application_new(NULL, G_APPLICATION_NON_UNIQUE);
    g_signal_connect(app, "activate", G_CALLBACK(activate_cb), NULL);
    char* no_args[] = {argv[0], NULL};
    int status = g_application_run(G_APPLICATION(app), 1, no_args);
    g_object_unref(app);
    g_object_unref(content);
    return status;
}
