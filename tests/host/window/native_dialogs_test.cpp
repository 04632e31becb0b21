// The real platform pieces under Xvfb: GTK's save dialog answered by
// keyboard (xdotool), and GIO's default application, which here is a
// stand-in viewer registered for PDF in a throw-away XDG folder.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "page_driver.h"
#include "host/open_with.h"
#include "host/save_dialog.h"
#include "platform/gobject_ptr.h"

// Last: X11's headers define macros (None, Bool) that clash with the rest.
#include <gdk/gdkx.h>

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using testing::spin_until;

fs::path g_xdg;  // the throw-away XDG home of this run

GtkFileChooserDialog* shown_chooser() {
    GtkFileChooserDialog* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* it = windows; it; it = it->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(it->data) && gtk_widget_get_mapped(GTK_WIDGET(it->data)))
            found = GTK_FILE_CHOOSER_DIALOG(it->data);
    g_list_free(windows);
    return found;
}

// Keys go to the dialog's window through the X server, as a person's would.
bool press(GtkFileChooserDialog* dialog, const std::vector<std::string>& steps) {
    const auto xid = std::to_string(gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(dialog))));
    std::vector<std::string> args = {"xdotool", "windowfocus", xid, "sleep", "0.3"};
    for (const auto& step : steps) args.push_back(step);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr);
}

TEST(GtkSaveDialog, OffersTheNameAndFilterAndAnswersWhatIsTyped) {
    if (!g_find_program_in_path("xdotool")) GTEST_SKIP() << "xdotool missing";
    const fs::path folder = g_xdg / "escolhas";
    fs::create_directories(folder);
    // The user's Documents folder, as xdg-user-dirs names it.
    const fs::path documents = g_xdg / "Documentos";
    fs::create_directories(documents);
    ASSERT_EQ(fs::path(g_get_user_config_dir()), g_xdg / "config");
    std::ofstream(g_xdg / "config" / "user-dirs.dirs")
        << "XDG_DOCUMENTS_DIR=\"" << documents.string() << "\"\n";
    g_reload_user_special_dirs_cache();
    // The program's window, which the dialog stands on.
    GtkWidget* owner = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_show(owner);
    auto dialog = make_gtk_save_dialog();

    std::optional<std::optional<std::string>> answer;
    dialog->show({"Documento", "pdf", "Relatório.pdf"}, [&](std::optional<std::string> chosen) { answer = chosen; });
    GtkFileChooserDialog* chooser = nullptr;
    ASSERT_TRUE(spin_until([&] { return (chooser = shown_chooser()) != nullptr; }));
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
    gchar* proposed = gtk_file_chooser_get_current_name(files);
    EXPECT_STREQ(proposed, "Relatório.pdf");
    g_free(proposed);
    GSList* filters = gtk_file_chooser_list_filters(files);
    ASSERT_EQ(g_slist_length(filters), 1u);
    EXPECT_STREQ(gtk_file_filter_get_name(GTK_FILE_FILTER(filters->data)), "Documento");
    g_slist_free(filters);
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(chooser)), GTK_WINDOW(owner));
    // Its own title and Portuguese buttons, not the program's name and GTK's defaults.
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(chooser)), "Salvar documento");
    for (const auto& [response, label] : {std::pair{GTK_RESPONSE_ACCEPT, "_Salvar"}, {GTK_RESPONSE_CANCEL, "_Cancelar"}}) {
        GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(chooser), response);
        ASSERT_TRUE(button && GTK_IS_BUTTON(button)) << label;
        EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(button)), label);
    }
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(chooser)));
    // Not the program's working directory: the user's Documents folder (the
    // chooser tells its folder once it has loaded it).
    const auto current_folder = [](GtkFileChooser* chooser) {
        std::string text;
        spin_until([&] {
            GCharPtr folder(gtk_file_chooser_get_current_folder(chooser));
            if (folder) text = folder.get();
            return !text.empty();
        }, std::chrono::seconds(5));
        return text;
    };
    EXPECT_EQ(current_folder(files), documents.string());

    gtk_file_chooser_set_current_folder(files, folder.c_str());
    // "type" takes every word after it as text, so Enter is a second step.
    // Selecting all and typing again is harmless, so a press the X server
    // refused (its window not shown yet) is simply repeated.
    const auto typed = [&] {
        gchar* name = gtk_file_chooser_get_current_name(files);
        const bool done = name && std::string_view(name) == "mensal.PDF";
        g_free(name);
        return done;
    };
    for (int attempt = 0; attempt < 10 && !typed(); ++attempt) {
        ASSERT_TRUE(press(chooser, {"key", "--clearmodifiers", "ctrl+a", "type", "--delay", "30", "mensal.PDF"}));
        spin_until(typed, std::chrono::seconds(4));
    }
    ASSERT_TRUE(typed());
    ASSERT_TRUE(press(chooser, {"key", "Return"}));
    ASSERT_TRUE(spin_until([&] { return answer.has_value(); }, std::chrono::seconds(30)));
    EXPECT_EQ(*answer, (folder / "mensal.PDF").string());

    answer.reset();
    dialog->show({"Documento", "xlsx", "planilha.xlsx"}, [&](std::optional<std::string> chosen) { answer = chosen; });
    ASSERT_TRUE(spin_until([&] { return (chooser = shown_chooser()) != nullptr; }));
    // The next save opens where the last one went.
    EXPECT_EQ(current_folder(GTK_FILE_CHOOSER(chooser)), folder.string());
    for (int attempt = 0; attempt < 20 && !answer; ++attempt) {
        ASSERT_TRUE(press(chooser, {"key", "Escape"}));
        spin_until([&] { return answer.has_value(); }, std::chrono::seconds(2));
    }
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(*answer) << "closing the dialog chooses nothing";
    gtk_widget_destroy(owner);
}

