#include "Platform/Accessibility/AtspiAccessibility.hpp"

#include <atspi/atspi.h>
#include <gio/gio.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

namespace orvane {

namespace {

// Owns one GObject reference.
template <class T>
class GRef {
public:
    GRef() = default;
    explicit GRef(T* object) : object_(object) {}
    static GRef adopt(T* object) { return GRef(object); }
    static GRef retain(T* object) { return GRef(object ? static_cast<T*>(g_object_ref(object)) : nullptr); }
    GRef(GRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GRef& operator=(GRef&& other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }
    GRef(const GRef&) = delete;
    GRef& operator=(const GRef&) = delete;
    ~GRef()
    {
        if (object_)
            g_object_unref(object_);
    }
    T* get() const { return object_; }
    T* release() { return std::exchange(object_, nullptr); }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

class GErrorBox {
public:
    ~GErrorBox()
    {
        if (error_)
            g_error_free(error_);
    }
    GError** out() { return &error_; }
    bool failed() const { return error_ != nullptr; }

private:
    GError* error_ = nullptr;
};

// Takes a g_malloc'ed string.
std::optional<std::string> takeString(gchar* text)
{
    if (!text)
        return std::nullopt;
    std::string result(text);
    g_free(text);
    return result;
}

// Read from the app each time: libatspi keeps states only for its own handlers (see the cache mask).
GRef<AtspiStateSet> freshStates(AtspiAccessible* object)
{
    object->cached_properties &= ~ATSPI_CACHE_STATES;
    return GRef<AtspiStateSet>::adopt(atspi_accessible_get_state_set(object));
}

bool hasState(AtspiAccessible* object, AtspiStateType state)
{
    GRef<AtspiStateSet> states = freshStates(object);
    return states && atspi_state_set_contains(states.get(), state);
}

AccessibleRole roleOf(AtspiRole role)
{
    switch (role) {
    case ATSPI_ROLE_APPLICATION:
        return AccessibleRole::application;
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW:
    case ATSPI_ROLE_DIALOG:
    case ATSPI_ROLE_FILE_CHOOSER:
        return AccessibleRole::window;
    case ATSPI_ROLE_MENU_BAR:
        return AccessibleRole::menuBar;
    case ATSPI_ROLE_MENU:
        return AccessibleRole::menu;
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
        return AccessibleRole::menuItem;
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_PARAGRAPH:
    case ATSPI_ROLE_DOCUMENT_TEXT:
    case ATSPI_ROLE_EDITBAR:
        return AccessibleRole::text;
    case ATSPI_ROLE_PASSWORD_TEXT:
        return AccessibleRole::passwordText;
    case ATSPI_ROLE_DOCUMENT_WEB:
        return AccessibleRole::webArea;
    case ATSPI_ROLE_TERMINAL:
        return AccessibleRole::terminal;
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
        return AccessibleRole::label;
    default:
        return AccessibleRole::other;
    }
}

// Bounds of the searches this layer makes on its own (focus, windows, menu bars).
constexpr std::size_t searchBudget = 500;
constexpr int menuBarDepth = 4;

} // namespace

// The thread that owns libatspi, and the elements it hands out.
class AtspiAccessibility::Runner : public std::enable_shared_from_this<Runner> {
public:
    explicit Runner(std::chrono::milliseconds callTimeout)
        : context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)), callTimeout_(callTimeout.count())
    {
        std::promise<bool> started;
        auto ready = started.get_future();
        thread_ = std::thread([this, &started] { main(started); });
        enabled_ = ready.get();
    }

