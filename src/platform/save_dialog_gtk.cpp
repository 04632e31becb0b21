#include "host/save_dialog.h"

#include <gtk/gtk.h>

#include "platform/gobject_ptr.h"
#include "platform/main_thread.h"

namespace tarvo {
namespace {

// "*.[pP][dD][fF]": the filter matches the extension in any letter case, as
// the check after the dialog does.
std::string any_case_pattern(const std::string& extension) {
    std::string pattern = "*.";
    for (const char c : extension) {
        const char lower = g_ascii_tolower(c);
        const char upper = g_ascii_toupper(c);
        if (lower == upper) pattern += c;
        else pattern += std::string("[") + lower + upper + "]";
    }
    return pattern;
}

// The folder the dialog opens in: the last one a document was saved to in
// this run, else the user's Documents folder, else the home folder; never
// the program's working directory. Main loop only.
struct StartFolder {
    std::string last;

    std::string pick() const {
        if (!last.empty() && g_file_test(last.c_str(), G_FILE_TEST_IS_DIR)) return last;
        const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
        if (documents && g_file_test(documents, G_FILE_TEST_IS_DIR)) return documents;
        return g_get_home_dir();
    }
};

// The program's window, for the dialog to stand on: the active toplevel,
// else the first one shown.
GtkWindow* owner_window() {
    GtkWindow* owner = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* it = windows; it; it = it->next) {
        GtkWindow* window = GTK_WINDOW(it->data);
        if (GTK_IS_DIALOG(window) || gtk_window_get_window_type(window) != GTK_WINDOW_TOPLEVEL ||
            !gtk_widget_get_visible(GTK_WIDGET(window)))
            continue;
        if (!owner || gtk_window_is_active(window)) owner = window;
    }
    g_list_free(windows);
    return owner;
}

struct OpenDialog {
    GtkFileChooserNative* native;
    SaveDialogDone done;
    std::shared_ptr<StartFolder> folder;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<OpenDialog> open(static_cast<OpenDialog*>(data));
    std::optional<std::string> chosen;
    if (response == GTK_RESPONSE_ACCEPT) {
        GCharPtr path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
        if (path) {
            chosen = path.get();
            GCharPtr folder(g_path_get_dirname(path.get()));
            open->folder->last = folder.get();
        }
    }
    gtk_native_dialog_destroy(dialog);
    g_object_unref(open->native);
    open->done(std::move(chosen));
}

class GtkSaveDialog final : public SaveDialog {
public:
    void show(SaveDialogRequest request, SaveDialogDone done) override {
        run_on_main_thread([folder = folder_, request = std::move(request), done = std::move(done)]() mutable {
            GtkFileChooserNative* native =
                gtk_file_chooser_native_new("Salvar documento", owner_window(), GTK_FILE_CHOOSER_ACTION_SAVE,
                                            "_Salvar", "_Cancelar");
            gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
            GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
            GtkFileFilter* filter = gtk_file_filter_new();
            gtk_file_filter_set_name(filter, request.filter_name.c_str());
            gtk_file_filter_add_pattern(filter, any_case_pattern(request.extension).c_str());
            gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
            gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
            gtk_file_chooser_set_current_folder(chooser, folder->pick().c_str());
            gtk_file_chooser_set_current_name(chooser, request.proposed_name.c_str());
            auto* open = new OpenDialog{native, std::move(done), folder};
            g_signal_connect(native, "response", G_CALLBACK(on_response), open);
            gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
        });
    }

private:
    std::shared_ptr<StartFolder> folder_ = std::make_shared<StartFolder>();
};

}  // namespace

std::shared_ptr<SaveDialog> make_gtk_save_dialog() { return std::make_shared<GtkSaveDialog>(); }

}  // namespace tarvo
