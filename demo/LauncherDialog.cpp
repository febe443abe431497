// GTK 3 stand-in for the launcher's dialog template: the same controls at the same places
// (dialog units converted for an 8-point UI font), link buttons styled as web links. All
// decisions are the model's; this file only builds widgets and relays events.
#include "demo/LauncherDialog.h"

#include "application/DataFolder.h"
#include "core/StopRequest.h"
#include "display/DisplayDevice.h"
#include "display/GLCaps.h"
#include "display/OpenGLCapabilities.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <ctime>
#include <memory>

namespace launcher
{
namespace
{

// Dialog units of an 8-point "MS Shell Dlg" dialog: 6 x 13 pixel base units.
int DuX(int x)
{
    return (x * 6 + 2) / 4;
}
int DuY(int y)
{
    return (y * 13 + 4) / 8;
}

const char* kCss = "* { font-size: 8pt; }\n"
                   "button, combobox button, checkbutton, scale { min-height: 0; padding-top: 0; "
                   "padding-bottom: 0; margin: 0; }\n"
                   "button.link { padding: 0; border: none; background: none; box-shadow: none; }\n"
                   "button.link label { color: rgb(0,0,204); text-decoration-line: underline; }\n"
                   "button.link:visited label { color: rgb(102,102,153); }\n"
                   "button.link:disabled label { color: rgb(160,160,160); }\n"
                   "frame > border { border-color: rgb(190,190,190); }\n";

struct Dialog
{
    GtkWidget* window = nullptr;
    GtkWidget* fixed = nullptr;
    GtkWidget* music = nullptr;
    GtkWidget* windowed = nullptr;
    GtkWidget* vsync = nullptr;
    GtkWidget* multisample = nullptr;
    GtkWidget* samples = nullptr;
    GtkWidget* sampleLabel = nullptr;
    GtkWidget* resolution = nullptr;
    GtkWidget* start = nullptr;
    std::vector<Link> links;
    std::vector<GtkWidget*> linkButtons;

    DisplayDevice* device = nullptr;
    Settings* settings = nullptr;
    guint stopCheck = 0; // the timeout that watches for SIGINT and SIGTERM
};

void Place(Dialog& d, GtkWidget* widget, int x, int y, int w, int h)
{
    gtk_widget_set_size_request(widget, DuX(w), DuY(h));
    gtk_fixed_put(GTK_FIXED(d.fixed), widget, DuX(x), DuY(y));
}

GtkWidget* Group(Dialog& d, const char* title, int x, int y, int w, int h)
{
    GtkWidget* frame = gtk_frame_new(title);
    Place(d, frame, x, y, w, h);
    return frame;
}

GtkWidget* Text(Dialog& d, const char* text, int x, int y, int w, int h, float xalign)
{
    GtkWidget* label = gtk_label_new(text);
    gtk_label_set_xalign(GTK_LABEL(label), xalign);
    Place(d, label, x, y, w, h);
    return label;
}

GtkWidget* Check(Dialog& d, const char* text, int x, int y, int w, int h)
{
    GtkWidget* box = gtk_check_button_new_with_label(text);
    Place(d, box, x, y, w, h);
    return box;
}

GtkWidget* Picture(Dialog& d, const char* path, int x, int y, int w, int h)
{
    // A missing picture leaves its place empty rather than showing a broken-image icon.
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path, &error);
    GtkWidget* image = pixbuf ? gtk_image_new_from_pixbuf(pixbuf) : gtk_image_new();
    if (pixbuf)
        g_object_unref(pixbuf);
    if (error)
        g_error_free(error);
    Place(d, image, x, y, w, h);
    return image;
}

void ShowBox(Dialog& d, const char* caption, const char* text)
{
    GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(d.window), GTK_DIALOG_MODAL,
                                            GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "%s", text);
    gtk_window_set_title(GTK_WINDOW(box), caption);
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}

Int32 SamplePosition(const Dialog& d)
{
    return Int32(gtk_range_get_value(GTK_RANGE(d.samples)));
}