    ~Runner()
    {
        g_main_context_invoke(
            context_,
            [](gpointer data) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(data));
                return G_SOURCE_REMOVE;
            },
            loop_);
        thread_.join();
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }

    bool enabled() const { return enabled_; }

    void setCallTimeout(std::chrono::milliseconds timeout)
    {
        callTimeout_ = timeout.count();
        g_main_context_invoke(
            context_,
            [](gpointer self) -> gboolean {
                static_cast<Runner*>(self)->applyTimeout();
                return G_SOURCE_REMOVE;
            },
            this);
    }

    // Runs work on the thread and waits for it at most the call timeout: a target app that hangs
    // must not stall insertion and every later dictation. Work still waiting to start when the
    // caller gives up never runs; work already running finishes on its own (each libatspi call
    // in it is bounded by the same timeout) and its result is dropped.
    template <class F>
    auto call(F&& work) -> decltype(work())
    {
        using Result = decltype(work());
        if (!enabled_)
            return Result{};
        if (std::this_thread::get_id() == threadID_)
            return work();
        struct Job {
            std::mutex mutex;
            bool abandoned = false;
            std::function<Result()> work;
            std::promise<Result> result;
        };
        auto job = std::make_shared<Job>();
        job->work = std::forward<F>(work);
        auto future = job->result.get_future();
        auto* task = new std::function<void()>([job] {
            {
                std::lock_guard lock(job->mutex);
                if (job->abandoned) {
                    job->result.set_value(Result{});
                    return;
                }
            }
            job->result.set_value(job->work());
        });
        g_main_context_invoke_full(
            context_, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
        if (future.wait_for(std::chrono::milliseconds(callTimeout_.load())) == std::future_status::ready)
            return future.get();
        std::lock_guard lock(job->mutex);
        job->abandoned = true;
        return Result{};
    }

    // Drops a reference on the owning thread, without waiting.
    void release(AtspiAccessible* object)
    {
        if (std::this_thread::get_id() == threadID_) {
            g_object_unref(object);
            return;
        }
        g_main_context_invoke_full(
            context_, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                g_object_unref(data);
                return G_SOURCE_REMOVE;
            },
            object, nullptr);
    }

    // On the thread: wraps a reference the caller owns.
    Accessible wrap(AtspiAccessible* owned);
    Accessible wrapRetained(AtspiAccessible* borrowed) { return borrowed ? wrap(static_cast<AtspiAccessible*>(g_object_ref(borrowed))) : nullptr; }

    // On the thread.
    GRef<AtspiAccessible> focused() const { return GRef<AtspiAccessible>::retain(focused_); }

    // On the thread. libatspi opens a connection of its own to each app it meets and hands it to
    // GLib's default context, whatever main context it was given; whoever iterates that context
    // would run libatspi beside this thread. Nothing does (the app runs Qt without GLib's loop),
    // and the calls made here dispatch it themselves, but its replies are only read promptly once
    // the connection is moved onto this thread's context.
    void keepOnThread(AtspiAccessible* object) const
    {
        AtspiApplication* app = object ? object->parent.app : nullptr;
        if (app && app->bus)
            atspi_dbus_connection_setup_with_g_main(app->bus, context_);
    }

private:
    // On the thread. The same bound for each libatspi call, also to apps that started just now,
    // which libatspi would otherwise wait on for up to 15 s.
    void applyTimeout()
    {
        const int timeout = static_cast<int>(callTimeout_.load());
        atspi_set_timeout(timeout, timeout);
    }

    void main(std::promise<bool>& started)
    {
        threadID_ = std::this_thread::get_id();
        g_main_context_push_thread_default(context_);
        bool ok = atspi_init() <= 1 && atspi_get_a11y_bus() != nullptr;
        if (ok) {
            atspi_set_main_context(context_);
            applyTimeout();
            // Names and roles change under us; read them fresh each time. States are kept, and
            // dropped before each read of ours (hasState): libatspi's handler of an app's item list
            // asks for the states it has just been given, and without them would call the app from
            // inside the dispatch of that app's own connection, which waits on itself for good.
            if (AtspiAccessible* desktop = atspi_get_desktop(0)) {
                atspi_accessible_set_cache_mask(desktop, ATSPI_CACHE_STATES);
                GErrorBox error;
                atspi_accessible_get_child_count(desktop, error.out());
                ok = !error.failed();
                g_object_unref(desktop);
            } else {
                ok = false;
            }
        }
        if (ok) {
            listener_ = atspi_event_listener_new(
                [](AtspiEvent* event, void* self) {
                    static_cast<Runner*>(self)->focusChanged(event);
                    g_boxed_free(ATSPI_TYPE_EVENT, event);
                },
                this, nullptr);
            ok = atspi_event_listener_register(listener_, "object:state-changed:focused", nullptr);
        }
        started.set_value(ok);
        if (ok)
            g_main_loop_run(loop_);
        if (listener_) {
            atspi_event_listener_deregister(listener_, "object:state-changed:focused", nullptr);
            g_object_unref(listener_);
        }
        if (focused_)
            g_object_unref(focused_);
        focused_ = nullptr;
        // Leftover releases queued by elements that died late.
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_pop_thread_default(context_);
    }

    void focusChanged(AtspiEvent* event)
    {
        if (!event->source)
            return;
        keepOnThread(event->source);
        if (event->detail1) {
            if (focused_)
                g_object_unref(focused_);
            focused_ = static_cast<AtspiAccessible*>(g_object_ref(event->source));
        } else if (focused_ == event->source) {
            g_object_unref(focused_);
            focused_ = nullptr;
        }
    }

    GMainContext* context_;
    GMainLoop* loop_;
    std::atomic<long long> callTimeout_; // milliseconds
    std::thread thread_;
    std::thread::id threadID_;
    bool enabled_ = false;
    AtspiEventListener* listener_ = nullptr;
    AtspiAccessible* focused_ = nullptr;
};

