/*
 * Serves and reads X selections from one background thread that owns the display connection. The
 * public methods queue a task through Owner::run and block until that thread has carried it out.
 * Between tasks the thread answers other clients' requests for the text held, splitting large
 * texts with the INCR protocol. A task that needs a reply from the server or another client waits
 * in waitFor, which goes on handling unrelated events meanwhile. Without a connection there is no
 * owner, and the public methods do nothing or return nothing.
 */
#include "Platform/Pasteboard/X11Pasteboard.hpp"

#include "Base/FileDescriptor.hpp"
#include "Platform/X11/X11Connection.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <chrono>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orvane {

namespace {

using Clock = std::chrono::steady_clock;

// How long a read waits for another owner to answer.
constexpr auto conversionTimeout = std::chrono::milliseconds(1000);

// Converts UTF-8 for clients that ask for STRING or text/plain, with one '?' for each character
// beyond U+00FF. The bytes C3 A9 give (0x03 << 6) | 0x29 = 0xE9, a single byte; the three bytes of
// a euro sign become one '?'.
std::string latin1(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = 0;
        int length = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6 && i + 1 < utf8.size()) {
            cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
            length = 2;
        } else {
            cp = '?';
            // The lead byte tells how many bytes to skip: 3 for 1110xxxx, 4 for 11110xxx. Anything
            // else, such as a stray continuation byte, is skipped alone. A sequence cut off at the
            // end may carry i past the size, which the loop condition allows for.
            length = (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        }
        out.push_back(cp < 0x100 ? char(cp) : '?');
        i += length;
    }
    return out;
}

// An outgoing text too large for one property; offset counts the bytes already handed to the
// requestor.
struct Transfer {
    Window requestor;
    Atom property;
    Atom type;
    std::string data;
    std::size_t offset = 0;
};

} // namespace

class X11Pasteboard::Owner {
public:
    static std::unique_ptr<Owner> start()
    {
        auto connection = x11::Connection::open();
        if (!connection)
            return nullptr;
        // The constructor is private, so make_unique could not call it.
        return std::unique_ptr<Owner>(new Owner(std::move(connection)));
    }

    // The thread is joined before the window is destroyed, so the display is not used from two
    // threads at once. On a lost connection there is no server left to tell.
    ~Owner()
    {
        {
            std::lock_guard lock(mutex_);
            running_ = false;
        }
        wake();
        thread_.join();
        if (!x_->lost()) {
            XDestroyWindow(x_->display(), window_);
            XFlush(x_->display());
        }
    }

    // Hands a task to the owner's thread and blocks until its result is there. It must not be
    // called from that thread, which would then wait for itself. T cannot be void, because the
    // task's value is passed to set_value.
    template <class T>
    T run(std::function<T()> task)
    {
        // std::function needs a copyable callable and a promise can only be moved, so the task
        // holds it through a shared pointer.
        auto promise = std::make_shared<std::promise<T>>();
        auto future = promise->get_future();
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back([promise, task = std::move(task)] { promise->set_value(task()); });
        }
        wake();
        return future.get();
    }

    // All on the owner's thread.
    void take(Atom selection, std::string text)
    {
        if (x_->lost())
            return;
        Held& held = held_[selection];
        held.text = std::move(text);
        Time time = serverTime();
        x11::ErrorTrap trap(x_->display());
        XSetSelectionOwner(x_->display(), selection, window_, time);
        // The server ignores a claim whose time is older than the selection's last change and
        // reports no error, so the claim is confirmed by asking who owns the selection now.
        held.owned = XGetSelectionOwner(x_->display(), selection) == window_ && !trap.failed();
        held.since = time;
        if (!held.owned)
            held.text.clear();
    }

    Atom clipboard() const { return clipboard_; }
    Atom primary() const { return XA_PRIMARY; }

    std::optional<std::string> read()
    {
        if (x_->lost())
            return std::nullopt;
        x11::ErrorTrap trap(x_->display());
        Window owner = XGetSelectionOwner(x_->display(), clipboard_);
        if (owner == None || trap.failed())
            return std::nullopt;
        // When the selection is ours the text comes straight from held_, with no conversion
        // through the server.
        if (owner == window_) {
            const Held& held = held_[clipboard_];
            return held.owned ? std::optional(held.text) : std::nullopt;
        }
        return convert();
    }

