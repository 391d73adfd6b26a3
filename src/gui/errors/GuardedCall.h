// Slots run through here when they may throw: an exception must not travel through Qt's
// signal-slot frames, which are not made for it. It reaches the exception dialog exactly as one
// that escapes an event handler does (the same report, the same log entry); a silent abort
// (EAbort) is dropped. Without the error handlers installed (tests of a bare widget) the
// exception passes on unchanged.
#pragma once

#include <functional>

class QObject;

void RunGuarded(QObject* sender, const std::function<void()>& slot);

// A slot for connect(): `Guarded(this, &Window::Slot)`. A lambda slot calls RunGuarded itself.
template <typename Receiver, typename Method> auto Guarded(Receiver* receiver, Method method) {
    // The return type makes a call with the wrong arguments no candidate, so that connect()
    // passes only as many of the signal's arguments as the method takes.
    return [receiver, method](auto&&... args) -> decltype(std::invoke(method, receiver, args...), void()) {
        RunGuarded(receiver, [&] { std::invoke(method, receiver, args...); });
    };
}