// Every command but Start and Cancel, and every trackbar move, refreshes the label.
void RefreshLabel(Dialog& d)
{
    gtk_label_set_text(GTK_LABEL(d.sampleLabel), SampleLabel(SamplePosition(d)).GetBuffer());
}

void OnCommand(GtkWidget*, gpointer data)
{
    RefreshLabel(*static_cast<Dialog*>(data));
}

void OnMultisample(GtkToggleButton* box, gpointer data)
{
    Dialog& d = *static_cast<Dialog*>(data);
    const bool on = gtk_toggle_button_get_active(box);
    gtk_widget_set_sensitive(d.samples, on);
    gtk_widget_set_sensitive(d.sampleLabel, on);
    RefreshLabel(d);
}

gboolean OnLink(GtkLinkButton* button, gpointer data)
{
    Dialog& d = *static_cast<Dialog*>(data);
    for (size_t i = 0; i < d.linkButtons.size(); ++i)
    {
        if (d.linkButtons[i] != GTK_WIDGET(button))
            continue;
        d.links[i].visited = true;
        gtk_link_button_set_visited(button, TRUE);
        // The desktop's browser; no browser, no network: nothing to report.
        GError* error = nullptr;
        gtk_show_uri_on_window(GTK_WINDOW(d.window), d.links[i].target.c_str(), GDK_CURRENT_TIME,
                               &error);
        if (error)
            g_error_free(error);
    }
    RefreshLabel(d);
    return TRUE; // handled: GTK must not open the link a second time
}

void OnStart(GtkWidget*, gpointer data)
{
    Dialog& d = *static_cast<Dialog*>(data);
    Choice choice;
    choice.windowed = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d.windowed));
    choice.vsync = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d.vsync));
    choice.music = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d.music));
    choice.multisample = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d.multisample));
    choice.samples = SamplePosition(d);
    const int index = gtk_combo_box_get_active(GTK_COMBO_BOX(d.resolution));
    if (index >= 0 && Int32U(index) < d.device->GetModeCount())
        choice.mode = d.device->GetMode(Int32U(index));
    else
        choice.mode = d.device->GetCurrentMode();
    StartOutcome outcome = ApplyStart(choice, d.device->GetCurrentMode(), *d.settings);
    if (outcome.forcedFullScreen)
        ShowBox(d, kNoteCaption, kNoteText);
    *d.settings = outcome.settings;
    gtk_dialog_response(GTK_DIALOG(d.window), kStart);
}

// Return starts from any control, as a dialog's default button does; a disabled Start
// ignores it.
gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data)
{
    Dialog& d = *static_cast<Dialog*>(data);
    if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter &&
        event->keyval != GDK_KEY_ISO_Enter)
        return FALSE;
    if (gtk_widget_is_sensitive(d.start))
        OnStart(d.start, data);
    return TRUE;
}

// SIGINT or SIGTERM while the dialog waits: cancel, as Escape would.
gboolean OnStopCheck(gpointer data)
{
    if (!IsStopRequested())
        return G_SOURCE_CONTINUE;
    Dialog& d = *static_cast<Dialog*>(data);
    d.stopCheck = 0;
    gtk_dialog_response(GTK_DIALOG(d.window), GTK_RESPONSE_CANCEL);
    return G_SOURCE_REMOVE;
}