private:
    explicit Owner(std::unique_ptr<x11::Connection> connection) : x_(std::move(connection))
    {
        Display* d = x_->display();
        // Never mapped, so it is not seen: it exists to own selections and to receive properties.
        // PropertyChangeMask is needed by serverTime and by incoming INCR chunks, which both wait
        // for PropertyNotify on it.
        window_ = XCreateSimpleWindow(d, x_->root(), -10, -10, 1, 1, 0, 0, 0);
        XSelectInput(d, window_, PropertyChangeMask);
        clipboard_ = x_->atom("CLIPBOARD");
        targets_ = x_->atom("TARGETS");
        timestamp_ = x_->atom("TIMESTAMP");
        utf8_ = x_->atom("UTF8_STRING");
        plainUtf8_ = x_->atom("text/plain;charset=utf-8");
        plain_ = x_->atom("text/plain");
        incr_ = x_->atom("INCR");
        clock_ = x_->atom("_ORVANE_CLOCK");
        incoming_ = x_->atom("_ORVANE_CLIPBOARD");
        // Zero means the server lacks the extension for big requests, and the core limit applies.
        long maxRequest = XExtendedMaxRequestSize(d);
        if (maxRequest == 0)
            maxRequest = XMaxRequestSize(d);
        // The limit counts units of 4 bytes, and 1024 bytes are left for the request's own header.
        // A limit of 65535 units gives 261116 bytes, capped to 65536; one of 4096 units gives
        // 15360.
        chunk_ = std::min<std::size_t>(64 * 1024, static_cast<std::size_t>(maxRequest) * 4 - 1024);
        XFlush(d);
        int ends[2] = {-1, -1};
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
            wakeRead_.reset(ends[0]);
            wakeWrite_.reset(ends[1]);
        }
        // Started last, since the loop uses the window, atoms and pipe set up above. From here
        // until the join, the display belongs to that thread.
        thread_ = std::thread([this] { loop(); });
    }

    // A byte in the pipe ends the thread's poll. The pipe does not block, so a full one cannot
    // hold up the caller, and a full pipe is readable anyway.
    void wake()
    {
        char byte = 1;
        [[maybe_unused]] auto written = write(wakeWrite_.get(), &byte, 1);
    }

    void loop()
    {
        Display* d = x_->display();
        for (;;) {
            std::deque<std::function<void()>> tasks;
            {
                std::lock_guard lock(mutex_);
                if (!running_)
                    return;
                // The queue is swapped out so that tasks run without the mutex and other threads
                // can queue more meanwhile.
                tasks.swap(tasks_);
            }
            for (auto& task : tasks)
                task();
            dispatchPending();
            pollOnce(-1);
            (void)d;
        }
    }

    void pollOnce(int timeoutMs)
    {
        pollfd fds[2] = {{ConnectionNumber(x_->display()), POLLIN, 0}, {wakeRead_.get(), POLLIN, 0}};
        // Once the server is gone its socket stays readable forever: only tasks wake us then.
        bool lost = x_->lost();
        // Xlib may already have read events from the socket into its own queue. The socket would
        // then not look readable, and poll could sleep while they wait.
        if (!lost && XPending(x_->display()) > 0)
            return;
        poll(lost ? fds + 1 : fds, lost ? 1 : 2, timeoutMs);
        if (fds[1].revents & POLLIN) {
            char buffer[64];
            // Empties the pipe, as leftover bytes would make the next poll return at once; the
            // non-blocking read ends the loop.
            while (::read(wakeRead_.get(), buffer, sizeof buffer) > 0) {
            }
        }
    }

    // Handles the queued events until none is left. When a wanted event turns up it is copied to
    // found instead of being handled, and later events stay queued for the next call.
    void dispatchPending(const std::function<bool(const XEvent&)>& wanted = {}, XEvent* found = nullptr)
    {
        Display* d = x_->display();
        while (!x_->lost() && XPending(d) > 0) {
            XEvent event;
            XNextEvent(d, &event);
            if (wanted && found && wanted(event)) {
                *found = event;
                return;
            }
            handle(event);
        }
    }

    // Waits for an event while still serving requests; false on timeout.
    bool waitFor(const std::function<bool(const XEvent&)>& wanted, XEvent& found, Clock::time_point deadline)
    {
        for (;;) {
            // No X event has type 0, so it serves as the mark for nothing found.
            found.type = 0;
            dispatchPending(wanted, &found);
            if (found.type != 0)
                return true;
            // Recomputed on each round, so unrelated events cannot extend the wait. Less than a
            // millisecond rounds down to 0 and counts as a timeout.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0 || x_->lost())
                return false;
            pollOnce(static_cast<int>(left));
        }
    }

    // A server timestamp, from a zero-length append to a property of our own window.
    Time serverTime()
    {
        Display* d = x_->display();
        // Appending nothing leaves the property as it is, yet the server still sends a
        // PropertyNotify carrying its current time.
        XChangeProperty(d, window_, clock_, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
        XFlush(d);
        XEvent event;
        bool got = waitFor(
            [this](const XEvent& e) {
                return e.type == PropertyNotify && e.xproperty.window == window_ && e.xproperty.atom == clock_;
            },
            event, Clock::now() + conversionTimeout);
        return got ? event.xproperty.time : CurrentTime;
    }

    void handle(const XEvent& event)
    {
        switch (event.type) {
        case SelectionRequest:
            answer(event.xselectionrequest);
            break;
        case SelectionClear:
            // Another client has taken the selection, so the text is dropped and no longer served.
            if (auto it = held_.find(event.xselectionclear.selection); it != held_.end())
                it->second = Held{};
            break;
        case PropertyNotify:
            // A requestor deletes the property once it has read it, which asks for the next chunk.
            // Deletions on our own window arrive here too and match no transfer.
            if (event.xproperty.state == PropertyDelete)
                continueTransfer(event.xproperty.window, event.xproperty.atom);
            break;
        default:
            break;
        }
    }

    void answer(const XSelectionRequestEvent& request)
    {
        Display* d = x_->display();
        // Clients from before ICCCM 2 leave the property out and mean the target.
        Atom property = request.property == None ? request.target : request.property;
        bool served = false;
        x11::ErrorTrap trap(d);
        auto held = held_.find(request.selection);
        // A request stamped before we took the selection was meant for the previous owner and is
        // refused: with since at 5000, a time of 4900 fails. CurrentTime carries no real time and
        // is accepted.
        if (held != held_.end() && held->second.owned &&
            (request.time == CurrentTime || request.time >= held->second.since)) {
            const std::string& text = held->second.text;
            if (request.target == targets_) {
                // The formats offered here must match the branches below, and the count passed
                // with them must match the list. For format 32 Xlib reads an array of long-sized
                // items, which Atom is.
                Atom list[] = {targets_, timestamp_, utf8_, plainUtf8_, XA_STRING, plain_};
                XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<unsigned char*>(list), 6);
                served = true;
            } else if (request.target == timestamp_) {
                long time = static_cast<long>(held->second.since);
                XChangeProperty(d, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                                reinterpret_cast<unsigned char*>(&time), 1);
                served = true;
            } else if (request.target == utf8_ || request.target == plainUtf8_) {
                served = send(request.requestor, property, request.target, text);
            } else if (request.target == XA_STRING || request.target == plain_) {
                served = send(request.requestor, property, request.target, latin1(text));
            }
        }
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = d;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        // None tells the requestor that the conversion was refused. The reply is sent either way,
        // so that it need not wait for its own timeout.
        reply.xselection.property = served ? property : None;
        reply.xselection.time = request.time;
        XSendEvent(d, request.requestor, False, NoEventMask, &reply);
        XFlush(d);
        // An error here can mean that the requestor's window is gone, and then no deletion would
        // ever come to move its transfer on.
        if (trap.failed())
            transfers_.erase({request.requestor, property});
    }

    bool send(Window requestor, Atom property, Atom type, std::string data)
    {
        Display* d = x_->display();
        if (data.size() <= chunk_) {
            XChangeProperty(d, requestor, property, type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
            return true;
        }
        // Too large for one request: announce the size, then send a chunk each time the
        // requestor deletes the property, ending with an empty one.
        XSelectInput(d, requestor, PropertyChangeMask);
        long size = static_cast<long>(data.size());
        XChangeProperty(d, requestor, property, incr_, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&size), 1);
        transfers_[{requestor, property}] = Transfer{requestor, property, type, std::move(data), 0};
        return true;
    }

    void continueTransfer(Window requestor, Atom property)
    {
        auto it = transfers_.find({requestor, property});
        if (it == transfers_.end())
            return;
        Display* d = x_->display();
        Transfer& transfer = it->second;
        x11::ErrorTrap trap(d);
        // With chunks of 65536, a text of 150000 bytes goes out as 65536, 65536, 18928 and then 0.
        // The empty write marks the end for the requestor, so the transfer is erased only after
        // it.
        std::size_t length = std::min(chunk_, transfer.data.size() - transfer.offset);
        XChangeProperty(d, requestor, property, transfer.type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(transfer.data.data() + transfer.offset),
                        static_cast<int>(length));
        transfer.offset += length;
        bool finished = length == 0;
        XFlush(d);
        if (finished || trap.failed()) {
            transfers_.erase(it);
            bool stillInUse = false;
            // The event mask applies to the whole window. Clearing it while the same requestor has
            // another transfer running would leave that one without its deletion events.
            for (const auto& [key, other] : transfers_)
                stillInUse = stillInUse || key.first == requestor;
            if (!stillInUse)
                XSelectInput(d, requestor, NoEventMask);
        }
    }

    // Asks the current owner for UTF-8 text, following INCR.
    std::optional<std::string> convert()
    {
        Display* d = x_->display();
        // Removes anything left from an earlier read, so that it cannot be taken for this answer.
        XDeleteProperty(d, window_, incoming_);
        XConvertSelection(d, clipboard_, utf8_, incoming_, window_, CurrentTime);
        XFlush(d);
        auto deadline = Clock::now() + conversionTimeout;
        XEvent event;
        if (!waitFor([this](const XEvent& e) { return e.type == SelectionNotify && e.xselection.requestor == window_; },
                     event, deadline))
            return std::nullopt;
        // The owner could not supply UTF-8 text.
        if (event.xselection.property == None)
            return std::nullopt;
        // Deleting the property as it is read also tells an INCR owner to send its first chunk.
        auto first = takeProperty();
        if (!first)
            return std::nullopt;
        if (first->first != incr_)
            return first->second;
        std::string text;
        // Each chunk has its own timeout, so a long text may take longer in total than one
        // conversionTimeout. If a chunk fails to come, the part gathered so far is discarded.
        for (;;) {
            if (!waitFor(
                    [this](const XEvent& e) {
                        return e.type == PropertyNotify && e.xproperty.window == window_ &&
                               e.xproperty.atom == incoming_ && e.xproperty.state == PropertyNewValue;
                    },
                    event, Clock::now() + conversionTimeout))
                return std::nullopt;
            auto chunk = takeProperty();
            if (!chunk)
                return std::nullopt;
            // An empty chunk is the sender's end mark.
            if (chunk->second.empty())
                return text;
            text += chunk->second;
        }
    }

    // Reads and deletes our incoming property: its type and bytes.
    std::optional<std::pair<Atom, std::string>> takeProperty()
    {
        Display* d = x_->display();
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        x11::ErrorTrap trap(d);
        // The length is in units of 4 bytes and large enough to take the property in one read. The
        // True argument deletes it once nothing remains unread.
        int status = XGetWindowProperty(d, window_, incoming_, 0, 0x1FFFFFFF, True, AnyPropertyType, &type, &format,
                                        &count, &remaining, &data);
        std::string bytes;
        if (data) {
            // Text comes in format 8. An INCR announcement has format 32 and leaves bytes empty,
            // but convert looks only at its type.
            if (format == 8)
                bytes.assign(reinterpret_cast<const char*>(data), count);
            XFree(data);
        }
        // Type None means that the property does not exist.
        if (status != Success || trap.failed() || type == None)
            return std::nullopt;
        return std::pair{type, std::move(bytes)};
    }

    std::unique_ptr<x11::Connection> x_;
    Window window_ = None;
    Atom clipboard_, targets_, timestamp_, utf8_, plainUtf8_, plain_, incr_, clock_, incoming_;
    std::size_t chunk_ = 0;
    FileDescriptor wakeRead_;
    FileDescriptor wakeWrite_;

    // Guards running_ and tasks_ only; the selections and transfers below are left to the owner's
    // thread and need no lock.
    std::mutex mutex_;
    bool running_ = true;
    std::deque<std::function<void()>> tasks_;
    std::thread thread_;

    // Owned by the thread: what each selection we own holds.
    struct Held {
        std::string text;
        bool owned = false;
        Time since = CurrentTime;
    };
    std::map<Atom, Held> held_;
    // Keyed by window and property, because one client can fetch several large texts at once
    // through different properties.
    std::map<std::pair<Window, Atom>, Transfer> transfers_;
};

X11Pasteboard::X11Pasteboard() : owner_(Owner::start()) {}

X11Pasteboard::~X11Pasteboard() = default;

void X11Pasteboard::setText(std::string_view text)
{
    if (!owner_)
        return;
    // run returns only after take has finished, so the claim has been made or has failed by the
    // time the caller continues.
    owner_->run<bool>([this, value = std::string(text)]() mutable {
        owner_->take(owner_->clipboard(), std::move(value));
        return true;
    });
}

void X11Pasteboard::setTextAndSelection(std::string_view text)
{
    if (!owner_)
        return;
    // The text is copied for each call because both selections keep their own; another client can
    // take one and leave the other with us.
    owner_->run<bool>([this, value = std::string(text)] {
        owner_->take(owner_->clipboard(), value);
        owner_->take(owner_->primary(), value);
        return true;
    });
}

std::optional<std::string> X11Pasteboard::text()
{
    if (!owner_)
        return std::nullopt;
    return owner_->run<std::optional<std::string>>([this] { return owner_->read(); });
}

} // namespace orvane
