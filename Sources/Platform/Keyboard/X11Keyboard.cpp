/*
 * Listens to the desktop's keys through the X input extension or, failing that, the RECORD
 * extension, and posts a synthetic Control tap through XTest. A tap opens its own connections and
 * selects its events on the installing thread, and only then starts a thread that reads key codes,
 * translates them and calls the callback. Reading happens under the extension lock and delivery
 * after it is released, so a callback never runs with that lock held. The questions about trust
 * and posting use a separate cached connection, guarded by a mutex and replaced once it is found
 * lost.
 */
#include "Platform/Keyboard/X11Keyboard.hpp"

#include "Base/FileDescriptor.hpp"
#include "Platform/Keyboard/X11KeyTranslator.hpp"
#include "Platform/X11/X11Connection.hpp"

#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>
#include <X11/keysym.h>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace orvane {
namespace {

// The opcode is returned because generic events carry it: read() compares it to tell input
// extension events from others. The trap is declared after the lock, so it ends first, while the
// lock is still held.
std::optional<int> inputExtensionOpcode(Display* display)
{
    std::lock_guard lock(x11::extensionLock());
    x11::ErrorTrap trap(display);
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error))
        return std::nullopt;
    // 2.2 so that raw events also arrive while another client holds a grab.
    int major = 2, minor = 2;
    if (XIQueryVersion(display, &major, &minor) != Success || major < 2 || trap.failed())
        return std::nullopt;
    return opcode;
}

bool hasRecord(Display* display)
{
    std::lock_guard lock(x11::extensionLock());
    x11::ErrorTrap trap(display);
    int major = 0, minor = 0;
    return XRecordQueryVersion(display, &major, &minor) && !trap.failed();
}

bool hasXTest(Display* display)
{
    std::lock_guard lock(x11::extensionLock());
    x11::ErrorTrap trap(display);
    int event = 0, error = 0, major = 0, minor = 0;
    return XTestQueryExtension(display, &event, &error, &major, &minor) && !trap.failed();
}

void seedHeldKeys(Display* display, X11KeyTranslator& translator)
{
    x11::ErrorTrap trap(display);
    char keys[32] = {};
    XQueryKeymap(display, keys);
    if (trap.failed())
        return;
    // The key map holds one bit per X key code. Left Shift is evdev 42, so X code 50: byte 50 / 8
    // = 6, bit 50 % 8 = 2. The translator ignores codes that are not modifiers, so an ordinary
    // held key leaves no trace.
    for (unsigned code = 0; code < 256; ++code) {
        if (keys[code / 8] & (1 << (code % 8)))
            translator.seed(code);
    }
}

// The thread and wake-up shared by both listeners. The subclass opens everything in its factory,
// so the thread only reads events.
class ListeningTap : public KeyboardTap {
public:
    ~ListeningTap() override = default;

protected:
    explicit ListeningTap(Keyboard::Callback callback)
        : callback_(std::move(callback)), wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
    }

    bool wakeReady() const { return wake_.get() >= 0; }

    // Must be the last step of an install: run() belongs to the subclass and uses its connections,
    // and the translator is seeded without a lock before the thread exists.
    void startThread()
    {
        thread_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "hotkey-tap");
            run();
        });
    }

    // Ends the thread; subclasses call it first in their destructor, before closing their connections.
    void stopThread()
    {
        // A tap whose install failed half way never started its thread and has nothing to join.
        if (!thread_.joinable())
            return;
        std::uint64_t one = 1;
        // Nothing reads the eventfd back, so it stays readable and the wake-up holds even when the
        // thread is busy delivering and polls only later.
        [[maybe_unused]] auto written = ::write(wake_.get(), &one, sizeof one);
        thread_.join();
    }

    // Waits until the connection has data or the tap is removed; false when removed.
    bool waitForEvents(int connection)
    {
        pollfd fds[2] = {{connection, POLLIN, 0}, {wake_.get(), POLLIN, 0}};
        while (::poll(fds, 2, -1) < 0) {
            // A signal only restarts the wait; another poll error ends the thread just as a
            // removal does.
            if (errno != EINTR)
                return false;
        }
        // Removal wins when both descriptors are ready. A hang-up on the connection also counts as
        // true, so the caller goes back to reading and finds the loss there.
        return !(fds[1].revents & POLLIN);
    }

    // Keys without a portable code and the release of Caps Lock translate to nothing and are
    // dropped here.
    void deliver(unsigned xKeyCode, bool press)
    {
        if (auto event = translator_.translate(xKeyCode, press))
            callback_(*event);
    }

    // Releases may have been missed, so the held modifiers are forgotten before the callback hears
    // of it. A Shift still held is then absent from the flags until it is pressed again; the Caps
    // Lock toggle is kept.
    void interrupted()
    {
        translator_.reset();
        callback_(KeyboardEvent{KeyboardEvent::Type::tapDisabled, 0, 0});
    }

    virtual void run() = 0;

    // A key event or an interruption read from the connection, delivered once the lock is let go.
    struct Received {
        unsigned xKeyCode;
        bool press;
        // When set, the other two fields carry no meaning.
        bool interruption;
    };

    Keyboard::Callback callback_;
    // Touched by the installing thread until startThread() and by the tap's thread from then on,
    // so it needs no lock.
    X11KeyTranslator translator_;

