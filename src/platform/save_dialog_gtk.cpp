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

struct OpenDialog {
    GtkFileChooserNative* native;
    SaveDialogDone done;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<OpenDialog> open(static_cast<OpenDialog*>(data));
    std::optional<std::string> chosen;
    if (response == GTK_RESPONSE_ACCEPT) {
        GCharPtr path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
        if (path) chosen = path.get();
    }
    gtk_native_dialog_destroy(dialog);
    g_object_unref(open->native);
    open->done(std::move(chosen));
}

class GtkSaveDialog final : public SaveDialog {
public:
    void show(SaveDialogRequest request, SaveDialogDone done) override {
        run_on_main_thread([request = std::move(request), done = std::move(done)]() mutable {
            GtkFileChooserNative* native =
                gtk_file_chooser_native_new(nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
            GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
            GtkFileFilter* filter = gtk_file_filter_new();
            gtk_file_filter_set_name(filter, request.filter_name.c_str());
            gtk_file_filter_add_pattern(filter, any_case_pattern(request.extension).c_str());
            gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
            gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
            gtk_file_chooser_set_current_name(chooser, request.proposed_name.c_str());
            auto* open = new OpenDialog{native, std::move(done)};
            g_signal_connect(native, "response", G_CALLBACK(on_response), open);
            gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
        });
    }
};

}  // namespace

std::shared_ptr<SaveDialog> make_gtk_save_dialog() { return std::make_shared<GtkSaveDialog>(); }

}  // namespace tarvo
