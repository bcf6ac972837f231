#pragma once
// A static routing table per dialog: (notification, control or command id) to
// a member function, searched in table order.
#include <span>

enum class Notify {
    Clicked,   // a button was clicked
    SelChange, // a list selection changed
    Command,   // a tool-bar or menu command
};

template <class T>
struct MessageEntry {
    Notify code;
    int id;
    void (T::*handler)();
};

template <class T>
bool DispatchMessageMap(std::span<const MessageEntry<T>> map, T& target, Notify code, int id)
{
    for (const auto& entry : map) {
        if (entry.code == code && entry.id == id) {
            (target.*entry.handler)();
            return true;
        }
    }
    return false;
}