TEST(GioLauncher, OpensAPdfWithTheDefaultApplicationAndReportsWhenNothingCanOpen) {
    const fs::path pdf = g_xdg / "copia.pdf";
    std::ofstream(pdf) << "%PDF-1.4\n";
    auto launcher = make_gio_launcher(022);
    EXPECT_TRUE(launcher->open(pdf.string()));
    const fs::path marker = g_xdg / "opened";
    ASSERT_TRUE(spin_until([&] { return fs::exists(marker) && fs::file_size(marker) > 0; }));
    std::ifstream in(marker);
    std::string opened;
    std::getline(in, opened);
    EXPECT_EQ(opened, pdf.string());
    EXPECT_FALSE(launcher->open((g_xdg / "não-existe.pdf").string()));
}

// A viewer for PDF files that only notes which file it was given.
void register_stand_in_viewer() {
    const fs::path viewer = g_xdg / "viewer.sh";
    std::ofstream(viewer) << "#!/bin/sh\necho \"$1\" >> '" << (g_xdg / "opened").string() << "'\n";
    fs::permissions(viewer, fs::perms::owner_all);
    fs::create_directories(g_xdg / "data" / "applications");
    std::ofstream(g_xdg / "data" / "applications" / "tarvo-test-viewer.desktop")
        << "[Desktop Entry]\nType=Application\nName=Leitor de teste\nExec=" << viewer.string()
        << " %f\nMimeType=application/pdf;\nNoDisplay=true\n";
    fs::create_directories(g_xdg / "config");
    std::ofstream(g_xdg / "config" / "mimeapps.list")
        << "[Default Applications]\napplication/pdf=tarvo-test-viewer.desktop\n";
    setenv("XDG_DATA_HOME", (g_xdg / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_xdg / "config").c_str(), 1);
}

}  // namespace
}  // namespace tarvo

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    char pattern[] = "/tmp/tarvo-native-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    tarvo::g_xdg = pattern;
    setenv("GSETTINGS_BACKEND", "memory", 1);  // no session bus for settings here
    tarvo::register_stand_in_viewer();  // before GIO reads its folders
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    std::filesystem::remove_all(tarvo::g_xdg);
    return result;
}
