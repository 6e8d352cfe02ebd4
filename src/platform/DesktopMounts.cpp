/*
 * Lists the desktop's mounts through GIO and unmounts, one after another, those whose root URI the
 * caller's filter accepts. GIO delivers an asynchronous result to the main context that was the
 * thread's default when the call began, so a private context is pushed before the first GIO call
 * and turned by hand until each unmount reports back. One mount that stays decides the overall
 * result, whatever happened to the others.
 */
#include "platform/DesktopMounts.h"

#include <QStringList>

// GLib names a structure member "signals", which Qt's headers define as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

struct TUnmount {
    bool Done = false;
    GError* Error = nullptr;
};

void UnmountFinished(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* state = static_cast<TUnmount*>(data);
    g_mount_unmount_with_operation_finish(G_MOUNT(source), result, &state->Error);
    state->Done = true;
}

gboolean TimedOut(gpointer data)
{
    *static_cast<bool*>(data) = true;
    return G_SOURCE_REMOVE;
}

// Unmounts one mount, turning the context until it is done or the time is up.
bool Unmount(GMount* mount, GMainContext* context, int timeoutMs, QString& why)
{
    TUnmount state;
    bool timedOut = false;
    // g_timeout_add would attach to the global default context, which this loop does not turn. The
    // timer also wakes the blocking iteration when no answer comes.
    GSource* timer = g_timeout_source_new(guint(timeoutMs));
    g_source_set_callback(timer, TimedOut, &timedOut, nullptr);
    g_source_attach(timer, context);
    GCancellable* cancellable = g_cancellable_new();
    g_mount_unmount_with_operation(mount, G_MOUNT_UNMOUNT_NONE, nullptr, cancellable, UnmountFinished, &state);
    while (!state.Done && !timedOut)
        g_main_context_iteration(context, TRUE);
    if (!state.Done) {
        // The callback still comes, with the cancellation: wait for it, its state lives here.
        g_cancellable_cancel(cancellable);
        while (!state.Done)
            g_main_context_iteration(context, TRUE);
        why = QStringLiteral("no answer in %1 ms").arg(timeoutMs);
    } else if (state.Error) {
        why = QString::fromUtf8(state.Error->message);
    }
    const bool ok = state.Done && !state.Error && !timedOut;
    if (state.Error)
        g_error_free(state.Error);
    // The source holds a pointer to timedOut on this stack, so it must leave the context before
    // the function returns, even if it never fired.
    g_source_destroy(timer);
    g_source_unref(timer);
    g_object_unref(cancellable);
    return ok;
}

}  // namespace

TDesktopHold ReleaseDesktopMounts(const std::function<bool(const QString& uri)>& names, QString& detail,
                                  int timeoutMs)
{
    detail.clear();
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GVolumeMonitor* monitor = g_volume_monitor_get();
    GList* mounts = g_volume_monitor_get_mounts(monitor);
    TDesktopHold hold = TDesktopHold::None;
    QStringList kept;
    for (GList* item = mounts; item; item = item->next) {
        GMount* mount = G_MOUNT(item->data);
        GFile* root = g_mount_get_root(mount);
        char* uri = g_file_get_uri(root);
        const QString address = QString::fromUtf8(uri);
        g_free(uri);
        g_object_unref(root);
        if (!names(address))
            continue;
        QString why;
        if (Unmount(mount, context, timeoutMs, why)) {
            // Released replaces only None, while Kept replaces either: outcomes of released, kept,
            // released end as Kept.
            if (hold == TDesktopHold::None)
                hold = TDesktopHold::Released;
        } else {
            hold = TDesktopHold::Kept;
            kept.append(QStringLiteral("%1 (%2)").arg(address, why));
        }
    }
    // Drops the references of all listed mounts, including those the filter skipped.
    g_list_free_full(mounts, g_object_unref);
    g_object_unref(monitor);
    // Whatever the volume monitor queued on this context is dropped with it.
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    detail = kept.join(QStringLiteral(", "));
    return hold;
}