private:
    FileDescriptor wake_;
    std::thread thread_;
};

class InputExtensionTap final : public ListeningTap {
public:
    // Each failure gives a null pointer, which lets installTap() move on to the other listener in
    // automatic mode.
    static std::unique_ptr<KeyboardTap> install(const std::optional<std::string>& name, Keyboard::Callback callback)
    {
        auto display = x11::Connection::open(name);
        if (!display)
            return nullptr;
        auto opcode = inputExtensionOpcode(display->display());
        if (!opcode)
            return nullptr;
        std::unique_ptr<InputExtensionTap> tap(new InputExtensionTap(std::move(callback), std::move(display), *opcode));
        if (!tap->wakeReady() || !tap->select())
            return nullptr;
        // Seeding comes after selecting: a modifier released between the two still arrives as an
        // event. The other way round that release would be lost and the modifier would look held.
        // A press seen by both merely sets the same bit twice.
        seedHeldKeys(tap->display_->display(), tap->translator_);
        tap->startThread();
        return tap;
    }

    // The thread is joined here, before display_ is destroyed, because it reads from that
    // connection.
    ~InputExtensionTap() override { stopThread(); }

private:
    InputExtensionTap(Keyboard::Callback callback, std::unique_ptr<x11::Connection> display, int opcode)
        : ListeningTap(std::move(callback)), display_(std::move(display)), opcode_(opcode)
    {
    }

    bool select()
    {
        std::lock_guard lock(x11::extensionLock());
        Display* dpy = display_->display();
        x11::ErrorTrap trap(dpy);
        // Raw keys are taken from the master devices, so one press is not reported for the
        // physical keyboard and again for its master. Hierarchy changes need an entry of their
        // own, as the extension accepts them only for all devices.
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
        XIEventMask masks[2] = {{XIAllMasterDevices, sizeof bits, bits}, {}};
        // Unplugging a keyboard can swallow the release of a held key.
        unsigned char hierarchy[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(hierarchy, XI_HierarchyChanged);
        masks[1] = {XIAllDevices, sizeof hierarchy, hierarchy};
        XISelectEvents(dpy, DefaultRootWindow(dpy), masks, 2);
        return !trap.failed();
    }

    void run() override
    {
        Display* dpy = display_->display();
        std::vector<Received> received;
        // Reads before it waits: the round trips made while installing may already have moved
        // events into Xlib's queue, where poll on the socket cannot see them. For the same reason
        // the inner loop empties the queue before each wait.
        while (true) {
            received.clear();
            {
                // The input extension's event conversion reads its display list: under the lock,
                // and nothing is delivered until it is let go.
                std::lock_guard lock(x11::extensionLock());
                while (!display_->lost() && XPending(dpy) > 0) {
                    XEvent event;
                    XNextEvent(dpy, &event);
                    read(event, received);
                }
            }
            for (const Received& r : received) {
                if (r.interruption)
                    interrupted();
                else
                    deliver(r.xKeyCode, r.press);
            }
            // Checked after delivery, so keys read before the loss still reach the callback,
            // followed by one interruption.
            if (display_->lost()) {
                interrupted();
                return;
            }
            if (!waitForEvents(ConnectionNumber(dpy)))
                return;
        }
    }

    // Called with the extension lock held, so it only queues. The event data is freed when this
    // returns, hence the key code is copied out.
    void read(XEvent& event, std::vector<Received>& received)
    {
        if (event.type != GenericEvent || event.xcookie.extension != opcode_)
            return;
        x11::EventData data(display_->display(), &event.xcookie);
        if (!data)
            return;
        switch (event.xcookie.evtype) {
        case XI_RawKeyPress:
        case XI_RawKeyRelease: {
            const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
            received.push_back({static_cast<unsigned>(raw->detail), event.xcookie.evtype == XI_RawKeyPress, false});
            break;
        }
        case XI_HierarchyChanged: {
            const auto* change = static_cast<const XIHierarchyEvent*>(event.xcookie.data);
            // A removed or disabled device counts as an interruption; other changes, such as an
            // added keyboard, are ignored.
            if (change->flags & (XISlaveRemoved | XIDeviceDisabled))
                received.push_back({0, false, true});
            break;
        }
        default:
            break;
        }
    }

    std::unique_ptr<x11::Connection> display_;
    int opcode_;
};

// Recording takes two connections: the data one is given over to the recorded stream once enabled,
// so the context is created, disabled and freed on the control one, which also answers the key map
// query.
class RecordTap final : public ListeningTap {
public:
    static std::unique_ptr<KeyboardTap> install(const std::optional<std::string>& name, Keyboard::Callback callback)
    {
        auto control = x11::Connection::open(name);
        auto data = x11::Connection::open(name);
        if (!control || !data || !hasRecord(control->display()))
            return nullptr;
        std::unique_ptr<RecordTap> tap(new RecordTap(std::move(callback), std::move(control), std::move(data)));
        if (!tap->wakeReady() || !tap->enable())
            return nullptr;
        seedHeldKeys(tap->control_->display(), tap->translator_);
        tap->startThread();
        return tap;
    }

