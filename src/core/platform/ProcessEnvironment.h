// What the program's process meets when it starts: a display to show windows on, and the limits
// it runs under.
#pragma once

// Whether the environment names a display that windows could be shown on (X11 or Wayland).
bool HasDisplay();

// A file-size limit (ulimit -f) ends a process that writes past it by a signal; ignored, the
// write fails instead, and the program reports it like a full disk.
void IgnoreFileSizeLimitSignal();