void Build(Dialog& d)
{
    d.window = gtk_dialog_new();
    gtk_window_set_title(GTK_WINDOW(d.window), "Corvalis QMX Art Party #1");
    gtk_window_set_position(GTK_WINDOW(d.window), GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(GTK_WINDOW(d.window), FALSE);
    gtk_window_set_modal(GTK_WINDOW(d.window), TRUE);

    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, kCss, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(d.window),
                                              GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);

    d.fixed = gtk_fixed_new();
    gtk_widget_set_size_request(d.fixed, DuX(437), DuY(146));
    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(d.window));
    gtk_container_set_border_width(GTK_CONTAINER(content), 0);
    gtk_box_pack_start(GTK_BOX(content), d.fixed, TRUE, TRUE, 0);

    Picture(d, kDataBanner, 7, 7, 423, 70);
    Group(d, "Options :", 6, 78, 180, 61);
    d.music = Check(d, "Music", 12, 90, 33, 10);
    // GTK's 8-point texts run wider than the template's dialog units: the boxes sit a little
    // further left and the trackbar a little further right than the template has them, so no
    // text is cut or touches the group's frame.
    d.windowed = Check(d, "Windowed", 54, 90, 47, 10);
    d.vsync = Check(d, "Enable VSync", 112, 90, 66, 10);
    d.multisample = Check(d, "Multisample :", 12, 107, 57, 10);
    // An untouched trackbar: 0 .. 100 at 0, as the label's first refresh shows.
    d.samples = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 100, 1);
    gtk_scale_set_draw_value(GTK_SCALE(d.samples), FALSE);
    gtk_range_set_value(GTK_RANGE(d.samples), 0);
    Place(d, d.samples, 81, 107, 72, 12);
    d.sampleLabel = Text(d, "X2", 160, 107, 17, 10, 0.5f);
    Text(d, "Resolution : ", 12, 123, 41, 10, 0.0f);
    d.resolution = gtk_combo_box_text_new();
    Place(d, d.resolution, 58, 121, 120, 12);

    Group(d, "Informations :", 192, 78, 156, 60);
    const struct
    {
        Int32 id;
        int x, y, w, h;
    } linkPlaces[] = {{kWebsite, 223, 86, 114, 14},        {kVideo, 246, 98, 82, 15},
                      {kRegistrationUk, 253, 113, 23, 15}, {kRemoteUk, 312, 125, 21, 15},
                      {kRegistrationFr, 276, 113, 23, 15}, {kRemoteFr, 331, 125, 21, 15}};
    GtkWidget* registrationLabel = Text(d, "Registration :", 198, 114, 44, 8, 0.0f);
    GtkWidget* remoteLabel = Text(d, "Registration for remote entry :", 198, 126, 100, 8, 0.0f);
    d.links = MakeLinks(SiteHost());
    for (const Link& link : d.links)
    {
        GtkWidget* button = gtk_link_button_new_with_label(link.target.c_str(), link.text.c_str());
        // The address shows in the text or nowhere: no tooltip.
        gtk_widget_set_has_tooltip(button, FALSE);
        for (const auto& place : linkPlaces)
            if (place.id == link.id)
                gtk_fixed_put(GTK_FIXED(d.fixed), button, DuX(place.x), DuY(place.y));
        g_signal_connect(button, "activate-link", G_CALLBACK(OnLink), &d);
        d.linkButtons.push_back(button);
    }
    Picture(d, kDataLogo, 368, 82, 45, 40);
    d.start = gtk_button_new_with_label("Start");
    Place(d, d.start, 351, 125, 79, 14);
    gtk_widget_set_can_default(d.start, TRUE);
    gtk_window_set_default(GTK_WINDOW(d.window), d.start);

    if (!IsRegistrationOpenAt(std::time(nullptr)))
    {
        gtk_widget_set_sensitive(registrationLabel, FALSE);
        gtk_widget_set_sensitive(remoteLabel, FALSE);
        for (size_t i = 0; i < d.links.size(); ++i)
            if (d.links[i].id != kWebsite && d.links[i].id != kVideo)
                gtk_widget_set_sensitive(d.linkButtons[i], FALSE);
    }

    g_signal_connect(d.music, "toggled", G_CALLBACK(OnCommand), &d);
    g_signal_connect(d.windowed, "toggled", G_CALLBACK(OnCommand), &d);
    g_signal_connect(d.vsync, "toggled", G_CALLBACK(OnCommand), &d);
    g_signal_connect(d.multisample, "toggled", G_CALLBACK(OnMultisample), &d);
    g_signal_connect(d.resolution, "changed", G_CALLBACK(OnCommand), &d);
    g_signal_connect(d.samples, "value-changed", G_CALLBACK(OnCommand), &d);
    g_signal_connect(d.start, "clicked", G_CALLBACK(OnStart), &d);
    g_signal_connect(d.window, "key-press-event", G_CALLBACK(OnKey), &d);
}