namespace {

struct AtspiNode final : AccessibleElement {
    AtspiNode(AtspiAccessible* owned, std::shared_ptr<AtspiAccessibility::Runner> runner)
        : object(owned), runner(std::move(runner))
    {
    }
    ~AtspiNode() override { runner->release(object); }

    AtspiAccessible* object;
    std::shared_ptr<AtspiAccessibility::Runner> runner;
};

AtspiAccessible* objectOf(const Accessible& element)
{
    auto* node = dynamic_cast<const AtspiNode*>(element.get());
    return node ? node->object : nullptr;
}

std::optional<AtspiRole> rawRole(AtspiAccessible* object)
{
    GErrorBox error;
    AtspiRole role = atspi_accessible_get_role(object, error.out());
    if (error.failed())
        return std::nullopt;
    return role;
}

std::vector<GRef<AtspiAccessible>> childrenOf(AtspiAccessible* object, std::size_t limit, bool* failed = nullptr)
{
    std::vector<GRef<AtspiAccessible>> result;
    GErrorBox error;
    gint count = atspi_accessible_get_child_count(object, error.out());
    if (error.failed() || count < 0) {
        if (failed)
            *failed = true;
        return result;
    }
    for (gint i = 0; i < count && result.size() < limit; ++i) {
        GErrorBox childError;
        AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, childError.out());
        if (child)
            result.push_back(GRef<AtspiAccessible>::adopt(child));
    }
    return result;
}

std::optional<std::int32_t> pidOf(AtspiAccessible* object)
{
    GErrorBox error;
    guint pid = atspi_accessible_get_process_id(object, error.out());
    if (error.failed() || pid == 0)
        return std::nullopt;
    return static_cast<std::int32_t>(pid);
}

GRef<AtspiAccessible> applicationOf(std::int32_t processID)
{
    GRef<AtspiAccessible> desktop = GRef<AtspiAccessible>::adopt(atspi_get_desktop(0));
    if (!desktop)
        return {};
    for (auto& app : childrenOf(desktop.get(), searchBudget))
        if (pidOf(app.get()) == processID)
            return std::move(app);
    return {};
}

// Depth first, at most `budget` elements.
GRef<AtspiAccessible> findDescendant(AtspiAccessible* root, const std::function<bool(AtspiAccessible*)>& matches,
                                     std::size_t& budget, int depth)
{
    if (budget == 0)
        return {};
    --budget;
    if (matches(root))
        return GRef<AtspiAccessible>::retain(root);
    if (depth == 0)
        return {};
    for (auto& child : childrenOf(root, budget)) {
        if (auto found = findDescendant(child.get(), matches, budget, depth - 1))
            return found;
        if (budget == 0)
            break;
    }
    return {};
}

std::vector<GRef<AtspiAccessible>> windowsOf(AtspiAccessible* app)
{
    auto windows = childrenOf(app, 64);
    // Active window first.
    std::stable_partition(windows.begin(), windows.end(),
                          [](const GRef<AtspiAccessible>& w) { return hasState(w.get(), ATSPI_STATE_ACTIVE); });
    return windows;
}

bool isFocused(AtspiAccessible* object)
{
    return hasState(object, ATSPI_STATE_FOCUSED);
}

} // namespace

Accessible AtspiAccessibility::Runner::wrap(AtspiAccessible* owned)
{
    if (!owned)
        return nullptr;
    keepOnThread(owned);
    return std::make_shared<AtspiNode>(owned, shared_from_this());
}

AtspiAccessibility::AtspiAccessibility(std::chrono::milliseconds callTimeout)
    : runner_(std::make_shared<Runner>(callTimeout))
{
}

AtspiAccessibility::~AtspiAccessibility() = default;

void AtspiAccessibility::setCallTimeout(std::chrono::milliseconds timeout)
{
    runner_->setCallTimeout(timeout);
}

bool AtspiAccessibility::isEnabled()
{
    return runner_->enabled();
}

bool AtspiAccessibility::requestEnabled()
{
    GErrorBox error;
    GRef<GDBusConnection> bus = GRef<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    if (!bus)
        return false;
    GErrorBox callError;
    GVariant* reply = g_dbus_connection_call_sync(
        bus.get(), "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
        g_variant_new("(ssv)", "org.a11y.Status", "IsEnabled", g_variant_new_boolean(TRUE)), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, callError.out());
    if (reply)
        g_variant_unref(reply);
    return !callError.failed();
}

