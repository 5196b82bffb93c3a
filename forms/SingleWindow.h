// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The windows of which at most one is open at a time.

#include "Controls.h"

#include <QPointer>

namespace kc::forms {

// Keeps the one open window of type T; it forgets it when it is deleted.
template <typename T>
class SingleWindow {
public:
    // The open window, or null.
    static T* Current() { return instance_; }

    // Brings the open window to the front, or makes one with `make` and shows
    // it; `make` may return null when the window cannot open.
    template <typename Make>
    static T* Show(Make make)
    {
        if (!instance_)
            instance_ = make();
        if (instance_)
            BringToFront(instance_);
        return instance_;
    }

private:
    static inline QPointer<T> instance_;
};

} // namespace kc::forms