    ~RecordTap() override
    {
        // Joined first, since the thread reads data_ and fills received_ through the pointer given
        // to intercepted().
        stopThread();
        // Neither request has a reply, so a server that went away meanwhile costs one failed flush
        // rather than a sync that would never return.
        if (context_ && !data_->lost()) {
            std::lock_guard lock(x11::extensionLock());
            XRecordDisableContext(control_->display(), context_);
            XRecordFreeContext(control_->display(), context_);
            XFlush(control_->display());
        }
        // Both connections lead to the same display, so when the data one is lost the control one
        // is given up too.
        if (data_->lost())
            control_->abandon();
    }

private:
    RecordTap(Keyboard::Callback callback, std::unique_ptr<x11::Connection> control,
              std::unique_ptr<x11::Connection> data)
        : ListeningTap(std::move(callback)), control_(std::move(control)), data_(std::move(data))
    {
    }

    bool enable()
    {
        std::lock_guard lock(x11::extensionLock());
        struct RangeFree {
            void operator()(XRecordRange* range) const { XFree(range); }
        };
        std::unique_ptr<XRecordRange, RangeFree> range(XRecordAllocRange());
        if (!range)
            return false;
        // The range covers KeyPress (2) to KeyRelease (3), so pointer events are not recorded.
        range->device_events.first = KeyPress;
        range->device_events.last = KeyRelease;
        XRecordClientSpec clients = XRecordAllClients;
        XRecordRange* ranges[] = {range.get()};
        {
            x11::ErrorTrap trap(control_->display());
            // The id comes back before the server has answered, so only the trap tells whether the
            // context exists. The zero flags ask for no extra header, which is why intercepted()
            // finds the event type in the first byte.
            context_ = XRecordCreateContext(control_->display(), 0, &clients, 1, ranges, 1);
            if (trap.failed())
                context_ = 0;
        }
        if (!context_)
            return false;
        // No trap here: once enabled, the data connection answers nothing until the context is
        // disabled, so a sync would never return. The context was checked on the control connection.
        if (!XRecordEnableContextAsync(data_->display(), context_, intercepted, reinterpret_cast<XPointer>(this)))
            return false;
        XFlush(data_->display());
        return true;
    }

    // Runs inside XRecordProcessReplies(), with the extension lock held, so it only queues.
    static void intercepted(XPointer self, XRecordInterceptData* data)
    {
        struct DataFree {
            void operator()(XRecordInterceptData* d) const { XRecordFreeData(d); }
        };
        // Owned at once, so the early return for start and end markers frees the data as well.
        std::unique_ptr<XRecordInterceptData, DataFree> owned(data);
        if (data->category != XRecordFromServer || data->data_len < 1)
            return;
        // The top bit marks events sent by a client: 0x82 & 0x7F gives 2, a KeyPress. The next
        // byte is the key code; data_len counts four-byte units, so a length of 1 already covers
        // both.
        int type = data->data[0] & 0x7F;
        if (type == KeyPress || type == KeyRelease)
            reinterpret_cast<RecordTap*>(self)->received_.push_back({data->data[1], type == KeyPress, false});
    }