Accessible AtspiAccessibility::focusedElement()
{
    return runner_->call([this]() -> Accessible {
        if (auto tracked = runner_->focused(); tracked && isFocused(tracked.get()))
            return runner_->wrap(tracked.release());
        // No focus event since we started listening: look through the active windows.
        GRef<AtspiAccessible> desktop = GRef<AtspiAccessible>::adopt(atspi_get_desktop(0));
        if (!desktop)
            return nullptr;
        for (auto& app : childrenOf(desktop.get(), 64)) {
            for (auto& window : windowsOf(app.get())) {
                if (!hasState(window.get(), ATSPI_STATE_ACTIVE))
                    break;
                std::size_t budget = searchBudget;
                if (auto found = findDescendant(window.get(), isFocused, budget, 32))
                    return runner_->wrap(found.release());
            }
        }
        return nullptr;
    });
}

Accessible AtspiAccessibility::focusedWindow(std::int32_t processID)
{
    return runner_->call([this, processID]() -> Accessible {
        auto app = applicationOf(processID);
        if (!app)
            return nullptr;
        for (auto& window : windowsOf(app.get()))
            if (hasState(window.get(), ATSPI_STATE_ACTIVE))
                return runner_->wrap(window.release());
        return nullptr;
    });
}

Accessible AtspiAccessibility::menuBar(std::int32_t processID)
{
    return runner_->call([this, processID]() -> Accessible {
        auto app = applicationOf(processID);
        if (!app)
            return nullptr;
        // Only the active window's bar: another window's Paste would land in that window's focus.
        for (auto& window : windowsOf(app.get())) {
            if (!hasState(window.get(), ATSPI_STATE_ACTIVE))
                break;
            std::size_t budget = searchBudget;
            auto found = findDescendant(
                window.get(), [](AtspiAccessible* o) { return rawRole(o) == ATSPI_ROLE_MENU_BAR; }, budget,
                menuBarDepth);
            if (found)
                return runner_->wrap(found.release());
        }
        return nullptr;
    });
}

std::optional<std::int32_t> AtspiAccessibility::processID(const Accessible& element)
{
    auto* object = objectOf(element);
    if (!object)
        return std::nullopt;
    return runner_->call([object] { return pidOf(object); });
}

std::optional<AccessibleRole> AtspiAccessibility::role(const Accessible& element)
{
    auto* object = objectOf(element);
    if (!object)
        return std::nullopt;
    return runner_->call([object]() -> std::optional<AccessibleRole> {
        auto role = rawRole(object);
        if (!role)
            return std::nullopt;
        return roleOf(*role);
    });
}

std::optional<std::string> AtspiAccessibility::name(const Accessible& element)
{
    auto* object = objectOf(element);
    if (!object)
        return std::nullopt;
    return runner_->call([object] {
        GErrorBox error;
        return takeString(atspi_accessible_get_name(object, error.out()));
    });
}

std::optional<std::string> AtspiAccessibility::description(const Accessible& element)
{
    auto* object = objectOf(element);
    if (!object)
        return std::nullopt;
    return runner_->call([object] {
        GErrorBox error;
        return takeString(atspi_accessible_get_description(object, error.out()));
    });
}

std::optional<std::string> AtspiAccessibility::value(const Accessible& element)
{
    auto* object = objectOf(element);
    if (!object)
        return std::nullopt;
    return runner_->call([object]() -> std::optional<std::string> {
        auto role = rawRole(object);
        if (!role)
            return std::nullopt;
        auto kind = roleOf(*role);
        // Labels carry their text as their name already; password fields are never read.
        bool readable = kind == AccessibleRole::text || kind == AccessibleRole::terminal ||
                        (kind == AccessibleRole::other && hasState(object, ATSPI_STATE_EDITABLE));
        if (!readable)
            return std::nullopt;
        GRef<AtspiText> text = GRef<AtspiText>::adopt(atspi_accessible_get_text_iface(object));
        if (!text)
            return std::nullopt;
        GErrorBox error;
        gint count = atspi_text_get_character_count(text.get(), error.out());
        if (error.failed() || count < 0)
            return std::nullopt;
        GErrorBox readError;
        return takeString(atspi_text_get_text(text.get(), 0, count, readError.out()));
    });
}

std::optional<bool> AtspiAccessibility::isEnabled(const Accessible& element)
{
    auto* object = objectOf(element);
    if (!object)
        return std::nullopt;
    return runner_->call([object]() -> std::optional<bool> {
        GRef<AtspiStateSet> states = freshStates(object);
        if (!states || atspi_state_set_contains(states.get(), ATSPI_STATE_DEFUNCT))
            return std::nullopt;
        return atspi_state_set_contains(states.get(), ATSPI_STATE_ENABLED) ||
               atspi_state_set_contains(states.get(), ATSPI_STATE_SENSITIVE);
    });
}

