#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

// A reply libxcb allocated, freed when it goes.
template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
XcbReply<T> own(T* reply)
{
    return XcbReply<T>(reply, &std::free);
}

// The atom the X server has for `name`; none where no client has named it yet.
inline xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    auto reply = own(xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}