    void run() override
    {
        Display* dpy = data_->display();
        while (true) {
            {
                std::lock_guard lock(x11::extensionLock());
                XRecordProcessReplies(dpy);
            }
            for (const Received& r : received_)
                deliver(r.xKeyCode, r.press);
            // Cleared after the loop without a lock, because intercepted() adds entries only while
            // this thread processes replies.
            received_.clear();
            if (data_->lost()) {
                interrupted();
                return;
            }
            if (!waitForEvents(ConnectionNumber(dpy)))
                return;
        }
    }

    std::unique_ptr<x11::Connection> control_;
    std::unique_ptr<x11::Connection> data_;
    XRecordContext context_ = 0;
    std::vector<Received> received_;   // filled by intercepted() on the tap's thread
};

} // namespace

// A listener named in the options is tried alone; only automatic falls back from the input
// extension to RECORD.
std::unique_ptr<KeyboardTap> X11Keyboard::installTap(Callback callback)
{
    switch (options_.listener) {
    case Listener::inputExtension:
        return InputExtensionTap::install(options_.displayName, std::move(callback));
    case Listener::record:
        return RecordTap::install(options_.displayName, std::move(callback));
    case Listener::automatic:
        break;
    }
    // The callback is copied here because the second attempt may still need it.
    if (auto tap = InputExtensionTap::install(options_.displayName, callback))
        return tap;
    return RecordTap::install(options_.displayName, std::move(callback));
}

X11Keyboard::X11Keyboard() = default;

X11Keyboard::X11Keyboard(Options options) : options_(std::move(options)) {}

X11Keyboard::~X11Keyboard() = default;

namespace {

// An idle connection learns that its server went away only when it next reads: look, without
// waiting, so a display that is gone answers as untrusted instead of as it was when first asked.
void noticeServerLoss(x11::Connection& connection)
{
    Display* display = connection.display();
    pollfd watched{ConnectionNumber(display), POLLIN, 0};
    // A zero timeout makes this a glance; nothing to read, or a failed poll, leaves the connection
    // as it is.
    if (::poll(&watched, 1, 0) <= 0)
        return;
    if (watched.revents & (POLLHUP | POLLERR)) {
        connection.abandon();
        return;
    }
    std::lock_guard extensions(x11::extensionLock());
    XPending(display); // reads the end of the stream, which marks the connection lost
}

} // namespace

// Call with mutex_ held and use the result only while holding it: a later call may drop a lost
// probe and build a new one. When the display cannot be opened nothing is stored, so the next call
// tries again. Otherwise the answers are kept until the connection is lost.
X11Keyboard::Probe* X11Keyboard::probe()
{
    if (probe_ && !probe_->connection->lost())
        noticeServerLoss(*probe_->connection);
    if (probe_ && probe_->connection->lost())
        probe_.reset();
    if (!probe_) {
        auto connection = x11::Connection::open(options_.displayName);
        if (!connection)
            return nullptr;
        Display* display = connection->display();
        auto fresh = std::make_unique<Probe>();
        // Follows installTap(): a named listener needs its own extension, automatic is content
        // with either.
        fresh->listens = options_.listener == Listener::record           ? hasRecord(display)
                       : options_.listener == Listener::inputExtension ? inputExtensionOpcode(display).has_value()
                                                                       : inputExtensionOpcode(display) || hasRecord(display);
        fresh->hasXTest = hasXTest(display);
        fresh->connection = std::move(connection);
        probe_ = std::move(fresh);
    }
    return probe_.get();
}

bool X11Keyboard::isTrusted()
{
    std::lock_guard lock(mutex_);
    const Probe* p = probe();
    return p && p->listens && p->hasXTest;
}

bool X11Keyboard::canPostEvents()
{
    std::lock_guard lock(mutex_);
    const Probe* p = probe();
    return p && p->hasXTest;
}

bool X11Keyboard::tapControlKey()
{
    std::lock_guard lock(mutex_);
    const Probe* p = probe();
    if (!p || !p->hasXTest)
        return false;
    Display* display = p->connection->display();
    std::lock_guard extensions(x11::extensionLock());
    // Zero means that no key carries Control on this layout; the method then gives up before
    // posting anything.
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    if (control == 0)
        return false;
    // The release is sent only if the press was accepted. True means that both requests were
    // issued, not that an app has seen them.
    const bool posted = XTestFakeKeyEvent(display, control, True, CurrentTime) &&
                        XTestFakeKeyEvent(display, control, False, CurrentTime);
    // Requests wait in Xlib's buffer, and nothing else here would send them on promptly.
    XFlush(display);
    return posted;
}

} // namespace orvane
