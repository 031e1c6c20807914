/*
 * Reads window properties through Xlib and turns them into C++ values. The window, cardinal, list
 * and text readers share one helper, which fetches the raw bytes under an error trap; each reader
 * then checks format and type before copying the value out. The class hint has its own Xlib call
 * but follows the same pattern of trapping, copying and freeing.
 */
#include "Platform/X11/X11Properties.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace orvane::x11 {

namespace {

// Owns the buffer Xlib allocates. Fill it only once, since a second read would overwrite the
// pointer unfreed, and don't copy it, since both copies would free it.
struct PropertyData {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned char* data = nullptr;

    ~PropertyData()
    {
        if (data)
            XFree(data);
    }
};

bool readProperty(const Connection& x, Window window, const char* name, Atom requested, PropertyData& out)
{
    ErrorTrap trap(x.display());
    unsigned long remaining = 0;
    // The length counts 4-byte units, so at most 65536 * 4 = 262144 bytes arrive.
    int status = XGetWindowProperty(x.display(), window, x.atom(name), 0, 1 << 16, False, requested, &out.type,
                                    &out.format, &out.count, &remaining, &out.data);
    return !trap.failed() && status == Success && out.data && out.type != None;
}

} // namespace

std::optional<Window> windowProperty(const Connection& x, Window window, const char* name)
{
    PropertyData p;
    // On a type mismatch Xlib still succeeds but reports zero items, so the count check rejects
    // that as well as an empty property.
    if (!readProperty(x, window, name, XA_WINDOW, p) || p.format != 32 || p.count < 1)
        return std::nullopt;
    Window value = reinterpret_cast<unsigned long*>(p.data)[0];
    if (value == None)
        return std::nullopt;
    return value;
}

std::optional<std::uint32_t> cardinalProperty(const Connection& x, Window window, const char* name)
{
    PropertyData p;
    if (!readProperty(x, window, name, XA_CARDINAL, p) || p.format != 32 || p.count < 1)
        return std::nullopt;
    return static_cast<std::uint32_t>(reinterpret_cast<unsigned long*>(p.data)[0]);
}

std::vector<Window> windowListProperty(const Connection& x, Window window, const char* name)
{
    PropertyData p;
    if (!readProperty(x, window, name, XA_WINDOW, p) || p.format != 32)
        return {};
    // Xlib hands format 32 items over as longs, 8 bytes each on 64-bit systems, so a uint32_t
    // pointer would misread them.
    auto* items = reinterpret_cast<unsigned long*>(p.data);
    return std::vector<Window>(items, items + p.count);
}

std::optional<std::string> textProperty(const Connection& x, Window window, const char* name)
{
    PropertyData p;
    if (!readProperty(x, window, name, AnyPropertyType, p) || p.format != 8)
        return std::nullopt;
    if (p.type != x.atom("UTF8_STRING") && p.type != XA_STRING)
        return std::nullopt;
    std::string value(reinterpret_cast<const char*>(p.data), p.count);
    // Some values count their terminator: "app\0" has length 4 and becomes "app".
    while (!value.empty() && value.back() == '\0')
        value.pop_back();
    if (value.empty())
        return std::nullopt;
    return value;
}

std::optional<ClassHint> classHint(const Connection& x, Window window)
{
    ErrorTrap trap(x.display());
    XClassHint hint{};
    Status status = XGetClassHint(x.display(), window, &hint);
    bool failed = trap.failed();
    std::optional<ClassHint> result;
    if (status && !failed)
        result = ClassHint{hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
    // Xlib allocates the two strings separately; both are freed even when the result is empty.
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return result;
}

} // namespace orvane::x11
