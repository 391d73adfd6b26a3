// What differs between the window systems for our windows. X11 keeps a window on top and puts
// it where asked; Wayland has neither and lets the compositor place windows, also pop-ups
// relative to their parent window, whose own place on the screen a client never learns.
#pragma once

#include <Qt>

class QWidget;

// True where the window system honours Qt::WindowStaysOnTopHint.
bool WindowSystemKeepsOnTop();
// True where the compositor places every window, pop-ups relative to their parent: a client's
// own idea of where its windows lie on the screen is then no ground for decisions.
bool CompositorPlacesWindows();

// The window flags of a drop-down list that never takes the keyboard from the control that
// opened it. On Wayland a tool-tip window, which Qt turns into a pop-up without a grab, placed
// by the compositor relative to the parent window (flipped or slid where there is no room).
Qt::WindowFlags DropDownWindowFlags();

// A window without parent widget, opened while another of ours is active (a reminder after the
// editor's save), belongs to that window: the compositor places it over it.
void SetTransientParentToActiveWindow(QWidget* window);

// Asks for activation (Qt uses the compositor's activation protocol where offered) and, where
// the window cannot be kept on top, also for the user's attention (taskbar, urgency hint).
void RequestAttention(QWidget* window);