std::optional<std::vector<Accessible>> AtspiAccessibility::children(const Accessible& element, std::size_t limit)
{
    auto* object = objectOf(element);
    if (!object)
        return std::nullopt;
    return runner_->call([this, object, limit]() -> std::optional<std::vector<Accessible>> {
        bool failed = false;
        auto children = childrenOf(object, limit, &failed);
        if (failed)
            return std::nullopt;
        std::vector<Accessible> result;
        result.reserve(children.size());
        for (auto& child : children)
            result.push_back(runner_->wrap(child.release()));
        return result;
    });
}

Accessible AtspiAccessibility::parent(const Accessible& element)
{
    auto* object = objectOf(element);
    if (!object)
        return nullptr;
    return runner_->call([this, object]() -> Accessible {
        GErrorBox error;
        AtspiAccessible* parent = atspi_accessible_get_parent(object, error.out());
        if (error.failed() || !parent)
            return nullptr;
        return runner_->wrap(parent);
    });
}

std::optional<bool> AtspiAccessibility::canReplaceSelection(const Accessible& element)
{
    auto* object = objectOf(element);
    if (!object)
        return std::nullopt;
    return runner_->call([object]() -> std::optional<bool> {
        if (rawRole(object) == ATSPI_ROLE_PASSWORD_TEXT)
            return false;
        GRef<AtspiEditableText> editable = GRef<AtspiEditableText>::adopt(atspi_accessible_get_editable_text_iface(object));
        GRef<AtspiText> text = GRef<AtspiText>::adopt(atspi_accessible_get_text_iface(object));
        return editable && text && hasState(object, ATSPI_STATE_EDITABLE);
    });
}

bool AtspiAccessibility::replaceSelection(const Accessible& element, std::string_view insertion)
{
    auto* object = objectOf(element);
    if (!object)
        return false;
    return runner_->call([object, value = std::string(insertion)] {
        GRef<AtspiEditableText> editable = GRef<AtspiEditableText>::adopt(atspi_accessible_get_editable_text_iface(object));
        GRef<AtspiText> text = GRef<AtspiText>::adopt(atspi_accessible_get_text_iface(object));
        if (!editable || !text)
            return false;
        gint position = -1;
        GErrorBox countError;
        if (atspi_text_get_n_selections(text.get(), countError.out()) > 0) {
            GErrorBox rangeError;
            AtspiRange* range = atspi_text_get_selection(text.get(), 0, rangeError.out());
            if (range) {
                gint start = std::min(range->start_offset, range->end_offset);
                gint end = std::max(range->start_offset, range->end_offset);
                g_free(range);
                if (end > start) {
                    GErrorBox deleteError;
                    if (!atspi_editable_text_delete_text(editable.get(), start, end, deleteError.out()))
                        return false;
                }
                position = start;
            }
        }
        if (position < 0) {
            GErrorBox caretError;
            position = atspi_text_get_caret_offset(text.get(), caretError.out());
            if (caretError.failed() || position < 0) {
                GErrorBox lengthError;
                position = std::max(0, atspi_text_get_character_count(text.get(), lengthError.out()));
            }
        }
        GErrorBox insertError;
        bool inserted = atspi_editable_text_insert_text(editable.get(), position, value.c_str(),
                                                        static_cast<gint>(value.size()), insertError.out());
        return inserted && !insertError.failed();
    });
}

bool AtspiAccessibility::press(const Accessible& element)
{
    auto* object = objectOf(element);
    if (!object)
        return false;
    return runner_->call([object] {
        GRef<AtspiAction> action = GRef<AtspiAction>::adopt(atspi_accessible_get_action_iface(object));
        if (!action)
            return false;
        GErrorBox countError;
        gint count = atspi_action_get_n_actions(action.get(), countError.out());
        if (countError.failed() || count <= 0)
            return false;
        gint chosen = 0;
        for (gint i = 0; i < count; ++i) {
            GErrorBox nameError;
            auto name = takeString(atspi_action_get_action_name(action.get(), i, nameError.out()));
            if (!name)
                continue;
            std::string lower = *name;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            if (lower == "click" || lower == "press" || lower == "activate") {
                chosen = i;
                break;
            }
        }
        GErrorBox error;
        return atspi_action_do_action(action.get(), chosen, error.out()) && !error.failed();
    });
}

} // namespace orvane