// Mode list, multisample controls, default boxes; the driver check's findings.
CapabilityReport Fill(Dialog& d, const PixelFormatConfiguration& format)
{
    OpenGLCapabilities probe(d.device, format);
    const GLCaps& caps = GetGLCaps();

    const Int32U count = d.device->GetModeCount();
    std::vector<DisplayMode> modes;
    for (Int32U i = 0; i < count; ++i)
    {
        modes.push_back(d.device->GetMode(i));
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(d.resolution),
                                       ModeText(modes.back()).GetBuffer());
    }
    if (count > 0)
        gtk_combo_box_set_active(GTK_COMBO_BOX(d.resolution),
                                 int(PreferredModeIndex(modes.data(), count)));

    const Int32U maxSamples = probe.GetMaxSamples();
    gtk_widget_set_sensitive(d.multisample, IsMultisampleAvailable(maxSamples, caps.multisample));
    gtk_widget_set_sensitive(d.samples, FALSE);
    gtk_widget_set_sensitive(d.sampleLabel, FALSE);
    if (maxSamples > 1)
    {
        const SampleRange range = SampleRangeFor(maxSamples);
        // Position set silently: the range change is no trackbar move.
        g_signal_handlers_block_matched(d.samples, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &d);
        gtk_range_set_range(GTK_RANGE(d.samples), range.minimum, range.maximum);
        gtk_range_set_value(GTK_RANGE(d.samples), range.position);
        g_signal_handlers_unblock_matched(d.samples, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                          &d);
        gtk_label_set_text(GTK_LABEL(d.sampleLabel), SampleLabel(range.position).GetBuffer());
    }

    // The boxes change silently too: the template's initial state is no user command.
    g_signal_handlers_block_matched(d.music, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &d);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d.music), TRUE);
    g_signal_handlers_unblock_matched(d.music, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &d);

    CapabilityReport report = CheckCapabilities(caps);
    gtk_widget_set_sensitive(d.start, report.startEnabled);
    return report;
}

} // namespace

bool RunLauncherDialog(DisplayDevice& device, const PixelFormatConfiguration& format,
                       Settings& settings)
{
    // The process keeps the "C" locale: the script's numbers and the window titles must not
    // change with the user's language settings.
    gtk_disable_setlocale();
    if (!gtk_init_check(nullptr, nullptr))
    {
        std::fprintf(stderr, "Cannot open the display: the launcher cannot be shown.\n");
        return false;
    }
    Dialog d;
    d.device = &device;
    d.settings = &settings;
    Build(d);
    // The combo's "changed" fires for the preselection: connect after filling.
    g_signal_handlers_block_matched(d.resolution, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &d);
    CapabilityReport report;
    try
    {
        report = Fill(d, format);
    }
    catch (...)
    {
        gtk_widget_destroy(d.window);
        throw;
    }
    g_signal_handlers_unblock_matched(d.resolution, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                      &d);

    gtk_widget_show_all(d.window);
    gtk_widget_grab_focus(d.start);
    for (const char* error : report.errors)
        ShowBox(d, kErrorCaption, error);

    d.stopCheck = g_timeout_add(100, OnStopCheck, &d);
    const int response =
        IsStopRequested() ? GTK_RESPONSE_CANCEL : gtk_dialog_run(GTK_DIALOG(d.window));
    if (d.stopCheck)
        g_source_remove(d.stopCheck);
    gtk_widget_destroy(d.window);
    // Let the dialog vanish before the demo's window opens.
    while (gtk_events_pending())
        gtk_main_iteration();
    return response == kStart;
}

} // namespace launcher
